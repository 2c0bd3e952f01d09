#include "app/dialogs/unclean_exit_notice.h"

#include <string>

#include "app/dialogs/dialog_helpers.h"
#include "app/resources/dialog_templates.h"
#include "platform/base/path_map.h"
#include "platform/base/text_codec.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "plib/previous_log.h"
#include "plib/registry.h"
#include "plib/resource_path.h"

namespace dlg = platform::dialog;

namespace {

std::string EmergencyText() {
  const char* path = GetResourcePath(RESOURCE_FOLDER::DOC, "emergency.txt");
  if (path == nullptr) return {};
  loaded_file_t text = LoadFileOwned(path);
  if (!text) return {};
  // The text ends at its first zero byte, as the edit control reads it.
  return std::string(reinterpret_cast<const char*>(text.data()));
}

}  // namespace

std::string KeptLogNoticeLine() {
  const wchar_t* kept = KeptLogFilePath();
  if (*kept == 0)
    return platform::utf8_to_cp932(
        "前回のログを残せませんでした。ゲームを起動すると、ログ（ostrawen_9.log）は空になります。");
  return platform::utf8_to_cp932("前回のログは次のファイルに残してあります。\r\n" +
                                 platform::resolve_path(kept).path);
}

namespace {

// The notice's text, then where the previous run's log is.
void ShowNoticeText(HWND dialog) {
  std::string text = EmergencyText();
  if (!text.empty()) text += text.ends_with("\r\n") ? "\r\n" : "\r\n\r\n";
  text += KeptLogNoticeLine();
  SetDlgItemTextA(dialog, IDC_NOTICE_TEXT, text.c_str());
}

}  // namespace

INT_PTR NoticeDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      // The program icon is the view's own; there is no class icon to set.
      dlg::SetWindowTextA(dialog, GetProductDescription());
      ShowNoticeText(dialog);
      dlg::ShowWindow(GetDlgItem(dialog, IDC_NOTICE_MANUAL), SW_HIDE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // A start-up abandoned later (in the launcher) then shows no notice again.
          WriteRegistryDword(0, "main", "SafetyQuit");
          EndDialog(dialog, IDOK);
          break;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          break;
        case IDC_NOTICE_SUPPORT_MAIL:
          SendSupportMail(dialog);
          break;
        default:
          break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR RunUncleanExitNotice() {
  RegisterAppDialogTemplates();
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_NOTICE), nullptr, &NoticeDialogProc, 0);
}
