#include "app/dialogs/about_box.h"

#include <cwchar>

#include "app/dialogs/dialog_helpers.h"
#include "app/resources/dialog_templates.h"
#include "platform/base/text_codec.h"
#include "plib/module_info.h"

namespace dlg = platform::dialog;

namespace {

about_nickname_source_t g_nickname_source = nullptr;

// At any scale but 1 the icon becomes a square filling the dialog's height
// with equal margins above and below.
void FitIcon(HWND dialog) {
  HWND icon = GetDlgItem(dialog, IDC_ABOUT_ICON);
  RECT client;
  RECT frame;
  if (icon == nullptr || !dlg::GetClientRect(dialog, &client) || !dlg::GetWindowRect(icon, &frame)) return;
  POINT top_left{frame.left, frame.top};
  dlg::ScreenToClient(dialog, &top_left);
  // The icon's top edge, in client coordinates, serves as the margin: a client height of 150 with
  // the icon at y = 15 gives a side of 120. SWP_NOMOVE then keeps that top edge in place.
  const int side = (client.bottom - client.top) - 2 * top_left.y;
  if (side <= 0) return;
  dlg::SetWindowPos(icon, nullptr, 0, 0, side, side, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

}  // namespace

void SetAboutNicknameSource(about_nickname_source_t source) { g_nickname_source = source; }

std::wstring GetVersionText() {
  const version_strings_t& strings = ReadVersionStrings();
  wchar_t version[64];
  std::swprintf(version, sizeof version / sizeof version[0], L"Version %u.%u.%u", strings.major,
                strings.minor, strings.third);
  std::wstring text = strings.description + L"\n" + version + L"\n" + strings.copyright;
  const char* nickname = g_nickname_source != nullptr ? g_nickname_source() : nullptr;
  // A null and an empty name both leave the text at three lines.
  if (nickname != nullptr && *nickname != '\0')
    text += L"\n" + platform::cp932_to_wide(nickname) + L" さんでログイン中";
  return text;
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG: {
      std::string title = GetProductDescription();
      title += platform::utf8_to_cp932("について");
      dlg::SetWindowTextA(dialog, title.c_str());
      SetDlgItemTextW(dialog, IDC_ABOUT_TEXT, GetVersionText().c_str());
      if (GetDpiScale(dialog).y != 1.0f) FitIcon(dialog);
      return 1;
    }
    case WM_COMMAND: {
      const WORD id = LOWORD(wparam);
      if (id == IDOK || id == IDCANCEL) EndDialog(dialog, 0);
      return 1;
    }
    default:
      return 0;
  }
}

INT_PTR ShowAboutBox(HWND owner) {
  // The templates must be registered first, because DialogBoxParamA finds the dialog by its id.
  RegisterAppDialogTemplates();
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_ABOUT), owner, &AboutDialogProc, 0);
}
