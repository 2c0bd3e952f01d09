// The zone under the user, the step request after a theft, the absorbing of
// dealt damage, and the folder's kind maker and registrations.
#include "battle/logic/zones_traps/zones_traps_kinds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "battle/display_token.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/order_tree.h"
#include "battle/logic/recovery/gauge_codes.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/battle/btText.h"
#include "data/tables.h"
#include "plib/saturate.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace zones_traps_local {

// Effect codes as row.type() gives them; the maker and the registration below both go by them.
enum : int32_t {
  kZoneCode = 35,
  kStepCode = 38,
  kAbsorbCode = 42,
  kTrapsCode = 59,
  kRoomTrapsCode = 63,
  kStagedTrapsCode = 66,
  kMessageCode = 69,
};
enum : int32_t { kAbsorbedLine = 26, kSomethingLiesHere = 127, kZoneLaid = 128 };
constexpr wchar_t kDefaultColour[] = L"[]";

void push_line4(act::action_t& act, const battle::message_t& message) {
  act::text_t line = to_string_t(message.str());
  // A message that comes out empty adds no log order.
  if (!line.empty()) act.push_show_log<4>(std::move(line));
}

// The subject record the act action keeps for the unit, or null when it has none.
const act::subject_t* find_subject(const act::action_t& act, const unit::unit_t& unit) {
  // The result points into act.subjects, so use it before anything changes that list.
  for (const act::subject_t& subject : act.subjects)
    if (subject.unit_id == unit.id()) return &subject;
  return nullptr;
}

// 0 is also what add_trap_worth answers when it favours laying, so code 63 gets that verdict
// whatever the floor holds.
int32_t never_worse(unit::unit_t&, unit::unit_t&, data::skill_record_t) { return 0; }

}  // namespace zones_traps_local
using namespace zones_traps_local;

bool add_zone_t::is_hit(participant_t& target) {
  // The first answer for a target is kept, because apply() may then lay a zone under the user, and
  // a fresh look would find that zone and answer false. If the user or system is missing at the
  // first question, the stored answer stays false.
  const auto [entry, fresh] = memo.try_emplace(target.unit_ptr, false);
  if (fresh && user && user->unit_ptr && system)
    entry->second = !system->lowers.any_on(user->unit_ptr->area());
  return entry->second;
}

bool add_zone_t::apply(act::subject_t& subject, participant_t& target) {
  if (!user || !user->unit_ptr || !system || !act) return false;
  unit::unit_t& unit = *user->unit_ptr;
  // A hit below 2, an occupied area, an unknown race or a failed add_trap all fall through to the
  // loop below, which names what lies under the user.
  if (subject.hit >= 2 && is_hit(target)) {
    if (const data::unit_record_t record = data::find_unit_record(row.int_param(0))) {
      act::node_ptr figures = new_display_token();
      // The zone goes on the user's top-left cell, even if the user covers more. The discard order
      // is pushed only when an object was really made.
      if (system->add_trap(record, {unit.cells.x0, unit.cells.y0}, 0, 0, figures, false)) {
        act->push<act::discard_object_t<3>>(std::move(figures));
        battle::message_t message(kZoneLaid, 0);
        unit::coloured_name(message, unit).replace_col(kDefaultColour);
        push_line4(*act, message);
        return true;
      }
    }
  }
  // Whatever lies under the user is named instead.
  for (const auto& object : system->lowers.objects_on(unit.area())) {
    if (!object) continue;
    battle::message_t message(kSomethingLiesHere, 0);
    unit::lower_name(message, *object).replace_col(kDefaultColour);
    push_line4(*act, message);
  }
  // False even if lines were logged above, since no zone was laid.
  return false;
}

bool req_step_t::apply(act::subject_t&, participant_t& target) {
  // Setting the flag again for a further target changes nothing, so several thefts in one use
  // still leave it at 1.
  if (user && (target.item_taken || target.money_taken)) user->again = 1;
  return true;
}

bool absorb_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* victim = target.unit_ptr;
  if (!victim || !user || !user->unit_ptr || !act || subject.hit < 2) return false;
  // Victims flagged as objects yield nothing to absorb.
  if (victim->race && (victim->race.item_flags() & unit::record_word::kObject)) return false;
  const double damage = target.total;
  // Written as a negation so that a damage that is not a number is refused as well.
  if (!(damage > 0.0)) return false;
  // With a first parameter of 0, a victim left below 1 HP yields nothing; any other value lifts
  // that limit.
  if (row.int_param(0) == 0 && victim->hp() < 1.0) return false;

  // Rounded down, but at least 1: a share of 0.25 takes 7 from 30 damage (7.5) and 1 from 3 damage
  // (0.75).
  const double amount = std::max(1.0, std::floor(static_cast<double>(row.real_param(0)) * damage));
  const double current = participant_t::stat(*user, target, kUserHpCode);
  // Not capped here; set_gauge and change_hp both receive the plain sum.
  const double next = current + amount;
  set_gauge(kHpCode, next, *user);
  change_hp(next, current, subject_of(*act, *user->unit_ptr), *user, amount);
  user->total += amount;
  // Summed over the targets for after_compute: absorbing 7 and then 1 gives one line with 8.
  absorbed += amount;
  return true;
}

void absorb_t::after_compute(participant_list_t&, bool) {
  const double amount = absorbed;
  // Cleared before the exits below, so a use that shows no line does not carry its amount into the
  // next.
  absorbed = 0.0;
  if (!(amount > 0.0) || !act || !user || !user->unit_ptr) return;
  const act::subject_t* shown = find_subject(*act, *user->unit_ptr);
  // The line appears only if the act holds a subject record for the user with an HP change in it.
  if (!shown || !shown->hp_delta) return;
  battle::message_t message(kAbsorbedLine, 0);
  unit::coloured_name(message, *user->unit_ptr)
      .replace_num(saturate_int32(amount))
      .replace_col(kDefaultColour);
  push_line4(*act, message);
}

kind_ptr make_zones_traps_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                               data::skill_record_t item) {
  // Must come before the switch, which reads the row's type.
  if (!row) return nullptr;
  switch (row.type()) {
    case kZoneCode:
      return std::make_unique<add_zone_t>(act, user, use, row, item);
    case kStepCode:
      return std::make_unique<req_step_t>(act, user, use, row, item);
    case kAbsorbCode:
      return std::make_unique<absorb_t>(act, user, use, row, item);
    case kTrapsCode:
      return std::make_unique<add_trap_t>(act, user, use, row, item);
    case kRoomTrapsCode:
      return std::make_unique<add_trap_fr_t>(act, user, use, row, item);
    case kStagedTrapsCode:
      return std::make_unique<add_trap_ex_t>(act, user, use, row, item);
    case kMessageCode:
      // Goes through a factory because the class is declared in message_kind.h, which this file
      // does not include.
      return make_message_kind(act, user, use, row, item);
    default:
      return nullptr;
  }
}

void register_zones_traps(rules_table_t&) {
  // The verdict for code 59 depends on the awakening traps on the floor, while code 63 gets a
  // constant one. No evaluator is set here for the staged traps of code 66.
  set_evaluator(kTrapsCode, &add_trap_worth);
  // Room traps are always worth laying.
  set_evaluator(kRoomTrapsCode, &never_worse);
}

}  // namespace plovik::battle::logic
