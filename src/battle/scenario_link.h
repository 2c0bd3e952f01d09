// What the battle calls of the scenario engine, the script bindings and the
// save layer above it, filled at start-up by their wiring. An empty entry
// answers as a program without them: variables read 0, no Lua state, no skip
// mode, nothing saved; each entry's comment gives that answer. Call them
// through call_or / call_if (battle/link_call.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plovik::battle {

struct scenario_table_t {
  // The scenario engine.

  // An integer script variable ("Difficulty"); an absent variable reads 0 (absent: 0).
  std::function<int32_t(const char* name)> get_script_var;
  // Sets a script global ("BtlArg0", "BtlArg1") (absent: nothing).
  std::function<void(const char* name, int32_t value)> set_script_var;
  // The label of the current save point (absent: empty).
  std::function<std::string()> saved_label;
  // Switches the scenario's skip mode; whether it is on (absent: nothing, off).
  std::function<void()> toggle_skip_mode;
  std::function<bool()> skip_mode;
  // Set while a game is in progress (absent: false).
  std::function<bool()> game_in_progress;

  // The save layer.

  // Saves the script variables and the game data: caption and label (null for
  // none), save now, ask, force, and the record kind (0 pending, 1 interrupt);
  // the result is the save layer's (absent: -1, nothing saved).
  std::function<int32_t(const char* caption, const char* label, bool save_now, bool ask, bool force,
                        int32_t kind)>
      save_script_data;
};

// The process-wide table; empty until the wiring fills it.
scenario_table_t& scenario_table();

}  // namespace plovik::battle
