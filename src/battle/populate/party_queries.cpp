// What the rules, the unit kinds, the scene controller and the scripts ask the
// battle about its party: which valets are present and alive, who stands
// where in the chain, whether enemies remain, where a warp leads; and the
// party's condition icons once the party stands on the floor.
#include <algorithm>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_checks.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/tables.h"

namespace plovik::battle {
namespace party_queries_local {

using implement_t = system_t::implement_t;

// The skill whose condition rows the party takes at the start of a floor.
constexpr int32_t kFloorStartSkill = 0x1000055;
// The effect type of a row that grants a condition.
constexpr int32_t kGrantEffect = 4;

// Anchor trap codes: an exit ends the search; a "next" or "skip" anchor
// counts and the search goes on.
constexpr int32_t kAnchorNext = static_cast<int32_t>(0x80000001u);
constexpr int32_t kAnchorSkip = static_cast<int32_t>(0x80000002u);
constexpr int32_t kAnchorExit = static_cast<int32_t>(0x80000003u);
constexpr int32_t kAnchorExit2 = static_cast<int32_t>(0x80000005u);
constexpr int32_t kAnchorRetreat = static_cast<int32_t>(0x80000007u);
// The sub-kind (+20 of the trap's unit record) of a warp anchor.
constexpr int32_t kAnchorSubKind = 2;
// The state of a warp anchor result that found one.
constexpr int32_t kAnchorFound = 4;

// Which of a condition row's three amounts a unit takes: ordinary party
// units (no origin byte) the first, enemies the second, bosses the third.
int32_t amount_for(const data::skill_record_t& row, uint32_t type) {
  if ((type & unit::type_word::kOrigin) == 0) return row.int_param(1);
  return (type & unit::type_word::kBoss) ? row.int_param(3) : row.int_param(2);
}

// Applies the floor-start skill's condition rows to the unit, once per run of
// script variable 22; true when some condition took effect.
bool apply_floor_start_conditions(unit::unit_t& unit) {
  const std::vector<int32_t>& values = data::ivalues();
  if (values.size() <= data::kForceMonsterFloor || values[data::kForceMonsterFloor] <= 0) return false;
  data::set_ivalue(data::kForceMonsterFloor, -1);
  const data::skill_record_t skill = data::find_skill_record(kFloorStartSkill);
  if (!skill) return false;
  bool applied = false;
  for (const data::skill_record_t& row :
       call_or(rules_table().skill_rows, std::vector<data::skill_record_t>{}, skill)) {
    if (row.type() != kGrantEffect) continue;
    const data::condition_record_t condition = data::find_condition_record(row.int_param(0));
    if (!condition) continue;
    if (call_or(rules_table().apply_condition, false, unit, condition, amount_for(row, unit.type)))
      applied = true;
  }
  return applied;
}

}  // namespace party_queries_local
using namespace party_queries_local;

// ---- The valet chain ----

int32_t implement_t::count_alive_valets() {
  int32_t count = 0;
  for_each_valet([&](const valet_ptr& valet) { count += unit::is_alive(*valet) ? 1 : 0; });
  return count;
}

bool implement_t::valet_alive(int32_t valet_id, bool need_hp) {
  const auto it = valets_by_race.find(valet_id);
  if (it == valets_by_race.end()) return false;
  if (!need_hp) return !it->second.expired();
  const valet_ptr valet = it->second.lock();
  return valet && unit::is_alive(*valet);
}

implement_t::valet_ptr implement_t::valet_by_race(int32_t valet_id, bool need_hp) {
  const auto it = valets_by_race.find(valet_id);
  if (it == valets_by_race.end()) return {};
  valet_ptr valet = it->second.lock();
  if (valet && need_hp && !unit::is_alive(*valet)) return {};
  return valet;
}

implement_t::valet_ptr implement_t::last_alive_valet() { return last_valet(true); }

implement_t::unit_ptr implement_t::last_alive_member() {
  if (valet_ptr valet = last_alive_valet()) return valet;
  unit_ptr first = player();
  if (first && unit::is_alive(*first)) return first;
  return {};
}

int32_t implement_t::turn_order_of(const unit::unit_t& unit, int32_t fallback) {
  if (unit.type & unit::type_word::kPlayer) return -1;
  if ((unit.type & unit::type_word::kClassMask) == 0) return fallback;
  const auto it = valet_order_by_unit.find(unit.id());
  return it == valet_order_by_unit.end() ? fallback : static_cast<int32_t>(it->second);
}

implement_t::unit_ptr implement_t::previous_of_unit(unit::unit_t& unit) {
  if (!(unit.type & unit::type_word::kValet)) return {};
  const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&unit);
  return valet ? previous_in_chain(*valet, true, true) : unit_ptr{};
}

bool implement_t::any_valet_alive() {
  return find_valet([](const valet_ptr& valet) { return unit::is_alive(*valet); }) != nullptr;
}

bool implement_t::any_valet() {
  return find_valet([](const valet_ptr&) { return true; }) != nullptr;
}

// ---- Enemies and the boss ----

bool implement_t::enemies_remain() {
  if (static_cast<uint32_t>(turn) < 2) return true;
  return std::any_of(units.begin(), units.end(), [](const auto& entry) {
    const unit_ptr& unit = entry.second;
    return unit && (unit->type & unit::type_word::kOrigin) && unit::is_alive(*unit);
  });
}

bool implement_t::is_stay_enemy() { return enemies_remain(); }

bool implement_t::is_boss_alive() {
  const data::battle_result_t& latest = data::result();
  if (latest.result != -1) return latest.marker;
  return std::any_of(units.begin(), units.end(), [](const auto& entry) {
    const unit_ptr& unit = entry.second;
    return unit && (unit->type & unit::type_word::kBoss) && unit::is_alive(*unit);
  });
}

std::vector<unit::reaction_t> implement_t::player_reactions(int32_t occasion) {
  std::vector<unit::reaction_t> reactions;
  if (unit_ptr first = player()) first->add_reactions(reactions, occasion, 0);
  return reactions;
}

// ---- Condition icons and footers ----

void implement_t::refresh_conditions(unit::unit_t& unit, const std::shared_ptr<driver::node_t>& after,
                                     bool floor_start) {
  // The own set's rows are looked up as its entries are made, so a unit
  // with any own entries only needs its icons shown again.
  const data::condition_set_t* own = unit.own_passives();
  bool changed = own && !own->empty();
  if (floor_start && apply_floor_start_conditions(unit)) changed = true;
  if (!changed || !after) return;
  if (auto command = screen->set_conditions(unit.id(), unit.sorted_passive_ids(), unit.passive_skill_list()))
    after->push(std::move(command));
}

void implement_t::refresh_party_conditions(
    const std::shared_ptr<driver::node_t>& player_node,
    const std::map<unit_id_t, std::shared_ptr<driver::node_t>>& valet_nodes) {
  if (unit_ptr first = player())
    refresh_conditions(*first, player_node ? player_node : screen->tail_b(), true);
  for_each_valet([&](const valet_ptr& valet) {
    const auto it = valet_nodes.find(valet->id());
    const bool own_node = it != valet_nodes.end() && it->second;
    refresh_conditions(*valet, own_node ? it->second : screen->tail_b(), false);
  });
  // The status entries carry no pending sets of their own: touching the
  // status object encodes every entry anew at the next save.
  data::status().touch();
}

void implement_t::refresh_footer(entry_t& entry) {
  if (!entry.object || !entry.node) return;
  auto* unit = dynamic_cast<unit::unit_t*>(entry.object.get());
  if (!unit) return;
  if (auto command = screen->footer_update(unit->id(), unit->label().to_std_string(), unit->in_pinch(),
                                           unit->hp(), unit->max_hp()))
    entry.node = entry.node->push(std::move(command));
}

void implement_t::show_unit_after(unit::unit_t& unit, const after_t& after) {
  driver::push(driver_b(), screen->show_actor(unit.id(), after, true, true, -2));
}

// ---- The warp anchor ----

warp_anchor_t implement_t::find_warp_anchor(const warp_anchor_t& request) {
  warp_anchor_t found = request;
  found.object.reset();
  for (const auto& entry : lowers.entries()) {
    auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    if (!trap || !trap->race || trap->race.weapon_mask_or_price() != kAnchorSubKind) continue;
    const int32_t code = trap->no;
    const bool exit = code == kAnchorExit || code == kAnchorExit2 || code == kAnchorRetreat;
    const bool counts = exit || code == kAnchorSkip || (code == kAnchorNext && found.code != kAnchorSkip);
    if (!counts) continue;
    found.object = entry.object;
    found.state = kAnchorFound;
    found.code = code;
    if (exit) break;
  }
  return found;
}

warp_anchor_t implement_t::warp_anchor() { return find_warp_anchor({}); }

}  // namespace plovik::battle
