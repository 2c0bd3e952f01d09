// Placement of units and floor objects that enter a floor without a fixed
// cell: the shuffled candidate cells, the pick (spreading to the emptiest
// room when asked), find_place, and the battle's two cell caches that the
// rules consult (units that keep clear of doors, and the objects of record
// 1014).
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/random.h"
#include "plib/log.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace placement_local {

// A candidate list shorter than this is no list.
constexpr size_t kMinCandidates = 10;
// The room count from which the spread rule applies.
constexpr uint32_t kSpreadRooms = 3;
// Race flag byte +70, bit 0x02: keeps clear of room doors.
constexpr uint8_t kKeepsClearOfDoors = 0x02;
// Flag byte +73, bit 0x01: faces south-east or south-west when not told.
constexpr uint8_t kDiagonalFacing = 0x01;
// The floor objects the object cache holds.
constexpr int32_t kObjectRecord = 1014;

// The cast turns negative values into large ones, so -1 and INT32_MIN count as unset just as 8 and
// above do; only 0 to 7 are kept as given.
bool facing_unset(int32_t facing) { return static_cast<uint32_t>(facing) >= 8; }

// Rectangles are half open: {2, 3, 5, 4} adds the cells (2,3), (3,3) and (4,3), and an empty or
// inverted one adds nothing.
void append_rect(std::vector<int32_t>& out, const h_rect_t<int>& rect) {
  for (int y = rect.y0; y < rect.y1; ++y)
    for (int x = rect.x0; x < rect.x1; ++x) out.push_back(stratum::cell_index({x, y}));
}

// The early return matters for inverted rectangles: a negative width cast to size_t would become a
// huge count and ruin the reserve calls that use it.
size_t rect_cells(const h_rect_t<int>& rect) {
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return 0;
  return static_cast<size_t>(rect.x1 - rect.x0) * static_cast<size_t>(rect.y1 - rect.y0);
}

// set_difference in candidate_cells needs both of its lists sorted. It also pairs copies one to
// one, so a cell listed twice in the region and once in the exclusions would survive without the
// unique step.
void sort_unique(std::vector<int32_t>& cells) {
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

bool inside(const h_rect_t<int>& rect, grid_point_t p) {
  return p.x >= rect.x0 && p.x < rect.x1 && p.y >= rect.y0 && p.y < rect.y1;
}

// Traps and zones, and races that keep clear of doors, take the room option.
bool room_option(data::unit_record_t record) {
  const int32_t kind = record.type();
  return (record.flags(unit::record_byte::kUnit70) & kKeepsClearOfDoors) != 0 || (kind >= 3 && kind <= 5);
}

// Whatever its size, a unit or object is stood for by its lowest x, lowest y cell in the room
// counts and the cell caches.
int32_t corner_cell(const h_rect_t<int>& area) { return stratum::cell_index({area.x0, area.y0}); }

}  // namespace placement_local

using namespace placement_local;
using implement_t = system_t::implement_t;

// Builds a region, subtracts the exclusions, then the margin around the player, and shuffles what
// is left. An empty result means no grid or fewer than 10 cells at some stage. `corridors` is read
// only when `rooms` is false, and a radius of 0 applies no margin at all, not even on the player's
// own cells.
std::vector<int32_t> implement_t::candidate_cells(int32_t radius, bool exclude_player_room, bool corridors,
                                                  bool rooms, const h_rect_t<int>* excluded) {
  const stratum::implement_t* grid = stratum ? stratum->implementation() : nullptr;
  if (!grid) return {};
  const unit_ptr pc = player();
  const auto room_count = static_cast<int32_t>(grid->room_count);

  std::vector<int32_t> region;
  if (rooms) {
    size_t cells = 0;
    for (int32_t r = 0; r < room_count; ++r) cells += rect_cells(stratum->room_rect(r));
    region.reserve(cells);
    for (int32_t r = 0; r < room_count; ++r) append_rect(region, stratum->room_rect(r));
  } else {
    region.reserve(grid->cell_count);
    for (int32_t n = 0; n < static_cast<int32_t>(grid->cell_count); ++n) {
      const stratum::cell_t& cell = stratum->cell(stratum::grid_no{n});
      if (!cell.open) continue;
      if (corridors && (cell.kind == stratum::kWallCell || cell.room > 0)) continue;
      region.push_back(n);
    }
  }
  sort_unique(region);

  int32_t player_room = -1;
  // On a floor with a single room the exclusion is ignored, since it would leave no room cell.
  // When there is no player, or the player's corner cell lies in no room, room 0 is excluded in
  // its place.
  if (exclude_player_room && room_count > 1) {
    player_room = pc ? stratum->room_of(stratum::grid_no{corner_cell(pc->cells)}) : -1;
    if (player_room < 0) player_room = 0;
  }
  size_t door_cells = 0;
  for (int32_t r = 0; r < room_count; ++r) door_cells += 9 * stratum->room_doors(r).size();
  std::vector<int32_t> exclusions;
  exclusions.reserve(
      std::max<size_t>(100, door_cells + (excluded ? rect_cells(*excluded) : 0) +
                                (player_room >= 0 ? rect_cells(stratum->room_rect(player_room)) : 0)));
  if (excluded) append_rect(exclusions, *excluded);
  if (player_room >= 0) append_rect(exclusions, stratum->room_rect(player_room));
  for (int32_t r = 0; r < room_count; ++r)
    for (const stratum::grid_no door : stratum->room_doors(r)) {
      // Each door takes out the 3 by 3 block around it, which is the 9 counted per door above: a
      // door at (5,7) removes x 4 to 6 and y 6 to 8.
      const grid_point_t p = stratum::cell_point(door);
      append_rect(exclusions, {p.x - 1, p.y - 1, p.x + 2, p.y + 2});
    }
  sort_unique(exclusions);

  std::vector<int32_t> result;
  result.reserve(region.size());
  std::set_difference(region.begin(), region.end(), exclusions.begin(), exclusions.end(),
                      std::back_inserter(result));
  if (result.size() < kMinCandidates) return {};

  // Keep clear of the player: the widest margin that still leaves enough.
  if (radius > 0 && pc) {
    // The full list is kept apart because every pass filters it afresh; a narrower margin gives
    // back cells that a wider one removed.
    const std::vector<int32_t> base = std::move(result);
    result.clear();
    result.reserve(base.size());
    bool enough = false;
    // With radius 2 and a one-cell player this tries a 5 by 5 block, then 3 by 3, then the
    // player's cell alone, and stops at the first that leaves 10 cells. Margin 0 still removes the
    // player's own cells, so the list can end up empty even here.
    for (int32_t m = radius; m >= 0 && !enough; --m) {
      const h_rect_t<int>& a = pc->cells;
      const h_rect_t<int> margin{a.x0 - m, a.y0 - m, a.x1 + m, a.y1 + m};
      result.clear();
      for (const int32_t n : base)
        if (!inside(margin, stratum::cell_point(stratum::grid_no{n}))) result.push_back(n);
      enough = result.size() >= kMinCandidates;
    }
    if (!enough) return {};
  }

  // The shuffle draws from a copy; the battle's engine moves on by one draw.
  Xorshift::xorshift_t<64> engine = rlocate.hand_over();
  // The order after the shuffle is the order of choice: pick_cell walks the list from its end. The
  // early returns above come before the hand-over, so a failed search leaves rlocate where it was.
  Xorshift::shuffle(result, engine);
  return result;
}

// `position` and `facing` are both read and written. An unset facing is drawn even if no cell is
// found, while `position` changes only on success.
bool implement_t::pick_cell(data::unit_record_t record, grid_point_t& position, int32_t& facing,
                            const std::vector<int32_t>& candidates, double spread_chance) {
  if (facing_unset(facing)) facing = static_cast<int32_t>(Xorshift::uniform_below(rlocate, 8));
  // A set position is accepted before the record is looked at and without asking can_place.
  if (is_set(position)) return true;
  if (!record) {
    LogPrintf("pick_cell: no unit record to place; nothing placed.");
    return false;
  }
  const int32_t kind = record.type();
  const placement_t placement{record.data(), record.create_value(), kind, room_option(record), {}};
  system_t& battle = *this;
  const auto passes = [&](int32_t n) {
    return call_or(rules_table().can_place, false, placement, battle,
                   stratum::cell_point(stratum::grid_no{n}));
  };
  const auto take = [&](int32_t n) {
    position = stratum::cell_point(stratum::grid_no{n});
    return true;
  };

  const stratum::implement_t* grid = stratum ? stratum->implementation() : nullptr;
  const uint32_t room_count = grid ? grid->room_count : 0;
  // The chance is drawn from reloc, not from rlocate that orders the candidates, and it is not
  // drawn at all on floors with fewer than three rooms.
  if (room_count >= kSpreadRooms && Xorshift::chance(spread_chance, reloc)) {
    // The member serves as a reusable buffer and is zeroed here for each pick. A kind counted by
    // neither branch below leaves all rooms at 0, so every room ties for emptiest.
    std::vector<int32_t>& counts = room_counts;
    counts.assign(room_count, 0);
    const auto count_at = [&](int32_t cell) {
      const int32_t room = stratum->room_of(stratum::grid_no{cell});
      if (room < 0) return;
      // A room number beyond the grid's room count widens the table, so the increment below stays
      // in bounds.
      if (static_cast<size_t>(room) >= counts.size()) counts.resize(static_cast<size_t>(room) + 1, 0);
      ++counts[static_cast<size_t>(room)];
    };
    if (kind == 1) {
      for (const auto& [id, unit] : units)
        if (unit) count_at(corner_cell(unit->cells));
    } else if (kind >= 3 && kind <= 11) {
      for (const cell_index_t::entry_t& entry : lowers.entries())
        if (entry.object) count_at(corner_cell(entry.object->cell_area()));
    }
    // Counts of {2, 0, 1} give 0, so only cells of room 1 are tried in the walk below. The table
    // has at least three entries here, so min_element has something to point at.
    const int32_t least = *std::min_element(counts.begin(), counts.end());
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      const int32_t room = stratum->room_of(stratum::grid_no{*it});
      if (room < 0 || counts[static_cast<size_t>(room)] > least) continue;
      if (passes(*it)) return take(*it);
    }
  }
  // The emptiest room is a preference only: when none of its cells passes, the whole list is
  // walked, its cells included.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
    if (passes(*it)) return take(*it);
  return false;
}

// The facing is settled before the search, so a caller that tries again with another radius keeps
// the one from its first call.
bool implement_t::find_place(data::unit_record_t record, grid_point_t& position, int32_t& facing,
                             int32_t radius, bool exclude_player_room, double spread_chance) {
  if (facing_unset(facing)) {
    if (record && (record.flags(unit::record_byte::kUnit73) & kDiagonalFacing)) {
      // One step of the engine decides: an odd low word gives 5, an even one 3.
      rlocate.next();
      facing = (rlocate.low & 1u) ? 5 : 3;
    } else {
      facing = static_cast<int32_t>(Xorshift::uniform_below(rlocate, 8));
    }
  }
  if (is_set(position)) return true;
  return pick_cell(record, position, facing,
                   candidate_cells(radius, exclude_player_room, false, true, nullptr), spread_chance);
}

// A null flagged_cells means the list must be rebuilt; add_unit drops it when a unit that keeps
// clear of doors enters. The returned reference points into the cache, so don't hold it across
// such a drop.
const std::vector<int32_t>& implement_t::get_flagged_cells() {
  if (!flagged_cells) {
    auto cells = std::make_unique<std::vector<int32_t>>();
    for (const auto& [id, unit] : units) {
      // Units with less than 1 HP are left out, so a list built earlier does not reflect a later
      // death until it is dropped.
      if (!unit || unit->hp() < 1.0 || !unit->race) continue;
      if (unit->race.flags(unit::record_byte::kUnit70) & kKeepsClearOfDoors)
        cells->push_back(corner_cell(unit->cells));
    }
    std::sort(cells->begin(), cells->end());
    flagged_cells = std::move(cells);
  }
  return *flagged_cells;
}

const std::vector<int32_t>& implement_t::get_object_cells() {
  if (!object_cells) {
    auto cells = std::make_unique<std::vector<int32_t>>();
    for (const cell_index_t::entry_t& entry : lowers.entries())
      if (entry.object && entry.object->race_id() == kObjectRecord)
        cells->push_back(corner_cell(entry.object->cell_area()));
    // touches_object_cells looks cells up by binary search, which would miss entries in an
    // unsorted list.
    std::sort(cells->begin(), cells->end());
    object_cells = std::move(cells);
  }
  return *object_cells;
}

// Tests each cell of the half-open area against the corner cells of the cached objects. An empty
// area answers false without building the cache.
bool implement_t::touches_object_cells(const h_rect_t<int>& area) {
  if (area.x1 <= area.x0 || area.y1 <= area.y0) return false;
  const std::vector<int32_t>& cells = get_object_cells();
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      const int32_t n = stratum::cell_index({x, y});
      // lower_bound gives the first entry not below n, which may be a larger cell or the end, so
      // both checks are needed.
      const auto it = std::lower_bound(cells.begin(), cells.end(), n);
      if (it != cells.end() && *it == n) return true;
    }
  return false;
}

}  // namespace plovik::battle
