// Temporary bodies of the floor controller's parts still being written; each
// section goes away when its part lands.
#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "core/input/focus_stack.h"
#include "core/input/pointer_manager.h"



// ======== events ========
namespace plovik::battle {
void main_t::after_command_step() {}
main_t::event_result_t main_t::pick_up_event(unit::litem_t&, event_collector_t&) { return {}; }
main_t::event_result_t main_t::trap_event(unit::ltrap_t&, unit::player_unit_t&, event_collector_t&, bool) {
  return {};
}
std::weak_ptr<void> main_t::exit_prompt(unit::ltrap_t&, unit::player_unit_t&, event_collector_t&,
                                        const node_ptr&) {
  return {};
}
std::weak_ptr<void> main_t::open_choice(const node_ptr&, const std::string&, const std::string&, choice_action_t,
                                        choice_companion_t) {
  return {};
}
void main_t::take_exit(const node_ptr&, bool, int32_t) {}
void main_t::close_turn() {}
bool main_t::run_command(control_t&, command_t) { return false; }
void main_t::turn_player(control_t&, facing_t) {}
bool main_t::quick_action(quick_t&, control_t&) { return false; }
void main_t::open_menu(control_t&) {}
void main_t::use_shortcut(control_t&, int32_t) {}
}  // namespace plovik::battle
// ======== end events ========
