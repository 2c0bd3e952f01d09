// The GTK view of dialogs and message boxes: widgets that mirror the
// in-memory controls and turn the user's input into the calls of
// headless_driver.h. Every call is a no-op while no display is used.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/headless_driver.h"

namespace platform::dialog::view {

// A display exists, GTK started on it and the program did not refuse it.
bool Available();
void SetWanted(bool wanted);

void Pump();
void ShowDialog(dialog_t* dialog);
void DestroyDialog(dialog_t* dialog);
void DestroyControl(control_t* control);
// The record changed (text, state, items, place, visibility); the widgets follow.
void DialogChanged(dialog_t* dialog);
void ControlChanged(control_t* control);
// A control made after the dialog was shown gets its widget.
void ControlAdded(control_t* control);
// The focus moved to `control` (null: away from every control) by the
// program; the view moves its keyboard focus along.
void FocusChanged(control_t* control);
// A top-level dialog was made the active window: the view presents it.
void ActivateDialog(dialog_t* dialog);
// A dialog timer was set: the view keeps a clock source running.
void TimersChanged();

// Iterates GTK's main loop until the dialog ends.
void RunModal(dialog_t* dialog);
void EndModal(dialog_t* dialog);

float Dpi(HWND window);
// Dialog base units (pixels) of a template's font, as the view draws it: the
// average width of the Latin letters and the line height of `face` (code
// page 932) at `point_size` points. False without a display or when no face
// draws text (logged); the caller keeps its estimate then.
bool FontBaseUnits(const std::string& face, int point_size, float* base_x, float* base_y);
// -1 when the control has no widget.
int MeasureText(control_t* control, const std::string& text);
void SetTip(control_t* control);
std::string WidgetText(control_t* control);
bool PostClick(control_t* control);
bool PostKey(control_t* control, unsigned key);
// What ShownControls reports, for one dialog; and the user's input through
// the display server (headless_driver.h).
std::vector<shown_control_t> ShownControls(dialog_t* dialog);
bool ClickTab(control_t* control, int index);
bool PressKey(control_t* control, unsigned key, unsigned modifiers);

// Shows a message box and returns the ID* answer.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace platform::dialog::view
