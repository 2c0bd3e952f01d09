// What a counted turn does to the floor besides the units' actions: the
// reinforcements, the alarm countdown, the counter-attack a resolution asked
// for, and the turn-end order with the turn counts.
#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace floor_calls_local {

constexpr int32_t kCallSpiral = 4;
constexpr int32_t kAlarmOffText = 186;

// The facings tried after the present one: +1, -1, +2, -2, +3, -3.
constexpr int32_t kTurns[] = {1, -1, 2, -2, 3, -3};

}  // namespace floor_calls_local
using namespace floor_calls_local;

// Works in stages that can each end the call: the floor's interval, the turn number, then a cap on
// active enemies. The cap is drawn only on a turn that is due, so other turns do not advance the
// chance state here.
void reinforcements(turn_context_t& context) {
  system_t::implement_t& battle = battle_of(*context.system);
  if (!battle.floor) return;
  const data::floor_record_t record = battle.floor->record;
  if (!record) return;
  int32_t interval = record.reinforce_interval();
  const int32_t minimum = record.reinforce_min();
  const int32_t maximum = record.reinforce_max();
  const general_t::alert_t* alarm = battle.general ? battle.general->alert.get() : nullptr;
  if (alarm) {
    if (interval < 1) return;
    // An interval of 30 at a scale of 0.5 becomes 15. An interval of 1 would be cut to 0 and stop
    // the calls, so the result is held at 1 or more.
    interval = std::max(1, static_cast<int32_t>(static_cast<float>(interval) * alarm->scale));
  }
  if (interval < 1) return;
  auto n = static_cast<uint32_t>(battle.turn);
  // Turn and interval are halved together: turn 40 with interval 20 is tested as 20 and 10, and is
  // due.
  if (context.player && extra_state(*context.player) != 0) {
    n /= 2;
    interval /= 2;
  }
  // A halved interval of 0 divides nothing.
  if (interval < 1 || n % static_cast<uint32_t>(interval) != 0) return;
  int32_t cap =
      minimum < maximum ? between_on(minimum, maximum, data::dungeon().touch().chance_state()) : minimum;
  if (alarm) {
    if (cap < 0) return;
    // The alarm can lower the cap but not make it negative, which would end the call below: 2 with
    // a value of -5 gives 0.
    cap = std::max(0, alarm->value + cap);
  }
  // A count equal to the cap still passes: with a cap of 3, units are called at three active
  // enemies but not at four.
  if (cap < 0 || battle.count_active_enemies() > cap) return;
  const std::vector<system_t::implement_t::unit_ptr> called =
      battle.call_units({INT_MIN, INT_MIN}, kCallSpiral, 1, false, 0.0f);
  for (const auto& unit : called)
    context.orders->push_back(std::make_shared<act::add_unit_actor_t>(act::plain(), unit));
  if (!called.empty()) context.sight_dirty = -1;
}

void alarm_countdown(turn_context_t& context) {
  system_t::implement_t& battle = battle_of(*context.system);
  if (!battle.general || !battle.general->alert) return;
  // A level of 3 ends the alarm on the third call, after 2 and 1; until then nothing else happens
  // here.
  if (--battle.general->alert->level > 0) return;
  battle.general->alert.reset();
  const act::toppable_t::form_t form = context.actor ? act::synced(context.actor->id()) : act::plain();
  context.orders->push_back(std::make_shared<act::show_alert_t>(form, false));
  for (const auto& [id, unit] : battle.units)
    if (unit && is_enemy(*unit))
      if (ai_t* log = turn_log(*unit)) log->woken = 0;
  message_t message(kAlarmOffText, 0);
  const act::text_t line = to_string_t(message.str());
  if (!line.empty()) context.orders->push_back(std::make_shared<act::log_t>(act::plain(), line));
}

// Each flag raises its own counter at once, before the order is queued, and also travels inside
// the order.
void push_turnend(system_t& battle, act::order_list_t& orders, bool count_player, bool count_floor) {
  system_t::implement_t& mode = battle_of(battle);
  // The step number counts the player's turns; the player's own advance
  // keeps the floor-turn warnings' count.
  if (count_player) ++mode.step_no;
  if (count_floor) ++mode.turn;
  orders.push_back(std::make_shared<act::turnend_t>(count_player, count_floor));
}

// Tries the present facing first, then ever wider turns to either side, so the attacker turns no
// further than needed. A blind attacker gets only the present facing.
std::optional<counter_t> choose_counter(unit::unit_t& attacker, unit::unit_t& target) {
  if (attacker.hp() < 1.0 || target.hp() < 1.0 || attacker.race_flag()) return std::nullopt;
  if (!attacker.has_passive(kAttackKind)) return std::nullopt;
  const data::skill_record_t skill = attacker.attack_record().skill;
  if (!skill || !unit::skill_not_sealed(attacker, skill)) return std::nullopt;
  const int32_t facing = attacker.dir;
  if (can_hit_row(attacker, target, skill, facing)) return counter_t{skill, facing};
  if (sight_of(attacker).blind) return std::nullopt;
  for (const int32_t turn : kTurns) {
    // Keeps the facing within 0 to 7. From 0, a turn of -1 leaves -1 after the first %, which
    // keeps the sign in C++, and adding 8 makes it 7.
    const int32_t candidate = ((facing + turn) % 8 + 8) % 8;
    if (can_hit_row(attacker, target, skill, candidate)) return counter_t{skill, candidate};
  }
  return std::nullopt;
}

void counter_check(turn_context_t& context) {
  system_t::implement_t& battle = battle_of(*context.system);
  const auto attacker = std::static_pointer_cast<unit::unit_t>(battle.turn_refs[0].lock());
  const auto target = std::static_pointer_cast<unit::unit_t>(battle.turn_refs[1].lock());
  if (!attacker || !target) return;
  // Cleared before a counter is chosen, so a request is used up even when no counter follows, and
  // one made during resolve_use is not wiped afterwards.
  battle.turn_refs[0].reset();
  battle.turn_refs[1].reset();
  const std::optional<counter_t> counter = choose_counter(*attacker, *target);
  if (!counter) return;
  use_t use(counter->skill, target, 0);
  // Has to be worked out before dir is overwritten, or it would always be false.
  const bool turned = counter->facing != attacker->dir;
  attacker->dir = counter->facing;
  if (attacker->is_player()) begin_command(attacker.get());
  resolve_args_t args;
  args.orders = context.orders;
  args.turned = turned;
  args.forced = 0;
  resolve_use(*attacker, use, args);
}

}  // namespace plovik::battle::logic
