// How the kinds that add units present them: the sight step for the player
// who sees by radius, the new figures and the battle's list of placed units.
#include <utility>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/summon/summon_kinds.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace enter_units_local {

// The mode of a figure that enters out of the player's sight.
constexpr int32_t kHiddenArrival = 4;

pc_t* radius_log(unit::unit_t& player) {
  if (!player.is_player()) return nullptr;
  unit::decision_log_of(player);
  pc_t* log = player.pc_log.get();
  return log && log->link ? log : nullptr;
}

// One unit's sight step; the sight token it got when it entered out of view.
std::shared_ptr<void> sight_step(act::action_t& act, unit::unit_t& player, pc_t& log, unit::unit_t& unit) {
  // The record lends the log's marker state for the step.
  act::marker_state_t state;
  state.blind = log.blind;
  state.shown.swap(log.shown);
  act::pending_visibility_t record;
  record.state = &state;

  const bool in_view = within_distance(*log.link, player, unit.area());
  sight_note(record, unit, in_view, in_view && unit.is_present());
  std::shared_ptr<void> token;
  for (const act::token_entry_t& hide : record.hides) {
    if (hide.first != unit.id()) continue;
    token = hide.second.lock();
    if (token) break;
  }
  flush_visibility_act(act, record, false, 0, false);
  log.blind = state.blind;
  log.shown.swap(state.shown);
  return token;
}

std::vector<int32_t> skill_ids(unit::unit_t& unit) {
  std::vector<int32_t> ids;
  for (const auto& [skill, scale] : unit.passive_skill_list()) ids.push_back(skill);
  return ids;
}

}  // namespace enter_units_local
using namespace enter_units_local;

bool base_call_t::enter_units(const unit_list_t& units, bool act_now, int32_t mode,
                              const std::shared_ptr<void>& token) {
  if (units.empty() || !act) return false;
  std::vector<std::shared_ptr<void>> hidden(units.size());
  const std::shared_ptr<unit::unit_t> player = system ? system->player() : nullptr;
  if (pc_t* log = player ? radius_log(*player) : nullptr) {
    for (size_t n = 0; n < units.size(); ++n)
      if (units[n]) hidden[n] = sight_step(*act, *player, *log, *units[n]);
  }

  for (size_t n = 0; n < units.size(); ++n) {
    unit::unit_t* unit = units[n].get();
    if (!unit) continue;
    if (!act_now) {
      if (ai_t* log = npc_log(*unit)) {
        // Called in: no further part in this turn.
        log->used_skill = 1;
        log->moved_flag = 1;
        log->moved_flag2 = 1;
        log->skip_turn = 1;
        log->call_flag = 1;
      }
    }
    act::add_actor_t* added = act->push<act::add_actor_t>(
        units[n], unit->id(), unit->clamp_to_hp(unit->max_hp()), unit->max_hp(), unit->sorted_passive_ids(),
        skill_ids(*unit), hidden[n] ? kHiddenArrival : mode, n == 0, token, std::vector<act::node_ptr>{});
    if (hidden[n]) added->hidden_while = hidden[n];
    if (system) system->placed_units.push_back(units[n]);
  }
  return true;
}

void append_unit_ref(unit_list_t& units, const std::shared_ptr<unit::unit_t>& unit) { units.push_back(unit); }

}  // namespace plovik::battle::logic
