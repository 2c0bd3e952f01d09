// The resolution of one use's reach: reach cells by range id, target shaping
// by the reach range's flags, and the target rows by area range id.
#include <cstdlib>
#include <set>

#include "battle/logic/reach/reach.h"
#include "battle/logic/reach/reach_points.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/support/angles.h"
#include "battle/logic/support/row_values.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/inventory.h"
#include "plib/xorshift.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace reach_resolve_local {
using namespace reach_points;

constexpr int32_t kPerCellKind = 26;
constexpr int32_t kExtraCellsKind = 59;
constexpr int32_t kAreaSwapKind = 104;
constexpr uint8_t kFullReach = 0x80;       // skill byte 80
constexpr uint8_t kDropPlayerSide = 0x02;  // skill byte 72
// Counts the user's own cell as step 0, so the walk in shape_first_unit ends 19 cells away.
constexpr int32_t kFacingLine = 20;

// What one resolution works with.
struct context_t {
  // resolve_range fills these fields by position, so a field added, removed or moved here needs
  // the same change in its initializer.
  unit::unit_t& user;
  system_t::implement_t& battle;
  const stratum::stratum_t* floor;
  data::skill_record_t row;
  int32_t facing;
  resolve_flags_t flags;
  unit_search_t search;
  stratum::float_point_t centre;
  reach_t out;
  // Starts as the user's own area and stays so until a shaping step or a row builder picks
  // something else; it is what a row falls back on when the reach is empty.
  area_t target;
  // Set only after the shaping steps, which therefore get the caller's area id as a parameter
  // where they need it.
  int32_t area_id = 0;
  int32_t area_variant = 0;
  point_list_t extra;
  // The unit a projectile found; the units in reach of step 6 then.
  std::optional<unit_list_t> first_units;
};

bool is_set_based(int32_t id) {
  return id == kRangeWholeFloor || id == kRangeFloorButUser || id == kRangeCellList || id == kRangeTracked ||
         id == kRangeTrackedAndPlayer;
}

// A tracked unit counts by its top-left cell alone, and ids without a living entry in the unit map
// are passed over. The result is sorted at the end because sorted_has searches it by halves.
point_list_t tracked_corners(context_t& c, bool with_player) {
  point_list_t cells;
  if (c.battle.marker_ids)
    for (const auto id : *c.battle.marker_ids)
      if (auto it = c.battle.units.find(id); it != c.battle.units.end() && it->second)
        cells.push_back({it->second->area().x0, it->second->area().y0});
  if (with_player)
    if (const auto player = c.battle.player()) cells.push_back({player->area().x0, player->area().y0});
  sort_points(cells);
  return cells;
}

// Walks rows, then columns, which is already point order, so units_in_cells can search the list
// without copying it. Without a floor the reach stays empty.
void whole_floor(context_t& c, bool without_user) {
  if (!c.floor) return;
  const stratum::grid_size_t& size = stratum::grid_size();
  c.out.cells.reserve(size.cells);
  for (int32_t y = 0; y < static_cast<int32_t>(size.height); ++y)
    for (int32_t x = 0; x < static_cast<int32_t>(size.width); ++x)
      if (walkable(*c.floor, {x, y}) && !(without_user && area_contains(c.user.area(), {x, y})))
        c.out.cells.push_back({x, y});
}

// The farthest (or nearest) cell from the user's centre, the first of equal ones.
point_t extreme_cell(const point_list_t& cells, stratum::float_point_t centre, bool farthest) {
  // The list must not be empty, as the first cell is read unconditionally. Both comparisons are
  // strict, so a later cell at the same distance does not replace an earlier one.
  size_t best = 0;
  for (size_t i = 1; i < cells.size(); ++i) {
    const float d = distance2(centre, cells[i]), b = distance2(centre, cells[best]);
    if (farthest ? distance_less(b, d) : distance_less(d, b)) best = i;
  }
  return cells[best];
}

unit_list_t units_of(context_t& c, const point_list_t& cells, bool force) {
  return units_in_cells(c.search, cells, force);
}

// Finds the one unit a projectile meets and narrows the target to a single cell of it. With no
// unit in reach, the shot ends at the farthest cell. With no cells at all, first_units stays unset
// and the target stays the user's area.
void shape_first_unit(context_t& c, const rangeinf_t& entry, int32_t given_area) {
  c.out.first_unit = true;
  if (c.out.cells.empty()) return;
  if (c.flags.keep_target) c.out.target_chosen = true;
  unit_list_t units = units_of(c, c.out.cells, (entry.flags & kRangeAnySide) != 0);
  if (units.size() >= 2) {
    auto from_user = [&](const unit_ptr& u) {
      const stratum::float_point_t a = stratum::center_of(u->area());
      return (a.x - c.centre.x) * (a.x - c.centre.x) + (a.y - c.centre.y) * (a.y - c.centre.y);
    };
    // Distance runs between area centres, not nearest edges; on a tie the unit earlier in the
    // battle's list stays.
    size_t best = 0;
    for (size_t i = 1; i < units.size(); ++i)
      if (distance_less(from_user(units[i]), from_user(units[best]))) best = i;
    units = {units[best]};
  }
  // Stored even when empty: a set but empty list tells resolve_range that the search was done and
  // found nobody, so it does not search the reach again.
  c.first_units = units;
  if (units.empty()) {
    c.target = cell_area(extreme_cell(c.out.cells, c.centre, true));
    if (given_area == kRangeBestCell) c.out.target_chosen = true;
    return;
  }
  unit::unit_t& hit = *units.front();
  c.target = hit.area();
  // The any-side search may have stopped at a unit the use does not apply to, so relation and line
  // are tested on the winner now. On failure the chosen target is that unit's whole area, without
  // narrowing.
  if ((entry.flags & kRangeAnySide) && !c.flags.own_choice) {
    point_list_t sorted = c.out.cells;
    sort_points(sorted);
    if (!relation_holds(hit, c.user, c.search.relation) ||
        !in_reach(c.user, hit.area(), c.search.line, sorted)) {
      c.out.target_chosen = true;
      return;
    }
  }
  std::optional<point_t> cell;
  // A one-cell user takes the first cell of the unit met along the facing. From (5, 5) with step
  // (1, 0), a unit on columns 8 and 9 of row 5 is met at i = 3, giving (8, 5).
  if (c.user.size == 1) {
    const stratum::grid_point_t step = stratum::dir_offset(c.facing);
    const area_t& own = c.user.area();
    for (int32_t i = 0; i < kFacingLine && !cell; ++i) {
      const point_t p{own.x0 + step.x * i, own.y0 + step.y * i};
      if (area_contains(hit.area(), p)) cell = p;
    }
  }
  // Larger users, and units off the facing line, use the unit's cell nearest the user's centre;
  // append_area lists in point order, which settles ties.
  if (!cell) {
    point_list_t cells;
    append_area(cells, hit.area());
    cell = extreme_cell(cells, c.centre, false);
  }
  c.target = cell_area(*cell);
  if (given_area == kRangeBestCell) c.out.target_chosen = true;
}

// Keeps the nearest cells up to the first unwalkable one and makes the last of them both the
// target and the whole reach. With walkable, walkable, blocked, walkable by distance, the second
// cell is chosen. If the nearest is already blocked, reach and target stay as they were, but the
// beam mark remains and best_area then looks for the farthest cell.
void shape_beam(context_t& c) {
  c.out.beam = true;
  if (c.out.cells.empty() || !c.floor) return;
  point_list_t cells = c.out.cells;
  sort_by_distance(cells, c.centre);
  auto gap =
      std::find_if(cells.begin(), cells.end(), [&](const point_t& p) { return !walkable(*c.floor, p); });
  cells.erase(gap, cells.end());
  if (cells.empty()) return;
  c.target = cell_area(cells.back());
  c.out.target_chosen = true;
  c.out.cells = {cells.back()};
}

// The best cell of the fallback: the chosen target, else the nearest reach
// cell (the farthest for projectiles and beams), ties drawn program-wide.
area_t best_area(context_t& c) {
  if (c.out.target_chosen) return c.target;
  const point_list_t& cells = c.out.cells;
  if (cells.empty()) return c.target;
  const bool farthest = c.out.first_unit || c.out.beam;
  const point_t first = extreme_cell(cells, c.centre, farthest);
  const float best = distance2(c.centre, first);
  point_list_t ties;
  // Neither distance being less than the other counts as a tie, which avoids a direct float
  // comparison.
  for (const point_t& p : cells)
    if (!distance_less(distance2(c.centre, p), best) && !distance_less(best, distance2(c.centre, p)))
      ties.push_back(p);
  if (ties.size() <= 1) return cell_area(first);
  // The global generator moves on only when at least two cells tie, so adding or skipping a call
  // changes later draws elsewhere. With four tied cells the draw modulo 4 is the index.
  return cell_area(ties[Xorshift::next_global() % ties.size()]);
}

target_row_t area_row(const area_t& area, unit_list_t units) {
  target_row_t row;
  row.area = area;
  append_area(row.cells, area);
  row.units = std::move(units);
  return row;
}

void best_cell_fallback(context_t& c) {
  // Without keep_target the rows stay empty, which is how a caller learns that there is no target.
  if (!c.flags.keep_target) return;
  c.out.rows.push_back(area_row(best_area(c), {}));
}

// The area pattern of the use at a point, with the extra cells (already
// placed at the user).
point_list_t pattern_at(const point_list_t& pattern, const point_list_t& extra, point_t at) {
  point_list_t cells;
  cells.reserve(pattern.size() + extra.size());
  for (const point_t& p : pattern) cells.push_back({p.x + at.x, p.y + at.y});
  cells.insert(cells.end(), extra.begin(), extra.end());
  return cells;
}

// Reads area_id, so it has to run after the kind-104 swap. It needs both the ally flag and the
// skill's full-reach bit, and a best-cell area takes no extra cells.
void extra_cells(context_t& c) {
  if (!(ally_flags(c.user) & 1) || !(c.row.flags(unit::record_byte::kSkill80) & kFullReach)) return;
  if (c.area_id == kRangeBestCell || !c.user.has_passive(kExtraCellsKind)) return;
  const std::array<int32_t, 3> worn = data::bag().equipment_of(c.user.initial_race_id());
  for (const data::passive_record_t& p : c.user.passives_of(kExtraCellsKind)) {
    // All three values of the passive are matched against the worn equipment; each match adds the
    // full pattern of its own range.
    if (!data::equipment_matches({p.target(), p.value(0), p.value(1)}, worn)) continue;
    range_key_t key;
    key.id = p.value(2);
    const point_list_t cells = key_cells(key, 0, c.facing);
    c.extra.insert(c.extra.end(), cells.begin(), cells.end());
  }
  // Done once after the loop, when the cells of all matches are still offsets; moving them inside
  // it would shift earlier ones again.
  for (point_t& p : c.extra) p = {p.x + c.user.area().x0, p.y + c.user.area().y0};
}

unit_ptr unit_on(const unit_list_t& units, point_t p) {
  for (const unit_ptr& u : units)
    if (area_contains(u->area(), p)) return u;
  return nullptr;
}

// Makes a row for each reach cell in the facing's direction, or for each reach cell when none lies
// that way.
void per_cell_rows(context_t& c, const unit_list_t& in_reach_units) {
  point_list_t& cells = c.out.cells;
  auto on_facing = [&](const point_t& p) {
    const float dx = static_cast<float>(p.x) - c.centre.x, dy = static_cast<float>(p.y) - c.centre.y;
    return direction_of_f(dx, dy) == c.facing;
  };
  size_t count = cells.size();
  if (std::any_of(cells.begin(), cells.end(), on_facing)) {
    // A two-ended partition: facing cells to the front.
    size_t lo = 0, hi = cells.size();
    // The swaps do not keep the order: other, facing A, other, facing B becomes B, A and the
    // others, with count 2. Rows follow that new order, so a stable partition would change it.
    while (true) {
      while (lo < hi && on_facing(cells[lo])) ++lo;
      while (lo < hi && !on_facing(cells[hi - 1])) --hi;
      if (lo >= hi) break;
      std::swap(cells[lo], cells[hi - 1]);
    }
    count = lo;
  }
  const bool unit_rows = c.area_id == 0 || c.area_id == kRangeUnitArea || c.area_id == kRangeBestCell;
  point_list_t pattern;
  // The pattern depends on the facing but not on the cell, so it is made once and shifted for each
  // row.
  if (!unit_rows) {
    range_key_t key;
    key.id = c.area_id;
    pattern = key_cells(key, c.area_variant, c.facing);
  }
  for (size_t i = 0; i < count; ++i) {
    const point_t p = cells[i];
    // Here a row takes the whole area of the unit on the cell, so a unit covering four reach cells
    // appears in four rows. A cell without a unit still gets its row.
    if (unit_rows) {
      if (const unit_ptr u = unit_on(in_reach_units, p))
        c.out.rows.push_back(area_row(u->area(), {u}));
      else
        c.out.rows.push_back(area_row(cell_area(p), {}));
    } else if (pattern.empty()) {
      c.out.rows.push_back(area_row(cell_area(p), {}));
    } else {
      target_row_t row;
      row.area = cell_area(p);
      row.cells = pattern_at(pattern, c.extra, p);
      row.units = units_of(c, row.cells, false);
      c.out.rows.push_back(std::move(row));
    }
  }
}

void unit_rows(context_t& c, const unit_list_t& units) {
  if (units.empty()) return best_cell_fallback(c);
  if (units.size() == 1) {
    const unit_ptr& u = units.front();
    // A lone unit hit by a projectile or beam is represented by the target cell, not its whole
    // area, so the row shows where the shot lands.
    const bool on_target = (c.out.first_unit || c.out.beam) && areas_overlap(u->area(), c.target);
    c.out.rows.push_back(area_row(on_target ? c.target : u->area(), {u}));
    return;
  }
  for (const unit_ptr& u : units) c.out.rows.push_back(area_row(u->area(), {u}));
}

// Tries the area pattern at each candidate cell and keeps placements that cover someone; a chosen
// target limits the candidates to its own cells.
void pattern_rows(context_t& c, const range_key_t& reach_key, const unit_list_t& in_reach_units) {
  range_key_t key;
  key.id = c.area_id == 0 ? kRangeUnitArea : c.area_id;
  const point_list_t pattern = key_cells(key, c.area_variant, c.facing);
  if (pattern.empty()) return best_cell_fallback(c);
  point_list_t candidates;
  if (c.out.target_chosen)
    append_area(candidates, c.target);
  else
    candidates = c.out.cells;
  for (const point_t& p : candidates) {
    target_row_t row;
    row.area = cell_area(p);
    row.cells = pattern_at(pattern, c.extra, p);
    row.units = units_of(c, row.cells, false);
    if (row.units.empty()) continue;
    // Without keep_target a covering placement is not enough: a unit in reach must stand on the
    // aimed cell itself, unless the reach is the unit-area range.
    if (c.flags.keep_target || reach_key.id == kRangeUnitArea || unit_on(in_reach_units, p))
      c.out.rows.push_back(std::move(row));
  }
  // No placement was kept, so one row stands at the best area.
  if (!c.out.rows.empty() || !c.flags.keep_target) return;
  c.target = best_area(c);
  target_row_t row;
  row.area = c.target;
  point_list_t area_points;
  append_area(area_points, c.target);
  // The target may span several cells, and the pattern is laid at each. For offset (1, 0) and
  // target cells (7, 5) and (8, 5), the row gets (8, 5) and (9, 5). Its unit list stays empty.
  for (const point_t& p : area_points) {
    const point_list_t cells = pattern_at(pattern, c.extra, p);
    row.cells.insert(row.cells.end(), cells.begin(), cells.end());
  }
  sort_points(row.cells);
  c.out.rows.push_back(std::move(row));
}

void random_cell(context_t& c, const random_source_t& random) {
  point_list_t& cells = c.out.cells;
  // The draw picks an index, so the list needs a fixed order for the same state to give the same
  // cell.
  sort_points(cells);
  if (c.area_id == kRangeRandomUnitCell && cells.size() >= 2) {
    const unit_list_t units = units_of(c, cells, false);
    // The first pass takes only cells under units without the race flag, the second cells under
    // any found unit. If both come up empty, the whole reach stays in the draw.
    for (const bool plain_only : {true, false}) {
      point_list_t covered;
      for (const point_t& p : cells)
        if (const unit_ptr u = unit_on(units, p); u && !(plain_only && u->race_flag())) covered.push_back(p);
      if (!covered.empty()) {
        cells = std::move(covered);
        break;
      }
    }
  }
  if (cells.size() >= 2) {
    // Works on a copy, so the caller's source does not advance and the same source with the same
    // cells picks the same cell again. A single cell needs no draw.
    Xorshift::xorshift_t<64> engine = random.state;
    engine.discard(uint64_t{4});
    cells = {cells[Xorshift::uniform_below(engine, static_cast<uint32_t>(cells.size()))]};
  }
  // An empty reach still produces a row, with the target left as it was and no cells or units.
  if (!cells.empty()) c.target = cell_area(cells.front());
  target_row_t row;
  row.area = c.target;
  row.cells = cells;
  row.units = units_of(c, cells, false);
  c.out.rows.push_back(std::move(row));
}

}  // namespace reach_resolve_local
using namespace reach_resolve_local;

unit_list_t units_in_cells(const unit_search_t& search, const point_list_t& cells, bool force) {
  unit_list_t found;
  if (!search.user || !search.user->owner || cells.empty()) return found;
  unit::unit_t& user = *search.user;
  int32_t type = search.relation;
  // Forcing widens a non-zero relation to type 3 and leaves 0 alone; skip_user looks at the
  // original relation, so the widening does not bring the user back in.
  if (force || search.own_choice) type = search.relation != 0 ? 3 : 0;
  const bool skip_user = search.own_choice && search.relation == 2;
  // Lists made in point order (the whole floor's) are searched as they are.
  const bool in_order =
      std::adjacent_find(cells.begin(), cells.end(),
                         [](const point_t& a, const point_t& b) { return !point_less(a, b); }) == cells.end();
  point_list_t copy;
  if (!in_order) {
    copy = cells;
    sort_points(copy);
  }
  const point_list_t& sorted = in_order ? cells : copy;
  found.reserve(user.owner->units.size());
  for (const auto& [id, unit] : user.owner->units) {
    // Hit points below one count as dead, so 0.5 is left out.
    if (!unit || unit->hp() < 1.0) continue;
    if (skip_user && unit.get() == &user) continue;
    if (!relation_holds(*unit, user, type)) continue;
    if (in_reach(user, unit->area(), search.line, sorted)) found.push_back(unit);
  }
  return found;
}

// Runs in stages that build on each other: the range key gives the reach cells, the entry's flags
// shape the target, the passives settle the area range, and that range decides how rows are made.
// A null row or a user without a battle gives an empty result.
reach_t resolve_range(data::skill_record_t row, const range_key_t* given, bool line, unit::unit_t& user,
                      int32_t facing, resolve_flags_t flags, random_source_t random) {
  if (!row || !user.owner) return {};
  context_t c{user,
              *user.owner,
              reach_points::floor_of(*user.owner),
              row,
              facing,
              flags,
              {&user, row_relation(row), line, flags.own_choice},
              stratum::center_of(user.area()),
              {},
              user.area(),
              0,
              0,
              {},
              {}};
  const bool per_cell = flags.keep_target && flags.own_choice && user.has_passive(kPerCellKind);
  const range_key_t key = range_key_of_use(given, row, user);

  const rangeinf_t* entry = nullptr;
  switch (key.id) {
    case kRangeWholeFloor:
    case kRangeFloorButUser:
      whole_floor(c, key.id == kRangeFloorButUser);
      break;
    case kRangeCellList:
      // The dungeon record keeps no cell list yet: the reach stays empty.
      break;
    case kRangeTracked:
    case kRangeTrackedAndPlayer:
      c.out.cells = tracked_corners(c, key.id == kRangeTrackedAndPlayer);
      break;
    default:
      // An id without an entry leaves the reach empty and skips the shaping below, but the rows
      // are still built, so keep_target can yield one at the user's area.
      entry = find_range(key, user.size);
      if (entry)
        c.out.cells = reach_cells(*entry, c.battle, user.area(), reach_variant(key, row, user), facing);
      break;
  }
  c.out.fixed = is_set_based(key.id) || (entry && entry->offsets && !entry->offsets->dirs);

  if (entry) {
    // Only one shaping applies: the first-unit bit goes before the beam bit, and that before the
    // farthest bit.
    if (entry->flags & kRangeFirstUnit) {
      shape_first_unit(c, *entry, random.area_range);
    } else if (entry->flags & kRangeBeam) {
      shape_beam(c);
    } else if ((entry->flags & kRangeFarthest) && !c.out.cells.empty()) {
      c.target = cell_area(extreme_cell(c.out.cells, c.centre, true));
      c.out.target_chosen = true;
    }
  }

  c.area_id = random.area_range;
  // Matches on the skill's id, and the last matching passive wins. A zero second value selects
  // straight lines (variant 1); without a match the variant stays 0, the full pattern.
  if (user.has_passive(kAreaSwapKind))
    for (const data::passive_record_t& p : user.passives_of(kAreaSwapKind))
      if (p.target() == row.id()) {
        c.area_id = p.value(0);
        c.area_variant = p.value(1) == 0 ? 1 : 0;
      }
  extra_cells(c);

  switch (c.area_id) {
    case kRangeWholeFloor: {
      // Cells outside the attack's line of fire go before the units are collected, so units
      // standing only on those cells are not covered. The attack reach is made once and sorted for
      // the search.
      if (flags.line_filter && line) {
        const point_list_t attack = [&] {
          point_list_t cells = attack_reach(user, facing);
          sort_points(cells);
          return cells;
        }();
        std::erase_if(c.out.cells,
                      [&](const point_t& p) { return !in_reach(user, cell_area(p), true, attack); });
      }
      target_row_t one;
      one.area = c.target;
      one.cells = c.out.cells;
      one.units = units_of(c, c.out.cells, false);
      c.out.rows.push_back(std::move(one));
      break;
    }
    case kRangeTrackedBlocks: {
      const point_list_t corners = tracked_corners(c, false);
      target_row_t one;
      one.area = c.target;
      // Each tracked corner within reach adds the three-by-three block around it: (7, 4) gives {6,
      // 3, 9, 6}, columns 6 to 8 and rows 3 to 5.
      for (const point_t& p : c.out.cells)
        if (sorted_has(corners, p)) append_area(one.cells, {p.x - 1, p.y - 1, p.x + 2, p.y + 2});
      sort_points(one.cells);
      // The search is forced past the skill's relation; the skill's own bit then takes units with
      // the ally flag out again.
      one.units = units_of(c, one.cells, true);
      if (row.flag72() & kDropPlayerSide)
        std::erase_if(one.units, [](const unit_ptr& u) { return (ally_flags(*u) & 1) != 0; });
      c.out.rows.push_back(std::move(one));
      break;
    }
    case kRangeRandomCell:
    case kRangeRandomUnitCell:
      random_cell(c, random);
      break;
    default: {
      const unit_list_t in_reach_units = c.first_units ? *c.first_units : units_of(c, c.out.cells, false);
      if (per_cell && !c.out.first_unit && !c.out.beam) {
        per_cell_rows(c, in_reach_units);
      } else if (c.area_id == kRangeBestCell) {
        // The area is fixed first, because best_area may draw at random; every unit is then tested
        // against that one result.
        c.target = best_area(c);
        unit_list_t overlapping;
        for (const unit_ptr& u : in_reach_units)
          if (areas_overlap(u->area(), c.target)) overlapping.push_back(u);
        unit_rows(c, overlapping);
      } else if (c.area_id == 0 || c.area_id == kRangeUnitArea) {
        unit_rows(c, in_reach_units);
      } else {
        pattern_rows(c, key, in_reach_units);
      }
      break;
    }
  }
  // The last guarantee of keep_target: whichever branch ran, the caller gets at least one row.
  if (c.out.rows.empty() && flags.keep_target) c.out.rows.push_back(area_row(c.target, {}));
  // A member is not moved out of a local by itself, so without std::move the rows and cells would
  // be copied.
  return std::move(c.out);
}

reach_t targets_of_skill(data::skill_record_t row, unit::unit_t& user, int32_t facing) {
  if (!row) return {};
  // The flags go by position: keep_target on, own_choice off, line_filter on. The source holds the
  // fixed seed, so a random-cell range shows the same cell on each call while the reach is
  // unchanged.
  return resolve_range(row, nullptr, row_line(row), user, facing, {true, false, true},
                       random_source_t(range_id_of(row)));
}

reach_t resolve_range_for(data::skill_record_t row, const range_key_t* key, unit::unit_t& user,
                          int32_t facing, bool keep_target, bool own_choice, random_source_t random) {
  return resolve_range(row, key, row_line(row), user, facing, {keep_target, own_choice, false}, random);
}

}  // namespace plovik::battle::logic
