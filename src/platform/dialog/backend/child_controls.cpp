#include "platform/dialog/child_controls.h"

#include <memory>

#include "platform/dialog/backend/dialog_records.h"

namespace platform::dialog {

HWND CreateDialogControl(HWND window, control_kind_t kind, int id, const char* text, int x, int y, int width,
                         int height, DWORD style, HWND insert_after) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr || dialog->destroyed) return nullptr;
  auto control = std::make_unique<control_t>();
  control->control_kind = kind;
  control->id = id;
  control->style = style;
  control->text = text != nullptr ? text : "";
  control->rect = RECT{x, y, x + width, y + height};
  control->visible = (style & WS_VISIBLE) != 0;
  control->enabled = (style & WS_DISABLED) == 0;
  size_t position = dialog->controls.size();
  for (size_t i = 0; i < dialog->controls.size(); ++i)
    if (dialog->controls[i]->handle() == insert_after) position = i + 1;
  control_t* made = AddControlRecord(dialog, std::move(control), position);
  return made != nullptr ? made->handle() : nullptr;
}

}  // namespace platform::dialog
