// One turn of the floor: the player's action, then the steps of the schedule,
// each re-run from scratch until a pass adds nothing, then the floor's
// periodic calls and the turn-end order.
#include "battle/logic/turn/turn.h"

#include <deque>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/relation/meddling.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/logic/turn_end/turn_end.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/game_state.h"

namespace plovik::battle::logic {
namespace turn_local {

// Step kinds and phases.
constexpr int32_t kLoneKind = 0;
constexpr int32_t kGateKind = 4;
// Phases 0 and 1 belong to the valets, 2 and 3 to the enemies. valet_phase relies on this
// numbering with its <= test.
constexpr int32_t kValetExtra = 1;
constexpr int32_t kEnemyMain = 2;
constexpr int32_t kEnemyExtra = 3;
// A unit whose record carries this acts at once from the immediate queue.
constexpr uint32_t kActsAtOnce = 0x4000;
// Serves both as an outcome and as a decision mode: a unit whose decision returns 2 is asked once
// more in mode 2.
constexpr int32_t kSecondDecision = 2;

// A result of -1 means that the battle is still open.
bool battle_decided() { return data::result().result != -1; }

bool valet_phase(int32_t phase) { return phase <= kValetExtra; }
bool extra_phase(int32_t phase) { return phase == kValetExtra || phase == kEnemyExtra; }

bool in_group(unit::unit_t& unit, int32_t phase) {
  return valet_phase(phase) ? is_valet(unit) : is_enemy(unit);
}

// Runs the queued units that must act at once, then drops the queue.
void drain_immediate(turn_context_t& context, system_t::implement_t& battle) {
  while (battle.hi && !battle.hi->empty()) {
    const auto id = static_cast<unit::unit_id_t>(battle.hi->front());
    // The id is taken off before the unit acts, so ids queued during its action are handled by
    // this same loop and none runs twice.
    battle.hi->pop_front();
    const auto found = battle.units.find(id);
    if (found == battle.units.end() || !found->second) continue;
    const std::shared_ptr<unit::unit_t> unit = found->second;
    if (!(record_flags(*unit) & kActsAtOnce)) continue;
    run_npc_action(context, unit, 0, 1, true, false);
  }
  // An empty queue is not enough: acting_pass takes a non-null hi as a reason to run the step
  // again.
  battle.hi.reset();
}

// A gate step reopens the group's units with an extra action left; false
// when none was reopened.
bool open_extra_turn(turn_context_t& context, system_t::implement_t& battle, int32_t phase) {
  bool reopened = false;
  for (const auto& [id, unit] : battle.units) {
    if (!unit || !in_group(*unit, phase)) continue;
    const int32_t state = extra_state(*unit);
    ai_t* log = turn_log(*unit);
    // State 0 has no extra action, and a set cond_flag bars the unit. A negative state is also
    // barred once a skill was used: state -1 with used_skill set is skipped, state 1 with it set
    // is reopened.
    if (state == 0 || (log && (log->cond_flag || (state < 0 && log->used_skill)))) continue;
    if (log) {
      // The reset wipes the log for the new round, so moved_flag2 is carried over it by hand.
      const uint8_t moved2 = log->moved_flag2;
      log->reset();
      log->moved_flag2 = moved2;
    }
    // Without this may_act would still refuse the unit in the extra phase.
    context.acted.erase(id);
    reopened = true;
  }
  return reopened;
}

// The group's turn-end pass when its pending flag is set.
void group_turn_end(turn_context_t& context, system_t::implement_t& battle, turn_step_t step) {
  bool& pending = valet_phase(step.phase) ? battle.valets_act : battle.enemies_act;
  if (!pending) return;
  // Cleared before the work, so a repeated pass of the step does not run the turn end again unless
  // the flag is set anew.
  pending = false;
  // The units are collected first, so the turn-end calls below do not run inside the walk over the
  // unit map, and the shared pointers keep them alive until their turn comes.
  std::vector<std::shared_ptr<unit::unit_t>> list;
  std::vector<std::shared_ptr<unit::unit_t>> second;
  for (const auto& [id, unit] : battle.units) {
    if (!unit || !in_group(*unit, step.phase)) continue;
    if (!valet_phase(step.phase) && (record_flags(*unit) & unit::record_word::kObject)) continue;
    const ai_t* log = turn_log(*unit);
    if (log && log->skip_turn) continue;
    if (extra_phase(step.phase)) {
      // The extra round's test: negative states take only the effects pass.
      const int32_t state = extra_state(*unit);
      if (state < 0) second.push_back(unit);
      // In an extra phase a positive state gets the full turn end, a negative one was just put
      // into the second list, and 0 gets neither.
      if (state <= 0) continue;
    }
    list.push_back(unit);
  }
  act::order_list_t& orders = *context.orders;
  unit::unit_t* last = context.last_actor.get();
  for (const auto& unit : list) {
    if (unit.get() == context.player) continue;
    // The side is asked again for each unit because an earlier turn end may have changed it; in an
    // acting step a unit that is in neither group by now only has its conditions ticked.
    if (step.kind == kLoneKind) {
      if (is_valet(*unit)) valet_turn_end(*unit, orders, last, false);
    } else if (is_valet(*unit)) {
      valet_turn_end(*unit, orders, last, true);
    } else if (is_enemy(*unit)) {
      enemy_turn_end(*unit, orders, last);
    } else {
      tick_conditions(*unit, orders, last);
    }
  }
  for (const auto& unit : second) {
    turn_end_report_t report;
    turn_end_effects(*unit, orders, last, report, kAllEffects);
    if (is_valet(*unit))
      valet_turn_end_report(*unit, orders, last, report);
    else
      enemy_turn_end_report(*unit, orders, last, report);
  }
}

struct step_outcome_t {
  int32_t outcome = 0;
  bool added = false;
};

step_outcome_t act_in_step(turn_context_t& context, const std::shared_ptr<unit::unit_t>& unit,
                           turn_step_t step, bool flag, size_t orders_before) {
  // Mode 2 marks an extra phase, 1 a main phase for a unit that has an extra-action state, and 0
  // the rest.
  const int32_t extra_mode = extra_phase(step.phase) ? 2 : (extra_state(*unit) != 0 ? 1 : 0);
  const int32_t outcome = run_npc_action(context, unit, extra_mode, step.kind, flag, true);
  // The count compared with comes from the start of the pass, so added also covers orders of units
  // that acted earlier in it.
  return {outcome, context.orders->size() > orders_before};
}

// One pass of an acting step; true when the step must run again.
bool acting_pass(turn_context_t& context, system_t::implement_t& battle, turn_step_t step) {
  // Weak references, because a unit may vanish while an earlier one acts; the lock below then
  // skips it.
  std::vector<std::weak_ptr<unit::unit_t>> list;
  for (const auto& [id, unit] : battle.units)
    if (unit && in_group(*unit, step.phase) && may_act(context, *unit)) list.push_back(unit);
  if (list.size() >= 2) {
    ranking_t ranking{&battle, context.player, {}, {}};
    const bool valets = valet_phase(step.phase);
    insertion_rank(list, [&](const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b) {
      return valets ? valet_before(ranking, a, b) : enemy_before(ranking, a, b);
    });
  }
  // The counter slots are emptied so that counter_check at the end sees what this pass put there.
  battle.turn_refs[0].reset();
  battle.turn_refs[1].reset();
  const size_t orders_before = context.orders->size();
  const size_t acted_before = context.acted.size();
  for (const auto& entry : list) {
    const std::shared_ptr<unit::unit_t> unit = entry.lock();
    if (!unit) continue;
    const step_outcome_t first = act_in_step(context, unit, step, true, orders_before);
    if (first.outcome == kSecondDecision && unit->hp() >= 1.0) {
      const step_outcome_t again =
          act_in_step(context, unit, {kSecondDecision, step.phase}, false, orders_before);
      if (again.added) break;
    }
    // New orders end the pass, and the next one lists and ranks the units afresh from the changed
    // floor.
    if (first.added) break;
  }
  counter_check(context);
  // Growth of acted counts too: units that moved without adding orders still call for another
  // pass, in which may_act filters them out.
  return battle.hi || context.orders->size() > orders_before || context.acted.size() > acted_before;
}

// Runs the steps; stops early once the battle is decided or a gate of the
// enemies' extra turn opens nothing.
void run_steps(turn_context_t& context, system_t::implement_t& battle,
               const std::vector<turn_step_t>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const turn_step_t step = steps[i];
    bool again = true;
    while (again) {
      // Queued units come first on each pass, and the result is tested after them because their
      // actions may have decided the battle.
      drain_immediate(context, battle);
      if (battle_decided()) return;
      if (step.kind == kGateKind) {
        // The pending flag raised here makes the next step of this phase begin with the group's
        // turn end.
        if (open_extra_turn(context, battle, step.phase)) {
          (valet_phase(step.phase) ? battle.valets_act : battle.enemies_act) = true;
          break;
        }
        // A closed enemy gate ends the schedule. A closed valet gate skips the rest of its phase:
        // from index 3 the loop moves to 5, and the next step is {1, 2} at index 6.
        if (step.phase == kEnemyExtra) return;
        while (i + 1 < steps.size() && steps[i + 1].phase == step.phase) ++i;
        break;
      }
      group_turn_end(context, battle, step);
      if (step.kind == kLoneKind) break;
      again = acting_pass(context, battle, step);
    }
  }
}

}  // namespace turn_local
using namespace turn_local;

const std::vector<turn_step_t>& turn_schedule() {
  // The pairs are {kind, phase}. Each gate of kind 4 must stand directly before the other steps of
  // its phase, since run_steps skips forward from it while the phase stays the same.
  static const std::vector<turn_step_t> steps = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {2, 1}, {3, 1},
                                                 {1, 2}, {2, 2}, {4, 3}, {1, 3}, {2, 3}};
  return steps;
}

npc_decide_fn& npc_decide_hook() {
  // A local static is built on the first call, so the hook can be assigned even during static
  // initialisation.
  static npc_decide_fn hook;
  return hook;
}

act::order_list_t run_turn(unit::unit_t& player, player_action_fn action, bool hold, bool catch_up) {
  act::order_list_t orders;
  if (!player.owner) return orders;
  system_t::implement_t& battle = *player.owner;
  turn_context_t context;
  context.system = &battle;
  context.orders = &orders;
  context.player = &player;
  context.catch_up = catch_up;
  orders.reserve(battle.units.size() * 120 / 100);
  // Taken before the action, as collect_moves finds the player's step by comparing against it.
  take_snapshot(context.snapshot, battle);

  bool stand_hold = false;
  if (action && !catch_up) {
    battle.turn_refs[0].reset();
    battle.turn_refs[1].reset();
    {
      const std::shared_ptr<meddling_t> scope = meddling_scope();
      // shared_from_this needs a player owned by a shared_ptr and throws otherwise.
      context.actor = std::static_pointer_cast<unit::unit_t>(player.shared_from_this());
      FLICK_WEAPON flick = 0;
      if (action(orders, context.action, flick)) {
        context.someone_acted = true;
        context.last_actor = context.actor;
      }
    }
    const moves_t moves = collect_moves(context.snapshot, battle);
    // emit_moves answers 1 only when the player itself moved, so the pick-up is not tried after an
    // action on the spot.
    if (!moves.empty() && emit_moves(context, moves, true) == 1)
      stand_hold = after_player_step(orders, player);
    counter_check(context);
  }
  // Keeps may_act from letting the player act in the steps, also when no action ran.
  context.acted.insert(player.id());

  bool count_player = !catch_up;
  bool count_floor = !stand_hold;
  bool no_count = hold || stand_hold;
  const bool pending = battle.main_has_pending();
  // A pending main stops everything that follows except a needed sight refresh and the turn-end
  // order, which then counts for neither side.
  if (pending) {
    no_count = true;
    count_player = false;
    count_floor = false;
  }
  static const std::vector<turn_step_t> lone = {{kLoneKind, 0}};
  if (!pending) run_steps(context, battle, no_count ? lone : turn_schedule());

  if (context.sight_dirty == -1) {
    refresh_player_sight(context);
    context.sight_dirty = 0;
  }
  if (!no_count) {
    reinforcements(context);
    alarm_countdown(context);
  }
  // Asked a second time because the two periodic calls get the context and may mark the sight
  // again.
  if (context.sight_dirty == -1) {
    refresh_player_sight(context);
    context.sight_dirty = 0;
  }
  push_turnend(battle, orders, count_player, count_floor);
  return orders;
}

int32_t run_npc_action(turn_context_t& context, const std::shared_ptr<unit::unit_t>& unit, int32_t extra_mode,
                       int32_t decision_mode, bool flag, bool trailing) {
  system_t::implement_t& battle = battle_of(*context.system);
  context.actor = unit;
  take_snapshot(context.snapshot, battle);
  int32_t outcome = 0;
  const npc_decide_fn& decide = npc_decide_hook();
  if (decide && context.player && (is_valet(*unit) || is_enemy(*unit)))
    outcome = decide(*context.orders, context.action, *unit, extra_mode, *context.player, decision_mode, flag,
                     trailing);
  // Both signs of outcome put the unit into acted, but only a use makes it the last actor. At 0
  // the unit stays free to be asked in a later pass.
  if (outcome != 0) {
    if (ai_t* log = turn_log(*unit)) {
      if (outcome > 0) {
        log->used_skill = 1;
      } else {
        log->moved_flag = 1;
        log->moved_flag2 = 1;
      }
      log->decision_value = 0;
    }
    if (outcome > 0) {
      context.last_actor = context.actor;
      context.someone_acted = true;
    }
    context.acted.insert(unit->id());
  }
  // Moves are collected whatever the outcome, since a decision can displace units other than the
  // one deciding.
  const moves_t moves = collect_moves(context.snapshot, battle);
  const int32_t emitted = moves.empty() ? 0 : emit_moves(context, moves, false);
  if (emitted == -1) context.sight_dirty = -1;
  if (emitted == 1) context.sight_dirty = 0;
  // After a use the sight is refreshed at once; after a mere move it stays marked, so several
  // moves can share one refresh later in the turn.
  if (outcome > 0 && context.sight_dirty == -1) {
    refresh_player_sight(context);
    context.sight_dirty = 0;
  }
  return outcome;
}

}  // namespace plovik::battle::logic
