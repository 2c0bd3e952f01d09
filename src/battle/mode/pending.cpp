// Temporary bodies: each section goes when its part lands.
#include "battle/mode/battle_mode.h"

namespace plovik::battle {


// ---- events ----
bool system_t::implement_t::youkon_event() { return false; }
bool system_t::implement_t::kotodama_event() { return false; }

// ---- save ----
bool system_t::implement_t::store(pdlWriter&) { return true; }
bool system_t::implement_t::restore(const pdlValue&) { return true; }

}  // namespace plovik::battle

#include "battle/battle_screen.h"

namespace plovik::Interface {
// ---- save ----
std::vector<uint8_t> interface_t::marker_bytes() { return {}; }
std::set<unit_id_t> interface_t::take_marker_bytes(const std::vector<uint8_t>&) { return {}; }
}  // namespace plovik::Interface
