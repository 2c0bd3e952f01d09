// The kinds that run after all targets (the passive-114 follow-up and the
// hug's own conditions), the refresh, copy and sign kinds, the factory of
// the condition kinds and their evaluators for the decisions.
#include <algorithm>

#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace followups_local {

// The smallest int32 serves as a marker for "no particular condition" in a row's first parameter,
// so it must be compared before that parameter is treated as an id.
constexpr int32_t kAnyCondition = static_cast<int32_t>(0x80000000u);
constexpr int32_t kFollowUpPassive = 114;
constexpr int32_t kHugPassive = 120;
constexpr int32_t kOneFollowUp = 266;
constexpr int32_t kManyFollowUps = 267;
constexpr uint8_t kCopySame43 = 0x20;
constexpr uint8_t kCopyOpposite43 = 0x40;
constexpr uint8_t kRefreshable44 = 0x01;

enum : int32_t {
  kConditionCode = 4,
  kRefreshCode = 5,
  kBalloonCode = 6,
  kInflictCode = 28,
  kGreedCode = 47,
  kBadConditionCode = 60,
  kCopyCode = 61,
  kHugCode = 64,
};

bool living(const participant_t& p) { return p.unit_ptr && p.unit_ptr->hp() >= 1.0; }

bool has_condition(unit::unit_t& u, int32_t id) { return holds_id(u.passive_ids(), id); }

// The sorted ids of the unit's conditions whose record is refreshable.
std::vector<int32_t> refreshable_ids(unit::unit_t& u) {
  // Collects the ids into a separate list so that callers can remove conditions without walking
  // the set they are changing. A unit without own passives gives an empty list.
  std::vector<int32_t> ids;
  if (const data::condition_set_t* own = u.own_passives())
    for (const auto& [kind, entry] : *own)
      if (entry.condition && (entry.condition.value44() & kRefreshable44)) ids.push_back(entry.condition_id);
  // Sorting must come first, as unique drops only adjacent repeats: 7, 3, 7 becomes 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

bool has_refreshable(unit::unit_t& u) { return !refreshable_ids(u).empty(); }

// Exactly one of the two units has no ally flags.
bool opposite(const unit::unit_t& a, const unit::unit_t& b) {
  // Only the presence of ally flags counts, so the player and a valet are on the same side
  // although their flags differ.
  return (ally_flags(a) == 0) != (ally_flags(b) == 0);
}

// The participant's subject in the act action.
act::subject_t* subject_for(act::action_t& act, participant_t& p) { return &subject_of(act, *p.unit_ptr); }

}  // namespace followups_local
using namespace followups_local;

// ---- After all targets ----

void bad_condition_t::after_compute(participant_list_t& all, bool) {
  // The user goes first, so follow-ups on the user are given before those on the targets. Null
  // entries are skipped in the loop.
  participant_list_t order{user};
  order.insert(order.end(), all.begin(), all.end());
  for (participant_t* p : order) {
    // counted_condition is filled by give() while the targets are resolved, so this pass has to
    // run after them.
    if (!p || p->counted_condition == 0 || !p->unit_ptr->has_passive(kFollowUpPassive)) continue;
    act::subject_t* subject = subject_for(*act, *p);
    // The text is built before any follow-up is given, because give() may itself raise the
    // participant's count and change the kept id.
    message_t message(p->counted_count > 1 ? kManyFollowUps : kOneFollowUp, 0);
    unit::coloured_name(message, *p->unit_ptr);
    message.replace_text(placeholder_str, battle::text(1, p->counted_condition), nullptr);
    act::text_t text = to_string_t(message.str());
    bool any = false;
    for (const data::passive_record_t row : p->unit_ptr->passives_of(kFollowUpPassive)) {
      const data::condition_record_t record = data::find_condition_record(row.target());
      if (!record) continue;
      // The message travels as give()'s second line, which is shown only on an addition. It is
      // emptied after the first success, so several follow-ups share one message, and a failed one
      // leaves it for the next.
      if (give(subject, *p, record, row.value(0), kUnsetTurns, 0, true, {}, text).added) {
        any = true;
        text = {};
      }
    }
    // The signs are refreshed once, after all of this participant's follow-ups, and not at all
    // when none was added.
    if (any) refresh_condition_signs(*act, *p);
  }
}

void hug_condition_t::after_compute(participant_list_t&, bool) {
  // give() sets hug_started on the user when a hug is added to a target. The conditions below then
  // go to the user, not to the unit being hugged.
  if (!user->hug_started || !user->unit_ptr->has_passive(kHugPassive)) return;
  act::subject_t* subject = subject_for(*act, *user);
  bool any = false;
  for (const data::passive_record_t row : user->unit_ptr->passives_of(kHugPassive)) {
    const data::condition_record_t record = data::find_condition_record(row.target());
    if (!record) continue;
    if (give(subject, *user, record, row.value(0), kUnsetTurns, 0, true, {}, {}).added) {
      any = true;
      // Raises only an untouched outcome, so a hit value already recorded for the user is kept.
      if (subject->hit == 0) subject->hit = 2;
    }
  }
  if (any) refresh_condition_signs(*act, *user);
}

// ---- Codes 5, 61 and 6 ----

bool refresh_t::apply(act::subject_t& subject, participant_t& target) {
  if (subject.hit <= 1 || !living(target) || target.unit_ptr->race_flag()) return false;
  unit::unit_t& u = *target.unit_ptr;
  const int32_t id = row.int_param(0);
  // A copy taken before the removal, since the report needs the ids from both sides of the change.
  const std::vector<int32_t> before = u.passive_ids();
  bool removed = false;
  if (id != kAnyCondition) {
    removed = u.remove_passive(id).changed;
  } else {
    // Refreshable by the granting record's byte 44; the record-less entries go as well.
    const std::vector<int32_t> ids = refreshable_ids(u);
    // With no refreshable condition held, the marker itself is handed to remove_passive. Otherwise
    // the ids are removed one by one, which spares conditions whose record lacks the refreshable
    // bit.
    if (ids.empty()) removed = u.remove_passive(kAnyCondition).changed;
    // The removal stands left of the ||, so it runs for each id; the other way round, the first
    // success would stop the remaining removals.
    for (const int32_t refreshable : ids) removed = u.remove_passive(refreshable).changed || removed;
  }
  if (removed) {
    target.recheck = 1;
    report_conditions(*act, u, before, u.passive_ids(), {}, false);
  }
  // True even if nothing was removed; only the recheck mark and the report depend on a change.
  return true;
}

// The target receives the user's conditions. A use in flight and a target that is the user,
// whether as the same participant or as the same unit, are refused.
bool copy_conditions_t::apply(act::subject_t& subject, participant_t& target) {
  if (subject.hit <= 1 || !living(target) || target.unit_ptr->race_flag() || (use && use->in_flight()) ||
      &target == user || target.unit_ptr == user->unit_ptr)
    return false;
  // Exactly one of the two flags passed below is true: same side gives (true, false), opposite
  // sides give (false, true). copy_suits passes the same pair.
  const bool across = opposite(*user->unit_ptr, *target.unit_ptr);
  const unit::passive_change_t copied =
      target.unit_ptr->copy_flagged_passives(*user->unit_ptr, !across, across);
  // Every report compares against the ids from before the whole copy. Added ids without a record
  // are skipped.
  for (const int32_t id : copied.added)
    if (const data::condition_record_t record = data::find_condition_record(id))
      report_condition(*act, &subject, target, record, copied.ids_before, true);
  return true;
}

bool balloon_t::apply(act::subject_t&, participant_t& target) {
  refresh_condition_signs(*act, target);
  if (row.int_param(0) != 0) refresh_condition_signs(*act, *user);
  return true;
}

// ---- Making the kinds ----

kind_ptr make_condition_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                             data::skill_record_t item) {
  // A null row is read as code 0, which falls to the default and yields no kind.
  switch (row ? row.type() : 0) {
    case kConditionCode:
      return std::make_unique<condition_t>(act, user, use, row, item);
    case kRefreshCode:
      return std::make_unique<refresh_t>(act, user, use, row, item);
    case kBalloonCode:
      return std::make_unique<balloon_t>(act, user, use, row, item);
    case kInflictCode:
      return std::make_unique<inflict_t>(act, user, use, row, item);
    case kGreedCode:
      return std::make_unique<greed_t>(act, user, use, row, item);
    case kCopyCode:
      return std::make_unique<copy_conditions_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

kind_ptr make_added_condition_kind(act::action_t* act, participant_t* user, use_t* use,
                                   data::skill_record_t row, data::skill_record_t item) {
  // Inflict is made by both factories, while the two kinds with work after all targets, codes 60
  // and 64, come only from this one.
  switch (row ? row.type() : 0) {
    case kInflictCode:
      return std::make_unique<inflict_t>(act, user, use, row, item);
    case kBadConditionCode:
      return std::make_unique<bad_condition_t>(act, user, use, row, item);
    case kHugCode:
      return std::make_unique<hug_condition_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

// ---- Evaluators ----

int32_t condition_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row) {
  const int32_t id = row.int_param(0);
  if (candidate.race_flag() || has_condition(candidate, id)) return 2;
  const data::condition_record_t record = data::find_condition_record(id);
  // A candidate on the other side suits without a look at its resistances, as does an id with no
  // record. Only units on the user's own side reach the immunity test below.
  if (opposite(user, candidate) || !record) return 0;
  const uint8_t foes = foe_flags(candidate);
  // Bit 0x02 outranks the other foe flags: 0x06 gives rank 2, 0x04 gives 1 and no flags give 0.
  const int32_t rank = (foes & 0x02) ? 2 : foes ? 1 : 0;
  for (const data::passive_record_t row_of_entry : candidate.passives_of(kResistPassive)) {
    const passive_entry_view_t entry = passive_entry_view_t::of(row_of_entry);
    // Only a single full resistance rules the candidate out. Partial ones are not summed, so two
    // entries of 0.6 still answer 0.
    if (resists(entry, record) && entry.by_rank(rank) >= 1.0f) return 2;
  }
  return 0;
}

int32_t refresh_suits(unit::unit_t&, unit::unit_t& candidate, data::skill_record_t row) {
  if (candidate.race_flag()) return 2;
  const int32_t id = row.int_param(0);
  // For the marker, one refreshable condition is enough; for a specific id, the candidate must
  // hold exactly that one.
  const bool fit = id == kAnyCondition ? has_refreshable(candidate) : has_condition(candidate, id);
  return fit ? 0 : 2;
}

int32_t copy_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t) {
  const bool across = opposite(user, candidate);
  // Asks whether the candidate lacks something the copy would bring, so a unit that already has it
  // all is passed over.
  return candidate.lacks_flagged_passives(user, !across, across) ? 0 : 2;
}

}  // namespace plovik::battle::logic
