// Owner-drawn statics, control colours, controls made at run time, posted
// dialog messages and the font dialog's hook.
#include "platform/dialog/control_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/backend/child_controls.h"
#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/font_chooser.h"
#include "platform/dialog/headless_driver.h"

namespace control_drawing_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;

// Template id registered in SetUp. The bitmap test creates its dialogs from the same registration.
constexpr int kForm = 931;
constexpr UINT kPosted = WM_USER + 7;

// What Proc saw and what it should answer with. It is kept in a global because a dialog procedure
// is a plain function pointer and can't capture the fixture.
struct seen_t {
  std::vector<UINT> messages;
  DRAWITEMSTRUCT item{};
  int posted = 0;
  // Made in SetUp and deleted in TearDown. Tests clear single fields instead of assigning a new
  // seen_t, which would lose this handle.
  HBRUSH brush = nullptr;
  std::function<void(HDC)> blit;  // draws instead of the full-size picture
};
seen_t g_seen;

// Records each message before deciding on it, so the list also holds messages answered with FALSE.
INT_PTR Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.messages.push_back(message);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_DRAWITEM: {
      // Copied by value so that the tests can still look at the fields once the message is over.
      // The hDC in the copy is used only while the message is being handled.
      g_seen.item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Right and bottom serve as width and height, which holds only for a rectangle that starts
      // at 0, 0.
      const int w = g_seen.item.rcItem.right, h = g_seen.item.rcItem.bottom;
      std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0xFF112233u);
      // One odd pixel in the first corner makes the row order visible: a picture stored the wrong
      // way up would show it in the last row.
      pixels[0] = 0xFFFF0000u;
      if (g_seen.blit) {
        g_seen.blit(g_seen.item.hDC);
        return TRUE;
      }
      BITMAPINFO info{};
      // The negative height marks the rows as top-down, so pixels[0] is the top left one. At 32
      // bits a row is always a multiple of four bytes and needs no padding.
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      SetDIBitsToDevice(g_seen.item.hDC, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                        static_cast<UINT>(h), pixels.data(), &info, DIB_RGB_COLORS);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      // For this message lparam is the control and wparam its device context. FALSE means no
      // answer, which is what control 12 and the read-only edit get.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) != 11) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, RGB(1, 2, 3));
      SetBkColor(dc, RGB(4, 5, 6));
      SetBkMode(dc, TRANSPARENT);
      // The brush handle itself is the answer. A null brush would be the same value as FALSE, so
      // SetUp has to make one first.
      return reinterpret_cast<INT_PTR>(g_seen.brush);
    }
    case kPosted:
      ++g_seen.posted;
      // Only wparam 1 posts again, and it posts 0, so the chain ends after two deliveries.
      if (wparam == 1) dlg::PostDialogMessage(dialog, kPosted, 0, 0);  // posts again from a posted one
      return TRUE;
    default:
      return FALSE;
  }
}

class ControlDrawingTest : public ::testing::Test {
 protected:
  // The record is wiped before the dialog is created because Proc already runs during creation.
  // Messages from creation therefore stay in the list, and tests that compare it clear it first.
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    g_seen = seen_t{};
    g_seen.brush = CreateSolidBrush(RGB(9, 8, 7));
    dlg::dialog_template_t form;
    form.id = kForm;
    form.cx = 100;
    form.cy = 60;
    // The order here is the order TabOrder reports. Only 10 is owner-drawn and only 11 gets
    // colours from Proc, so 12 serves as the plain counterpart to both.
    form.controls = {
        {control_kind_t::picture, 10, "", 0, 0, 20, 8, WS_VISIBLE | SS_OWNERDRAW},
        {control_kind_t::static_text, 11, "coloured", 0, 10, 40, 8, WS_VISIBLE},
        {control_kind_t::static_text, 12, "plain", 0, 20, 40, 8, WS_VISIBLE},
        {control_kind_t::edit, 13, "", 0, 30, 40, 8, WS_VISIBLE | WS_TABSTOP},
        {control_kind_t::push_button, 14, "later", 50, 30, 40, 8, WS_VISIBLE | WS_TABSTOP},
    };
    dlg::RegisterDialogTemplate(form);
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kForm), nullptr, Proc, 0);
    // A fatal failure in SetUp keeps the test body from running, so tests can use dialog_ without
    // checking it.
    ASSERT_NE(dialog_, nullptr);
  }
  // Dialogs go before the brush, so none is left that could answer with a deleted handle. The face
  // source is cleared here too, so it is undone even when the font test stops early.
  void TearDown() override {
    dlg::ResetDialogs();
    DeleteBrush(g_seen.brush);
    dlg::SetFontFaceSource(nullptr);
  }
  HWND dialog_ = nullptr;
};

TEST_F(ControlDrawingTest, InvalidatingAnOwnerDrawnStaticDrawsItAtOnce) {
  int width = -1, height = -1;
  // Before the first drawing there are no pixels at all, not a blank picture.
  EXPECT_TRUE(dlg::ControlPixels(dialog_, 10, &width, &height).empty());
  // The fields are checked right after this call with no message loop between, so the drawing has
  // to happen inside it.
  ASSERT_TRUE(dlg::InvalidateRect(GetDlgItem(dialog_, 10), nullptr, FALSE));
  EXPECT_EQ(g_seen.item.CtlType, ODT_STATIC);
  EXPECT_EQ(g_seen.item.CtlID, 10u);
  EXPECT_EQ(g_seen.item.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(g_seen.item.hwndItem, GetDlgItem(dialog_, 10));
  EXPECT_EQ(g_seen.item.rcItem.left, 0);
  const std::vector<uint32_t> pixels = dlg::ControlPixels(dialog_, 10, &width, &height);
  EXPECT_EQ(width, g_seen.item.rcItem.right);
  EXPECT_EQ(height, g_seen.item.rcItem.bottom);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels.back(), 0xFF112233u);
  // A plain static is not drawn by its dialog; the whole dialog redraws its
  // owner-drawn ones.
  g_seen.messages.clear();
  dlg::InvalidateRect(GetDlgItem(dialog_, 12), nullptr, FALSE);
  EXPECT_TRUE(std::find(g_seen.messages.begin(), g_seen.messages.end(), WM_DRAWITEM) ==
              g_seen.messages.end());
  dlg::InvalidateRect(dialog_, nullptr, FALSE);
  // Exactly one, as the form has a single owner-drawn control among its five.
  EXPECT_EQ(std::count(g_seen.messages.begin(), g_seen.messages.end(), WM_DRAWITEM), 1);
}

TEST_F(ControlDrawingTest, BitmapsLandWhereAskedInEitherRowOrderAndOddOnesAreRefused) {
  // The control's width in pixels, from a first full-size drawing.
  ASSERT_TRUE(dlg::InvalidateRect(GetDlgItem(dialog_, 10), nullptr, FALSE));
  int w_ = 0, h_ = 0;
  ASSERT_FALSE(dlg::ControlPixels(dialog_, 10, &w_, &h_).empty());
  // The first case draws a two-row bitmap at y = 1, so it reaches row 2 and needs at least three
  // rows.
  ASSERT_GE(h_, 3);
  // A 2 x 2 bitmap: rows stored top-down (negative height) or bottom-up.
  const uint32_t top_down[4] = {1, 2, 3, 4};   // rows (1 2), (3 4) from the top
  const uint32_t bottom_up[4] = {3, 4, 1, 2};  // the same picture stored bottom row first
  struct case_t {
    const char* label;
    const uint32_t* bits;
    LONG height;
    WORD bit_count;
    UINT start_scan, lines;
    // Target position and first source column. With x = -1 and source_x = 1, source column 1 lands
    // left of the control and column 2 is outside the two-pixel bitmap, so column 0 stays zero.
    int x, y, source_x;
    // Lines taken, or 0 for a refused bitmap. The case cut at the left edge still counts both
    // lines.
    int result;
    // The index is row * w_ + column: the pixel at (1, 2) is 2 * w_ + 1. Listed zeros are places
    // the bitmap must leave untouched.
    std::vector<std::pair<int, uint32_t>> expected;  // (index in the drawing, pixel)
  } cases[] = {
      {"top-down at (1, 1)",
       top_down,
       -2,
       32,
       0,
       2,
       1,
       1,
       0,
       2,
       {{0, 0}, {w_ + 1, 1}, {w_ + 2, 2}, {2 * w_ + 1, 3}}},
      {"bottom-up", bottom_up, 2, 32, 0, 2, 0, 0, 0, 2, {{0, 1}, {1, 2}, {w_, 3}, {w_ + 1, 4}}},
      {"from the right column, cut at the left edge", top_down, -2, 32, 0, 2, -1, 0, 1, 2, {{0, 0}, {w_, 0}}},
      {"24 bits", top_down, -2, 24, 0, 2, 0, 0, 0, 0, {}},
      {"part of the lines", top_down, -2, 32, 1, 1, 0, 0, 0, 0, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts at -1 so that a callback that never ran can't pass for a refusal, which is 0.
    int result = -1;
    // Refers to locals of this pass, so it is set anew in every pass before anything is drawn.
    g_seen.blit = [&](HDC dc) {
      BITMAPINFO info{};
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, c.height, 1, c.bit_count, BI_RGB, 0, 0, 0, 0, 0};
      result = SetDIBitsToDevice(dc, c.x, c.y, 2, 2, c.source_x, 0, c.start_scan, c.lines, c.bits, &info,
                                 DIB_RGB_COLORS);
    };
    // A fresh dialog for each case keeps pixels of the previous one out of the result. This relies
    // on ResetDialogs leaving the registered template usable, and g_seen is not wiped, so blit
    // stays set.
    dlg::ResetDialogs();
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kForm), nullptr, Proc, 0);
    ASSERT_TRUE(dlg::InvalidateRect(GetDlgItem(dialog_, 10), nullptr, FALSE));
    EXPECT_EQ(result, c.result);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = dlg::ControlPixels(dialog_, 10, &width, &height);
    // A refused bitmap leaves no drawing behind, although Proc still answers TRUE.
    if (c.result == 0) {
      EXPECT_TRUE(pixels.empty());
      continue;
    }
    // The expected indices were computed from w_, so they only fit a drawing of the same width.
    ASSERT_EQ(width, w_);
    for (const auto& [index, pixel] : c.expected)
      EXPECT_EQ(pixels.at(static_cast<size_t>(index)), pixel) << index;
  }
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // The header is the one accepted above, which leaves the null device context as the only reason
  // for 0.
  EXPECT_EQ(SetDIBitsToDevice(nullptr, 0, 0, 2, 2, 0, 0, 0, 2, top_down, &info, DIB_RGB_COLORS), 0);
}

TEST_F(ControlDrawingTest, ColoursComeFromTheDialogsAnswer) {
  const dlg::control_colors_t coloured = dlg::QueryControlColors(GetDlgItem(dialog_, 11));
  EXPECT_TRUE(coloured.answered);
  EXPECT_EQ(coloured.text, RGB(1, 2, 3));
  EXPECT_EQ(coloured.background, RGB(4, 5, 6));
  EXPECT_EQ(coloured.mode, TRANSPARENT);
  // Compared as a colour, not a handle: it is the colour SetUp gave the brush.
  EXPECT_EQ(coloured.brush, RGB(9, 8, 7));
  EXPECT_FALSE(dlg::QueryControlColors(GetDlgItem(dialog_, 12)).answered);
  // An editable edit does not ask; a read-only one does.
  g_seen.messages.clear();
  EXPECT_FALSE(dlg::QueryControlColors(GetDlgItem(dialog_, 13)).answered);
  // Not just unanswered: no message reached the dialog.
  EXPECT_TRUE(g_seen.messages.empty());
  SendDlgItemMessageA(dialog_, 13, EM_SETREADONLY, TRUE, 0);
  dlg::QueryControlColors(GetDlgItem(dialog_, 13));
  // Proc returns FALSE for control 13, so only the question is checked. Comparing the whole list
  // also shows that nothing else was sent.
  EXPECT_EQ(g_seen.messages, std::vector<UINT>{WM_CTLCOLORSTATIC});
}

TEST_F(ControlDrawingTest, ControlsMadeAtRunTimeJoinTheTabOrder) {
  HWND made = dlg::CreateDialogControl(dialog_, control_kind_t::push_button, 20, "new", 60, 0, 30, 10,
                                       WS_VISIBLE | WS_TABSTOP, GetDlgItem(dialog_, 13));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GetDlgItem(dialog_, 20), made);
  EXPECT_EQ(GetDlgCtrlID(made), 20);
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "new");
  const RECT rect = dlg::ControlRect(dialog_, 20);
  EXPECT_EQ(rect.left, 60);
  // Left plus width, 60 + 30, in the units passed in.
  EXPECT_EQ(rect.right, 90);
  g_seen.messages.clear();
  EXPECT_TRUE(dlg::UserClick(dialog_, 20));
  // The whole list is compared, so a click must send one WM_COMMAND and nothing more.
  EXPECT_EQ(g_seen.messages, std::vector<UINT>{WM_COMMAND});
  EXPECT_EQ(dlg::CreateDialogControl(nullptr, control_kind_t::push_button, 21, "", 0, 0, 1, 1, 0, nullptr),
            nullptr);
}

// Reads the ids from the dialog's own record in stored order. The record is used unchecked, so the
// dialog must exist.
std::vector<int> TabOrder(HWND dialog) {
  std::vector<int> ids;
  for (const auto& control : dlg::FindDialog(dialog)->controls) ids.push_back(control->id);
  return ids;
}

TEST_F(ControlDrawingTest, WindowsMadeByClassNameBecomeTheirControls) {
  // Class names match in either case, and BS_PUSHLIKE changes the look of a check box but not its
  // kind.
  const struct {
    const char* class_name;
    DWORD style;
    control_kind_t kind;
  } cases[] = {
      {"BUTTON", BS_PUSHBUTTON, control_kind_t::push_button},
      {"button", BS_DEFPUSHBUTTON, control_kind_t::default_button},
      {"BUTTON", BS_AUTOCHECKBOX | BS_PUSHLIKE, control_kind_t::check_box},
      {"BUTTON", BS_AUTORADIOBUTTON, control_kind_t::radio_button},
      {"BUTTON", BS_GROUPBOX, control_kind_t::group_box},
      {"Static", SS_OWNERDRAW, control_kind_t::static_text},
      {"EDIT", ES_NUMBER, control_kind_t::edit},
      {"COMBOBOX", 0, control_kind_t::combo_box},
      {"msctls_trackbar32", 0, control_kind_t::track_bar},
      {"msctls_updown32", 0, control_kind_t::up_down},
  };
  // Starts clear of the form's ids 10 to 14. For a child window the menu argument carries the
  // control id, hence the pointer-sized type.
  INT_PTR id = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.class_name);
    HWND made = dlg::CreateWindowExA(0, c.class_name, "made", WS_CHILD | WS_VISIBLE | c.style, 5, 6, 7, 8,
                                     dialog_, reinterpret_cast<HMENU>(id), nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetDlgCtrlID(made), id);
    EXPECT_EQ(dlg::FindControl(made)->control_kind, c.kind);
    EXPECT_EQ(dlg::ControlText(dialog_, static_cast<int>(id)), "made");
    // A new window goes to the end of the order.
    EXPECT_EQ(TabOrder(dialog_).back(), id);
    ++id;
  }
  // Buttons of a type not made at run time, unknown classes and parents
  // that are no dialog give no window.
  const auto make = [](const char* class_name, DWORD style, HWND parent) {
    return dlg::CreateWindowExA(0, class_name, "", WS_CHILD | style, 0, 0, 1, 1, parent,
                                reinterpret_cast<HMENU>(INT_PTR{50}), nullptr, nullptr);
  };
  EXPECT_EQ(make("BUTTON", 0x2 /* BS_CHECKBOX */, dialog_), nullptr);
  EXPECT_EQ(make("SysTreeView32", 0, dialog_), nullptr);
  EXPECT_EQ(make(nullptr, 0, dialog_), nullptr);
  EXPECT_EQ(make("BUTTON", BS_PUSHBUTTON, nullptr), nullptr);
  // All four refused calls used id 50, so one lookup covers them.
  EXPECT_FALSE(dlg::ControlExists(dialog_, 50));
}

TEST_F(ControlDrawingTest, SetWindowPosMovesAControlAfterASibling) {
  HWND made = dlg::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 1, 1, dialog_,
                                   reinterpret_cast<HMENU>(INT_PTR{20}), nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(TabOrder(dialog_), (std::vector<int>{10, 11, 12, 13, 14, 20}));
  // SWP_NOZORDER and the special HWND_ values keep the order.
  dlg::SetWindowPos(made, GetDlgItem(dialog_, 11), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  dlg::SetWindowPos(made, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(TabOrder(dialog_), (std::vector<int>{10, 11, 12, 13, 14, 20}));
  // The sibling is the one to follow, so 20 goes directly behind 13 and ahead of 14.
  dlg::SetWindowPos(made, GetDlgItem(dialog_, 13), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(TabOrder(dialog_), (std::vector<int>{10, 11, 12, 13, 20, 14}));
  // A template's control moves the same way and keeps its place on screen.
  const RECT before = dlg::ControlRect(dialog_, 10);
  dlg::SetWindowPos(GetDlgItem(dialog_, 10), GetDlgItem(dialog_, 14), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(TabOrder(dialog_), (std::vector<int>{11, 12, 13, 20, 14, 10}));
  const RECT after = dlg::ControlRect(dialog_, 10);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(ControlDrawingTest, PostedMessagesArriveAfterwardsInOrder) {
  ASSERT_TRUE(dlg::PostDialogMessage(dialog_, kPosted, 1, 0));
  EXPECT_EQ(g_seen.posted, 0);
  dlg::DeliverPostedDialogMessages(dialog_);
  // The second message is posted while the first is being delivered, and the same call still
  // delivers it.
  EXPECT_EQ(g_seen.posted, 2);
  EXPECT_FALSE(dlg::PostDialogMessage(nullptr, kPosted, 0, 0));
}

// The font dialog: its own messages first reach the hook, a face change
// offers the styles again, OK fills the LOGFONT.
struct hook_trace_t {
  std::vector<UINT> messages;
};
// The fixture does not reset this one, so the font test does so itself before opening the dialog.
hook_trace_t g_hook;

// Returning 0 leaves each message to the dialog's own handling. Disabling the size list at the
// start is what later makes the choice of a size fail.
UINT_PTR Hook(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  g_hook.messages.push_back(message);
  if (message == WM_INITDIALOG) dlg::EnableWindow(GetDlgItem(dialog, kFontSizeList), FALSE);
  (void)wparam;
  return 0;
}

TEST_F(ControlDrawingTest, FontDialogFillsTheLogFontFromTheChoice) {
  // A fixed list makes index 1 mean Beta whatever fonts the machine has.
  dlg::SetFontFaceSource([] { return std::vector<std::string>{"Alpha", "Beta"}; });
  g_hook = hook_trace_t{};
  LOGFONTA font{};
  font.lfHeight = 22;
  font.lfWeight = 400;
  std::strcpy(font.lfFaceName, "Alpha");
  CHOOSEFONTA choose{};
  choose.lpLogFont = &font;
  // The first flag makes the dialog call lpfnHook, the second makes it start from the LOGFONT,
  // which is why Alpha is selected at first.
  choose.Flags = CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT;
  choose.lpfnHook = Hook;
  std::vector<std::string> styles;
  // Runs while ChooseFontA is still inside its modal dialog, so it has to be set before the call
  // and must close the dialog itself.
  dlg::SetModalDriver([&](HWND dialog) {
    EXPECT_EQ(dlg::ControlText(dialog, kFontFaceList), "Alpha");
    EXPECT_EQ(SendDlgItemMessageA(dialog, kFontStyleList, CB_GETCOUNT, 0, 0), 4);
    // The face comes first because changing it offers the styles again. The style is then picked
    // from the new list.
    dlg::UserSelect(dialog, kFontFaceList, 1);
    dlg::UserSelect(dialog, kFontStyleList, 3);  // bold italic
    dlg::UserSelect(dialog, kFontSizeList, 0);   // disabled by the hook: refused
    dlg::UserClick(dialog, IDOK);
  });
  EXPECT_TRUE(ChooseFontA(&choose));
  dlg::SetModalDriver(nullptr);
  EXPECT_STREQ(font.lfFaceName, "Beta");
  // Weight and italic both come from style 3, as the font started at 400 and upright.
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfHeight, 22);  // the size list was off
  ASSERT_FALSE(g_hook.messages.empty());
  EXPECT_EQ(g_hook.messages.front(), static_cast<UINT>(WM_INITDIALOG));
  EXPECT_NE(std::find(g_hook.messages.begin(), g_hook.messages.end(), static_cast<UINT>(WM_COMMAND)),
            g_hook.messages.end());
  // Cancelled, nothing changes.
  dlg::SetModalDriver([](HWND dialog) { dlg::UserEscape(dialog); });
  EXPECT_FALSE(ChooseFontA(&choose));
  dlg::SetModalDriver(nullptr);
  EXPECT_STREQ(font.lfFaceName, "Beta");
  EXPECT_FALSE(ChooseFontA(nullptr));
}

}  // namespace
