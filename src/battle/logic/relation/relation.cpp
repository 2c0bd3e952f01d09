// The relation test, the reach test with its line-of-fire rule, the
// first-hittable searches, proximity and the reach radius.
#include "battle/logic/relation/relation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "battle/logic/reach/reach.h"
#include "battle/logic/reach/reach_points.h"
#include "battle/logic/relation/meddling.h"
#include "battle/logic/support/angles.h"
#include "battle/logic/support/row_values.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/tables.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace relation_local {

// Decides whether one unit may target another and whether it can reach it. A candidate must first
// pass the relation type, where follow-marked units also depend on the current meddling entry. Its
// area must then share a cell with the sorted reach cells and, if the row asks for it, have a
// clear line. The can_hit functions differ in where the reach cells come from, and the
// first_hittable searches run these tests over the owner's units. Proximity tests and the reach
// and sight radii complete the set.
constexpr uint8_t kHostileToAll = 0x02;   // unit record byte 70
constexpr uint8_t kWideAwareness = 0x08;  // unit record byte 72
constexpr uint8_t kLineBit = 0x40;
constexpr uint8_t kFullReachBit = 0x80;
constexpr uint8_t kCountsForFoes = 0x20;
constexpr uint8_t kFullPatternBit = 0x04;      // skill byte 76
constexpr uint8_t kStraightPatternBit = 0x08;  // skill byte 76

using namespace reach_points;

bool adjacent(const area_t& a, const area_t& b) {
  return areas_overlap({a.x0 - 1, a.y0 - 1, a.x1 + 1, a.y1 + 1}, b);
}

bool wild(unit::unit_t& unit) {
  return unit.race && (unit.race.flags(unit::record_byte::kUnit70) & kHostileToAll);
}

// A unit with neither ally nor foe flags is neither same nor opposed, so only types 3 and 6, or
// the wild cases, can accept it. For a wild foe-flagged candidate and an ally-flagged user, types
// 2, 4 and 7 hold while 1, 5 and 6 fail. An unlisted type, 0 included, never holds.
bool table_row(unit::unit_t& a, unit::unit_t& u, int32_t type, bool is_wild) {
  const bool same = (ally_flags(a) && ally_flags(u)) || (foe_flags(a) && foe_flags(u));
  const bool opposed = (ally_flags(a) && foe_flags(u)) || (foe_flags(a) && ally_flags(u));
  switch (type) {
    case 1:
      return same && !is_wild;
    case 2:
      return opposed || is_wild;
    case 3:
      return true;
    case 4:
      return same || is_wild;
    case 5:
      return opposed && !is_wild;
    case 6:
      return !is_wild;
    case 7:
      return is_wild;
    case 8:
      return opposed && !a.race_flag();
    default:
      return false;
  }
}

const stratum::stratum_t* unit_floor(unit::unit_t& unit) {
  return unit.owner ? floor_of(*unit.owner) : nullptr;
}

// Neither a wall nor part of a room.
bool in_corridor(const stratum::stratum_t& floor, cell_t p) {
  const stratum::grid_no n = stratum::cell_index(p);
  return floor.cell(n).kind != stratum::kWallCell && floor.room_of(n) < 0;
}

// `from` sees `to` along a row, a column, by touching, or along an exact
// diagonal of walkable cells walked from `from`'s top-left cell.
bool sees(const stratum::stratum_t& floor, const area_t& from, const area_t& to) {
  // The test is one-sided: the columns of `from` must lie wholly within those of `to`. A one-cell
  // viewer therefore passes against a wider target in its column, but the reverse call can fail
  // here.
  if (to.x0 <= from.x0 && from.x1 <= to.x1) return true;
  if (to.y0 <= from.y0 && from.y1 <= to.y1) return true;
  if (areas_adjacent(from, to)) return true;
  const int32_t dx = to.x0 - from.x0, dy = to.y0 - from.y0;
  if (std::abs(dx) != std::abs(dy)) return false;
  const stratum::float_point_t a = stratum::center_of(from), b = stratum::center_of(to);
  const stratum::grid_point_t step = stratum::dir_offset(direction_of_f(b.x - a.x, b.y - a.y));
  // Neither end cell is tested: with dx = 3 only the cells at steps 1 and 2 must be walkable.
  for (int32_t i = 1; i < std::abs(dx); ++i)
    if (!walkable(floor, {from.x0 + step.x * i, from.y0 + step.y * i})) return false;
  return true;
}

// Returns the first match in the order of the owner's unit map, not the nearest. A negative limit
// turns the distance test off, while 0 still demands that the areas overlap.
unit_ptr first_of(unit::unit_t& user, int32_t limit, auto&& passes) {
  if (!user.owner) return nullptr;
  for (const auto& [id, unit] : user.owner->units) {
    if (!unit || !passes(*unit)) continue;
    if (limit >= 0 && !within_distance(limit, user, unit->area())) continue;
    return unit;
  }
  return nullptr;
}

}  // namespace relation_local
using namespace relation_local;

// The two flag bytes share the unit's type word: 0x0201 gives ally flags 1 and foe flags 2.
uint8_t ally_flags(const unit::unit_t& unit) { return static_cast<uint8_t>(unit.type & 0xFF); }
uint8_t foe_flags(const unit::unit_t& unit) { return static_cast<uint8_t>((unit.type >> 8) & 0xFF); }

// An empty row gives type 0, which table_row refuses for every candidate.
int32_t row_relation(data::skill_record_t row) {
  return row ? unit::side_bits(row.flags(unit::record_byte::kSkill80)) : 0;
}
bool row_line(data::skill_record_t row) { return row && (row.flags(unit::record_byte::kSkill80) & kLineBit); }

// The candidate comes first here, while can_hit takes the user first; swapping them changes whose
// wildness and follow mark count.
bool relation_holds(unit::unit_t& candidate, unit::unit_t& user, int32_t type) {
  if (!candidate.follow_marked()) return table_row(candidate, user, type, wild(candidate));
  const std::shared_ptr<meddling_t> meddling = current_meddling();
  const auto treatment = meddling ? meddling->treatment : IS_MEDDLING_UNIT::kNone;
  // With no live treatment a follow-marked candidate fails every type, even type 3.
  if (treatment == IS_MEDDLING_UNIT::kNone) return false;
  if (!table_row(candidate, user, type, wild(candidate) || treatment == IS_MEDDLING_UNIT::kWild))
    return false;
  if (treatment != IS_MEDDLING_UNIT::kQueued) return true;
  // A queued entry also needs a cell at its front that the candidate does not cover: with (5,5) in
  // front, a one-cell unit on (5,5) fails and one on (6,5) passes.
  return !meddling->cells.empty() &&
         !area_contains(candidate.area(), stratum::cell_point(meddling->cells.front()));
}

// The top-left cells decide which side looks. A user in a corridor looks at the target; otherwise
// a target in a corridor looks back at the user, and if neither is in one the line is clear.
// Without a floor it never is.
bool line_clear(unit::unit_t& user, const area_t& target) {
  const stratum::stratum_t* floor = unit_floor(user);
  if (!floor) return false;
  const area_t& own = user.area();
  if (in_corridor(*floor, {own.x0, own.y0})) return sees(*floor, own, target);
  if (!in_corridor(*floor, {target.x0, target.y0})) return true;
  return sees(*floor, target, own);
}

// One shared cell is enough, and x1 and y1 lie just outside the area. The reach cells must already
// be in sort_points order, since sorted_has relies on it.
bool in_reach(unit::unit_t& user, const area_t& target, bool line, const point_list_t& reach_cells) {
  bool found = false;
  for (int32_t y = target.y0; y < target.y1 && !found; ++y)
    for (int32_t x = target.x0; x < target.x1 && !found; ++x) found = sorted_has(reach_cells, {x, y});
  if (!found) return false;
  return !line || line_clear(user, target);
}

bool can_hit(unit::unit_t& user, unit::unit_t& candidate, int32_t type, bool line,
             const point_list_t& reach_cells) {
  return relation_holds(candidate, user, type) && in_reach(user, candidate.area(), line, reach_cells);
}

namespace relation_local {
point_list_t sorted(point_list_t cells) {
  sort_points(cells);
  return cells;
}
// A user without an owner gets an empty list, which makes every later reach test fail.
point_list_t entry_cells(unit::unit_t& user, const rangeinf_t& entry, int32_t variant) {
  if (!user.owner) return {};
  return sorted(reach_cells(entry, *user.owner, user.area(), variant, user.dir));
}
}  // namespace relation_local

bool can_hit_entry(unit::unit_t& user, unit::unit_t& candidate, int32_t type, bool line,
                   const rangeinf_t& entry, int32_t variant) {
  // The relation is tested first so that the reach cells are built only for a candidate that could
  // count.
  if (!relation_holds(candidate, user, type)) return false;
  return in_reach(user, candidate.area(), line, entry_cells(user, entry, variant));
}

bool can_hit_attack(unit::unit_t& user, unit::unit_t& candidate, int32_t type, bool line, int32_t facing) {
  if (!relation_holds(candidate, user, type)) return false;
  return in_reach(user, candidate.area(), line, sorted(attack_reach(user, facing)));
}

bool can_hit_attack_union(unit::unit_t& user, unit::unit_t& candidate) {
  if (!relation_holds(candidate, user, 2)) return false;
  return in_reach(user, candidate.area(), true, sorted(attack_reach_union(user)));
}

bool can_hit_row(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row, int32_t facing) {
  // A negative facing means no fixed direction, so the union of the attack reach is used in place
  // of one facing's cells.
  if (facing < 0) {
    if (!relation_holds(candidate, user, row_relation(row))) return false;
    return in_reach(user, candidate.area(), row_line(row), sorted(attack_reach_union(user)));
  }
  return can_hit_attack(user, candidate, row_relation(row), row_line(row), facing);
}

unit_ptr first_hittable_at(unit::unit_t& user, cell_t point, const point_list_t& reach_cells, int32_t limit) {
  return first_of(user, limit, [&](unit::unit_t& unit) {
    return area_contains(unit.area(), point) && relation_holds(unit, user, 2) &&
           in_reach(user, unit.area(), true, reach_cells);
  });
}

unit_ptr first_hittable_at_entry(unit::unit_t& user, cell_t point, int32_t type, bool line,
                                 const rangeinf_t& entry, int32_t variant, int32_t limit) {
  // The cells are built and sorted once, then shared by every unit the search tries.
  const point_list_t cells = entry_cells(user, entry, variant);
  return first_of(user, limit, [&](unit::unit_t& unit) {
    return area_contains(unit.area(), point) && can_hit(user, unit, type, line, cells);
  });
}

unit_ptr first_hittable(unit::unit_t& user, int32_t type, bool line, const point_list_t& reach_cells,
                        int32_t limit) {
  return first_of(user, limit,
                  [&](unit::unit_t& unit) { return can_hit(user, unit, type, line, reach_cells); });
}

unit_ptr first_hittable_alive(unit::unit_t& user, int32_t type, bool line, const point_list_t& reach_cells,
                              int32_t limit) {
  return first_of(user, limit, [&](unit::unit_t& unit) {
    // Hit points are fractional here, so a unit with 0.5 left does not count as alive.
    return unit.hp() >= 1.0 && relation_holds(unit, user, type) &&
           in_reach(user, unit.area(), line, reach_cells);
  });
}

// Growing the area on all sides makes diagonal steps count as one. At distance 1 a unit on
// {4,4,5,5} grows to {3,3,6,6}, which meets an object starting at x = 5 but not one starting at x
// = 6. Negative distances act as 0.
bool within_distance(int32_t distance, unit::unit_t& unit, const area_t& object) {
  const int32_t d = std::max(distance, 0);
  const area_t& a = unit.area();
  return areas_overlap({a.x0 - d, a.y0 - d, a.x1 + d, a.y1 + d}, object);
}

bool near_unit(unit::unit_t& user, unit::unit_t& other, int32_t room, int32_t distance, bool ignore_room) {
  if (!ignore_room && room != -1) {
    const stratum::stratum_t* floor = unit_floor(other);
    // A shared room is enough whatever the distance; the distance test is the fallback, not a
    // further condition.
    if (floor && floor->room_of(stratum::cell_index({other.area().x0, other.area().y0})) == room) return true;
  }
  return within_distance(distance, user, other.area());
}

bool near_unit_own_room(unit::unit_t& user, unit::unit_t& other, int32_t distance, bool ignore_room) {
  const stratum::stratum_t* floor = unit_floor(user);
  // Without a floor the room is -1, which leaves only the distance test.
  const int32_t room = floor ? floor->room_of(stratum::cell_index({user.area().x0, user.area().y0})) : -1;
  return near_unit(user, other, room, distance, ignore_room);
}

int32_t skill_reach_radius(unit::unit_t& unit, const std::vector<int32_t>& skill_ids) {
  std::map<int32_t, int32_t> ranges;  // range id → variant; the first skill decides
  for (const int32_t id : skill_ids) {
    const data::skill_record_t row = data::find_skill_record(id);
    if (!row) continue;
    const uint8_t target_flags = row.flags(unit::record_byte::kSkill80);
    // For a unit with foe flags, skills lacking this bit do not widen the radius.
    if (foe_flags(unit) != 0 && !(target_flags & kCountsForFoes)) continue;
    const int32_t reach = row.value12();
    // A floor-wide range ends the search with the configured radius at once, so later skills and
    // the awareness bonus no longer matter.
    if (reach == kRangeWholeFloor || (reach >= kRangeFloorButUser && reach <= kRangeTrackedAndPlayer))
      return config_int(159, 10);
    if (reach == kRangeOwnAttack) continue;
    int32_t variant;
    // The pattern bits of the skill outrank the target flags, which outrank the unit's own flags;
    // variant 1 is the last resort.
    const uint8_t byte76 = row.flags(0);
    if (byte76 & kFullPatternBit)
      variant = 0;
    else if (byte76 & kStraightPatternBit)
      variant = 1;
    else if ((target_flags & kFullReachBit) || (ally_flags(unit) & 1))
      variant = 0;
    else
      variant = (foe_flags(unit) & 2) ? 0 : 1;
    // emplace keeps an existing entry, so when two skills share a range id the variant of the
    // earlier one stands.
    ranges.emplace(reach, variant);
  }
  int32_t r = config_int(158, 3);
  for (const auto& [id, variant] : ranges) {
    range_key_t key;
    key.id = id;
    // The radius is the largest single coordinate of any point: from the default 3, points (4,1)
    // and (-5,0) raise it to 5, and the default awareness bonus of 2 then makes it 7.
    for (const point_t& p : key_union(key, unit.size, variant))
      r = std::max({r, std::abs(p.x), std::abs(p.y)});
  }
  if (unit.race && (unit.race.flags(unit::record_byte::kUnit72) & kWideAwareness)) r += config_int(160, 2);
  return r;
}

npc_sight_t npc_sight(unit::unit_t& unit) {
  constexpr int32_t kBlind = 29;
  // Passive 29 overrides the configured value, so the setting is not read for such a unit.
  if (unit.has_passive(kBlind)) return {0, true};
  return {config_int(75, 2), false};
}

}  // namespace plovik::battle::logic
