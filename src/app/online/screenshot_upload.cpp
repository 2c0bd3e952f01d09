/*
 * Runs the dialog that posts a screenshot with a title and a spoiler mark. RunScreenshotUpload
 * registers the template and opens the dialog; on WM_INITDIALOG the procedure keeps the path and
 * fetches the rules, without which the dialog closes again. OK leads to Upload, which checks the
 * title, asks for confirmation, sends the form and shows the server's answer. Texts written here
 * as UTF-8 are converted to code page 932 before they reach a control or message box.
 */
#include "app/online/screenshot_upload.h"

#include <cstdio>
#include <string>

#include "app/online/info_server.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/wininet/http_client.h"

namespace {

using platform::dialog::control_kind_t;
using platform::dialog::control_template_t;

constexpr int kRulesText = 1100;
constexpr int kTitleEdit = 1102;
constexpr int kSpoilerCheck = 1103;
constexpr int kTitleLabel = 1101;

std::string Text(const char* utf8) { return platform::utf8_to_cp932(utf8); }

const char* ConnectionFailedText() {
  static const std::string text = Text(
      "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてく"
      "ださい。");
  return text.c_str();
}

// Copied when the dialog opens, as the caller's pointer is seen only in WM_INITDIALOG. There is
// one copy, so only one such dialog may be open at a time.
std::string g_path;  // the screenshot of the open dialog

void RegisterTemplate() {
  platform::dialog::dialog_template_t made;
  made.id = IDD_SCREENSHOT_UPLOAD;
  made.caption = Text("スクリーンショットの投稿");
  made.font_face = Text("メイリオ");
  made.point_size = 9;
  made.cx = 300;
  made.cy = 200;
  made.controls = {
      control_template_t{control_kind_t::static_text, kRulesText, "", 8, 8, 284, 110, WS_VISIBLE},
      control_template_t{control_kind_t::static_text, kTitleLabel, Text("タイトル"), 8, 126, 40, 10,
                         WS_VISIBLE},
      control_template_t{control_kind_t::edit, kTitleEdit, "", 50, 124, 242, 14, WS_VISIBLE | WS_TABSTOP},
      control_template_t{control_kind_t::check_box, kSpoilerCheck, Text("ネタバレ"), 8, 144, 120, 10,
                         WS_VISIBLE | WS_TABSTOP},
      control_template_t{control_kind_t::default_button, IDOK, Text("送信する"), 150, 176, 68, 16,
                         WS_VISIBLE | WS_TABSTOP},
      control_template_t{control_kind_t::push_button, IDCANCEL, Text("キャンセル"), 224, 176, 68, 16,
                         WS_VISIBLE | WS_TABSTOP},
  };
  platform::dialog::RegisterDialogTemplate(std::move(made));
}

void Upload(HWND dialog) {
  char title[512] = {};
  GetDlgItemTextA(dialog, kTitleEdit, title, sizeof title);
  // Returning here, or after a "no" below, leaves the dialog open with its input.
  if (title[0] == '\0') {
    MessageBoxA(dialog, Text("タイトルを入力してください。").c_str(), Text("お知らせ").c_str(), MB_OK);
    return;
  }
  const bool spoiler = IsDlgButtonChecked(dialog, kSpoilerCheck) == BST_CHECKED;
  const std::string question = std::string(title) + "\r\n" +
                               Text(spoiler ? "ネタバレ属性：あり" : "ネタバレ属性：なし") + "\r\n" +
                               Text("この内容でアップロードしてもよろしいですか？");
  // The second button, "no", is the default, so pressing Enter by habit does not upload.
  if (MessageBoxA(dialog, question.c_str(), Text("確認").c_str(),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  platform::dialog::EnableWindow(GetDlgItem(dialog, kTitleLabel), FALSE);
  platform::dialog::EnableWindow(GetDlgItem(dialog, kTitleEdit), FALSE);
  // Shown before the request, because UploadScreenshot returns only when the transfer has ended.
  SetDlgItemTextA(dialog, kRulesText, Text("\nデータをアップロード中です...").c_str());
  http_form_t form;
  form.fields = {{"comment", title}, {"secret", spoiler ? "1" : "0"}};
  form.files = {{"ss", g_path, nullptr, 0}};
  char reply[kInfoReplySize] = {};
  const bool sent = UploadScreenshot(form, reply);
  // A failed request keeps the default status -1 and so falls into the last branch below.
  const status_reply_t status = sent ? ParseStatusReply(reply) : status_reply_t{};
  // IDOK means that an upload was tried, not that it succeeded; the message that follows tells the
  // outcome.
  EndDialog(dialog, IDOK);
  // 100 shows the server's message as a notice, and a higher number such as 203 shows it as an
  // error. Below 100, including a reply that does not start with a number, the general connection
  // text appears.
  if (status.status == 100) {
    MessageBoxA(dialog, status.message.c_str(), Text("お知らせ").c_str(), MB_OK);
  } else if (status.status > 100) {
    MessageBoxA(dialog, status.message.c_str(), Text("エラー").c_str(), MB_OK);
  } else {
    MessageBoxA(dialog, ConnectionFailedText(), Text("エラー").c_str(), MB_OK);
  }
}

}  // namespace

INT_PTR ScreenshotUploadProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      g_path = lparam != 0 ? reinterpret_cast<const char*>(lparam) : "";
      char reply[kInfoReplySize] = {};
      // The reply is accepted as rules only if it begins with "*"; other text is shown as an error
      // and the dialog ends with -1.
      if (!InfoServerGet("../ss_regulation.php", nullptr, reply)) {
        EndDialog(dialog, -1);
        MessageBoxA(dialog, ConnectionFailedText(), Text("エラー").c_str(), MB_OK);
      } else if (reply[0] == '*') {
        SetDlgItemTextA(dialog, kRulesText, reply);
        // Even at two bytes per character, 140 characters take 280 bytes and fit the 512-byte
        // title buffer in Upload.
        SendDlgItemMessageA(dialog, kTitleEdit, EM_LIMITTEXT, 140, 0);
        SetFocus(GetDlgItem(dialog, kTitleEdit));
        // Zero tells the dialog manager that the focus is already set; otherwise it would move it
        // to its own default control.
        return 0;
      } else {
        EndDialog(dialog, -1);
        MessageBoxA(dialog, reply, Text("エラー").c_str(), MB_OK);
      }
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        Upload(dialog);
      } else if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, -1);
      }
      // Notifications from other controls end here as well, with nothing done.
      return 1;
    default:
      return 0;
  }
}

INT_PTR RunScreenshotUpload(HWND owner, const char* path) {
  // The template must be registered before the call below can find it by its id.
  RegisterTemplate();
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SCREENSHOT_UPLOAD), owner, ScreenshotUploadProc,
                         reinterpret_cast<LPARAM>(path));
}
