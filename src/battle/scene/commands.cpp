// The player's commands into turns: each hands the player's action to the
// rules' turn step and plays the turn's orders on the screen.
#include <functional>
#include <memory>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/rules/use.h"
#include "battle/rules_link.h"
#include "battle/scene/main.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "core/input/focus_stack.h"

namespace plovik::battle {

namespace commands_local {

using action_fn = std::function<bool(act::order_list_t&)>;

enum : int32_t { kMove = 1, kStand = 2, kAttack = 3, kUse = 4, kPass = 5 };
// The passive kind of the normal attack and the ability that reads a use
// record's second flag byte.
constexpr int32_t kAttackKind = 94;
constexpr int32_t kSecondFlagAbility = 64;
constexpr uint8_t kUseTwice = 0x80;
// How long the core's advance booster runs after a command.
constexpr double kBoostSeconds = 0.1;

// Steps 1 to 5 of every command: the command start on the system's player,
// the turn, the command-ran flag, the orders played, the kind kept.
void run_turn(main_t& main, unit::unit_t& unit, action_fn action, bool flag, bool extra, int32_t kind) {
  rules_table_t& rules = rules_table();
  if (const auto player = std::dynamic_pointer_cast<unit::player_unit_t>(main.system->player()))
    call_if(rules.begin_command, *player);
  act::order_list_t orders;
  call_if(rules.run_turn, 0, unit, orders, std::move(action), flag, extra);
  command_ran() = true;
  if (main.screen) {
    main.screen->age_residua();
    call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>{}, *main.screen, orders);
  }
  main.last_command = kind;
  main.after_step = 0;
}

// The use callback a use record selects; one that does nothing without a record.
action_fn use_action(unit::unit_t& unit, const logic::use_t& use) {
  const data::skill_record_t record = use.effective();
  if (!record) return [](act::order_list_t&) { return false; };
  const bool twice = (record.flags(0) & kUseTwice) != 0 ||
                     ((record.flags(1) & kUseTwice) != 0 && unit.has_passive(kSecondFlagAbility));
  auto action = std::make_shared<logic::use_command_t>();
  action->user = &unit;
  action->use = use;
  return [action, twice](act::order_list_t& out) {
    rules_table_t& rules = rules_table();
    return call_or(twice ? rules.use_twice : rules.use_once, false, out, *action, action->flick);
  };
}

}  // namespace commands_local
using namespace commands_local;

void main_t::command_move(unit::unit_t& unit, bool action_flag, control_t& control, int32_t direction) {
  unit::unit_t* mover = &unit;
  run_turn(
      *this, unit,
      [mover, direction](act::order_list_t& out) {
        // Codes above 8 (and none) move nothing.
        if (static_cast<uint32_t>(direction) <= 8u)
          call_or(rules_table().walk_step, false, out, *mover, direction);
        return false;
      },
      action_flag, false, kMove);
  control.fresh_keys = false;
  refresh(control);
  system->boost(kBoostSeconds);
}

void main_t::command_stand(unit::unit_t& unit, bool action_flag, control_t& control, int32_t direction) {
  unit::unit_t* stander = &unit;
  run_turn(
      *this, unit,
      [stander, direction](act::order_list_t& out) {
        return call_or(rules_table().still_order, false, out, *stander, direction);
      },
      action_flag, false, kStand);
  control.fresh_keys = false;
  refresh(control);
  system->boost(kBoostSeconds);
}

void main_t::command_attack(unit::unit_t& unit, bool action_flag, control_t& control) {
  action_fn action = [](act::order_list_t&) { return false; };
  if (unit.has_passive(kAttackKind))
    action = use_action(unit, logic::use_t(unit.attack_record().skill, {}, 0));
  run_turn(*this, unit, std::move(action), action_flag, false, kAttack);
  control.fresh_keys = false;
  refresh(control);
  system->boost(kBoostSeconds);
}

void main_t::command_use(unit::unit_t& unit, bool action_flag, control_t& control, logic::use_t& use) {
  run_turn(*this, unit, use_action(unit, use), action_flag, false, kUse);
  control.fresh_keys = false;
  refresh(control);
  system->boost(kBoostSeconds);
}

void main_t::command_pass(unit::unit_t& unit, bool flag) {
  // A floor turn behind the player's steps is caught up (a held step counted
  // the player's turn only).
  const bool catch_up = static_cast<int64_t>(system->turn) < static_cast<int64_t>(system->step_no);
  run_turn(*this, unit, action_fn{}, flag, catch_up, kPass);
  // The keys of this frame stay for whoever reads them next; the next
  // frame's time is dropped instead.
  input::focus_stack().drop_next_step();
  system->boost(kBoostSeconds);
}

}  // namespace plovik::battle
