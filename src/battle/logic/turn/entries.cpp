// The player's five commands as turns, the player's use callbacks, and the
// rules-table entries the turn serves.
#include <algorithm>

#include "battle/link_call.h"
#include "battle/logic/attack/attack.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/step/take_step.h"
#include "battle/logic/turn/turn.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"

namespace plovik::battle::logic {
namespace entries_local {

constexpr int32_t kSecondFlagAbility = 64;
constexpr size_t kFirstFlagByte = 78;
constexpr size_t kSecondFlagByte = 80;
constexpr uint8_t kTwiceBit = 0x80;
constexpr use_flags kSecondSwing = 0x04;
constexpr use_flags kConsume = 0x02;

// The act action the last order is, when it is one.
std::shared_ptr<act::action_t> last_action(const act::order_list_t& orders, size_t before) {
  // The size noted before the resolution shows whether it added anything; without this test an
  // older action could be returned, or back() called on an empty list.
  if (orders.size() <= before) return nullptr;
  return std::dynamic_pointer_cast<act::action_t>(orders.back());
}

// args points at this function's own copy of flags, so resolve_use must be done with it when it
// returns.
int32_t resolve_with(act::order_list_t& orders, unit::unit_t& player, use_t& use, use_flags flags) {
  resolve_args_t args;
  args.orders = &orders;
  args.forced = 1;
  args.flags = &flags;
  return resolve_use(player, use, args);
}

}  // namespace entries_local
using namespace entries_local;

// Bit 0x80 in byte 78 is enough alone, while the same bit in byte 80 counts only for a player with
// passive 64. An empty record leaves early because its bytes are read next.
bool uses_twice(unit::unit_t& player, const use_t& use) {
  const data::skill_record_t record = use.effective();
  if (!record) return false;
  return (field_at<uint8_t>(record, kFirstFlagByte) & kTwiceBit) != 0 ||
         ((field_at<uint8_t>(record, kSecondFlagByte) & kTwiceBit) != 0 &&
          player.has_passive(kSecondFlagAbility));
}

// Goes through the run_use entry of the rules table, and returns false with nothing queued when
// that entry is not set. action is replaced only when the last order added is an act action, so a
// use that ends in some other order leaves the caller's value in place.
bool use_once(act::order_list_t& orders, unit::unit_t& player, use_t& use,
              std::shared_ptr<act::action_t>& action, FLICK_WEAPON& flick) {
  const auto& run = rules_table().run_use;
  if (!run) return false;
  const size_t before = orders.size();
  std::shared_ptr<walk_record_t> walk;
  const bool resolved = run(orders, player, use, walk) != 0;
  if (auto made = last_action(orders, before)) action = std::move(made);
  // The resolution reports no weapon flick yet.
  flick = 0;
  return resolved;
}

// Resolves the same use two times into one order list, the first with the announce flag and the
// second with the consume flag. The first alone decides the return value: if it resolves to 0
// there is no second, and what the second returns is ignored.
bool use_twice(act::order_list_t& orders, unit::unit_t& player, use_t& use,
               std::shared_ptr<act::action_t>& action) {
  const size_t first = orders.size();
  if (resolve_with(orders, player, use, kAnnounce | kSecondSwing) == 0) return false;
  if (auto made = last_action(orders, first)) action = std::move(made);
  // The first swing may have ended things, so the second needs a player with at least 1 hit point
  // and a battle result still at -1.
  if (player.hp() >= 1.0 && data::result().result == -1) {
    const size_t second = orders.size();
    resolve_with(orders, player, use, kConsume | kSecondSwing);
    // action becomes the second swing's when that swing closed with an act action; otherwise the
    // first's stays.
    if (auto made = last_action(orders, second)) action = std::move(made);
  }
  return true;
}

act::order_list_t turn_walk(unit::unit_t& player, int32_t direction, bool hold) {
  unit::unit_t* walker = &player;
  return run_turn(
      player,
      [walker, direction](act::order_list_t& orders, std::shared_ptr<act::action_t>&, FLICK_WEAPON&) {
        // The unsigned cast checks both ends at once: -1 becomes 4294967295 and is refused, while
        // 0 to 8 pass. A refused direction takes no step, but the turn is still run.
        if (static_cast<uint32_t>(direction) <= 8u) take_step(orders, *walker, 0, direction, false);
        return false;
      },
      hold, false);
}

act::order_list_t turn_face(unit::unit_t& player, int32_t direction, bool hold) {
  const unit::unit_id_t id = player.id();
  return run_turn(
      player,
      [id, direction](act::order_list_t& orders, std::shared_ptr<act::action_t>&, FLICK_WEAPON&) {
        orders.push_back(std::make_shared<act::still_t>(id, direction));
        return false;
      },
      hold, false);
}

// The callback holds plain pointers to the player and the use, so both must live until run_turn is
// done with it; turn_attack passes a use from its own stack.
act::order_list_t turn_use(unit::unit_t& player, bool hold, use_t& use) {
  if (!use.effective())
    return run_turn(
        player, [](act::order_list_t&, std::shared_ptr<act::action_t>&, FLICK_WEAPON&) { return false; },
        hold, false);
  unit::unit_t* user = &player;
  use_t* held = &use;
  // Settled before run_turn is entered, so a passive gained or lost during the turn does not
  // change the number of swings.
  const bool twice = uses_twice(player, use);
  return run_turn(
      player,
      [user, held, twice](act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                          FLICK_WEAPON& flick) {
        return twice ? use_twice(orders, *user, *held, action)
                     : use_once(orders, *user, *held, action, flick);
      },
      hold, false);
}

act::order_list_t turn_attack(unit::unit_t& player, bool hold) {
  data::skill_record_t skill;
  // Without the attack passive skill stays empty and shares the path of a missing attack skill:
  // the turn runs with a callback that does nothing.
  if (player.has_passive(kAttackKind)) skill = player.attack_record().skill;
  if (!skill)
    return run_turn(
        player, [](act::order_list_t&, std::shared_ptr<act::action_t>&, FLICK_WEAPON&) { return false; },
        hold, false);
  use_t use(skill, {}, 0);
  return turn_use(player, hold, use);
}

// Passes an empty callable, not one that returns false as the other commands do when they have
// nothing to use.
act::order_list_t turn_wait(unit::unit_t& player, bool hold, bool catch_up) {
  return run_turn(player, player_action_fn{}, hold, catch_up);
}

void register_turn(rules_table_t& rules) {
  // The scene's command callback is the player's action; its use callbacks
  // reach use_once and use_twice below.
  rules.run_turn = [](int32_t, unit::unit_t& player, act::order_list_t& out,
                      std::function<bool(act::order_list_t&)> action, bool hold, bool catch_up) {
    // Stays empty when no action came in, giving run_turn the same input as turn_wait. Wrapping an
    // empty action would throw std::bad_function_call once it was called.
    player_action_fn turn_action;
    if (action)
      turn_action = [&action](act::order_list_t& orders, std::shared_ptr<act::action_t>&, FLICK_WEAPON&) {
        return action(orders);
      };
    act::order_list_t orders = run_turn(player, std::move(turn_action), hold, catch_up);
    out.insert(out.end(), orders.begin(), orders.end());
  };
  rules.push_turnend = [](act::order_list_t& out) {
    if (system_t* battle = current_system()) push_turnend(*battle, out, true, true);
  };
  rules.still_order = [](act::order_list_t& out, unit::unit_t& unit, int32_t direction) {
    out.push_back(std::make_shared<act::still_t>(unit.id(), direction));
    return false;
  };
  rules.use_once = [](act::order_list_t& out, use_command_t& command, int32_t flick) {
    if (!command.user) return false;
    std::shared_ptr<act::action_t> action;
    // The incoming flick survives only when run_use is not set, as use_once otherwise puts 0 here.
    // It is written back to the command even when the use failed.
    FLICK_WEAPON outcome = flick;
    const bool used = use_once(out, *command.user, command.use, action, outcome);
    command.flick = outcome;
    return used;
  };
  rules.use_twice = [](act::order_list_t& out, use_command_t& command, int32_t) {
    if (!command.user) return false;
    std::shared_ptr<act::action_t> action;
    return use_twice(out, *command.user, command.use, action);
  };
  // A held player cannot step away (the screen then names the hold).
  rules.may_move = [](unit::player_unit_t& player) {
    const std::vector<int32_t> held = player.passive_ids();
    return std::find(held.begin(), held.end(), kHeldPassiveId) == held.end();
  };
  attack_hooks().act_at_once = [](unit::unit_t& unit) {
    if (!unit.owner) return;
    // The queue is made at the first push; a unit without an owner has nowhere to put its id and
    // is passed over.
    if (!unit.owner->hi) unit.owner->hi = std::make_unique<std::deque<int32_t>>();
    unit.owner->hi->push_back(static_cast<int32_t>(unit.id()));
  };
}

}  // namespace plovik::battle::logic
