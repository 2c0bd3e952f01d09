// Standing, stepping, sliding along walls and turning.
#include "battle/logic/placement/stepping.h"

#include <cmath>
#include <numbers>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace stepping_local {

// Decides which areas a unit may occupy and which of the eight directions it can take, without
// moving it. Directions run clockwise from north as 0 to 7, the odd ones are diagonal, and -1
// means there is none. Each test checks the floor grid first and then, where the rule asks for it,
// the other units' areas. Sliding first tries the plain step, then looks for a way to the side, in
// part through the turning test. A mover without an owner, or whose battle has no built floor, can
// neither stand nor step.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Within this of the angle the mover already faces it.
constexpr double kFacingTolerance = std::numbers::pi / 180.0;
// The mode whose target area only has to be walkable and free of others.
constexpr int32_t kStrictMode = 3;

// Keeps the low eight bits of the type word; bits above them do not make a unit count as an ally.
uint8_t ally_flags(const unit::unit_t& unit) { return static_cast<uint8_t>(unit.type); }

bool resting_companion(const unit::unit_t& unit) {
  return (ally_flags(unit) & unit::type_word::kValet) && unit::is_idle(unit);
}

// A companion that has neither moved nor used a skill in this turn (a log
// not made yet has done neither).
bool has_not_acted(const unit::unit_t& unit) {
  const logic::ai_t* log = unit.ai_log.get();
  return !log || (!log->used_skill && !log->moved_flag);
}

const stratum::stratum_t* floor_of(const unit::unit_t& unit) {
  return unit.owner ? battle::floor_of(*unit.owner) : nullptr;
}

area_t shifted(const area_t& area, int32_t direction) {
  const stratum::grid_point_t step = stratum::dir_offset(direction);
  return offset_area(area, step.x, step.y);
}

// The % operator keeps the sign in C++, so -1 % 8 is -1; adding 8 and reducing again gives 7.
int32_t modulo8(int32_t d) { return ((d % 8) + 8) % 8; }

// No unit but the mover overlaps the area, except those `passes` lets by.
template <class Passes>
bool free_of_others(const unit::unit_t& mover, const area_t& area, Passes&& passes) {
  // The owner is used unchecked: callers must have got a non-null floor first, which implies an
  // owner. The mover is excluded by address, so a size 2 unit may step onto cells it already
  // covers.
  for (const auto& [id, other] : mover.owner->units)
    if (other && other.get() != &mover && areas_overlap(other->area(), area) && !passes(*other)) return false;
  return true;
}

bool free_of_others(const unit::unit_t& mover, const area_t& area) {
  return free_of_others(mover, area, [](const unit::unit_t&) { return false; });
}

// [-pi, pi).
double wrap_angle(double a) { return a - kTwoPi * std::floor((a + std::numbers::pi) / kTwoPi); }

// Goes through offset_area for its clamping, so a cell at the end of the int range does not
// overflow.
cell_t step_from(cell_t cell, int32_t direction) {
  const stratum::grid_point_t step = stratum::dir_offset(direction);
  const area_t moved = offset_area({cell.x, cell.y, cell.x, cell.y}, step.x, step.y);
  return {moved.x0, moved.y0};
}

}  // namespace stepping_local
using namespace stepping_local;

bool can_stand(unit::unit_t& mover, int32_t rule, const area_t& area) {
  const stratum::stratum_t* floor = floor_of(mover);
  if (!floor || !area_walkable(*floor, area)) return false;
  switch (rule) {
    case occupancy::kFloorOnly:
      return true;
    case occupancy::kOthersButResting:
      return free_of_others(mover, area, resting_companion);
    case occupancy::kPartyOrder:
      if (ally_flags(mover)) {
        battle_t& battle = *mover.owner;
        const int32_t order = battle.turn_order_of(mover, -1);
        // With the mover at order 1, a resting companion at order 2 that has not acted lets it by,
        // while one at order 0 or 1 blocks.
        return free_of_others(mover, area, [&](const unit::unit_t& other) {
          return resting_companion(other) && has_not_acted(other) && battle.turn_order_of(other, -1) > order;
        });
      }
      return free_of_others(mover, area);
    default:
      return free_of_others(mover, area);
  }
}

bool can_stand_at(unit::unit_t& mover, int32_t rule, cell_t point) {
  return can_stand(mover, rule, square_at(point, mover.size));
}

bool can_step(unit::unit_t& mover, int32_t direction, int32_t mode) {
  const stratum::stratum_t* floor = floor_of(mover);
  if (!floor) return false;
  const area_t target = shifted(mover.area(), direction);
  // Outside mode 3 the masked player bit doubles as the rule number: without the bit it is 0,
  // kPartyOrder, and with it the bit's own value picks the rule. Changing either set of constants
  // changes who can be passed.
  if (mode == kStrictMode) {
    if (!area_walkable(*floor, target) || !free_of_others(mover, target)) return false;
  } else if (!can_stand(mover, ally_flags(mover) & unit::type_word::kPlayer, target)) {
    return false;
  }
  if ((direction & 1) == 0) return true;
  // Only the floor counts beside a diagonal, so units there do not stop it. Direction 7 checks 6
  // and 0.
  return area_walkable(*floor, shifted(mover.area(), modulo8(direction - 1))) &&
         area_walkable(*floor, shifted(mover.area(), modulo8(direction + 1)));
}

int32_t slide_direction(unit::unit_t& mover, int32_t direction, float angle) {
  // As an unsigned value a negative direction becomes huge, so one comparison refuses both ends.
  if (static_cast<uint32_t>(direction) > 7) return -1;
  if (can_step(mover, direction, 1)) return direction;
  const stratum::stratum_t* floor = floor_of(mover);
  if (!floor) return -1;
  const area_t ahead = shifted(mover.area(), direction);
  // Any companion ahead, resting or not, still allows a slide; any other unit there ends it. The
  // floor ahead is not asked, since a wall is what the slide goes round.
  const bool blocked = !free_of_others(mover, ahead, [](const unit::unit_t& other) {
    return (ally_flags(other) & unit::type_word::kValet) != 0;
  });
  if (blocked) return -1;
  // Two eighths lead from an orthogonal direction to the orthogonals beside it: 0 becomes 2 or 6.
  if ((direction & 1) == 0) return turn_toward(mover, direction, angle, 2);
  const int32_t h = modulo8(direction + 1);
  const int32_t l = modulo8(direction - 1);
  const bool h_open = can_stand(mover, occupancy::kOthersButResting, shifted(mover.area(), h));
  const bool l_open = can_stand(mover, occupancy::kOthersButResting, shifted(mover.area(), l));
  // With one side open the angle is not consulted. can_step then applies the mover's own occupancy
  // rule, which may refuse what the resting rule let through.
  if (l_open != h_open) {
    const int32_t side = l_open ? l : h;
    return can_step(mover, side, 0) ? side : -1;
  }
  if (!l_open) return -1;
  // Both sides have already passed the standing test that turn_toward makes, so -1 here means the
  // angle is NaN or within the tolerance of straight ahead.
  const int32_t turned = turn_toward(mover, direction, angle, 1);
  if (turned != -1 || mover.size != 1) return turned;
  // Both sides open and the angle lies straight ahead: a 1-cell mover takes
  // the side whose cell is free (a floor cell outside the rooms) where its
  // own is not, or the other way round.
  const auto free_at = [&](cell_t c) { return floor->is_free(c.x, c.y); };
  const cell_t own{mover.area().x0, mover.area().y0};
  const bool own_free = free_at(own);
  const bool h_free = free_at(step_from(own, h));
  const bool l_free = free_at(step_from(own, l));
  // Past this line the sides differ, so exactly one of them differs from the mover's own cell and
  // only that one is tried.
  if (h_free == l_free) return -1;
  if (own_free != h_free && can_step(mover, h, 0)) return h;
  if (own_free != l_free && can_step(mover, l, 0)) return l;
  return -1;
}

int32_t turn_toward(unit::unit_t& mover, int32_t current, float angle, int32_t steps) {
  // NaN must be caught here: it fails every comparison below and would end as a clockwise turn.
  if (std::isnan(angle) || static_cast<uint32_t>(current) > 7) return -1;
  const double facing = current * kTwoPi / 8.0;
  // The outer wrap picks the shorter way round. Direction 7 is 315 degrees, wrapped to -45; toward
  // 170 the raw difference is 215, which wraps to -145 and turns counterclockwise.
  const double difference = wrap_angle(wrap_angle(angle) - wrap_angle(facing));
  if (std::fabs(difference) <= kFacingTolerance) return -1;
  const int32_t turned = modulo8(difference < 0 ? current - steps : current + steps);
  return can_stand(mover, occupancy::kOthersButResting, shifted(mover.area(), turned)) ? turned : -1;
}

}  // namespace plovik::battle
