// The reach filter, the range key and variant of a use, and the reach cells
// of keys and attack ranges.
#include <cstdlib>

#include "battle/logic/reach/reach.h"
#include "battle/logic/reach/reach_points.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {

namespace reach_points {

// The downcast is unchecked, so the battle passed in has to be a system_t::implement_t. The
// pointer is borrowed from the battle's stratum, and callers test it for null before reading
// cells.
const stratum::stratum_t* floor_of(system_t& battle) {
  auto& mode = static_cast<system_t::implement_t&>(battle);
  return mode.stratum && mode.stratum->built() ? mode.stratum.get() : nullptr;
}

bool walkable(const stratum::stratum_t& floor, point_t p) {
  // Neighbour steps and pattern cells can leave the grid, so the index is tested before it reaches
  // floor.cell; a point off the grid counts as not walkable.
  const stratum::grid_no n = stratum::cell_index(p);
  return n != stratum::no_cell && floor.cell(n).open != 0;
}

}  // namespace reach_points

namespace reach_filter_local {
using namespace reach_points;

constexpr int32_t kAreaBoostKind = 106;
constexpr int32_t kReachBoostKind = 86;
constexpr uint8_t kFullPattern = 0x04;      // skill byte 76
constexpr uint8_t kStraightPattern = 0x08;  // skill byte 76
constexpr uint8_t kFullReach = 0x80;        // skill byte 80

// A membership mark per floor cell, reused between calls.
class cell_marks_t {
 public:
  // Has to run before a round of marks: it clears what the last call left and fits the vector to
  // the current grid. A mark beyond that size is dropped and reads back as false.
  void reset() {
    const uint32_t cells = stratum::grid_size().cells;
    marks_.assign(cells, 0);
  }
  bool has(point_t p) const {
    const stratum::grid_no n = stratum::cell_index(p);
    return n != stratum::no_cell && static_cast<size_t>(n) < marks_.size() && marks_[static_cast<size_t>(n)];
  }
  void set(point_t p, uint8_t value = 1) {
    const stratum::grid_no n = stratum::cell_index(p);
    if (n != stratum::no_cell && static_cast<size_t>(n) < marks_.size())
      marks_[static_cast<size_t>(n)] = value;
  }

 private:
  std::vector<uint8_t> marks_;
};

// One buffer serves both keep_connected and cut_at_gap. reach_filter runs them one after the other
// and each clears it before relying on its marks; a nested or parallel use would overwrite marks
// still needed.
cell_marks_t& listed() {
  static cell_marks_t marks;
  return marks;
}
cell_marks_t& joined() {
  static cell_marks_t marks;
  return marks;
}

// Keeps the cells 8-connected to the user's area through cells of the list,
// in list order.
void keep_connected(point_list_t& cells, const area_t& user) {
  cell_marks_t& in_list = listed();
  cell_marks_t& reached = joined();
  in_list.reset();
  reached.reset();
  for (const point_t& p : cells) in_list.set(p);
  // Area ends are exclusive, so a one-cell user at (5, 5) is {5, 5, 6, 6} and grows to {4, 4, 7,
  // 7}, columns and rows 4 to 6. Listed cells in there start the flood.
  const area_t grown{user.x0 - 1, user.y0 - 1, user.x1 + 1, user.y1 + 1};
  std::vector<point_t> frontier;
  for (const point_t& p : cells)
    if (area_contains(grown, p) && !reached.has(p)) {
      reached.set(p);
      frontier.push_back(p);
    }
  // Visiting order does not matter, as only the marks are read at the end. With the user at (5,
  // 5), the list (6, 5), (7, 5), (9, 5) keeps the first two, since (9, 5) touches no listed cell.
  while (!frontier.empty()) {
    const point_t p = frontier.back();
    frontier.pop_back();
    for (int32_t d = 0; d < 8; ++d) {
      const stratum::grid_point_t s = stratum::dir_offset(d);
      const point_t n{p.x + s.x, p.y + s.y};
      if (in_list.has(n) && !reached.has(n)) {
        reached.set(n);
        frontier.push_back(n);
      }
    }
  }
  std::erase_if(cells, [&](const point_t& p) { return !reached.has(p); });
}

// The cut of bit 11: nearest first, up to the first cell no walkable
// neighbour leads back from.
void cut_at_gap(point_list_t& cells, const stratum::stratum_t& floor, const area_t& user, bool kept_only) {
  sort_by_distance(cells, stratum::center_of(user));
  cell_marks_t& kept = listed();
  if (kept_only) kept.reset();
  size_t i = 0;
  for (; i < cells.size(); ++i) {
    const point_t c = cells[i];
    bool passes = false;
    // A cell passes when a neighbour is walkable and either lies in the user's area or has a
    // walkable cell behind it in the same direction. For user (5, 5) and cell (7, 5), the step
    // (-1, 0) tests (6, 5), then (5, 5). With kept_only the neighbour must itself have passed
    // earlier, which relies on the nearest-first order.
    for (int32_t d = 0; d < 8 && !passes; ++d) {
      const stratum::grid_point_t s = stratum::dir_offset(d);
      const point_t n{c.x + s.x, c.y + s.y};
      if (!walkable(floor, n)) continue;
      if (area_contains(user, n)) {
        passes = true;
      } else if (walkable(floor, {c.x + 2 * s.x, c.y + 2 * s.y})) {
        passes = !kept_only || kept.has(n);
      }
    }
    // One failure ends the walk, so farther cells go even if they would pass by themselves.
    if (!passes) break;
    if (kept_only) kept.set(c);
  }
  cells.resize(i);
}

// The wall cells within grid distance 1 of the user's area.
void collect_walls(point_list_t& out, const stratum::stratum_t& floor, const area_t& user) {
  for (int32_t y = user.y0 - 1; y <= user.y1; ++y)
    for (int32_t x = user.x0 - 1; x <= user.x1; ++x)
      if (grid_distance(cell_area({x, y}), user) <= 1 &&
          floor.cell(stratum::cell_index({x, y})).kind == stratum::kWallCell)
        out.push_back({x, y});
}

}  // namespace reach_filter_local
using namespace reach_filter_local;

// Turns offsets into absolute cells, then applies the floor filters in a fixed order. Without the
// walkable or continuous bit it stops after the translation, so the wall, room and first-unit bits
// have no effect here and no floor is needed.
point_list_t reach_filter(point_list_t cells, uint32_t flags, system_t& battle, const area_t& user) {
  for (point_t& p : cells) p = {p.x + user.x0, p.y + user.y0};
  if (!(flags & (kRangeWalkable | kRangeContinuous))) return cells;
  const stratum::stratum_t* floor = floor_of(battle);
  if (!floor) return {};
  point_list_t walls;
  if (flags & kRangeWalls) collect_walls(walls, *floor, user);
  if (flags & kRangeContinuous)
    cut_at_gap(cells, *floor, user, (flags & kRangeFirstUnit) != 0);
  else
    std::erase_if(cells, [&](const point_t& p) { return !walkable(*floor, p); });
  // Walls join only now, so that the cut or the walkable test cannot drop them. Sorting by point
  // first gives the stable distance sort a fixed order for ties.
  if (!walls.empty()) {
    cells.insert(cells.end(), walls.begin(), walls.end());
    sort_points(cells);
    sort_by_distance(cells, stratum::center_of(user));
  }
  if (flags & kRangeRoom) {
    // The first of the user's cells that belongs to a room decides, and -1 means none does. Joined
    // walls are held to the same room; for a user in no room, connection through listed cells
    // stands in for the test.
    int32_t room = -1;
    for (int32_t y = user.y0; y < user.y1 && room < 0; ++y)
      for (int32_t x = user.x0; x < user.x1 && room < 0; ++x)
        room = floor->room_of(stratum::cell_index({x, y}));
    if (room >= 0)
      std::erase_if(cells, [&](const point_t& p) { return floor->room_of(stratum::cell_index(p)) != room; });
    else
      keep_connected(cells, user);
  }
  if (flags & kRangeFirstUnit) {
    // Comes after the room test, since removing cells of another room can cut off cells behind
    // them. The distance order is given up for point order here.
    keep_connected(cells, user);
    std::sort(cells.begin(), cells.end(), point_less);
  }
  return cells;
}

point_list_t reach_cells(const rangeinf_t& entry, system_t& battle, const area_t& user_area, int32_t variant,
                         int32_t facing) {
  return reach_filter(range_cells(entry, variant, facing), entry.flags, battle, user_area);
}

range_key_t attack_key(unit::unit_t& user) {
  const unit::reach_t reach = user.attack_range();
  range_key_t key;
  key.id = reach.reach_id;
  key.open = reach.open ? 1 : 0;
  for (const auto& [row, count] : reach.kind86) key.boosts.emplace_back(row, static_cast<int32_t>(count));
  return key;
}

// A given key with a non-zero id wins unchanged, and the own-attack id takes the unit's attack key
// as it is; the passives below apply only to an id read from the row.
range_key_t range_key_of_use(const range_key_t* given, data::skill_record_t row, unit::unit_t& user) {
  if (given && given->id != 0) return *given;
  const int32_t reach = row ? row.value12() : 0;
  if (reach == kRangeOwnAttack) return attack_key(user);
  range_key_t key;
  key.id = reach;
  // Each passive is compared with the id as already replaced, so list order counts: 10 to 20
  // followed by 20 to 30 ends at 30, the reverse order at 20.
  if (user.has_passive(kAreaBoostKind))
    for (const data::passive_record_t& p : user.passives_of(kAreaBoostKind))
      if (p.target() == key.id) {
        key.id = p.value(0);
        key.open = p.value(1) != 0 ? 1 : 0;
      }
  if (user.has_passive(kReachBoostKind)) {
    for (const data::passive_record_t& p : user.passives_of(kReachBoostKind)) {
      auto it =
          std::find_if(key.boosts.begin(), key.boosts.end(), [&](const auto& b) { return b.first == p; });
      if (it == key.boosts.end())
        key.boosts.emplace_back(p, 1);
      else
        ++it->second;
    }
  }
  return key;
}

// Tests run from strongest to weakest: an open key, then the skill's own bits, then the user's
// side. With byte 76 at 0x0C both pattern bits are set and the full pattern wins. A null row skips
// the skill tests.
int32_t reach_variant(const range_key_t& key, data::skill_record_t row, unit::unit_t& user) {
  if (key.open) return 0;
  const uint8_t byte76 = row ? row.flags(0) : 0;
  if (byte76 & kFullPattern) return 0;
  if (byte76 & kStraightPattern) return 1;
  const bool full = row && (row.flags(unit::record_byte::kSkill80) & kFullReach);
  if (full || (ally_flags(user) & 1) || (foe_flags(user) & 2)) return 0;
  return 1;
}

point_list_t key_reach_cells(const range_key_t& key, unit::unit_t& unit, int32_t facing) {
  const rangeinf_t* entry = find_range(key, unit.size);
  if (!entry || !unit.owner) return {};
  return reach_cells(*entry, *unit.owner, unit.area(), 1, facing);
}

point_list_t attack_reach(unit::unit_t& unit, int32_t facing) {
  const range_key_t key = attack_key(unit);
  const rangeinf_t* entry = find_range(key, unit.size);
  if (!entry || !unit.owner) return {};
  return reach_cells(*entry, *unit.owner, unit.area(), reach_variant(key, unit.attack_record().skill, unit),
                     facing);
}

// Filters the union once instead of joining eight filtered facings, so a cell of one facing can be
// connected through cells of another.
point_list_t attack_reach_union(unit::unit_t& unit) {
  const range_key_t key = attack_key(unit);
  const rangeinf_t* entry = find_range(key, unit.size);
  if (!entry || !unit.owner) return {};
  const int32_t variant = reach_variant(key, unit.attack_record().skill, unit);
  return reach_filter(range_union(*entry, variant), entry->flags, *unit.owner, unit.area());
}

}  // namespace plovik::battle::logic
