// The command test of the floor's controller: actions, walking by held
// direction or held pointer button, clicks on the hovered area; and what the
// steering files share.
#include <cmath>
#include <numbers>

#include "battle/geometry/area_geometry.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/reach_records.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/steering_shared.h"
#include "battle/unit/unit.h"
#include "core/input/input.h"
#include "core/input/pointer_manager.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace steering_local {

// A held direction starts walking this long after it is first seen (plus
// the sub-step in which it was seen).
constexpr double kWalkDelay = 0.05;

bool is_direction(int32_t dir) { return dir >= 0 && dir < 8; }

// A channel of the input record while it holds a direction.
const input::channel_t* holding(const control_t& control, int channel) {
  // Null covers three cases: no input record, a channel without a source (-1), and a dir8 outside
  // 0 to 7. Callers can therefore use dir8 as a direction without another range check.
  if (!control.pointer) return nullptr;
  const input::channel_t& c = control.pointer->channels[channel];
  return c.source != -1 && is_direction(c.dir8) ? &c : nullptr;
}

}  // namespace steering_local
using namespace steering_local;

// ---- Shared by the steering files ----

namespace steering {

key_binding_t* binding(main_t& main, role_t role) {
  return main.key_config ? &main.key_config->bindings[role] : nullptr;
}

key_config_t::devices_t devices(const main_t& main, const control_t& control) {
  if (!control.devices) return {0, 0};
  return main.binding_devices(*control.devices);
}

// The device frame is tested before it is dereferenced, so a true result also proves that the
// binding and the frame exist. command_input relies on this when it consumes a held role.
bool held(main_t& main, const control_t& control, role_t role) {
  key_binding_t* b = binding(main, role);
  return b && control.devices && b->held(*control.devices, devices(main, control));
}

bool pressed(main_t& main, const control_t& control, role_t role) {
  key_binding_t* b = binding(main, role);
  return b && control.devices && b->pressed(*control.devices, devices(main, control));
}

const input::channel_t* held_direction(const control_t& control) { return holding(control, 0); }
const input::channel_t* direction_record(const control_t& control) { return holding(control, 3); }

// Event 0 is refused at any time. With delay_until 1.05, event 2 passes at 1.00, while event 1 is
// refused up to and including 1.05.
bool accepts(int32_t event, double now, double delay_until) {
  return event == 2 || (event != 0 && now > delay_until);
}

int32_t direction_between(const area_t& from, const area_t& to) {
  const stratum::float_point_t a = stratum::center_of(from), b = stratum::center_of(to);
  const float dx = b.x - a.x, dy = b.y - a.y;
  if (!(dx != 0.0f || dy != 0.0f)) return -1;  // equal centres, or unset ones
  // The added quarter turn makes angle 0 point towards smaller y: dx 0, dy -1 gives -pi/2 + pi/2 =
  // 0, and dx 1, dy 0 gives pi/2.
  return stratum::angle_dir(std::atan2(dy, dx) + std::numbers::pi_v<float> * 0.5f);
}

// The upper edges are exclusive: x0 = 2, x1 = 4 covers columns 2 and 3, so an area with x0 equal
// to x1 contains nothing.
bool contains(const area_t& area, cell_t cell) {
  return area.x0 <= cell.x && cell.x < area.x1 && area.y0 <= cell.y && cell.y < area.y1;
}

unit::unit_t* marked_follower_next_to(main_t& main, unit::unit_t& unit, int32_t direction) {
  if (!main.system || !is_direction(direction)) return nullptr;
  const stratum::grid_point_t step = stratum::dir_offset(direction);
  // The whole area moves by one step, so units larger than one cell work too. Such an area can
  // still overlap its old cells, which is why the unit itself is skipped below.
  area_t next = unit.cells;
  next.x0 += step.x;
  next.x1 += step.x;
  next.y0 += step.y;
  next.y1 += step.y;
  for (const auto& [id, other] : main.system->units) {
    if (!other || other.get() == &unit) continue;
    if (areas_overlap(other->cells, next) && other->follow_marked()) return other.get();
  }
  return nullptr;
}

}  // namespace steering

logic::vision_t vision_of(unit::unit_t& unit, const stratum::stratum_t* floor) {
  const unit::speed_t sight = unit.speed();
  logic::vision_t vision;
  vision.range = sight.moves;
  vision.unlimited = sight.unlimited;
  // Only the cell at x0, y0 decides, even for a larger unit; without a floor, or outside every
  // room, the unit counts as unlit.
  vision.unlit = !floor || floor->room_of(stratum::cell_index({unit.cells.x0, unit.cells.y0})) == -1;
  return vision;
}

main_t::pointer_release_t::~pointer_release_t() { input::pointer_manager().show(); }

// One value is shared by the whole process, and 0 means that no held direction is being timed.
double& main_t::walk_start_time() {
  static double start = 0;
  return start;
}

// A later record overwrites the pending one. The object dropped by drop_pending_target is reused
// here, so repeated setting and dropping needs no new allocation.
void main_t::set_pending_target(const direction_record_t& record) {
  if (!pending_target)
    pending_target = spare_target_ ? std::move(spare_target_) : std::make_unique<direction_record_t>();
  *pending_target = record;
}

void main_t::drop_pending_target() {
  if (pending_target) spare_target_ = std::move(pending_target);
}

// ---- The command test ----

main_t::command_t main_t::command_input(control_t& control) {
  using namespace steering;
  // The timer is updated before the test for whether input is allowed, so letting go of the
  // direction resets it even while the player cannot act. A direction first seen at 10.00 with a
  // step of 0.02 starts walking after 10.07.
  const input::channel_t* direction = held_direction(control);
  double& walk_start = walk_start_time();
  if (!direction)
    walk_start = 0;
  else if (walk_start == 0)
    walk_start = now() + kWalkDelay + control.step;

  if (!can_act || !input_enabled || !control.fresh_keys) return {};

  // Action: the modifier or the stand binding makes it a stand.
  if (take(action_latch) != 0 || held(*this, control, kAction)) {
    bool stand = false;
    // The loop does not stop at the first held role, so if both are held, both keys are consumed.
    for (role_t role : {kModifier, steering::kStand}) {
      if (!held(*this, control, role)) continue;
      // The held role used its key: a menu sharing it does not fire on release.
      binding(*this, role)->consume(*control.devices, devices(*this, control));
      stand = true;
    }
    return stand ? command_t{2, -1} : command_t{3, -1};
  }

  const unit_ptr player = system ? system->player() : nullptr;
  const rules_table_t& rules = rules_table();

  // Walking by the held direction.
  if (!turn_mode && direction && player && now() > walk_start) {
    // The rule may answer another direction than the one held, so the answer is what gets checked
    // and walked. Without the rule the answer is -1 and no step is made.
    const int32_t step = call_or(rules.step_direction, -1, *player, direction->dir8, direction->angle);
    if (is_direction(step) && passes_diagonal_lock(step)) {
      input::pointer_manager().hide();
      attack_hint.cell_x = attack_hint.cell_z = floor_cursor_t::kUnset;
      return {1, step};
    }
    if (marked_follower_next_to(*this, *player, direction->dir8)) {
      // Face the follower and stand; the keys held for it act on nothing
      // else until released.
      for (role_t role : {kModifier, steering::kStand})
        if (key_binding_t* b = binding(*this, role)) b->set_overlap_states(-1, 2);
      input::pointer_manager().hide();
      drop_pending_target();
      attack_hint.cell_x = attack_hint.cell_z = floor_cursor_t::kUnset;
      return {2, direction->dir8};
    }
    // A direction that gave no step is kept as the pending target with its event, and the test
    // goes on to clicks and the pointer button.
    if (passes_diagonal_lock(direction->dir8)) set_pending_target({direction->dir8, direction->event});
  }

  // A click on the hovered area attacks it.
  if (player && (last_command == 0 || last_command == 3) && take(click_latch) != 0) {
    const attack_hint_t& hint = attack_hint;
    if ((hint.active && !hint.own) || (turn_mode && !hint.active)) {
      const area_t area{hint.left, hint.top, hint.right, hint.bottom};
      // These conditions only decide whether the player turns first; the attack is returned either
      // way, with -1 for no direction of its own.
      if (!hint.far && !hint.marks.empty() && !(area == player->cells)) {
        const int32_t toward = direction_between(player->cells, area);
        if (toward != -1) turn_player(control, {toward, true});
      }
      return {3, -1};
    }
  }

  // Walking by the held pointer button.
  const device_frame_t* frame = control.devices;
  // Releasing the button clears last_command, so the next walk by pointer needs a new press inside
  // the cursor's area.
  if (!frame || !frame->button_down(0)) {
    last_command = 0;
    return {};
  }
  const bool inside = cursor && cursor->inside;
  if (!player || !(last_command != 0 || (inside && frame->button_pressed(0)))) return {};
  // On the player's own area, holding the button stands, but a walk that arrives there
  // (last_command 1) gives no command instead of turning into a stand.
  if (attack_hint.active && attack_hint.own) {
    if (last_command == 0 || last_command == 2) return {2, -1};
    return {};
  }
  if (!cursor || cursor->dir == -1 || turn_mode) return {};
  bool refused = false;
  if (last_command == 0 || last_command == 1 || last_command == 5) {
    const int32_t step = call_or(rules.step_direction, -1, *player, cursor->dir, cursor->angle);
    if (is_direction(step) && passes_diagonal_lock(step)) {
      input::pointer_manager().show();
      return {1, step};
    }
    refused = true;
  }
  // While last_command is 2 no step is tried, so holding the button goes on standing beside a
  // marked follower and does not start walking.
  if ((refused || last_command == 2) && marked_follower_next_to(*this, *player, cursor->dir)) return {2, -1};
  return {};
}

}  // namespace plovik::battle
