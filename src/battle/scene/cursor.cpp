// The pointer on the floor, the turn and diagonal modes, and the attack hint
// with its marks: what the floor's controller reads before its command and
// facing tests.
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/reach_records.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/steering_shared.h"
#include "battle/unit/unit.h"
#include "core/input/input.h"
#include "core/input/pointer_manager.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace cursor_local {

// Stands for a position that is not there. It fails all ordered comparisons, so range tests on it
// come out false without a separate check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The pointer shapes of the hint: a target the player cannot turn to, and
// one it turns to.
constexpr int32_t kShapeOutOfReach = 2;
constexpr int32_t kShapeTurnTo = 3;

// Rounded half to even; unset for NaN or what lies outside 32 bits.
int32_t round_cell(float value) {
  if (std::isnan(value)) return floor_cursor_t::kUnset;
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The work is done in double because
  // INT32_MAX has no exact float value, so a float bound would let 2147483648 through to the cast.
  const double r = std::nearbyint(static_cast<double>(value));
  if (!(r >= static_cast<double>(INT32_MIN) && r <= static_cast<double>(INT32_MAX)))
    return floor_cursor_t::kUnset;
  return static_cast<int32_t>(r);
}

// atan2(z, x) + pi/2: the clockwise angle from grid north; NaN for (0, 0).
float offset_angle(float x, float z) {
  // atan2(0, 0) returns 0, not NaN, and would pass as a quarter turn, so the point without a
  // direction is caught here.
  if (x == 0.0f && z == 0.0f) return kNaN;
  // Grid z grows to the south: (0, -1) gives 0, (1, 0) gives pi/2 and (0, 1) gives pi. The result
  // is not wrapped: (-1, -1) gives -pi/4 while (-1, 0) gives 3pi/2.
  return std::atan2(z, x) + std::numbers::pi_v<float> * 0.5f;
}

}  // namespace cursor_local
using namespace cursor_local;

// Takes the pointer from screen to floor point to cell, then to an offset and direction from the
// player. The attack hint works from the cell left here, so this has to run before it in a
// sub-step.
void main_t::update_cursor(const control_t& control, unit::unit_t* player) {
  if (!cursor) cursor = std::make_unique<floor_cursor_t>();
  floor_cursor_t& c = *cursor;

  // The input record reads the pointer once per record update.
  if (control.pointer) {
    const input::input_t::cursor_t& at = control.pointer->read_cursor();
    c.screen_x = at.position[0];
    c.screen_y = at.position[1];
  } else {
    // NaN makes the viewport test below false and rules out the cast.
    c.screen_x = c.screen_y = kNaN;
  }
  // The input record has no pointer capture: the pointer is never captured.
  c.captured = 0;
  const graphic::device_snapshot_t& view = graphic::camera_snapshot.device;
  const float vx = c.screen_x - static_cast<float>(view.viewport.X);
  const float vy = c.screen_y - static_cast<float>(view.viewport.Y);
  // The far edges are outside: with a width of 800, 799 is in and 800 is not.
  c.inside = c.captured || (vx >= 0.0f && vx < static_cast<float>(view.viewport.Width) && vy >= 0.0f &&
                            vy < static_cast<float>(view.viewport.Height));

  // The cast onto the floor plane, again only when the point or the view changed.
  std::array<float, 24> key{};
  key[0] = c.screen_x;
  key[1] = c.screen_y;
  std::memcpy(&key[2], &view.combined, sizeof(float) * 16);
  key[18] = static_cast<float>(view.viewport.X);
  key[19] = static_cast<float>(view.viewport.Y);
  key[20] = static_cast<float>(view.viewport.Width);
  key[21] = static_cast<float>(view.viewport.Height);
  key[22] = view.viewport.MinZ;
  key[23] = view.viewport.MaxZ;
  // The bytes are compared, not the values. NaN never equals itself as a float, so without a
  // pointer a value comparison would find a change on each call.
  if (std::memcmp(key.data(), cast_key_.data(), sizeof(key)) != 0) {
    cast_key_ = key;
    const bool castable = system && system->layer && view.viewport.Width > 0 && view.viewport.Height > 0 &&
                          !std::isnan(c.screen_x) && !std::isnan(c.screen_y);
    if (castable) {
      const D3DXVECTOR3 world = system->layer->pick(c.screen_x, c.screen_y, 0.0f);
      c.world_x = world.x;
      c.world_y = world.y;
      c.world_z = world.z;
    } else {
      c.world_x = c.world_y = c.world_z = kNaN;
    }
    const stratum::float_point_t grid = stratum::world_to_grid({c.world_x, c.world_y, c.world_z});
    c.grid_x = grid.x;
    // The grid point is two-dimensional; its y is the floor's z.
    c.grid_z = grid.y;
    c.cell_x = round_cell(c.grid_x);
    c.cell_z = round_cell(c.grid_z);
  }

  // Only what is relative to the player is reset; the pointer's own cell stays usable. The zero
  // offsets are no direction, which dir -1 tells.
  if (!player) {
    c.player_x = c.player_z = kNaN;
    c.off_x = c.off_z = 0.0f;
    c.off_cell_x = c.off_cell_z = 0;
    c.angle = kNaN;
    c.dir = -1;
    return;
  }
  const stratum::float_point_t centre = stratum::center_of(player->cells);
  c.player_x = centre.x;
  c.player_z = centre.y;
  // Worked out on each call, outside the cached cast, because the player can move while the
  // pointer and the view stand still.
  c.off_x = c.grid_x - centre.x;
  c.off_z = c.grid_z - centre.y;
  c.off_cell_x = round_cell(c.off_x);
  c.off_cell_z = round_cell(c.off_z);
  if (steering::contains(player->cells, {c.cell_x, c.cell_z})) {
    // On the player: the fine angle of the pointer around its centre.
    c.angle = offset_angle(c.off_x, c.off_z);
    c.dir = stratum::angle_dir(c.angle);
  } else if (c.off_cell_x == floor_cursor_t::kUnset || c.off_cell_z == floor_cursor_t::kUnset) {
    c.angle = kNaN;
    c.dir = -1;
  } else {
    // Off the player the rounded offset is used, so small pointer movements that round to the same
    // cell offset keep the direction.
    c.angle = stratum::dir_angle({c.off_cell_x, c.off_cell_z});
    c.dir = stratum::angle_dir(c.angle);
  }
}

void main_t::read_turn_mode(const control_t& control) {
  using namespace steering;
  // A direction record forces turn mode on and leaves keys and buttons unread.
  if (direction_record(control)) {
    turn_mode = 1;
    turn_mode_extra = 0;
    return;
  }
  // The pointer buttons are read whatever the debug gate says.
  const device_frame_t* frame = control.devices;
  turn_mode = held(*this, control, kTurn) || (frame && frame->button_down(kTurnButton));
  // Set just at the poll where the key or button goes down; holding it keeps turn_mode but lets
  // this fall back to 0.
  turn_mode_extra =
      turn_mode && (pressed(*this, control, kTurnTarget) || (frame && frame->button_pressed(kTurnButton)));
}

void main_t::read_diagonal_lock(const control_t& control) {
  diagonal_lock = steering::held(*this, control, steering::kDiagonal);
}

// Finds the area the hint covers, and does so again only when the pointer's cell changes.
// can_act_rose unsets the stored cell, so a valid cell is looked up afresh once the player may act
// again.
void main_t::update_attack_hint(const control_t& /*control*/) {
  attack_hint_t& hint = attack_hint;
  if (!input::pointer_manager().visible()) {
    hint.active = 0;
    return;
  }
  const int32_t cell_x = cursor ? cursor->cell_x : floor_cursor_t::kUnset;
  const int32_t cell_z = cursor ? cursor->cell_z : floor_cursor_t::kUnset;
  if (cell_x == hint.cell_x && cell_z == hint.cell_z) return;
  hint.cell_x = cell_x;
  hint.cell_z = cell_z;
  // Cleared before the lookups, so each early return below leaves no hint instead of the previous
  // cell's area.
  hint.active = 0;
  const unit_ptr player = system ? system->player() : nullptr;
  if (!player || cell_x == floor_cursor_t::kUnset || cell_z == floor_cursor_t::kUnset) return;
  const cell_t cell{cell_x, cell_z};
  area_t area;
  if (steering::contains(player->cells, cell)) {
    hint.own = 1;
    area = player->cells;
  } else {
    const unit::reach_t reach = player->attack_range();
    const logic::vision_t vision = vision_of(*player, system->stratum.get());
    const rules_table_t& rules = rules_table();
    std::shared_ptr<logic::target_area_t> target;
    // Either rule may be absent; target then stays null and the hint stays off.
    if (reach.open) {
      if (rules.area_reach) target = rules.area_reach(*player, cell, vision);
    } else if (rules.shaped_reach) {
      target = rules.shaped_reach(cell, reach.reach_id, player->cells.x1 - player->cells.x0, vision, *player);
    }
    if (!target || target->empty()) return;
    hint.own = 0;
    area = target->rect;
  }
  hint.active = 1;
  hint.left = area.x0;
  hint.top = area.y0;
  hint.right = area.x1;
  hint.bottom = area.y1;
}

// Turns the player toward the hinted area and keeps the marks in step with it. It relies on
// can_act and input_enabled, which refresh sets.
void main_t::update_hint_marks(control_t& control) {
  attack_hint_t& hint = attack_hint;
  hint.far = 1;
  if (!can_act || !input_enabled || !hint.active) {
    hint.marks.clear();
    // 0 is neither of the two shapes, so the next active hint builds its marks anew.
    marked_shape_ = 0;
    return;
  }
  const area_t area{hint.left, hint.top, hint.right, hint.bottom};
  int32_t shape = kShapeOutOfReach;
  const unit_ptr player = system ? system->player() : nullptr;
  // An area equal to the player's own cells asks for no turn and keeps the out-of-reach shape.
  if (player && !(player->cells == area)) {
    const int32_t toward = steering::direction_between(player->cells, area);
    if (toward != -1) {
      const float x = cursor ? cursor->screen_x : kNaN, y = cursor ? cursor->screen_y : kNaN;
      // Only a pointer that moved turns the player, so one at rest does not undo a turn made by
      // other means. The shape and far are set either way.
      if (x != hint.last_screen_x || y != hint.last_screen_y) {
        hint.last_screen_x = x;
        hint.last_screen_y = y;
        turn_player(control, {toward, true});
      }
      hint.far = 0;
      shape = kShapeTurnTo;
    }
  }
  // The marks change only with the area or the shape.
  if (!hint.marks.empty() && area == marked_area_ && shape == marked_shape_) return;
  std::shared_ptr<void> frame;
  if (system && system->stratum) {
    if (stratum::implement_t* floor = system->stratum->implementation()) frame = floor->area_frame(area);
  }
  // Requested before the old handles are dropped, so the old and new shape requests overlap.
  std::shared_ptr<void> pointer_shape = input::pointer_manager().request_shape(shape);
  hint.marks.clear();
  if (frame) hint.marks.push_back(std::move(frame));
  // Added even when there is no frame, so marks is never empty after a build and the early return
  // above can hold.
  hint.marks.push_back(std::move(pointer_shape));
  marked_area_ = area;
  marked_shape_ = shape;
}

}  // namespace plovik::battle
