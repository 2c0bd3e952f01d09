/*
 * Shared helpers for the dialogs: balloon tips by subclassing a control, page placement, combo box
 * widths, DPI scaling, the support mail and a font holder. A tip's record lives in its control's
 * user data from AttachBalloonTip until BalloonTipProc sees WM_DESTROY. SendSupportMail puts the
 * log on the clipboard and then opens a mail whose body asks the user to paste it. PageFontHolder
 * keeps a font alive for as long as its control uses it.
 */
#include "app/dialogs/dialog_helpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/app_globals.h"
#include "platform/base/local_heap.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/shell.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "plib/resource_path.h"

namespace dlg = platform::dialog;

const char kSupportMailAddress[] = "support@kestimarworks.example";

namespace {

// The width of a vertical scroll bar at 96 dots per inch (SM_CYVSCROLL).
constexpr int kScrollBarWidth = 17;

bool BalloonsEnabled() { return AppSettings.BalloonEnable != 0; }

}  // namespace

void AttachBalloonTip(HWND control, const char* text) {
  if (!dlg::IsWindow(control)) return;
  const auto current = reinterpret_cast<WNDPROC>(dlg::GetWindowLongPtrA(control, GWLP_WNDPROC));
  // A second call on the same control keeps the first record and its text; subclassing again would
  // make the procedure its own predecessor and recurse without end.
  if (current == &BalloonTipProc) return;
  auto record = std::make_unique<balloon_tip_t>();
  record->previous = current;
  record->text = text != nullptr ? text : "";
  // The tip gets a pointer into the record's string, so the record must outlive it; WM_DESTROY
  // clears the tip before deleting the record.
  dlg::SetControlTip(control, record->text.c_str(), &BalloonsEnabled);
  // The control owns the record from here; WM_DESTROY frees it.
  dlg::SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.release()));
  // The procedure is swapped last, because BalloonTipProc swallows messages while the user data is
  // still null.
  dlg::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BalloonTipProc));
}

LRESULT BalloonTipProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* record = reinterpret_cast<balloon_tip_t*>(dlg::GetWindowLongPtrA(control, GWLP_USERDATA));
  if (record == nullptr) return 0;
  // Copied out because the record is already deleted when WM_DESTROY is passed on below.
  WNDPROC previous = record->previous;
  switch (message) {
    case WM_DESTROY:
      dlg::SetControlTip(control, nullptr, nullptr);
      dlg::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      dlg::SetWindowLongPtrA(control, GWLP_USERDATA, 0);
      delete record;
      break;
    case WM_LBUTTONDOWN:
      if (record->enabled) record->shown = false;
      break;
    default:
      break;
  }
  return dlg::CallWindowProcA(previous, control, message, wparam, lparam);
}

void PlaceThemedPage(HWND page) {
  HWND tab = dlg::GetParent(page);
  HWND dialog = dlg::GetParent(tab);
  // A page whose parent is itself a dialog is left where it is.
  if (tab == nullptr || dialog == nullptr || dlg::IsDialogHandle(tab)) return;
  RECT rect;
  if (!dlg::GetWindowRect(page, &rect)) return;
  // Taken in screen coordinates before the parent changes, then converted to the dialog's client
  // area, so the page stays at the same spot on screen.
  POINT at{rect.left, rect.top};
  dlg::SetParent(page, dialog);
  dlg::ScreenToClient(dialog, &at);
  dlg::SetWindowPos(page, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT FitComboDropWidth(HWND combo) {
  const LRESULT count = dlg::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  // An empty list returns 0 and a failed query its negative error code; the width is untouched in
  // both cases.
  if (count <= 0) return count;
  int widest = 0;
  std::vector<char> text;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = dlg::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) continue;
    // CB_GETLBTEXTLEN leaves out the terminating null, hence the extra byte.
    text.assign(static_cast<size_t>(length) + 1, '\0');
    dlg::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    widest = std::max(widest, dlg::MeasureControlText(combo, text.data()));
  }
  const int wanted = widest + kScrollBarWidth;
  const LRESULT current = dlg::SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
  // The list is only ever widened. With a widest text of 120 pixels, 137 are wanted: a current
  // width of 100 grows to 137, while 200 stays.
  if (current >= wanted) return current;
  return dlg::SendMessageA(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(wanted), 0);
}

dpi_scale_t GetDpiScale(HWND window) {
  const float dpi = dlg::DialogDpi(window);
  if (dpi <= 0.0f) return {};
  // 96 dots per inch is scale 1, so 144 gives 1.5 on both axes.
  return {dpi / 96.0f, dpi / 96.0f};
}

std::string SupportMailLink() {
  const std::string description = GetProductDescription();
  std::string link = "mailto:";
  link += kSupportMailAddress;
  link += "?subject=";
  link += description;
  link += platform::utf8_to_cp932(":サポート依頼");
  link += "&body=";
  link += platform::utf8_to_cp932(
      "%0D%0ACtrlキーを押しながら、Vを押してください。%0D%0A前回動作時のレポートが貼り付けられます。%0D%0A");
  return link;
}

std::string SupportMailClipboardText() {
  loaded_file_t log = LoadFileOwned(GetLogFilePath());
  // Without a log the result is empty, even if support.txt exists; a missing support.txt merely
  // leaves the log on its own.
  if (!log) return {};
  std::string text(reinterpret_cast<const char*>(log.data()), log.size());
  if (const char* path = GetResourcePath(RESOURCE_FOLDER::DOC, "support.txt")) {
    loaded_file_t support = LoadFileOwned(path);
    if (support) text.append(reinterpret_cast<const char*>(support.data()), support.size());
  }
  return text;
}

void SendSupportMail(HWND owner) {
  // The clipboard is filled before the mail opens, so the report is ready to paste. If the
  // clipboard can't be opened, the mail is still tried.
  if (OpenClipboard(owner)) {
    EmptyClipboard();
    const std::string text = SupportMailClipboardText();
    if (!text.empty()) {
      // The clipboard owns the block once it takes it.
      local_block_t<char> block(static_cast<char*>(LocalAlloc(LMEM_FIXED, text.size() + 1)));
      if (block) {
        std::memcpy(block.get(), text.data(), text.size());
        block.get()[text.size()] = '\0';
        if (SetClipboardData(CF_TEXT, block.get()) != nullptr) block.release();
      }
    }
    CloseClipboard();
  }
  const std::string link = SupportMailLink();
  const auto opened = reinterpret_cast<intptr_t>(
      ShellExecuteA(owner, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteA reports success with a value above 32; lower values are error codes.
  if (opened <= 32)
    LogPrintf("SendSupportMail: the mail could not be opened (%d)\n", static_cast<int>(opened));
}

void PageFontHolder::Attach(HWND control, const LOGFONTA& log_font, float height) {
  // The previous font is let go even when the new control turns out to be invalid.
  Release();
  if (!dlg::IsWindow(control)) return;
  log_font_ = log_font;
  // The height is given for 96 dots per inch and truncated after scaling: -13 at 1.5 becomes -19.
  log_font_.lfHeight = static_cast<LONG>(height * GetDpiScale(control).y);
  font_ = CreateFontIndirectA(&log_font_);
  if (font_ == nullptr) return;
  control_ = control;
  dlg::SendMessageA(control_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void PageFontHolder::Release() {
  // The control goes back to the system font before ours is deleted, so it never draws with a dead
  // handle. It may already be destroyed, hence the IsWindow test. Clearing both members makes a
  // repeated call harmless.
  if (control_ != nullptr && dlg::IsWindow(control_)) dlg::SendMessageA(control_, WM_SETFONT, 0, FALSE);
  control_ = nullptr;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = nullptr;
}
