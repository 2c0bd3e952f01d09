/*
 * Asks in a modal box whether to go on after a failed display switch. One template carries the
 * texts for both directions, and the set-up deletes those that do not apply.
 */
#include "app/dialogs/display_switch_error.h"

#include "app/resources/dialog_templates.h"
#include "plib/module_info.h"

namespace dlg = platform::dialog;

INT_PTR DisplayErrorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      if (lparam != 0) {
        // The window-mode line stands alone with the line about resolutions.
        dlg::DestroyWindow(GetDlgItem(dialog, IDC_DISPLAY_ERROR_TO_FULL));
        dlg::DestroyWindow(GetDlgItem(dialog, IDC_DISPLAY_ERROR_HINT));
      } else {
        dlg::DestroyWindow(GetDlgItem(dialog, IDC_DISPLAY_ERROR_TO_WINDOW));
      }
      dlg::SetWindowTextA(dialog, GetProductDescription());
      return 1;
    case WM_COMMAND: {
      const WORD id = LOWORD(wparam);
      // The id of the pressed button becomes the dialog's result; other commands stay unhandled.
      if (id == IDOK || id == IDCANCEL || id == IDC_DISPLAY_ERROR_QUIT) {
        EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

INT_PTR ShowDisplaySwitchError(HWND owner, bool to_window_failed) {
  // The templates are registered first so that the id below can be found.
  RegisterAppDialogTemplates();
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_DISPLAY_ERROR), owner, &DisplayErrorDialogProc,
                         to_window_failed ? 1 : 0);
}
