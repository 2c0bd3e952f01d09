// The "Script" process's frame: the player's input turned into page advances,
// cancels and mode toggles, the waits the commands leave behind, the reveal
// of the page, the resume of the script when nothing is pending, and the draw
// of the scene and the message windows.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

class CScriptProcess;

// One poll of what the process reads of the devices.
struct scenario_input_t {
  bool window_active = true;         // the main window is the active one
  bool other_window_active = false;  // another window of the program is
  bool pointer_in_client = true;
  int32_t wheel = 0;  // this poll's movement, signed
  bool has_wheel = true;
  bool advance_key = false;  // Enter, Numpad Enter or key entry 4 pushed
  bool down_key = false;     // Down, Numpad 2 or key entry 1 pushed
  bool cancel_key = false;   // Esc, Backspace or key entry 5 pushed
  bool space = false;        // Space pushed
  bool guard_keys = false;   // an arrow or Numpad 2/4/6/8 held
  bool left_pushed = false;
  bool left_held = false;
  bool right_pushed = false;
  bool pad_pushed[4] = {};
  int32_t pad_x = 0;
  int32_t pad_y = 0;
  int32_t pad_threshold = 900;
  double repeat_delay = 0.5;
  double repeat_interval = 0.05;
};
// Tests install their own source; null reads the input devices.
void SetScenarioInputSource(scenario_input_t (*source)());

bool UpdateScenarioProcess(CScriptProcess& process, double step);
bool DrawScenarioProcess();
LRESULT ScenarioProcessMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Monotonic seconds for the strict waits; tests set their own clock.
void SetScenarioClock(double (*now)());
