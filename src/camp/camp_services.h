// What the camp needs of the scenario engine and the system layer above it,
// filled at start-up by their wiring. Until then each entry gives the answer
// of a program without them: variables read 0, nothing is allowed or opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plovik::camp {

struct services_t {
  // Integer script variables ("Result", "Difficulty", "TMP_KOTODAMA").
  std::function<int32_t(const char* name)> get_script_var;
  std::function<void(const char* name, int32_t value)> set_script_var;
  // System flags: 0 loading allowed, 1 saving allowed.
  std::function<bool(int32_t flag)> system_flag;
  // Pushes the script variables into the game data: with the marker "*" and
  // the battle's title while a battle runs, with a null marker (game data
  // only) otherwise.
  std::function<void(const char* marker, const std::string& title)> save_script_data;
  std::function<bool()> open_save_menu;
  std::function<bool()> open_load_menu;
  // The scenario's nested-run counter: one count taken while a process runs
  // nested under the camp, given back after it.
  std::function<void()> begin_nested_run;
  std::function<void()> end_nested_run;
  // Whether the scenario is fast-forwarding a loaded game to its saved page,
  // when _DAT_Camp opens nothing: the camp visits on the way were made before
  // the save, and their results are in the loaded game data.
  std::function<bool()> replaying;
};

services_t& services();

// The calls the camp makes, each with its default when the entry is empty.
int32_t get_script_var(const char* name);
void set_script_var(const char* name, int32_t value);
bool system_flag(int32_t flag);
// After a camp action that changed the game state: pushes the script data
// when saving is allowed (system flag 1) or a battle runs, and in every case
// clears the battle's save-pending flag.
void push_script_data();

// Holds one count of the scenario's nested-run counter until released or
// destroyed (also when an exception leaves the nested run).
class nested_run_guard_t {
 public:
  nested_run_guard_t() = default;
  ~nested_run_guard_t() { release(); }
  nested_run_guard_t(const nested_run_guard_t&) = delete;
  nested_run_guard_t& operator=(const nested_run_guard_t&) = delete;
  void hold();
  void release();

 private:
  bool held_ = false;
};

}  // namespace plovik::camp
