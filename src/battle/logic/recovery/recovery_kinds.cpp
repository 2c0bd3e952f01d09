/*
 * Changes gauges directly and reports the result as log lines and reactions. Recovery works its
 * amount out from a stat, while lowering takes it from the row. Both then read the current gauge,
 * store the new value and, for target-side codes, record the change on the subject. The log lines
 * are built from what the subject holds, so they must come after that recording, and reactions
 * come last. The TP gain instead runs once over the whole participant list and may add the player
 * to it.
 */
#include "battle/logic/recovery/recovery_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/logic/helpers/repair_source.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/recovery/gauge_codes.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/use_ids.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kRateBonusPassive = 115;
enum message_id : int32_t {
  kTpGained = 18,
  kTpLost = 19,
  kHpLost = 23,
  kHpGained = 26,
  kMpLost = 29,
  kMpGained = 30,
};
enum reaction_code : int32_t {
  kHurt = 12,
  kPinch = 15,
  kFell = 16,
  kFellToFoe = 17,
  kTpGone = 33,
  kTpEmpty = 34,
  kThanks = 37,
};

// A unit record's flag byte `byte` (68 to 73) has any of `bits`.
bool record_flag(const data::unit_record_t* record, int byte, uint8_t bits) {
  // Flag bytes are indexed from 68, so byte 70 reads flags(2). Both the pointer and the record
  // behind it must be set.
  return record && *record && (record->flags(byte - 68) & bits) != 0;
}
// Recovery and lowering both refuse such a unit before changing anything; a unit without a race is
// not refused here.
bool aloof(unit::unit_t& unit) { return unit.race && (unit.race.flags(70 - 68) & 0x02) != 0; }
bool reacting(const act::subject_t& subject) { return record_flag(subject.race_record(), 70, 0x20); }

// Also guards the index code - kHpCode passed to change_gauge, which therefore runs from 0 for HP
// to 3 for DP. User-side codes 9 to 11 are still stored, but not recorded on the subject.
bool gauge_shown_on_subject(int32_t code) { return code >= kHpCode && code <= kDpCode; }

// Battle message `id` with the unit's coloured name, the number and the
// default colour; an empty text is not logged.
void log_amount(act::action_t& act, int32_t id, unit::unit_t& unit, int32_t number) {
  message_t message(id, 0);
  unit::coloured_name(message, unit).replace_num(number).replace_col(L"[]");
  basic_string_t<char> line = to_string_t(message.str());
  if (!line.empty()) act.push_show_log<4>(std::move(line));
}

// INT32_MIN has no positive counterpart in 32 bits, so std::abs on it would be undefined.
int32_t magnitude(int32_t value) { return value == INT32_MIN ? INT32_MAX : std::abs(value); }

// The HP line of a subject whose HP changed in this use.
void log_hp_change(act::action_t& act, const act::subject_t& subject, unit::unit_t& unit) {
  if (!subject.hp_delta) return;
  const int32_t shown = subject.hp_delta->shown_change();
  // A recorded change of zero takes the gained message.
  log_amount(act, shown < 0 ? kHpLost : kHpGained, unit, magnitude(shown));
}

// Passive 115 of the user raises a positive amount worked out from stat 2, 3
// or 4; the last entry that applies gives its rates.
double rate_bonus(unit::unit_t& user, data::skill_record_t row, int32_t stat, double amount) {
  if (amount <= 0.0 || !user.has_passive(kRateBonusPassive)) return amount;
  // Stats 2, 3 and 4 match entry targets 1, 2 and 3.
  const int32_t wanted = stat >= 2 && stat <= 4 ? stat - 1 : -1;
  const bool any_kind = (row.flags(81 - 76) & 0x04) != 0;
  double add = 0.0;
  double factor = 0.0;
  for (const data::passive_record_t& entry : user.passives_of(kRateBonusPassive)) {
    // key (byte 16) names the stat; key3 (byte 24) of 1 needs the row's consent.
    if (entry.value(1) == 1 && !any_kind) continue;
    if (entry.target() != wanted) continue;
    // Assigned, not summed, so a later matching entry replaces an earlier one.
    add = entry.first_amount();
    factor = entry.second_amount();
  }
  // With a first amount of 10 and a second of 0.5, 100 becomes 100 × 1.5 + 10 = 160. With no
  // matching entry the amount is unchanged.
  return amount * (1.0 + factor) + add;
}

// The sum of count × rate_a over the unit's kind-45 entries.
double heal_factor(unit::unit_t& unit) {
  double sum = 0.0;
  for (const data::passive_record_t& entry : unit.passives_of(kHealFactorPassive))
    sum += entry.first_amount();
  return sum;
}

double whole(double amount) { return static_cast<double>(act::to_int32(amount)); }

// Compares only whether each unit has ally flags at all, so two units with different nonzero flags
// share a side.
bool same_side(unit::unit_t& a, unit::unit_t& b) { return (ally_flags(a) == 0) == (ally_flags(b) == 0); }

}  // namespace

bool repair_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  // A hit value of 1 or less, a fallen target or a missing user ends here with no gauge touched.
  if (subject.hit <= 1 || !unit || unit->hp() < 1.0 || aloof(*unit) || !user || !user->unit_ptr) return false;
  unit::unit_t& user_unit = *user->unit_ptr;
  const int32_t code = row.int_param(0);
  const int32_t stat = row.int_param(1);

  double amount = 0.0;
  bool fixed = false;
  if (stat == kGaugeMaximumStat) {
    // An amount taken from a gauge's maximum skips the rate bonus and, unless a heal factor
    // applies, the rounding to a whole number.
    amount = std::max(repair_amount_source(*user, target, stat, code, 0.0), 1.0);
    fixed = true;
  } else {
    const double base = participant_t::stat(*user, target, stat);
    // With parameters 0.5, 10 and 2 and a stat of 100, the amount is (50 + 10) × 2 = 120.
    amount = (static_cast<double>(row.real_param(0)) * base + static_cast<double>(row.real_param(1))) *
             static_cast<double>(row.real_param(2));
    // The floor of 1 comes after the bonus, so a formula that gives zero or less still recovers 1.
    amount = std::max(rate_bonus(user_unit, row, stat, amount), 1.0);
  }
  const double factor = code == kHpCode && unit->has_passive(kHealFactorPassive) ? heal_factor(*unit) : 0.0;
  // A factor of -1 turns 50 into -50, which is harm; the floor of 1 no longer holds from here on.
  // Entries that sum to zero act as if the passive were absent.
  if (factor != 0.0) {
    amount = whole(amount * factor);
    fixed = false;
  } else if (!fixed) {
    amount = whole(amount);
  }

  const double current = participant_t::stat(*user, target, code);
  // The two floors differ when the gauge is below zero or the amount is negative. A fixed 50 on a
  // gauge at -20 gives 50, not 30; an unfixed -50 on a gauge at 30 stops at 0. No upper limit is
  // applied at this point.
  const double next = fixed ? std::max(current + amount, amount) : std::max(current + amount, 0.0);
  set_gauge(code, next, target);
  if (gauge_shown_on_subject(code))
    change_gauge(false, next, current, code - kHpCode, subject, target, amount);

  log_hp_change(*act, subject, *unit);
  const int32_t mp = subject.gauge_shown.mp;
  // The gauge the row names gets its line even when the change is zero; the other gauge is logged
  // only if it changed.
  if (mp != 0 || code == kMpCode) log_amount(*act, mp < 0 ? kMpLost : kMpGained, *unit, magnitude(mp));
  const int32_t tp = subject.gauge_shown.tp;
  if (tp != 0 || code == kTpCode) log_amount(*act, tp < 0 ? kTpLost : kTpGained, *unit, magnitude(tp));

  if (!reacting(subject) || !(act->action_flags & 0x01)) return true;
  if (amount >= 0.0) {
    // Thanks need a different unit on the same side, so recovering oneself adds no reaction.
    if (same_side(user_unit, *unit) && unit != &user_unit && user_unit.race && user_unit.race.type() == 1)
      subject.reactions.push_back(kThanks);
    return true;
  }
  // This row flag silences the reactions to harm only; the gauge and the log have already changed.
  if (row.flags(77 - 76) & 0x20) return true;
  subject.reactions.push_back(kHurt);
  // HP was at least 1 on entry, so a lower value here means this use felled the unit.
  if (unit->hp() < 1.0) {
    subject.reactions.push_back((ally_flags(user_unit) == 0) != (ally_flags(*unit) == 0) ? kFellToFoe
                                                                                         : kFell);
  } else if (target.hp > 0.0 && std::floor(current / target.hp * 100.0) > 20.0 &&
             std::floor(next / target.hp * 100.0) <= 20.0) {
    // Added only when the share crosses 20 percent. With target.hp at 200, going from 50 to 40 is
    // 25 to 20 and reacts; going from 40 to 30 does not, as it began at 20.
    subject.reactions.push_back(kPinch);
  }
  return true;
}

bool down_mtg_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (subject.hit <= 1 || !unit || unit->hp() < 1.0 || aloof(*unit) || !user || !user->unit_ptr) return false;
  const int32_t code = row.int_param(0);
  // Passive 68 keeps the TP: the user's own for code 11, the target's for 23.
  if (code == kUserTpCode && user->unit_ptr->has_passive(kTpFreePassive)) return false;
  if (code == kTpCode && unit->has_passive(kTpFreePassive)) return false;

  const double amount = static_cast<double>(row.real_param(0));
  const double current = participant_t::stat(*user, target, code);
  // Not clamped: 5 lowered by 20 is stored as -15. The change is passed on as -amount, so its sign
  // matches that of a recovery.
  const double next = current - amount;
  set_gauge(code, next, target);
  if (gauge_shown_on_subject(code))
    change_gauge(false, next, current, code - kHpCode, subject, target, -amount);
  log_hp_change(*act, subject, *unit);

  if (code == kTpCode && reacting(subject)) {
    const int32_t after = act::to_int32(next);
    const int32_t before = act::to_int32(current);
    // Emptying wins over the thresholds: 12 to 0 gives kTpEmpty alone. Otherwise crossing 20 or 10
    // reacts, as 25 to 18 does, while 18 to 12 crosses neither. A gauge already at 0 gives
    // nothing.
    if (after <= 0 && before >= 1)
      subject.reactions.push_back(kTpEmpty);
    else if ((after <= 10 && before > 10) || (after <= 20 && before > 20))
      subject.reactions.push_back(kTpGone);
  }
  return true;
}

void add_tp_t::after_compute(participant_list_t& all, bool) {
  const std::shared_ptr<unit::unit_t> player = system ? system->player() : nullptr;
  if (!player || !user || !act) return;
  // One participant with a nonzero total, of either sign, is enough.
  if (std::none_of(all.begin(), all.end(), [](const participant_t* p) { return p && p->total != 0.0; }))
    return;
  participant_t* part = nullptr;
  for (participant_t* p : all)
    if (p && p->unit_ptr && (ally_flags(*p->unit_ptr) & 0x01)) {
      part = p;
      break;
    }
  if (!part) {
    // The list keeps only a raw pointer, so this member must own the record for as long as the
    // list is used. Building another one frees the one before.
    player_part_ = std::make_unique<participant_t>(player);
    part = player_part_.get();
    all.push_back(part);
  }
  act::subject_t& shown = subject_of(*act, *part->unit_ptr);
  const int32_t added = row.int_param(0);
  // The player's record is passed in the user's place, which is why the user-side TP code reads
  // the player's TP.
  const double current = participant_t::stat(*part, *user, kUserTpCode);
  // A negative parameter lowers TP but stops at 0: 15 with -20 gives 0.
  const double next = std::max(current + added, 0.0);
  if (ally_flags(*part->unit_ptr) & 0x03) unit::set_player_tp(act::to_int32(next));
  change_gauge(false, next, current, kTpCode - kHpCode, shown, *part, added);
  const int32_t tp = shown.gauge_shown.tp;
  log_amount(*act, tp < 0 ? kTpLost : kTpGained, *part->unit_ptr, magnitude(tp));
}

}  // namespace plovik::battle::logic
