// The facing test of the floor's controller: turning by held direction, by
// a remembered refused step, by the core's direction record, to the next
// target clockwise, and toward the pointer.
#include <array>
#include <cmath>
#include <limits>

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

namespace plovik::battle {

namespace facing_local {

// A held or remembered direction turns the player once this long has
// passed since its last move or turn (unless it was just pressed).
constexpr double kTurnDelay = 0.1;
// A player with this passive never turns to targets by itself.
constexpr int32_t kNoTurnTargetPassive = 0x24000006;
// The target probes, in the order they are tried.
constexpr std::array<int32_t, 3> kProbeKinds = {8, 7, 1};

bool same_position(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool has_own_entry(unit::unit_t& unit, int32_t id) {
  const data::condition_set_t* own = unit.own_passives();
  if (!own) return false;
  for (const auto& entry : *own)
    if (entry.second.condition_id == id) return true;
  return false;
}

}  // namespace facing_local
using namespace facing_local;

main_t::facing_t main_t::facing_input(control_t& control) {
  using namespace steering;
  if (!cursor) cursor = std::make_unique<floor_cursor_t>();
  floor_cursor_t& c = *cursor;
  const float previous_x = c.last_screen_x, previous_y = c.last_screen_y;
  c.last_screen_x = c.screen_x;
  c.last_screen_y = c.screen_y;
  const bool turn_target = turn_mode_extra != 0;
  turn_mode_extra = 0;

  if (!can_act || !input_enabled) return {};
  const double delay_until = last_move_time + kTurnDelay;
  const auto turned = [this] {
    input::pointer_manager().hide();
    attack_hint.cell_x = attack_hint.cell_z = floor_cursor_t::kUnset;
  };

  if (control.fresh_keys) {
    // The held direction in turn mode, then a refused step's direction.
    if (const input::channel_t* held = held_direction(control);
        turn_mode && held && accepts(held->event, now(), delay_until) && passes_diagonal_lock(held->dir8)) {
      turned();
      drop_pending_target();
      return {held->dir8, false};
    }
    if (pending_target) {
      const direction_record_t remembered = *pending_target;
      drop_pending_target();
      if (remembered.dir >= 0 && remembered.dir < 8 && accepts(remembered.state, now(), delay_until) &&
          passes_diagonal_lock(remembered.dir)) {
        turned();
        return {remembered.dir, false};
      }
    }
    if (const input::channel_t* record = direction_record(control);
        record && accepts(record->event, now(), delay_until)) {
      turned();
      return {record->dir8, false};
    }
  }

  const unit_ptr player = system ? system->player() : nullptr;
  if (turn_target && player && !has_own_entry(*player, kNoTurnTargetPassive)) {
    const rules_table_t& rules = rules_table();
    const logic::vision_t vision = vision_of(*player, system->stratum.get());
    const stratum::float_point_t centre = stratum::center_of(player->cells);
    for (const int32_t kind : kProbeKinds) {
      std::array<object_ptr, 8> targets;
      int32_t first = -1, found = 0;
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t dir = ((player->dir + 1 + i) % 8 + 8) % 8;
        probe_scratch_.clear();
        targets[static_cast<size_t>(i)] =
            call_or(rules.probe_target, object_ptr{}, probe_scratch_, *player, kind, vision, dir);
        if (!targets[static_cast<size_t>(i)]) continue;
        ++found;
        if (first == -1) first = i;
      }
      probe_scratch_.clear();
      if (found == 0) continue;
      int32_t chosen = first;
      if (found == 8) {
        // Targets all round: the one nearest to the cell next to the player.
        float best = std::numeric_limits<float>::infinity();
        for (int32_t i = 0; i < 8; ++i) {
          const int32_t dir = ((player->dir + 1 + i) % 8 + 8) % 8;
          const stratum::grid_point_t step = stratum::dir_offset(dir);
          const stratum::float_point_t at = stratum::center_of(targets[static_cast<size_t>(i)]->area());
          const float dx = at.x - (centre.x + static_cast<float>(step.x));
          const float dy = at.y - (centre.y + static_cast<float>(step.y));
          const float d = dx * dx + dy * dy;
          if (d < best) {
            best = d;
            chosen = i;
          }
        }
      }
      turned();
      return {((player->dir + 1 + chosen) % 8 + 8) % 8, false};
    }
  }

  // Toward the pointer, when it moved and no target holds the hint.
  const bool moved = !same_position(previous_x, c.screen_x) || !same_position(previous_y, c.screen_y);
  if (c.dir != -1 && moved && input::pointer_manager().visible() && attack_hint.far &&
      passes_diagonal_lock(c.dir))
    return {c.dir, true};
  return {};
}

}  // namespace plovik::battle
