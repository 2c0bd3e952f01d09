// The blow dealt: HP, protection, the damage lines and reactions, then the
// hit reactions in their order.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack.h"
#include "battle/logic/attack/attack_lines.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace {

// A protected unit kept at 1 HP remembers how far the chain of kept units goes.
void note_kept(unit::unit_t& victim, unit::unit_t& attacker) {
  // Units without a decision log, such as players, are not tracked, so the chain is noted for
  // computer-controlled victims alone.
  ai_t* log = npc_log(victim);
  if (!log) return;
  const ai_t* other = npc_log(attacker);
  if (!other) {
    log->hit_ref = 1;
    return;
  }
  // One more than the attacker's own mark, at least 1, and held at INT32_MAX so the addition
  // cannot overflow. With the attacker at 2 the value is 3: a victim at 5 drops to 3, and one at 0
  // takes 3 because a plain minimum would leave it unset. A mark of 1 or more also stops counter
  // from answering that unit.
  const int32_t v = other->hit_ref < INT32_MAX ? std::max(other->hit_ref + 1, 1) : INT32_MAX;
  log->hit_ref = log->hit_ref == 0 ? v : std::min(log->hit_ref, v);
}

// The unit's damage line replaces its earlier one in this use.
void log_damage(act::action_t& act, participant_t& victim, unit::unit_t& unit, int32_t shown) {
  // The pushed line and the victim share this flag, so setting it later hides a line that is
  // already in the log.
  auto skip = std::make_shared<bool>(false);
  if (!push_line(act, amount_line(shown < 1 ? kSmallDamageLine : kGainLine, unit, shown), skip)) return;
  // The earlier line is hidden after the new one has been appended; an empty text returns before
  // this and leaves the old line visible.
  if (victim.log_link) *victim.log_link = true;
  victim.log_link = std::move(skip);
}

}  // namespace

bool attack_t::deal(act::subject_t& subject, participant_t& victim, participant_t& attacker,
                    const blow_t& blow) {
  unit::unit_t& vu = *victim.unit_ptr;
  unit::unit_t& au = *attacker.unit_ptr;
  const double a = blow.amount;
  const double h = blow.hp_before;
  victim.total += a;
  double next = h - a;
  bool kept = false;
  if (protected_record(vu.race) && next < 1.0) {
    // A protected unit's own blow is dropped here: the total has grown and the subject is marked
    // spared, but HP, lines and reactions stay untouched.
    if (&au == &vu) {
      subject.spared = 1;
      return true;
    }
    next = 1.0;
    kept = true;
    if (attack_hooks().act_at_once) attack_hooks().act_at_once(vu);
    note_kept(vu, au);
  }
  set_gauge(21, next, victim);
  // The change passed on is the full amount even for a kept unit: 50 damage at 30 HP sets the
  // gauge to 1 but still hands over -50.
  change_gauge(kept, next, h, 0, subject, victim, -a);
  if (a > 0.0)
    if (ai_t* log = npc_log(vu)) log->hurt_by |= side_word(au);
  if (blow.reflected) report_reflection(*act, row, nullptr, au);

  if (subject.hp_delta && !(aloof_record(au.race) && aloof_record(vu.race))) {
    // A critical blow writes its own line in place of both the strong line and the damage line.
    if (blow.critical) {
      message_t message(kCriticalLine, 0);
      push_line(*act, to_string_t(unit::coloured_name(message, vu).str()));
    } else {
      if (blow.strong) {
        message_t message(kStrongLine, 0);
        push_line(*act, to_string_t(unit::coloured_name(message, vu).str()));
      }
      log_damage(*act, victim, vu, subject.hp_delta->shown_change());
    }
  }
  for (const std::string& text : victim.log_lines) push_line(*act, act::text_t(text));
  // Emptied once written, so a later blow on the same victim does not repeat them.
  victim.log_lines.clear();

  const data::unit_record_t record = subject.subject_record ? subject.subject_record : vu.race;
  if (a > 0.0 && reacting_record(record) && !(row_flag_byte(row, 77) & 0x20)) {
    if (!object_record() && (act->action_flags & 0x01)) subject.reactions.push_back(kOptionReaction);
    if (vu.hp() >= 1.0) {
      // Fires on the blow that crosses the 20 percent mark. With a maximum of 200, going from 50
      // (25) to 41 (20.5, floored to 20) counts, while a further drop from 41 to 30 does not.
      if (victim.hp > 0.0 && std::floor(next / victim.hp * 100.0) <= 20.0 &&
          std::floor(h / victim.hp * 100.0) > 20.0)
        subject.reactions.push_back(kPinchReaction);
    } else {
      const bool sides_differ = (ally_flags(au) == 0) != (ally_flags(vu) == 0);
      subject.reactions.push_back(sides_differ ? kSideFellReaction : kFellReaction);
    }
  }

  // Runs without a test of the amount, so even a blow of 0 can shake conditions off.
  cure_on_hit(*act, vu, &victim, params);
  if (!(params[1] & 0x10)) {
    drain_tp(subject, victim, attacker, blow);
    // The counter comes before the HP drain, which gives up when the attacker is below 1 HP; an
    // attacker felled by the counter therefore recovers nothing.
    if (blow.target_subject && (params[0] & 0x01)) counter(victim, attacker, a);
    drain_hp(victim, attacker, blow);
  }
  if (a > 0.0) {
    check_transform(victim);
    check_split(victim);
    check_call(victim, attacker);
  }
  return true;
}

}  // namespace plovik::battle::logic
