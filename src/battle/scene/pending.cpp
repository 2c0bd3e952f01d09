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

// ======== controller ========
namespace plovik::input {
void focus_stack_t::push(const std::weak_ptr<void>& view) { views_.push_back(view); }
bool focus_stack_t::held() { return false; }
bool focus_stack_t::take_drop() { return false; }
void focus_stack_t::reset() {}
focus_stack_t& focus_stack() {
  static focus_stack_t stack;
  return stack;
}
}  // namespace plovik::input
namespace plovik::battle {
const device_frame_t& read_device_frame() {
  static device_frame_t frame;
  return frame;
}
void read_device_frame(const DIApplication*, device_frame_t&) {}
scene_hooks_t& scene_hooks() {
  static scene_hooks_t hooks;
  return hooks;
}
bool& command_ran() {
  static bool ran = false;
  return ran;
}
control_t control_t::from(inputter::state_t&, const device_frame_t& devices) {
  control_t control;
  control.devices = &devices;
  return control;
}
main_t::main_t(const std::shared_ptr<main_t>&, system_t::implement_t& owner, uint32_t* step)
    : system(&owner), shown_step(step) {}
main_t::~main_t() = default;
void main_t::input(inputter::state_t&) {}
bool main_t::skip_allowed() const { return false; }
bool main_t::busy() const { return false; }
bool main_t::can_take_command(const control_t&) const { return false; }
void main_t::refresh(control_t&) {}
bool main_t::modal_open() const { return false; }
uint8_t main_t::take(latch_t&) { return 0; }
int32_t main_t::take(value_latch_t&) { return 0; }
void main_t::clear_latches() {}
double main_t::now() const { return 0; }
void main_t::set_clock(double (*)()) {}
void main_t::command_move(unit::unit_t&, bool, control_t&, int32_t) {}
void main_t::command_stand(unit::unit_t&, bool, control_t&, int32_t) {}
void main_t::command_attack(unit::unit_t&, bool, control_t&) {}
void main_t::command_use(unit::unit_t&, bool, control_t&, logic::use_t&) {}
void main_t::command_pass(unit::unit_t&, bool) {}
void main_t::on_input(control_t&) {}
void main_t::check_followers(act::order_list_t&, unit::player_unit_t&) {}
bool system_t::implement_t::has_player() { return player() != nullptr; }
bool system_t::implement_t::main_ready() { return false; }
bool system_t::implement_t::main_has_pending() { return false; }
std::shared_ptr<main_t> system_t::implement_t::main_controller() { return nullptr; }
std::shared_ptr<main_t> system_t::implement_t::make_main() { return nullptr; }
void system_t::implement_t::start_view() {}
}  // namespace plovik::battle
// ======== end controller ========

// ======== steering ========
namespace plovik::input {
void pointer_manager_t::hide() {}
void pointer_manager_t::show() {}
bool pointer_manager_t::visible() { return true; }
std::shared_ptr<void> pointer_manager_t::request_shape(int32_t) { return nullptr; }
int32_t pointer_manager_t::shape() { return 0; }
void pointer_manager_t::reset() {}
pointer_manager_t& pointer_manager() {
  static pointer_manager_t manager;
  return manager;
}
}  // namespace plovik::input
namespace plovik::battle {
void main_t::update_cursor(const control_t&, unit::unit_t*) {}
void main_t::read_turn_mode(const control_t&) {}
void main_t::read_diagonal_lock(const control_t&) {}
void main_t::update_attack_hint(const control_t&) {}
main_t::command_t main_t::command_input(control_t&) { return {}; }
main_t::facing_t main_t::facing_input(control_t&) { return {}; }
void main_t::update_hint_marks(control_t&) {}
}  // namespace plovik::battle
// ======== end steering ========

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
