// Not yet written operations of the populated floor; each section goes when
// its file lands.
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"

namespace plovik::battle {

using implement_t = system_t::implement_t;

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
