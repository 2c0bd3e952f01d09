// Codes 31, 56 and 52: the floor alarm raised and cleared, and the loss
// countdown, each a record of the battle that outlives the use.
#include <algorithm>
#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/map_alarm/map_alarm_kinds.h"
#include "battle/logic/map_alarm/map_lines.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"

namespace plovik::battle::logic {
namespace alarm_kinds_local {

enum alarm_message_id : int32_t {
  kAlarmRenewed = 184,
  kAlarmRaised = 185,
  kLossRenewed = 248,
  kLossStarted = 249
};

}  // namespace alarm_kinds_local
using namespace alarm_kinds_local;

// True only when the use has a cause and wanted no targets; without a use or a cause the kind goes
// ahead.
bool global_bad_t::aimed_at_nobody() const { return use && use->cause && use->targets_wanted == 0; }

system_t::implement_t* global_bad_t::battle() const { return map_lines::battle_of(*this); }

// Works on the battle as a whole, so the participant list is ignored and the alarm is set once,
// not per target.
bool alert_t::before_compute(participant_list_t&) {
  system_t::implement_t* floor = battle();
  if (aimed_at_nobody() || !floor || !floor->general) return false;
  // A reference to the owning pointer, so the assignment below stores the new alarm in the
  // battle's general record, where it outlives this kind.
  std::unique_ptr<general_t::alert_t>& alarm = floor->general->alert;
  int32_t text = kAlarmRenewed;
  if (alarm) {
    // A renewal never lowers the level, but scale and value are taken from the new row: a level 3
    // alarm renewed by a level 1 row stays at 3 with the new row's other two numbers.
    alarm->level = std::max(alarm->level, row.int_param(0));
    alarm->scale = row.real_param(0);
    alarm->value = row.int_param(1);
  } else {
    alarm = std::make_unique<general_t::alert_t>(
        general_t::alert_t{row.int_param(0), row.real_param(0), row.int_param(1)});
    text = kAlarmRaised;
  }
  // The enemies' alert memory, which the countdown empties when the alarm ends.
  wake_enemies(*floor);
  act->push<act::show_alert_so>(true);
  map_lines::log(*act, plovik::battle::message_t(text, 0));
  return true;
}

bool loss_t::before_compute(participant_list_t&) {
  system_t::implement_t* floor = battle();
  if (aimed_at_nobody() || !floor || !floor->general) return false;
  std::unique_ptr<general_t::loss_t>& loss = floor->general->loss;
  int32_t text = kLossRenewed;
  if (loss) {
    // The larger value stays: 5 renewed with 3 remains 5, yet the renewal is still shown and
    // logged.
    loss->value = std::max(loss->value, row.int_param(0));
  } else {
    loss = std::make_unique<general_t::loss_t>(general_t::loss_t{row.int_param(0)});
    text = kLossStarted;
  }
  plovik::battle::message_t message(text, 0);
  // The name is filled in only when there is a user with a unit; otherwise the message goes out
  // without it.
  if (user && user->unit_ptr) unit::coloured_name(message, *user->unit_ptr);
  act->push<act::show_loss_so>(true);
  map_lines::log(*act, message);
  return true;
}

// Fails when no alarm is running, so the hide order is pushed only after a real reset. Unlike the
// two kinds above, it does not ask aimed_at_nobody, and it logs no line.
bool dealert_t::before_compute(participant_list_t&) {
  system_t::implement_t* floor = map_lines::battle_of(*this);
  if (!floor || !floor->general || !floor->general->alert) return false;
  floor->general->alert.reset();
  act->push<act::show_alert_so>(false);
  return true;
}

}  // namespace plovik::battle::logic
