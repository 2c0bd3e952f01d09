// Not yet written operations of the populated floor; each section goes when
// its file lands.
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"

namespace plovik::battle {

using implement_t = system_t::implement_t;

// ==== unit entry ====

std::optional<unit_place_t> implement_t::player_place() { return std::nullopt; }
int32_t implement_t::get_opposite_dir(int32_t, int32_t, int32_t) { return 4; }
bool implement_t::set_player(int32_t, int32_t, int32_t, int32_t) { return false; }
bool implement_t::add_any_unit(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
bool implement_t::add_select_item(int32_t, int32_t) { return false; }
entry_t implement_t::add_unit(data::unit_record_t, grid_point_t, int32_t, int32_t, int32_t, bool, bool, bool,
                              const after_t&, int32_t) {
  return {};
}
entry_t implement_t::add_player(int32_t, grid_point_t, int32_t, bool) { return {}; }
std::optional<implement_t::valet_entry_t> implement_t::valet_to_enter(int32_t) { return std::nullopt; }
entry_t implement_t::place_valet(int32_t, bool, const after_t&, const grid_point_t*,
                                 const std::shared_ptr<driver::node_t>&) {
  return {};
}
implement_t::party_entry_t implement_t::place_party(int32_t, grid_point_t, int32_t) { return {}; }
std::shared_ptr<driver::node_t> implement_t::show_unit(unit::unit_t&) { return {}; }
std::shared_ptr<driver::node_t> implement_t::show_enemy(unit::unit_t&, bool) { return {}; }
void implement_t::retire_other_players(const unit::unit_t&, const std::shared_ptr<driver::node_t>&) {}

// ==== enemies and floor objects ====

int32_t implement_t::count_enemies() { return 0; }
bool implement_t::add_initial_enemy(int32_t, int32_t) { return false; }
system_t::race_distributer_t& implement_t::enemy_table() { return enemy_races(); }
std::vector<implement_t::unit_ptr> implement_t::call_units(grid_point_t, int32_t, int32_t, bool, float) {
  return {};
}
bool implement_t::called_mutant_roll(float) { return false; }
int32_t implement_t::count_active_enemies() { return 0; }
std::shared_ptr<unit::lower_t> implement_t::add_trap(data::unit_record_t, grid_point_t, int32_t, int32_t,
                                                     const after_t&, bool) {
  return {};
}
entry_t implement_t::drop_item(data::unit_record_t, grid_point_t, const data::item_t&, const after_t&, bool) {
  return {};
}
std::shared_ptr<driver::node_t> implement_t::show_trap(unit::lower_t&, bool) { return {}; }
std::shared_ptr<driver::node_t> implement_t::show_item(unit::lower_t&) { return {}; }
void implement_t::drop_fall(const std::shared_ptr<driver::node_t>&, unit::lower_t&,
                            const std::shared_ptr<driver::node_t>&, double) {}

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
