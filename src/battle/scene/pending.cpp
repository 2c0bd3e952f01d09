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

// ======== keycfg ========
namespace plovik::data::KEYCFG {
bool overlapable_t::pressed(const battle::device_frame_t&, devices_t) { return false; }
bool overlapable_t::held(const battle::device_frame_t&, devices_t, bool force) { return force; }
bool overlapable_t::triggered(const battle::device_frame_t&, devices_t, bool force) { return force; }
bool overlapable_t::released_alone(const battle::device_frame_t&, int32_t) { return false; }
void overlapable_t::update_overlaps(const battle::device_frame_t&, int32_t, bool, bool) {}
void overlapable_t::consume(const battle::device_frame_t&, devices_t) {}
void overlapable_t::set_overlap_states(int32_t, int16_t) {}
}  // namespace plovik::data::KEYCFG
namespace plovik::battle {
key_config_t::devices_t key_config_t::devices(const device_frame_t&, bool) { return {}; }
void key_config_t::rebuild_overlaps() {}
}  // namespace plovik::battle
// ======== end keycfg ========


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

