/*
 * Writes and reads the position records in the dungeon-run data, turning a stored cell index back
 * into column and row. Opening the records drops the old ones; stores then fill them, and the
 * placement functions read them without changing them.
 */
#include "battle/logic/warp/position_records.h"

namespace plovik::battle::logic {
namespace {

// Cells are numbered row by row: index 23 on a floor 10 wide is x 3, y 2. An index off the floor
// leaves x and y unset but keeps the facing.
placement_point_t point_of(int64_t index, int32_t facing, int32_t width, int64_t cell_count) {
  if (width <= 0 || index < 0 || index >= cell_count) return {INT32_MIN, INT32_MIN, facing};
  return {static_cast<int32_t>(index % width), static_cast<int32_t>(index / width), facing};
}

}  // namespace

void open_position_records(data::dung2_t& run) {
  // Readers compare these counters with marks in a unit's log, so moving them on sets the new
  // records apart from those already marked.
  run.fourth_value += 1;
  run.flag = false;
  run.fifth_value += 1;
  run.pairs.clear();
}

void store_player_position(data::dung2_t& run, int32_t cell_index, int32_t facing) {
  run.record_use(cell_index, facing);
}

void store_valet_position(data::dung2_t& run, int32_t race_id, int32_t cell_index, int32_t facing) {
  run.assign_pair(race_id, static_cast<uint32_t>(cell_index), facing);
}

placement_point_t single_placement(const data::dung2_t& run, int32_t width, int32_t cell_count) {
  // The index is kept unsigned: -1 lies beyond every floor.
  return point_of(static_cast<uint32_t>(run.second_value), run.third_value, width, cell_count);
}

placement_point_t map_placement(const data::dung2_t& run, int32_t race_id, int32_t width,
                                placement_point_t own) {
  const auto* entry = run.find_pair(race_id);
  if (!entry) return own;
  const int64_t index = entry->first;
  if (width <= 0) return {INT32_MIN, INT32_MIN, entry->second};
  return {static_cast<int32_t>(index % width), static_cast<int32_t>(index / width), entry->second};
}

}  // namespace plovik::battle::logic
