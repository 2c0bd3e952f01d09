// Not yet written operations of the populated floor; each section goes when
// its file lands.
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"

namespace plovik::battle {

using implement_t = system_t::implement_t;

// ==== placement ====

std::vector<int32_t> implement_t::candidate_cells(int32_t, bool, bool, bool, const h_rect_t<int>*) { return {}; }
bool implement_t::pick_cell(data::unit_record_t, grid_point_t&, int32_t&, const std::vector<int32_t>&, double) {
  return false;
}
bool implement_t::find_place(data::unit_record_t, grid_point_t&, int32_t&, int32_t, bool, double) { return false; }
const std::vector<int32_t>& implement_t::get_flagged_cells() {
  if (!flagged_cells) flagged_cells = std::make_unique<std::vector<int32_t>>();
  return *flagged_cells;
}
const std::vector<int32_t>& implement_t::get_object_cells() {
  if (!object_cells) object_cells = std::make_unique<std::vector<int32_t>>();
  return *object_cells;
}
bool implement_t::touches_object_cells(const h_rect_t<int>&) { return false; }

// ==== initial objects ====

bool implement_t::add_initial_stop() { return false; }
void implement_t::add_initial_stop_sp(int32_t) {}
bool implement_t::add_initial_trap(bool, bool) { return false; }
bool implement_t::add_initial_item(bool) { return false; }
data::floor_record_t implement_t::floor_variant(bool) { return {}; }
bool implement_t::place_stoppers(int8_t, int8_t, bool, bool, bool) { return false; }
int32_t implement_t::add_traps(const data::floor_record_t*, int32_t, bool, bool, bool, const after_t&) { return 0; }
double implement_t::get_stopper_factor() { return 1.0; }

}  // namespace plovik::battle
