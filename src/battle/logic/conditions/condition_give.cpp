/*
 * Puts a condition on a unit and afterwards reports it. put_condition settles the turns, adds the
 * passive and, only if that changed the unit, applies the record's cancels; it hands back the ids
 * held beforehand. report_condition compares that list with the unit's present ids, so it has to
 * run after the condition was put and with a list taken earlier. It leaves recheck set on the
 * participant, and refresh_condition_signs clears it when the signs are pushed.
 */
#include "battle/logic/conditions/condition_give.h"

#include <algorithm>

#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/use/participant.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace give_local {

// Bits of the record's flags42 and flags43; the number ending each name tells which of the two it
// is tested against.
constexpr uint8_t kFixedTurns42 = 0x20;
constexpr uint8_t kClearsRecordLess42 = 0x10;
constexpr uint8_t kFloorRank43 = 0x02;
constexpr uint8_t kUnhides43 = 0x04;
constexpr int kHiddenFloorType = 3;

// Gives 0 for a unit without foe flags, 2 when bit 0x02 is among them and 1 for other foe flags:
// 0x06 yields 2, 0x04 yields 1.
int32_t rank_of(const unit::unit_t& u) {
  const uint8_t foes = foe_flags(u);
  return (foes & 0x02) ? 2 : foes ? 1 : 0;
}

// Whether source and target are on the same side, for the turn bonus.
bool same_side(const unit::unit_t& source, const unit::unit_t& target) {
  // The source's flags are tried in order, 0x01 before 0x02; a source with neither is matched
  // against targets that have foe flags.
  const uint8_t s = ally_flags(source);
  if (s & 0x01) return (ally_flags(target) & 0x01) != 0;
  if (s & 0x02) return (ally_flags(target) & 0x02) != 0;
  return foe_flags(target) != 0;
}

// Both units must already be owned by a shared_ptr, or shared_from_this throws.
void make_hug(unit::unit_t& target, unit::unit_t& source) {
  auto hug = std::make_shared<unit::hug_t>();
  hug->held_id = target.id();
  hug->holder_id = source.id();
  hug->held = std::static_pointer_cast<unit::unit_t>(target.shared_from_this());
  hug->holder = std::static_pointer_cast<unit::unit_t>(source.shared_from_this());
  // Offset from the held unit's corner to the holder's: a holder at x0 5 and a held unit at x0 4
  // give 1.
  hug->values = {source.area().x0 - target.area().x0, source.area().y0 - target.area().y0};
  // The holder keeps the record; the held unit refers to it.
  source.hug = hug;
  target.hugged_by = hug;
}

}  // namespace give_local
using namespace give_local;

condition_source_hooks_t& condition_source_hooks() {
  static condition_source_hooks_t hooks;
  return hooks;
}

int32_t duration_rank(unit::unit_t& target, data::condition_record_t record) {
  int32_t r = rank_of(target);
  if ((record.flags43() & kFloorRank43) && r == 1 && target.owner && target.owner->floor &&
      target.owner->floor->floor_type() == kHiddenFloorType)
    r = 2;
  return r;
}

int32_t record_turns(unit::unit_t& target, data::condition_record_t record, int32_t variant, int32_t turns) {
  if (turns != kUnsetTurns) return turns;
  // The record has six pairs of bounds, three ranks for each variant. Variant 1 with rank 2 is
  // pair 5, read from durations 10 and 11; a pair outside 0 to 5 gives 0 turns.
  const int32_t pair = variant * 3 + duration_rank(target, record);
  if (pair < 0 || pair > 5) return 0;
  const int32_t lo = table_turns(record.duration(pair * 2));
  const int32_t hi = table_turns(record.duration(pair * 2 + 1));
  if (lo == hi) return lo;
  // The bounds are ordered here because the record may list the larger one first.
  return condition_between(std::min(lo, hi), std::max(lo, hi), condition_engine::turns);
}

put_result_t put_condition(unit::unit_t& target, data::condition_record_t record, int32_t variant,
                           int32_t turns, int32_t extra, unit::unit_t* source) {
  put_result_t result;
  // Without a record nothing is added, but the present ids are still returned so that a caller can
  // compare lists.
  if (!record) {
    result.before = target.passive_ids();
    return result;
  }
  const int32_t id = record.id();
  int32_t t = record_turns(target, record, variant, turns);
  // A record with this bit keeps its turns as they are: neither extra nor a side bonus is applied.
  // Otherwise a null source is treated as being on the other side.
  if (!(record.flags42() & kFixedTurns42)) {
    const bool same = source && same_side(*source, target);
    const int32_t bonus = same ? record.same_side_turns() : record.other_side_turns();
    const bool doubled = id == condition_id::kSlowed && !(ally_flags(target) & 0x01);
    t = adjusted_turns(t, extra, bonus, doubled);
  }
  unit::passive_change_t change = target.add_passive(record, static_cast<double>(t));
  result.added = change.changed;
  result.before = std::move(change.ids_before);
  if (result.added) {
    if ((ally_flags(target) & 0x01) && source && (id == condition_id::kCharmed || id == condition_id::kHug) &&
        condition_source_hooks().note_source)
      condition_source_hooks().note_source(id == condition_id::kCharmed ? 0 : 1, source->initial_race_id(),
                                           source->type);
    // A cancel of 0 is an empty slot.
    for (int n = 0; n < 3; ++n)
      if (record.cancel(n) != 0) target.remove_passive(record.cancel(n));
    if ((record.flags42() & kClearsRecordLess42) && target.has_passive(kCleansingPassive))
      target.remove_passive(kAnyKey);
    if (record.flags43() & kUnhides43) target.remove_passive(condition_id::kHiding);
  }
  // Read after the cancels, so the comparisons below see the net result of the whole call.
  const std::vector<int32_t> now = target.passive_ids();
  if (id == condition_id::kConfused && holds_id(result.before, id) != holds_id(now, id))
    note_placed_unit(target);
  // The hug link is made only when the hug is new; renewing one that the target already had leaves
  // the existing record alone.
  if (id == condition_id::kHug && source && !holds_id(result.before, id) && holds_id(now, id)) {
    make_hug(target, *source);
    result.hug_began = true;
  }
  return result;
}

put_result_t add_unit_condition(unit::unit_t& target, unit::unit_t* source, data::condition_record_t record,
                                int32_t turns) {
  return put_condition(target, record, 0, turns, 0, source);
}

bool condition_roll(double p, const unit::unit_t& target) {
  return condition_chance(p, landing_engine(target));
}

void report_condition(act::action_t& act, act::subject_t* subject, participant_t& target,
                      data::condition_record_t record, const std::vector<int32_t>& before,
                      bool force_reaction) {
  unit::unit_t& u = *target.unit_ptr;
  const int32_t id = record.id();
  const std::vector<int32_t> now = u.passive_ids();
  const bool present = holds_id(now, id);
  const bool was = holds_id(before, id);
  if (id == condition_id::kConfused && present && !was) {
    // The roll stops at 6 so that 7 can stand in for the current direction: a unit facing 3 that
    // rolls 3 turns to 7. The new direction therefore always differs from the old one.
    int32_t d = condition_between(0, 6, condition_engine::direction);
    if (d == u.dir) d = 7;
    u.dir = d;
    if (subject) subject->facing = d;
  }
  // Ids listed here get no end message from report_conditions. The condition's own message covers
  // the ones it cancelled, so they are skipped only when such a message exists.
  std::vector<int32_t> skip;
  const message_pair_t pair = condition_messages(id);
  if (present && pair.fresh != 0) {
    message_t message(was ? pair.before : pair.fresh, 0);
    unit::coloured_name(message, u);
    const act::text_t line = to_string_t(message.str());
    if (!line.empty()) act.push_show_log<4>(line);
    skip.push_back(id);
    for (int n = 0; n < 3; ++n)
      if (record.cancel(n) != 0) skip.push_back(record.cancel(n));
    // A condition that was already present brings its reaction again only when force_reaction is
    // set.
    if (pair.reaction != 0 && (force_reaction || !was) && subject && subject->subject_record &&
        (subject->subject_record.flags(70 - 68) & kReactingFlag70))
      subject->reactions.push_back(pair.reaction);
  }
  target.recheck = 1;
  report_conditions(act, u, before, now, skip, false);
}

void refresh_condition_signs(act::action_t& act, participant_t& participant) {
  participant.recheck = 0;
  refresh_condition_display(act, *participant.unit_ptr, false);
}

}  // namespace plovik::battle::logic
