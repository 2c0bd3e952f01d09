// Controls a dialog procedure makes at run time (CreateWindowEx with a
// dialog as parent): the same records as the template's controls.
#pragma once

#include "platform/dialog/dialog.h"

namespace platform::dialog {

// A control of `kind` in `dialog` at a client rectangle, right after
// `insert_after` in the tab order (at the end when null or not a control of
// the dialog). Null when the dialog does not exist.
HWND CreateDialogControl(HWND dialog, control_kind_t kind, int id, const char* text, int x, int y, int width,
                         int height, DWORD style, HWND insert_after);

}  // namespace platform::dialog
