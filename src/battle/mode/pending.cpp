// Temporary bodies: each section goes when its part lands.
#include "battle/mode/battle_mode.h"

namespace plovik::battle {

// ---- rewards ----
int32_t system_t::implement_t::add_reward_item(int32_t, int32_t, int32_t, int32_t, float) { return 0; }
void system_t::implement_t::popup_kotodama(int32_t, bool) {}
int32_t system_t::implement_t::popup_youkon(int32_t, bool) { return 0; }
bool system_t::implement_t::rot_items() { return false; }

// ---- events ----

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
