// One turn of the floor: the player's action, the counter-attack it provoked,
// the valets' and enemies' steps, their turn-end passes, reinforcements and
// the alarm, closed by the turn-end order; and the five command entries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/rules/use.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// The weapon-flick outcome of a use: 1 asks for the flick step.
using FLICK_WEAPON = int32_t;

// The player's action: appends its orders, may keep the act action it built,
// sets the flick outcome; answers whether it counted as a use.
using player_action_fn = std::function<bool(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                            FLICK_WEAPON& flick)>;

// Where every unit of the unit map stood: {unit, linear cell or -1 off the grid}.
struct position_snapshot_t {
  struct entry_t {
    std::weak_ptr<unit::unit_t> unit;
    int32_t cell = -1;
  };
  uint32_t stamp = 0;
  bool taken = false;
  std::vector<entry_t> entries;
};

// The units that moved since the snapshot, each with its previous cell;
// `new_units` when units the rules placed were added.
struct moves_t {
  moved_units_t moved;
  bool new_units = false;
  bool empty() const { return moved.empty(); }
};

// The state of one run_turn.
struct turn_context_t {
  std::shared_ptr<unit::unit_t> actor;
  position_snapshot_t snapshot;
  system_t* system = nullptr;
  act::order_list_t* orders = nullptr;
  // The act action of the latest use of the turn; empty while none made one.
  std::shared_ptr<act::action_t> action;
  unit::unit_t* player = nullptr;
  // The last unit whose decision ended in a use.
  std::shared_ptr<unit::unit_t> last_actor;
  bool someone_acted = false;
  std::set<unit::unit_id_t> acted;
  // -1: the player's sight must be recomputed.
  int32_t sight_dirty = 0;
  bool catch_up = false;
};

// The decision of a non-player unit: the order list, the turn's act-action
// slot, the unit, the extra-turn mode (0, 1, 2), the player, the decision
// mode (the step kind), a flag and a trailing flag. Positive: it used a skill
// or item; negative: it moved; 0: nothing.
using npc_decide_fn = std::function<int32_t(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                            unit::unit_t& unit, int32_t extra_mode, unit::unit_t& player,
                                            int32_t decision_mode, bool flag, bool trailing)>;
// Empty: every non-player unit waits (outcome 0).
npc_decide_fn& npc_decide_hook();

// One step of the schedule: the step kind (0 lone, 1 to 3 acting, 4 gate) and the phase (0 to 3).
struct turn_step_t {
  int32_t kind = 0;
  int32_t phase = 0;
};
// The eleven steps of an ordinary turn (the catch-up turn runs the same content).
const std::vector<turn_step_t>& turn_schedule();

act::order_list_t run_turn(unit::unit_t& player, player_action_fn action, bool hold, bool catch_up);

// The command entries.
act::order_list_t turn_walk(unit::unit_t& player, int32_t direction, bool hold);
act::order_list_t turn_face(unit::unit_t& player, int32_t direction, bool hold);
act::order_list_t turn_attack(unit::unit_t& player, bool hold);
act::order_list_t turn_use(unit::unit_t& player, bool hold, use_t& use);
act::order_list_t turn_wait(unit::unit_t& player, bool hold, bool catch_up);

// The player's use once (announced, consumed) or twice (two swings); the
// use's act action is kept in `action`.
bool use_once(act::order_list_t& orders, unit::unit_t& player, use_t& use,
              std::shared_ptr<act::action_t>& action, FLICK_WEAPON& flick);
bool use_twice(act::order_list_t& orders, unit::unit_t& player, use_t& use,
               std::shared_ptr<act::action_t>& action);

// Whether the use runs twice: the effective record's byte +78 bit 7, or its
// byte +80 bit 7 with passive 64.
bool uses_twice(unit::unit_t& player, const use_t& use);

// The decision of one unit within the turn.
int32_t run_npc_action(turn_context_t& context, const std::shared_ptr<unit::unit_t>& unit, int32_t extra_mode,
                       int32_t decision_mode, bool flag, bool trailing);

// Takes (or retakes, when the unit map changed) the snapshot.
void take_snapshot(position_snapshot_t& snapshot, system_t& battle);
moves_t collect_moves(position_snapshot_t& snapshot, system_t& battle);
// The movement follow-ups of the moves: 1 the player moved, 0 nothing more,
// -1 another unit moved and the sight was not refreshed.
int32_t emit_moves(turn_context_t& context, const moves_t& moves, bool force);

// The pick-up after the player's step; true holds the floor's half of the turn.
bool after_player_step(act::order_list_t& orders, unit::unit_t& player);

// The counter-attack a resolution asked for: the battle's counter slots
// (turn_refs) hold the attacker (0) and its target (1) as units.
struct counter_t {
  data::skill_record_t skill;
  int32_t facing = 0;
};
std::optional<counter_t> choose_counter(unit::unit_t& attacker, unit::unit_t& target);
void counter_check(turn_context_t& context);

// Adds the turn counts (the player's to the step number, the floor's to the
// turn number) and appends the turn-end order.
void push_turnend(system_t& battle, act::order_list_t& orders, bool count_player, bool count_floor);

// Fills the rules-table entries of the turn.
void register_turn(rules_table_t& rules);

}  // namespace plovik::battle::logic
