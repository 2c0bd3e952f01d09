/*
 * Asks the player for a line of text in a modal dialog and writes the answer into the caller's
 * request. The request travels as the dialog's init parameter and is held in `attached` until OK
 * or Cancel, so it must outlive the ShowTextInputDialog call. Only OK changes the text and sets
 * confirmed; after Cancel the old text stands.
 */
#include "script/text/text_input_dialog.h"

#include <string>
#include <vector>

#include "app/resources/dialog_templates.h"
#include "platform/dialog/beep.h"
#include "platform/win32/window.h"
#include "platform/win32/window_class.h"
#include "plib/module_info.h"

namespace dlg = platform::dialog;

namespace {

// The request of the open dialog (one at a time: the dialog is modal).
INPUTTEXTINFO* attached = nullptr;

// The offset is half the difference of the sizes: a dialog 300 wide over a client area 800 wide
// starts 250 from its left edge. Without a main window the dialog stays where it is.
void centre_over_owner(HWND dialog) {
  HWND owner = g_MainWindow;
  if (!owner) return;
  RECT client{}, box{};
  ::GetClientRect(owner, &client);
  POINT origin{0, 0};
  ::ClientToScreen(owner, &origin);
  dlg::GetWindowRect(dialog, &box);
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  dlg::SetWindowPos(dialog, nullptr, origin.x + (client.right - client.left - w) / 2,
                    origin.y + (client.bottom - client.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

void RegisterTextInputTemplate() {
  using dlg::control_kind_t;
  constexpr DWORD kShown = WS_VISIBLE;
  constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
  dlg::RegisterDialogTemplate(TemplateDialog(
      IDD_TEXT_INPUT, "", "メイリオ", 9, 240, 70,
      {
          TemplateControl(control_kind_t::static_text, IDC_TEXT_INPUT_PROMPT, "", 7, 7, 226, 10, kShown),
          TemplateControl(control_kind_t::edit, IDC_TEXT_INPUT_EDIT, "", 7, 20, 226, 14, kTab | WS_BORDER),
          TemplateControl(control_kind_t::default_button, IDOK, "OK", 129, 46, 50, 16, kTab),
          TemplateControl(control_kind_t::push_button, IDCANCEL, "キャンセル", 183, 46, 50, 16, kTab),
      }));
}

INT_PTR TextInputDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      attached = reinterpret_cast<INPUTTEXTINFO*>(lparam);
      dlg::SetWindowTextA(dialog, GetProductDescription());
      if (attached) {
        SetDlgItemTextA(dialog, IDC_TEXT_INPUT_PROMPT, attached->prompt.c_str());
        SetDlgItemTextA(dialog, IDC_TEXT_INPUT_EDIT, attached->text.c_str());
        // A limit of 0 leaves the edit field's own default in force.
        if (attached->limit != 0)
          SendDlgItemMessageA(dialog, IDC_TEXT_INPUT_EDIT, EM_LIMITTEXT, static_cast<WPARAM>(attached->limit),
                              0);
        attached->state = 2;
        attached->confirmed = false;
      }
      centre_over_owner(dialog);
      // Returning 1 lets Windows put the focus on the first control with a tab stop, the edit
      // field.
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          HWND edit = GetDlgItem(dialog, IDC_TEXT_INPUT_EDIT);
          // With nothing to answer, OK only beeps and the dialog stays open.
          if (!attached || !edit) {
            MessageBeep(MB_ICONERROR);
            return 1;
          }
          // Grown until the whole text fits.
          std::vector<char> text(256, '\0');
          // A full buffer cannot be told from a cut text, so 255 characters in 256 bytes already
          // cause another read with 512.
          while (GetDlgItemTextA(dialog, IDC_TEXT_INPUT_EDIT, text.data(), static_cast<int>(text.size())) +
                     1 >=
                 text.size())
            text.assign(text.size() * 2, '\0');
          attached->text = text.data();
          attached->confirmed = true;
          // Dropped before the dialog ends, so that no later message can reach a request its owner
          // may have released.
          attached = nullptr;
          EndDialog(dialog, IDOK);
          return 1;
        }
        case IDCANCEL:
          attached = nullptr;
          EndDialog(dialog, IDCANCEL);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

INT_PTR ShowTextInputDialog(HWND owner, INPUTTEXTINFO* request) {
  // The template has to be registered before the dialog is created from its number.
  RegisterTextInputTemplate();
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_TEXT_INPUT), owner, &TextInputDialogProc,
                         reinterpret_cast<LPARAM>(request));
}
