// The initial stoppers and traps of a floor: the floor variant the difficulty
// points at, the two stopper passes, the obstacle spread of records 1013 and
// 1014, and the traps with their one unique trap per call.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "battle/floor/floor_table.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/weighted_pick.h"
#include "battle/unit/unit_types.h"
#include "data/game_id.h"
#include "data/queries.h"
#include "data/tables.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle {

namespace initial_objects_local {

using populate::count_in_range;
using populate::pick_weighted;
using populate::total_weight;

constexpr int32_t kStopperLevelUnset = INT32_MIN;
constexpr int32_t kObjectFacing = 4;
// Unit records of the obstacle objects and the stopper the passages never take.
constexpr int32_t kStopper1012 = 1012;
constexpr int32_t kObstacle1013 = 1013;
constexpr int32_t kObstacle1014 = 1014;
// Byte +71 of a trap record: 0x04 may be set by a rule, 0x40 at most one per call.
constexpr uint8_t kTrapSpecial = 0x04;
constexpr uint8_t kTrapUnique = 0x40;
// Tested in byte kUnit72 of a unit record; each floor column whose unit has it raises the stopper
// factor by 1.
constexpr uint8_t kStopperFactorBit = 0x80;

// Covers 1012, 1013 and 1014 as one range. place_stoppers applies it to both the fixed and the
// weighted stoppers of the passage pass.
bool is_passage_excluded(int32_t unit_id) {
  const int32_t n = data::id_number_signed(unit_id);
  return n >= kStopper1012 && n <= kObstacle1014;
}

// The stopper table: the floor data of a special dungeon, else 0.
int32_t stopper_selector() {
  const data::floor_context_t& c = data::floor_context();
  return c.maze_rank > 0 ? c.floor_option : 0;
}

struct trap_entry_t {
  double weight;
  data::unit_record_t record;
};

// The state of one add_traps call.
struct trap_pass_t {
  // The cells and the after argument are held by reference and must outlive the pass; the table is
  // its own copy and may shrink.
  system_t::implement_t& battle;
  const std::vector<int32_t>& cells;
  const system_t::implement_t::after_t& after;
  std::vector<trap_entry_t> table;
  bool unique_left = true;
  int32_t placed = 0;

  // A trap without a cell, or one that add_trap refuses, is skipped without a retry and without
  // raising placed. The record comes by value because the erase below can move or remove the table
  // entry it was read from.
  void place(data::unit_record_t record) {
    grid_point_t cell;
    int32_t facing = kObjectFacing;
    if (!battle.pick_cell(record, cell, facing, cells, 0.0)) return;
    if (!battle.add_trap(record, cell, 0, 0, after, false)) return;
    ++placed;
    if ((record.flags(unit::record_byte::kUnit71) & kTrapUnique) && unique_left) {
      // Removing every unique entry from the table keeps later weighted draws from finding a
      // second one.
      std::erase_if(table, [](const trap_entry_t& e) {
        return e.record.flags(unit::record_byte::kUnit71) & kTrapUnique;
      });
      unique_left = false;
    }
  }
};

}  // namespace initial_objects_local

using namespace initial_objects_local;
using implement_t = system_t::implement_t;

// Looks for the record at the difficulty's offset and steps back toward the floor's own serial
// until one exists. For serial 2005 and offset 3 it tries 2008, 2007, 2006 and 2005; for offset -2
// it tries 2003, 2004 and 2005. Offset 0 gives the own record directly, and the result is null if
// there is no floor or nothing is found and the floor has no record.
data::floor_record_t implement_t::floor_variant(bool second) {
  if (!floor) return {};
  const data::floor_record_t own = floor->record;
  const int32_t serial = own ? own.serial() : floor->serial;
  const data::variant_offsets_t offsets = data::variant_offsets(own, difficulty);
  const int32_t n = second ? offsets.second : offsets.first;
  if (n != 0) {
    const int32_t step = n > 0 ? -1 : 1;
    for (int32_t k = n;; k += step) {
      // The 64-bit sum cannot overflow, and the division keeps the search within the same
      // thousand. For serial 2998 and offset 3, the ids 3001 and 3000 are passed over and 2999 is
      // tried.
      const int64_t id = static_cast<int64_t>(serial) + k;
      if (id >= INT32_MIN && id <= INT32_MAX && id / 1000 == serial / 1000)
        if (const data::floor_record_t found = floor::exact_floor_record(static_cast<int32_t>(id)))
          return found;
      // The test sits after the lookup so that the own serial is tried too before the loop ends.
      if (k == 0) break;
    }
  }
  return own;
}

bool implement_t::add_initial_stop() {
  const data::floor_record_t variant = floor_variant(true);
  if (!variant) return false;
  const data::count_range_t room = variant.room_stopper_count();
  const data::count_range_t passage = variant.passage_stopper_count();
  // Both results are stored before they are combined; calling the passes inside the || would skip
  // the passages once a room stopper was placed.
  const bool in_rooms = place_stoppers(room.min, room.max, false, true, false);
  const bool in_passages = place_stoppers(passage.min, passage.max, true, false, true);
  return in_rooms || in_passages;
}

bool implement_t::place_stoppers(int8_t min, int8_t max, bool corridors, bool rooms, bool fixed_too) {
  int32_t n = count_in_range({min, max}, rtrap);
  // Fixed stoppers do not depend on the drawn count, so the pass goes on at 0 when they are
  // wanted; the weighted loop then draws nothing.
  if (!fixed_too && n <= 0) return false;
  const int32_t level = floor ? floor->level : 0;
  const int32_t selector = stopper_selector();
  const bool passage = !rooms;

  // Records are gathered first and placed later: type 1 through add_unit, types 3 to 11 through
  // add_trap. Other types and missing records are dropped, so fewer than n stoppers may come of
  // the draws.
  std::vector<data::unit_record_t> unit_list;
  std::vector<data::unit_record_t> object_list;
  const auto collect = [&](int32_t id) {
    const data::unit_record_t record = data::find_unit_record(id);
    if (!record) return;
    const int32_t kind = record.type();
    if (kind == 1)
      unit_list.push_back(record);
    else if (kind >= 3 && kind <= 11)
      object_list.push_back(record);
  };

  if (fixed_too)
    for (const int32_t id : data::fixed_stoppers(level, selector))
      if (!(passage && is_passage_excluded(id))) collect(id);

  data::weighted_list_t list = data::weighted_stoppers(level, selector);
  // The total must match the remaining entries for the weighted draw, so it is summed again once
  // something was removed.
  if (passage && std::erase_if(list.entries, [](const data::weighted_entry_t& e) {
                   return is_passage_excluded(e.id);
                 }) != 0)
    list.total = total_weight(list.entries);

  const auto is_1013 = [](const data::weighted_entry_t& e) {
    return data::id_number_signed(e.id) == kObstacle1013;
  };
  if (std::any_of(list.entries.begin(), list.entries.end(), is_1013)) {
    const double t = get_stopper_factor();
    if (t != 1.0)
      for (data::weighted_entry_t& e : list.entries)
        if (is_1013(e)) e.weight *= t;
    // The old total is read before it is overwritten, as the growth is measured against it. With
    // 1013 at weight 30 of a total of 40 and a factor of 5, the total becomes 160; the square root
    // of 4 doubles n from 3 to 6. The result is rounded up.
    const double v = list.total;
    const double u = total_weight(list.entries);
    list.total = u;
    // More 1013 weight draws more stoppers, by the square root of the growth.
    if (v < u) n = static_cast<int32_t>(std::ceil(std::sqrt(u / v) * n));
  }

  // Entries stay in the list after a draw, so the same stopper can be drawn several times.
  if (!list.entries.empty())
    for (int32_t m = 0; m < n; ++m) collect(list.entries[pick_weighted(list.entries, list.total, rtrap)].id);

  // All placements of this pass pick from the same unshortened list.
  const std::vector<int32_t> cells = candidate_cells(1, false, corridors, rooms, nullptr);
  bool placed = false;
  for (const data::unit_record_t record : unit_list) {
    grid_point_t cell;
    int32_t facing = kObjectFacing;
    if (pick_cell(record, cell, facing, cells, 0.0) &&
        add_unit(record, cell, kObjectFacing, 1, kStopperLevelUnset, false, false, false, {}, 0))
      placed = true;
  }
  for (const data::unit_record_t record : object_list) {
    grid_point_t cell;
    int32_t facing = kObjectFacing;
    if (pick_cell(record, cell, facing, cells, 0.0) && add_trap(record, cell, 0, 0, {}, false)) placed = true;
  }
  return placed;
}

// Starts at 1 and adds 1 for each column with a positive weight whose unit has the factor bit, so
// three such columns give 4. NaN marks a value not yet worked out, and it needs isnan because NaN
// equals nothing, not even itself.
double implement_t::get_stopper_factor() {
  if (!std::isnan(stopper_factor)) return stopper_factor;
  double factor = 1.0;
  const data::floor_record_t own = floor ? floor->record : data::floor_record_t();
  const data::floor_record_t header = floor::exact_floor_record(data::floor_record_t::kColumnsSerial);
  if (own && header)
    for (int column = 0; column < static_cast<int>(data::floor_layout::column.count); ++column) {
      if (!(own.column(column) > 0.0f)) continue;
      const int32_t id = header.column_unit_id(column);
      if (id == 0) continue;
      const data::unit_record_t record = data::find_unit_record(id);
      if (record && (record.flags(unit::record_byte::kUnit72) & kStopperFactorBit)) factor += 1.0;
    }
  // The result is kept even when a record was missing and the factor stayed 1, so later calls do
  // not look again.
  stopper_factor = factor;
  return factor;
}

// Spreads obstacles over a percentage of the candidate cells, taking the available records in
// turn. If only one of the two records exists, it is used for every try.
void implement_t::add_initial_stop_sp(int32_t percent) {
  std::vector<data::unit_record_t> records;
  for (const int32_t id : {kObstacle1013, kObstacle1014})
    if (const data::unit_record_t record = data::find_unit_record(id)) records.push_back(record);
  if (records.empty()) return;
  std::vector<int32_t> cells = candidate_cells(1, false, false, true, nullptr);
  const auto size = static_cast<int64_t>(cells.size());
  // Integer division rounds down, so 10 percent of 15 cells is 1. Negative percentages end at 0
  // and those above 100 at the number of cells.
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(size, size * percent / 100));
  if (n < 1) return;
  // Fixed before n starts counting down, which bounds the loop at two tries for each wanted
  // obstacle.
  const int64_t tries = 2 * n;
  for (int64_t m = 0; m < tries; ++m) {
    // The turn follows the tries, not the placements, so a failed try also passes to the other
    // record.
    const data::unit_record_t record = records[static_cast<size_t>(m) % records.size()];
    grid_point_t cell;
    int32_t facing = kObjectFacing;
    if (!pick_cell(record, cell, facing, cells, 0.0)) continue;
    if (!add_trap(record, cell, 0, 0, {}, false)) continue;
    // Here a used cell leaves the list, so later tries pick among the rest.
    const int32_t index = stratum::cell_index(cell);
    const auto last = std::find(cells.rbegin(), cells.rend(), index);
    if (last != cells.rend()) cells.erase(std::next(last).base());
    if (--n == 0 || cells.empty()) break;
  }
}

bool implement_t::add_initial_trap(bool largest, bool no_floor_traps) {
  const data::floor_record_t variant = floor_variant(true);
  if (!variant) return false;
  const data::count_range_t range = variant.trap_count();
  // The largest count is taken without drawing from rtrap.
  const int32_t count = largest ? std::max(range.min, range.max) : count_in_range(range, rtrap);
  return add_traps(&variant, count, no_floor_traps, true, false, {}) > 0;
}

// The variant is only checked for presence; the traps themselves come from the lists for the
// floor's level. A null pointer makes the function look for a variant itself and return 0 if there
// is none.
int32_t implement_t::add_traps(const data::floor_record_t* variant, int32_t count, bool no_floor_traps,
                               bool fixed_too, bool special_only, const after_t& after) {
  if (!variant && !floor_variant(true)) return 0;
  const std::vector<int32_t> cells = candidate_cells(1, false, false, true, nullptr);
  const int32_t level = floor ? floor->level : 0;
  trap_pass_t pass{*this, cells, after, {}, true, 0};

  for (const data::weighted_entry_t& e : data::weighted_traps(level).entries)
    if (const data::unit_record_t record = data::find_unit_record(e.id))
      pass.table.push_back({e.weight, record});
  // Takes type 4 records with sub kind 3 or 4 out of the weighted table, on request or on any
  // floor whose type is not 0.
  if (no_floor_traps || (floor && floor->floor_type() != 0))
    std::erase_if(pass.table, [](const trap_entry_t& e) {
      const int32_t sub_kind = e.record.weapon_mask_or_price();
      return e.record.type() == 4 && (sub_kind == 3 || sub_kind == 4);
    });
  if (special_only) {
    std::erase_if(pass.table, [](const trap_entry_t& e) {
      // Keeps entries that have 0x04 but not 0x40: bits 0x04 stay, while 0x44 and 0x40 go.
      const uint8_t bits = e.record.flags(unit::record_byte::kUnit71);
      return !(bits & kTrapSpecial) || (bits & kTrapUnique);
    });
    // The filter left no unique entry in the table, so place has nothing to remove later.
    pass.unique_left = false;
  }

  // Fixed traps come on top of count. They go before the total is summed, so a unique one among
  // them has already taken the unique entries out of the table.
  if (fixed_too)
    for (const int32_t id : data::fixed_traps(level))
      if (const data::unit_record_t record = data::find_unit_record(id)) pass.place(record);

  // The total stays that of the table before any unique trap left it.
  const double total = total_weight(pass.table);
  // Each draw uses up one of count even if its trap finds no cell. The table is checked every
  // round because placing a unique trap can empty it.
  for (int32_t m = 0; m < count && !pass.table.empty(); ++m)
    pass.place(pass.table[pick_weighted(pass.table, total, rtrap)].record);
  // Includes the fixed traps, so the result can be higher than count.
  return pass.placed;
}

}  // namespace plovik::battle
