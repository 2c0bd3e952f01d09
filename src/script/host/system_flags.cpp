/*
 * Maps numbered flags onto the state they control: some live in the scenario run state, some in
 * the settings or the frame loop, and the rest in a table of integers. Setting, resetting and
 * reading each have their own switch, so a flag moved to another place must be changed in all
 * three. Several setters also act on the engine, closing the backlog, toggling skip mode or
 * resetting the message windows, and most such resets go through the setter to get the same
 * effects.
 */
#include "script/host/system_flags.h"

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"

namespace {

bool in_range(int32_t n) { return n >= 0 && n < kSystemFlagCount; }

// Stores a 0/1 value in a bool or int field; whether it was 1.
template <class T>
bool store(T& field, bool on) {
  // Only exactly 1 counts as on, so an integer field holding -1 or 2 reports false.
  const bool old = static_cast<int32_t>(field) == 1;
  field = static_cast<T>(on ? 1 : 0);
  return old;
}

// Turns skipping on or off through the toggle when the wanted state differs.
void toggle_skip_towards(bool current, bool wanted) {
  // ToggleSkipMode only flips, so calling it when the states already agree would give the opposite
  // of what was asked.
  if (current != wanted) ToggleSkipMode();
}

// Both message windows back to their defaults, hidden and with no lines.
void reset_both_windows() {
  for (MessageWindow& window : MessageWindows()) {
    window.line_count = -1;
    window.visibility = 0;
    ResetState(window);
  }
}

}  // namespace

system_flag_table_t& SystemFlagTable() {
  static system_flag_table_t table;
  return table;
}

bool Script_SetSystemFlag(int32_t n, bool on) {
  if (!in_range(n)) return false;
  ScenarioRunState& state = Scenario();
  system_flag_table_t& table = SystemFlagTable();
  int32_t& value = table.values[static_cast<size_t>(n)];
  switch (n) {
    case 3:
      return store(state.auto_mode, on);
    case 4:
      // A pending skip request is dropped whether skipping is being disabled or enabled.
      state.skip_request = false;
      return store(state.skip_disabled, on);
    case 5: {
      // Depends on the old value, not on `on`: if the flag was 1, setting it again also closes an
      // open backlog.
      if (value == 1 && MessageWindowServices().BacklogOpen()) MessageWindowServices().CloseBacklog();
      return store(value, on);
    }
    // Not settable by number. Flags 15 and 22 are read from a setting and the wait state, 7 from
    // its table entry.
    case 7:
    case 15:
    case 22:
      return false;
    case 8:
      // Auto mode and the skip request end on unlocking as well as on locking.
      state.auto_mode = false;
      state.skip_request = false;
      return store(state.input_locked, on);
    case 9:
      return store(AppSettings.AdvEffectEnable, on);
    case 10:
      return store(AppSettings.MovieSkip, on);
    case 14:
      toggle_skip_towards(state.skip_mode, on);
      return false;
    case 16: {
      const bool old = RepeatFrame == 1;
      // Both switches are written together; Script_GetSystemFlag reads repeat_second, while the
      // old value comes from RepeatFrame.
      RepeatFrame = table.repeat_second = on ? 1 : 0;
      return old;
    }
    case 17:
      return store(state.current_window, on);
    case 19:
      // The windows are reset only on a real change, so repeating the current mode keeps their
      // text.
      if (state.dual_windows != on) reset_both_windows();
      return store(state.dual_windows, on);
    case 20:
      return store(state.ctrl_skip_disabled, on);
    case 21:
      // Setting the flag, even when already on, restamps last_clock if a clock hook is present;
      // clearing it leaves last_clock alone.
      if (on && SceneHooks().clock) SceneState().last_clock = SceneHooks().clock();
      return store(value, on);
    case 23:
      toggle_skip_towards(state.skip_request, on);
      return false;
    case 24:
      return store(state.ctrl_latch, on);
    default:
      return store(value, on);
  }
}

void Script_ResetSystemFlag(int32_t n) {
  if (!in_range(n)) return;
  ScenarioRunState& state = Scenario();
  int32_t& value = SystemFlagTable().values[static_cast<size_t>(n)];
  switch (n) {
    case 0:
    case 2:
      // Flags 0 and 2 are the ones whose reset value is on.
      value = 1;
      break;
    case 3:
      state.auto_mode = false;
      break;
    case 7:
    case 9:
    case 10:
    case 15:
      // These survive a reset: 9, 10 and 15 are settings, and 7 keeps its table entry.
      break;
    case 17:
      state.current_window = 0;
      break;
    case 20:
      state.ctrl_skip_disabled = false;
      break;
    case 22:
      state.strict_wait_state = 0;
      break;
    case 24:
      state.ctrl_latch = false;
      break;
    case 4:
    case 5:
    case 8:
    case 14:
    case 16:
    case 19:
    case 21:
    case 23:
    case 25:
      // Goes through the setter for its side effects; flag 8, for example, also ends auto mode and
      // the skip request.
      Script_SetSystemFlag(n, false);
      break;
    default:
      value = 0;
      break;
  }
}

bool Script_GetSystemFlag(int32_t n) {
  if (!in_range(n)) return false;
  const ScenarioRunState& state = Scenario();
  switch (n) {
    case 3:
      return state.auto_mode;
    case 4:
      return state.skip_disabled;
    case 8:
      return state.input_locked;
    case 9:
      return AppSettings.AdvEffectEnable == 1;
    case 10:
      return AppSettings.MovieSkip == 1;
    case 14:
      return state.skip_mode;
    case 15:
      return AppSettings.MsgSkipLowCancel == 1;
    case 16:
      return SystemFlagTable().repeat_second == 1;
    case 17:
      return state.current_window == 1;
    case 19:
      return state.dual_windows;
    case 20:
      return state.ctrl_skip_disabled;
    case 22:
      // Only -1 reads as on, so the 0 stored by a reset reads as off.
      return state.strict_wait_state == -1;
    case 23:
      return state.skip_request;
    case 24:
      return state.ctrl_latch;
    default:
      return SystemFlagTable().values[static_cast<size_t>(n)] == 1;
  }
}

bool UploadsAllowed() {
  return AppSettings.ConnectNetwork != 0 && !UserAccount.empty() &&
         Script_GetSystemFlag(kFlagScreenshotUpload);
}
