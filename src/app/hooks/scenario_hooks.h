// What the scenario host serves the window procedure and the frame: its
// system flags, the skip and auto modes, the backlog, the text input dialog,
// the restart and the state dump, and the frame's scenario drawing and save
// snapshot. Null slots: predicates read false, commands log that they are
// not available.
#pragma once

#include "platform/base/win_types.h"

struct INPUTTEXTINFO;

struct scenario_hooks_t {
  bool (*system_flag)(int flag);
  // "ConnectNetwork", a stored account and system flag 13.
  bool (*uploads_allowed)();
  void (*toggle_skip_mode)();
  void (*toggle_auto_mode)();
  bool (*skip_mode_on)();
  bool (*auto_mode_on)();
  bool (*skip_mode_allowed)();
  bool (*auto_mode_allowed)();
  void (*open_backlog)();
  bool (*backlog_can_open)();
  INT_PTR (*text_input_dialog)(HWND owner, INPUTTEXTINFO* request);
  void (*restart_game)();
  void (*dump_script_state)();
  // The frame: a script file is loaded (the top process draws the scene);
  // the save thumbnail's capture is pending / take it after the drawing.
  bool (*script_loaded)();
  bool (*capture_pending)();
  void (*capture)();
};

// The one table, filled by the scenario page's wiring.
inline scenario_hooks_t& ScenarioHooks() {
  static constinit scenario_hooks_t table{};
  return table;
}
