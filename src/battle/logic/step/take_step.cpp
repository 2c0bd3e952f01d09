// One step of a unit: confusion, veering, the move, the player's attention.
#include "battle/logic/step/take_step.h"

#include "battle/battle_options.h"
#include "battle/geometry/area_geometry.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace take_step_local {

constexpr int32_t kConfusedPassive = 26;
constexpr int32_t kVeeringPassive = 43;
constexpr uint32_t kStepConfusionChance = 30;  // configuration doubles
constexpr uint32_t kLostStepChance = 31;
constexpr double kDefaultChance = 0.5;
constexpr double kVeerChance = 0.5;
constexpr int32_t kPlainStep = 0;  // can_step's occupancy mode

// Walk order speed modes.
constexpr int32_t kOrdinarySpeed = 0;
constexpr int32_t kExtraTurnSpeed = 1;
constexpr int32_t kPendingItemSpeed = 2;

// The remainder keeps the sign in C++, so 8 is added before the second one: -1 becomes 7, and 8
// becomes 0.
int32_t wrap_direction(int32_t d) { return ((d % 8) + 8) % 8; }

// Both corners shift by the same offset, so the area keeps its size.
area_t stepped_area(const area_t& area, int32_t direction) {
  const stratum::grid_point_t step = stratum::dir_offset(direction);
  return {area.x0 + step.x, area.y0 + step.y, area.x1 + step.x, area.y1 + step.y};
}

area_t grown_area(const area_t& area) { return {area.x0 - 1, area.y0 - 1, area.x1 + 1, area.y1 + 1}; }

bool steps_as_player(const unit::unit_t& unit) { return (ally_flags(unit) & 0x01) != 0; }
bool steps_as_valet(const unit::unit_t& unit) { return (ally_flags(unit) & 0x02) != 0; }

bool pending_item(const unit::unit_t& unit) { return unit.owner && unit.owner->main_has_pending(); }

// The confused unit's direction, or -1 when the step is lost.
int32_t confused_direction(unit::unit_t& unit, int32_t asked) {
  // This test comes before the draws, so a player with a pending item uses up no random numbers
  // here.
  if (steps_as_player(unit) && pending_item(unit)) return asked;
  if (!dungeon_chance(config_double(kStepConfusionChance, kDefaultChance), dungeon_stream::confusion))
    return asked;
  // Reached only once confusion has struck. The caller reads -1 as a lost step.
  if (dungeon_chance(config_double(kLostStepChance, kDefaultChance), dungeon_stream::random)) return -1;
  // The start is random and the search then goes once round: a start of 6 tries 6, 7, 0 and so on
  // up to 5.
  const int32_t first = dungeon_between(0, 7, dungeon_stream::random);
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t c = wrap_direction(first + k);
    // The skipped direction is the unit's old facing, which take_step has not yet replaced. The
    // asked direction stays a candidate unless it equals that facing.
    if (c != unit.dir && can_step(unit, c, kPlainStep)) return c;
  }
  // With no candidate open, the asked direction is returned without a test here.
  return asked;
}

// A valet veers only where it stays beside the player (anywhere without one).
bool keeps_to_player(unit::unit_t& unit, int32_t direction) {
  if (!steps_as_valet(unit) || !unit.owner) return true;
  const auto player = unit.owner->player();
  // Adjacency is judged from where the valet would stand after the step, not from where it is now.
  return !player || areas_adjacent(stepped_area(unit.area(), direction), player->area());
}

int32_t veered_direction(unit::unit_t& unit, int32_t extra_mode, int32_t asked) {
  // Mode 1 skips the draw and goes straight to the side directions; other modes that reach this
  // point veer half the time at most.
  if (extra_mode != 1 && !dungeon_chance(kVeerChance, dungeon_stream::confusion)) return asked;
  const int32_t side = dungeon_chance(kVeerChance, dungeon_stream::random) ? -1 : 1;
  // The drawn side is tried first and the other one second. For an asked direction of 0 and a side
  // of -1 that is 7, then 1.
  for (const int32_t c : {wrap_direction(asked + side), wrap_direction(asked - side)})
    if (can_step(unit, c, kPlainStep) && keeps_to_player(unit, c)) return c;
  return asked;
}

// The cells ahead of a step that count as beside the path.
area_t band_ahead(const area_t& n, int32_t direction) {
  // A straight step widens the area to the front and both flanks but not to the rear. With both
  // corners at (5, 5), direction 0 gives (4, 4) to (6, 5).
  switch (direction) {
    case 0:
      return {n.x0 - 1, n.y0 - 1, n.x1 + 1, n.y1};
    case 2:
      return {n.x0, n.y0 - 1, n.x1 + 1, n.y1 + 1};
    case 4:
      return {n.x0 - 1, n.y0, n.x1 + 1, n.y1 + 1};
    case 6:
      return {n.x0 - 1, n.y0 - 1, n.x1, n.y1 + 1};
    default:
      // Odd directions look one further step along the diagonal. A turn in place has nothing ahead
      // and keeps the area itself.
      return direction > 7 ? n : stepped_area(n, direction);
  }
}

bool hidden_trap(const unit::lower_t& object) {
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  return trap && !trap->ext;
}

bool catches_eye(unit::unit_t& other, const area_t& before, const area_t& after) {
  // The caller passes areas grown by one cell, so a living unit that merely touches the old or new
  // place counts too.
  return other.hp() >= 1.0 && (areas_overlap(other.area(), before) || areas_overlap(other.area(), after));
}

// Whether the player's step from `old_area` to `n` deserves attention.
bool needs_attention(system_t::implement_t& battle, const area_t& old_area, const area_t& n,
                     int32_t direction) {
  // Objects under the new place count without a filter, hidden traps included. The band ahead
  // leaves hidden traps out, so they do not give themselves away.
  if (battle.lowers.any_on(n)) return true;
  if (battle.lowers.find_on(band_ahead(n, direction),
                            [](const unit::lower_t& object) { return !hidden_trap(object); }))
    return true;
  const area_t before = grown_area(old_area);
  const area_t after = grown_area(n);
  // The remembered unit is tried before the walk over all units, so it stays the remembered one
  // for as long as it is near.
  if (const auto last = attention_unit().lock(); last && catches_eye(*last, before, after)) return true;
  for (const auto& [id, other] : battle.units) {
    if (other && foe_flags(*other) != 0 && catches_eye(*other, before, after)) {
      // Stored weakly, so remembering the unit does not keep it alive.
      attention_unit() = other;
      return true;
    }
  }
  return false;
}

}  // namespace take_step_local
using namespace take_step_local;

std::weak_ptr<unit::unit_t>& attention_unit() {
  static std::weak_ptr<unit::unit_t> unit;
  return unit;
}

bool take_step(act::order_list_t& orders, unit::unit_t& unit, int32_t extra_mode, int32_t direction,
               bool steady) {
  int32_t d = direction;
  // Confusion goes first and shuts out veering for that step. A steady unit skips confusion but
  // can still veer if it has that passive too.
  if (unit.has_passive(kConfusedPassive) && !steady) {
    d = confused_direction(unit, direction);
    // Leaves before the facing, the area or the orders change, so a lost step has no trace on the
    // grid.
    if (d < 0) return true;
  } else if (unit.has_passive(kVeeringPassive) && extra_mode != 2) {
    d = veered_direction(unit, extra_mode, direction);
  }

  // Taken before the move, because the new area and the attention test both start from the old
  // place.
  const area_t old_area = unit.area();
  const stratum::grid_point_t step = stratum::dir_offset(d);
  unit.dir = d;
  unit.move_to(old_area.x0 + step.x, old_area.y0 + step.y);
  const area_t n = stepped_area(old_area, d);

  bool attention = false;
  int32_t extra = 0;
  int32_t speed = kOrdinarySpeed;
  if (!steps_as_player(unit)) {
    speed = extra_mode != 0 ? kExtraTurnSpeed : kOrdinarySpeed;
  } else {
    // The walk order carries the unit's id for a player and 0 for others.
    extra = static_cast<int32_t>(unit.id());
    // With skipping on, the test does not run at all, so the remembered unit stays as it was.
    if (unit.owner && !option_on(battle_options().skip_enabled))
      attention = needs_attention(*unit.owner, old_area, n, d);
    // A pending item overrides the attention result, though the test above may already have
    // remembered a new unit.
    if (pending_item(unit)) {
      attention = false;
      speed = kPendingItemSpeed;
    }
  }
  orders.push_back(std::make_shared<act::move_t>(unit, attention, extra, speed));
  return true;
}

void register_step(rules_table_t& rules) {
  rules.walk_step = [](act::order_list_t& out, unit::unit_t& unit, int32_t direction) {
    return take_step(out, unit, 0, direction, false);
  };
}

}  // namespace plovik::battle::logic
