/*
 * Turns a request for a child window into a control record of its parent dialog. CreateWindowExA
 * maps the class name, and for buttons the type bits of the style, to a control kind;
 * CreateDialogControl fills a record and hands it to AddControlRecord. The record's handle serves
 * as the window handle. An unknown class or a missing or destroyed dialog gives null.
 */
#include "platform/dialog/backend/child_controls.h"

#include <strings.h>

#include <cstdint>
#include <memory>

#include "platform/dialog/backend/dialog_records.h"

namespace platform::dialog {
namespace {

// The control a window class (and, for buttons, its type) stands for.
bool kind_of_class(const char* class_name, DWORD style, control_kind_t* kind) {
  if (class_name == nullptr) return false;
  if (strcasecmp(class_name, "BUTTON") == 0) {
    constexpr struct {
      DWORD type;
      control_kind_t kind;
    } kButtons[] = {
        {BS_PUSHBUTTON, control_kind_t::push_button}, {BS_DEFPUSHBUTTON, control_kind_t::default_button},
        {BS_AUTOCHECKBOX, control_kind_t::check_box}, {BS_AUTORADIOBUTTON, control_kind_t::radio_button},
        {BS_GROUPBOX, control_kind_t::group_box},
    };
    // Masking leaves the button type alone, whatever other style bits are set. A type outside the
    // table fails instead of becoming a push button.
    for (const auto& button : kButtons)
      if ((style & BS_TYPEMASK) == button.type) return *kind = button.kind, true;
    return false;
  }
  constexpr struct {
    const char* name;
    control_kind_t kind;
  } kClasses[] = {
      {"STATIC", control_kind_t::static_text},          {"EDIT", control_kind_t::edit},
      {"COMBOBOX", control_kind_t::combo_box},          {"LISTBOX", control_kind_t::list_box},
      {"msctls_trackbar32", control_kind_t::track_bar}, {"msctls_progress32", control_kind_t::progress_bar},
      {"SysTabControl32", control_kind_t::tab},         {"msctls_updown32", control_kind_t::up_down},
      {"SysListView32", control_kind_t::list_view},
  };
  for (const auto& c : kClasses)
    if (strcasecmp(class_name, c.name) == 0) return *kind = c.kind, true;
  return false;
}

}  // namespace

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
  // Starts at the end; a match at index 2 gives position 3, right behind that control.
  size_t position = dialog->controls.size();
  for (size_t i = 0; i < dialog->controls.size(); ++i)
    if (dialog->controls[i]->handle() == insert_after) position = i + 1;
  // Ownership moves here, so only the returned pointer may be used afterwards, and it may be null.
  control_t* made = AddControlRecord(dialog, std::move(control), position);
  return made != nullptr ? made->handle() : nullptr;
}

HWND CreateWindowExA(DWORD /*ex_style*/, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE /*instance*/,
                     LPVOID /*param*/) {
  control_kind_t kind;
  if (!kind_of_class(class_name, style, &kind)) return nullptr;
  // For a child window Win32 passes the control id in the menu argument; intptr_t takes the whole
  // pointer before the cut to int.
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
  return CreateDialogControl(parent, kind, id, window_name, x, y, width, height, style, nullptr);
}

}  // namespace platform::dialog
