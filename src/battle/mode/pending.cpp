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

// ---- events ----
bool system_t::implement_t::youkon_event() { return false; }
bool system_t::implement_t::kotodama_event() { return false; }

// ---- save ----

}  // namespace plovik::battle

#include "battle/battle_screen.h"

namespace plovik::Interface {
// ---- start ----
void interface_t::setup_cockpit(const cockpit_setup_t&) {}
// ---- save ----
}  // namespace plovik::Interface
