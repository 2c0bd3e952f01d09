/*
 * Wraps the services table so that camp code can call it without testing for empty entries, and
 * pairs the start and end of a nested run through a guard.
 */
#include "camp/camp_services.h"

#include "battle/camp_link.h"

namespace plovik::camp {

services_t& services() {
  static services_t table;
  return table;
}

int32_t get_script_var(const char* name) {
  return services().get_script_var ? services().get_script_var(name) : 0;
}

void set_script_var(const char* name, int32_t value) {
  if (services().set_script_var) services().set_script_var(name, value);
}

bool system_flag(int32_t flag) { return services().system_flag ? services().system_flag(flag) : false; }

void push_script_data() {
  battle::camp_link_t& battle = battle::camp_link();
  // Read once, so the decision to save and the choice of marker agree.
  const bool in_battle = battle.battle_running();
  if ((system_flag(1) || in_battle) && services().save_script_data) {
    if (in_battle)
      services().save_script_data("*", battle.title());
    else
      services().save_script_data(nullptr, std::string());
  }
  battle.clear_save_pending();
}

void nested_run_guard_t::hold() {
  // A second hold takes no second count, matching the single count release gives back.
  if (held_) return;
  held_ = true;
  if (services().begin_nested_run) services().begin_nested_run();
}

void nested_run_guard_t::release() {
  if (!held_) return;
  // Cleared before the call, so a release from within it does nothing.
  held_ = false;
  if (services().end_nested_run) services().end_nested_run();
}

}  // namespace plovik::camp
