// Not yet written operations of the populated floor; each section goes when
// its file lands.
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"

namespace plovik::battle {

using implement_t = system_t::implement_t;

// ==== party queries ====

bool implement_t::is_stay_enemy() { return false; }
bool implement_t::is_boss_alive() { return false; }
int32_t implement_t::count_alive_valets() { return 0; }
bool implement_t::valet_alive(int32_t, bool) { return false; }
implement_t::valet_ptr implement_t::valet_by_race(int32_t, bool) { return {}; }
implement_t::valet_ptr implement_t::last_alive_valet() { return {}; }
implement_t::unit_ptr implement_t::last_alive_member() { return {}; }
int32_t implement_t::turn_order_of(const unit::unit_t&, int32_t fallback) { return fallback; }
implement_t::unit_ptr implement_t::previous_of_unit(unit::unit_t&) { return {}; }
bool implement_t::any_valet_alive() { return false; }
bool implement_t::any_valet() { return false; }
bool implement_t::enemies_remain() { return false; }
std::vector<unit::reaction_t> implement_t::player_reactions(int32_t) { return {}; }
void implement_t::refresh_party_conditions(const std::shared_ptr<driver::node_t>&,
                                           const std::map<unit_id_t, std::shared_ptr<driver::node_t>>&) {}
void implement_t::refresh_conditions(unit::unit_t&, const std::shared_ptr<driver::node_t>&, bool) {}
void implement_t::refresh_footer(entry_t&) {}
void implement_t::show_unit_after(unit::unit_t&, const after_t&) {}
warp_anchor_t implement_t::warp_anchor() { return {}; }
warp_anchor_t implement_t::find_warp_anchor(const warp_anchor_t& request) { return request; }

}  // namespace plovik::battle
