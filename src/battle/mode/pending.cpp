// Temporary bodies: each section goes when its part lands.
#include "battle/mode/battle_mode.h"

namespace plovik::battle {

// ---- start ----
void system_t::implement_t::run() {}
bool system_t::implement_t::look_player(float) { return false; }
bool system_t::implement_t::look_boss(int32_t, const std::array<float, 9>&) { return false; }
void system_t::implement_t::refresh_mp() {}
void system_t::implement_t::refresh_cockpit(const unit_ptr&) {}
void system_t::implement_t::refresh_valet_panels(const std::shared_ptr<driver::container_t>&, bool) {}
void system_t::implement_t::choose_follow_valet() {}
void system_t::implement_t::check_floor_turns(bool) {}
std::shared_ptr<const info::devilinf_t> system_t::implement_t::devil_info() { return devil_cache; }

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
// ---- start ----
void interface_t::setup_cockpit(const cockpit_setup_t&) {}
// ---- save ----
std::vector<uint8_t> interface_t::marker_bytes() { return {}; }
std::set<unit_id_t> interface_t::take_marker_bytes(const std::vector<uint8_t>&) { return {}; }
}  // namespace plovik::Interface
