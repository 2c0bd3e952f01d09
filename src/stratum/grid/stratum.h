// The floor object of a battle: the grid of the floor in play, its rooms,
// doors, passages and routes, the exploration marks that feed the radar and
// the saved map's restore. Queries on a stratum without a floor, or outside
// the floor, never fail: they give the outside cell, -1, an empty list, a
// zero rectangle or nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "plib/xorshift.h"
#include "stratum/grid/implement.h"

namespace plovik::stratum {

struct field_work_t;

class stratum_t {
 public:
  stratum_t();
  ~stratum_t();
  stratum_t(const stratum_t&) = delete;
  stratum_t& operator=(const stratum_t&) = delete;

  // Builds the floor anew: the floor built before (its routes, radar and
  // caches) is released first, so the next floor of a battle is built on the
  // same stratum. False, with a log line and no floor left, when the fill or
  // any later step fails.
  bool build(draw::container_t& draw, advancer::container_t& advancers, const fill_function_t& fill);
  bool built() const { return impl_ != nullptr; }
  // Dresses the floor with the 3-D scene of the floor folder `folder` into
  // `work` (scene/floor_scene.h); false, logged, without a floor.
  bool load_scene(field_work_t& work, const Xorshift::xorshift_t<128>& seeds, int32_t mode,
                  std::string_view folder, bool flag);
  implement_t* implementation() { return impl_.get(); }
  const implement_t* implementation() const { return impl_.get(); }

  const cell_t& cell(grid_no n) const;
  int32_t room_of(grid_no n) const;
  // The tests on a cell's third field, its room number (the number of the
  // room that holds the cell): free is a cell on the floor that is no wall
  // and lies in no room (room number 0 or below); the occupant is the room
  // index (number - 1) for a number from 1 to the room count, else -1.
  bool is_free(int32_t x, int32_t z) const;
  int32_t occupant_at(int32_t x, int32_t z) const;
  grid_rect_t room_rect(int32_t room) const;
  const std::vector<grid_no>& room_doors(int32_t room) const;

  // The player stands on `point`: the cell is marked stood on and the square
  // of `radius` around it in sight.
  void mark_visited(grid_point_t point, int radius);
  // The player stood on each of the cells (-1 entries are passed over); the
  // open map is repainted once at the end.
  void mark_visited_cells(std::span<const grid_no> cells);
  // The player is in room `room` (-1: in none); a room newly entered is
  // marked in sight.
  void enter_room(int32_t room);
  // Reads a saved floor map (the battle save's "radar" bytes) into the floor.
  // Bytes the map refuses, or a map of another size than the floor, leave the
  // floor as it was and are logged; false then.
  bool restore_map(std::span<const uint8_t> bytes);
  // Where the radar widget draws the radar: its top-left corner and the
  // pixels a cell takes, from the radar's last drawing.
  void radar_layout(float* x, float* y, float* size_per_cell) const;

  std::vector<grid_no> route(grid_no from, grid_no to, std::span<const grid_no> blocked) const;
  passage_span_t passage_between(grid_no a, grid_no b, std::span<const grid_no> blocked) const;
  // The cells strictly between two cells of one corridor; not found when
  // a = b, when either lies in a room or when a blocked cell lies between.
  passage_span_t corridor_stretch(grid_no a, grid_no b, std::span<const grid_no> blocked) const;

 private:
  std::unique_ptr<implement_t> impl_;
};

// Writes the floor map's block dump and the grid, one line a row, to the log.
void log_grid(const stratum_t& stratum);

}  // namespace plovik::stratum
