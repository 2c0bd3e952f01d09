// ChooseFontA over the dialog layer: its own template, its own procedure in
// front of the caller's hook, and the queue of posted dialog messages.
#include "platform/dialog/font_chooser.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/base/text_codec.h"
#include "platform/dialog/backend/dialog_records.h"
#include "platform/gdiplus/backend/font_engine.h"

namespace platform::dialog {
namespace {

// Runs a modal font dialog on the layer's own records and writes the choice back into the caller's
// structure. ChooseFontA registers the template and passes the structure as the dialog's init
// value; FontDialogProc keeps it in DWLP_USER, fills the lists, lets the caller's hook see
// messages, and on OK has TakeChoice copy the selections out. Item data carries the values, so
// list texts are not parsed for style or size. Posted messages wait in one shared queue, which
// FontDialogProc drains for its dialog after each message it handles.
constexpr int kFontDialogResource = 1543;
constexpr int kItalicFlag = 0x10000;

// Names its dialog by handle, not by record pointer, so the dialog may end while the message still
// waits.
struct posted_t {
  HWND dialog;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

std::deque<posted_t>& Posted() {
  static std::deque<posted_t> posted;
  return posted;
}

font_face_source_t& FaceSource() {
  static font_face_source_t source;
  return source;
}

// The callback has no captures, so the list travels through the context pointer. Names starting
// with '@', the vertical-writing variants, are left out. Sorting must come before unique, which
// drops neighbouring duplicates only.
std::vector<std::string> InstalledJapaneseFaces() {
  std::vector<std::string> faces;
  platform::gdiplus::for_each_installed_family(
      [](void* context, const std::string& name, bool japanese) {
        if (!japanese || name.empty() || name[0] == '@') return;
        static_cast<std::vector<std::string>*>(context)->push_back(platform::utf8_to_cp932(name));
      },
      &faces);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

std::string Bytes(const char* utf8) { return platform::utf8_to_cp932(utf8); }

// The lookup makes repeated calls harmless. Places and sizes are in dialog units, and a combo
// box's height includes its open list.
void RegisterFontDialogTemplate() {
  if (FindDialogTemplate(kFontDialogResource) != nullptr) return;
  constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
  dialog_template_t made;
  made.id = kFontDialogResource;
  made.caption = Bytes("フォント");
  made.font_face = Bytes("メイリオ");
  made.point_size = 9;
  made.cx = 264;
  made.cy = 150;
  made.controls = {
      {control_kind_t::static_text, -1, Bytes("フォント名:"), 7, 7, 98, 9, WS_VISIBLE},
      {control_kind_t::combo_box, kFontFaceList, "", 7, 18, 98, 100, kTab},
      {control_kind_t::static_text, -1, Bytes("スタイル:"), 112, 7, 74, 9, WS_VISIBLE},
      {control_kind_t::combo_box, kFontStyleList, "", 112, 18, 74, 100, kTab},
      {control_kind_t::static_text, -1, Bytes("サイズ:"), 193, 7, 64, 9, WS_VISIBLE},
      {control_kind_t::combo_box, kFontSizeList, "", 193, 18, 64, 100, kTab},
      {control_kind_t::static_text, -1, Bytes("文字セット:"), 7, 100, 98, 9, WS_VISIBLE},
      {control_kind_t::combo_box, kFontScriptList, "", 7, 111, 98, 60, kTab},
      {control_kind_t::default_button, IDOK, "OK", 150, 128, 50, 14, kTab},
      {control_kind_t::push_button, IDCANCEL, Bytes("キャンセル"), 207, 128, 50, 14, kTab},
  };
  RegisterDialogTemplate(std::move(made));
}

// A negative index is an error from the list, and no data is then attached; the caller gets it
// unchanged.
LRESULT AddItem(HWND dialog, int id, const std::string& text, LPARAM data) {
  const LRESULT index =
      SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0) SendDlgItemMessageA(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

// Answers -1 without a selection. The styles and sizes stored here are all positive, so -1 cannot
// be mistaken for one of them.
LPARAM SelectedData(HWND dialog, int id) {
  const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  return index < 0 ? -1 : SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// Every face offers the four styles; the weight and italic flag travel as
// the item data.
void FillStyles(HWND dialog, LONG weight, bool italic) {
  SendDlgItemMessageA(dialog, kFontStyleList, CB_RESETCONTENT, 0, 0);
  const struct {
    const char* name;
    LPARAM data;
  } styles[] = {{"標準", 400}, {"斜体", 400 | kItalicFlag}, {"太字", 700}, {"太字 斜体", 700 | kItalicFlag}};
  // Any weight is folded into the two on offer: 650 with italic becomes 700 | 0x10000 and selects
  // the fourth entry, while 500 upright becomes 400.
  const LPARAM wanted = (weight >= 600 ? 700 : 400) | (italic ? kItalicFlag : 0);
  for (const auto& style : styles) {
    const LRESULT index = AddItem(dialog, kFontStyleList, Bytes(style.name), style.data);
    if (style.data == wanted)
      SendDlgItemMessageA(dialog, kFontStyleList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void Initialise(HWND dialog, const CHOOSEFONTA& choose) {
  const LOGFONTA& font = *choose.lpLogFont;
  std::vector<std::string> faces = FaceSource() ? FaceSource()() : InstalledJapaneseFaces();
  const std::string current(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  // A current face missing from the list goes to its front when the caller asks to start from the
  // LOGFONT; otherwise the first listed face gets selected below.
  if ((choose.Flags & CF_INITTOLOGFONTSTRUCT) != 0 && !current.empty() &&
      std::find(faces.begin(), faces.end(), current) == faces.end())
    faces.insert(faces.begin(), current);
  for (const std::string& face : faces) AddItem(dialog, kFontFaceList, face, 0);
  // The start index -1 searches from the top. A failed search is negative, and the maximum with 0
  // then selects the first face.
  LRESULT selected = SendDlgItemMessageA(dialog, kFontFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(current.c_str()));
  SendDlgItemMessageA(dialog, kFontFaceList, CB_SETCURSEL,
                      static_cast<WPARAM>(std::max<LRESULT>(selected, 0)), 0);
  FillStyles(dialog, font.lfWeight, font.lfItalic != 0);
  static constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  for (int size : kSizes) {
    const LRESULT index = AddItem(dialog, kFontSizeList, std::to_string(size), size);
    // Points to pixels at 96 dpi in whole numbers: 9 gives 12 and 10 gives 13. A height between
    // entries, such as 15, selects nothing, and TakeChoice then leaves the height as it was.
    if (size * 4 / 3 == std::abs(font.lfHeight))
      SendDlgItemMessageA(dialog, kFontSizeList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  AddItem(dialog, kFontScriptList, Bytes("日本語"), 128);
  SendDlgItemMessageA(dialog, kFontScriptList, CB_SETCURSEL, 0, 0);
}

void TakeChoice(HWND dialog, CHOOSEFONTA& choose) {
  LOGFONTA& font = *choose.lpLogFont;
  // Zeroed, so the text ends in a null; the copy below takes at most LF_FACESIZE - 1 bytes and
  // keeps the last byte of the field null.
  char face[LF_FACESIZE * 2] = {};
  GetDlgItemTextA(dialog, kFontFaceList, face, sizeof face);
  std::memset(font.lfFaceName, 0, LF_FACESIZE);
  std::memcpy(font.lfFaceName, face, std::min<size_t>(std::strlen(face), LF_FACESIZE - 1));
  const LPARAM style = SelectedData(dialog, kFontStyleList);
  // Without a selected style the caller's weight and italic setting stay untouched.
  if (style >= 0) {
    font.lfWeight = static_cast<LONG>(style & 0xFFFF);
    font.lfItalic = (style & kItalicFlag) != 0 ? 1 : 0;
  }
  const LPARAM size = SelectedData(dialog, kFontSizeList);
  // A disabled size list counts as no choice, so a hook that disables it keeps the caller's
  // height.
  if (size > 0 && platform::dialog::IsWindowEnabled(GetDlgItem(dialog, kFontSizeList))) {
    // Negative means character height rather than cell height; iPointSize is in tenths of a point.
    // Size 12 gives -16 and 120.
    font.lfHeight = -static_cast<LONG>(size * 4 / 3);
    choose.iPointSize = static_cast<INT>(size * 10);
  }
}

// A missing hook answers 0, the same as a hook that did not handle the message, so callers need no
// separate test.
INT_PTR CallHook(HWND dialog, const CHOOSEFONTA* choose, UINT message, WPARAM wparam, LPARAM lparam) {
  if (choose == nullptr || (choose->Flags & CF_ENABLEHOOK) == 0 || choose->lpfnHook == nullptr) return 0;
  return static_cast<INT_PTR>(choose->lpfnHook(dialog, message, wparam, lparam));
}

INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Still null for a message that comes before WM_INITDIALOG has stored the pointer; CallHook and
  // the IDOK branch both test for that.
  auto* choose = reinterpret_cast<CHOOSEFONTA*>(platform::dialog::GetWindowLongPtrA(dialog, DWLP_USER));
  INT_PTR result = 0;
  switch (message) {
    case WM_INITDIALOG:
      choose = reinterpret_cast<CHOOSEFONTA*>(lparam);
      platform::dialog::SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      Initialise(dialog, *choose);
      // The hook runs after the lists are filled, so it can read or change them. Its answer is not
      // used here.
      CallHook(dialog, choose, message, wparam, lparam);
      result = TRUE;
      break;
    case WM_COMMAND: {
      // A nonzero answer means the hook took the command, and the handling below is skipped.
      if (CallHook(dialog, choose, message, wparam, lparam)) break;
      const int id = LOWORD(wparam);
      if (id == kFontFaceList && HIWORD(wparam) == CBN_SELCHANGE) {
        // A new face offers its styles again, keeping the chosen one.
        const LPARAM style = SelectedData(dialog, kFontStyleList);
        FillStyles(dialog, style >= 0 ? static_cast<LONG>(style & 0xFFFF) : 400,
                   style >= 0 && (style & kItalicFlag) != 0);
      } else if (id == IDOK && choose != nullptr) {
        TakeChoice(dialog, *choose);
        EndDialog(dialog, TRUE);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, FALSE);
      }
      result = TRUE;
      break;
    }
    default:
      result = CallHook(dialog, choose, message, wparam, lparam);
      break;
  }
  // Runs after the switch, so what the hook posted arrives once the current message is done. A
  // delivered message comes back through this procedure and drains again.
  DeliverPostedDialogMessages(dialog);
  return result;
}

}  // namespace

BOOL PostDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (FindDialog(dialog) == nullptr) return FALSE;
  Posted().push_back({dialog, message, wparam, lparam});
  return TRUE;
}

// A null dialog matches the posts of every dialog. Among matching posts the oldest goes first.
void DeliverPostedDialogMessages(HWND dialog) {
  auto& posted = Posted();
  // A delivered message may post again; take one at a time.
  for (;;) {
    auto it = std::find_if(posted.begin(), posted.end(),
                           [&](const posted_t& p) { return dialog == nullptr || p.dialog == dialog; });
    if (it == posted.end()) return;
    const posted_t message = *it;
    // Copied and removed before the call, because the procedure may post or deliver again and
    // change the queue under the iterator.
    posted.erase(it);
    // The handle is looked up afresh; posts for an ended or destroyed dialog are dropped.
    if (dialog_t* target = FindDialog(message.dialog);
        target != nullptr && !target->destroyed && !target->ended)
      CallDialogProc(target, message.message, message.wparam, message.lparam);
  }
}

void SetFontFaceSource(font_face_source_t source) { FaceSource() = std::move(source); }

}  // namespace platform::dialog

BOOL ChooseFontA(CHOOSEFONTA* choose) {
  using namespace platform::dialog;
  if (choose == nullptr || choose->lpLogFont == nullptr) return FALSE;
  RegisterFontDialogTemplate();
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kFontDialogResource), choose->hwndOwner,
                                         &FontDialogProc, reinterpret_cast<LPARAM>(choose));
  // Posts for a dialog that is gone are dropped.
  auto& posted = Posted();
  // A handle is its record's address, so a leftover post could otherwise reach a later dialog made
  // at the same address.
  posted.erase(std::remove_if(posted.begin(), posted.end(),
                              [](const posted_t& p) { return FindDialog(p.dialog) == nullptr; }),
               posted.end());
  // Ending with IDCANCEL, which is 2, counts as a refusal as well as 0 does.
  return result == TRUE;
}
