// The kinds of codes 4, 28 and 47 and the reflection report.
#include "battle/logic/conditions/condition_kinds.h"

#include <cmath>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace kinds_local {

constexpr int32_t kExtraTurnsPassive = 111;
constexpr int32_t kInflictPassive = 2;
constexpr int32_t kSelfInflictPassive = 62;
constexpr int32_t kGreedPassive = 78;
constexpr int32_t kBadReaction = 12;
constexpr uint32_t kLastingValue = 156;
constexpr int32_t kReflectedNamed = 246;
constexpr int32_t kReflectedPlain = 247;

// A missing record counts as not bad, so callers may test before checking it.
bool bad(data::condition_record_t record) { return record && (record.flags42() & kBad42); }

// Bytes are named by their position in the row while flags() counts from byte 76, so byte 81 is
// flags(5).
bool row_bits(data::skill_record_t row, int byte, uint8_t bits) { return (row.flags(byte - 76) & bits) != 0; }

// Anything below one full point counts as dead, so 0.5 HP is not alive.
bool alive(const participant_t& p) { return p.unit_ptr && p.unit_ptr->hp() >= 1.0; }

// The target can take a kind at all: affected, alive and not aloof.
bool open_to(const act::subject_t& subject, const participant_t& target) {
  return subject.hit > 1 && alive(target) && !target.unit_ptr->race_flag();
}

bool reacting(const act::subject_t* subject) {
  return subject && subject->subject_record && (subject->subject_record.flags(70 - 68) & kReactingFlag70);
}

// Whether the target's area touches the user's grown by one cell.
bool near(const unit::unit_t& target, const unit::unit_t& user) {
  // x1 and y1 lie one past the last cell, hence the - 1 on the target's far edge. A user on x 4 to
  // 5 accepts cells 3 to 5, so a target starting at 5 is near; diagonal neighbours count as well.
  const auto& t = target.area();
  const auto& u = user.area();
  const auto within = [](int32_t a, int32_t lo, int32_t hi) { return a >= lo && a <= hi; };
  const bool x = within(t.x0, u.x0 - 1, u.x1) || within(t.x1 - 1, u.x0 - 1, u.x1);
  const bool y = within(t.y0, u.y0 - 1, u.y1) || within(t.y1 - 1, u.y0 - 1, u.y1);
  return x && y;
}

// Raises a chance by the user's kind-100 entries for the condition.
double boosted(unit::unit_t& user, int32_t id, double d) {
  // Each matching entry adds its share of the starting chance, so entries do not compound: 20 with
  // rates 1.5 and 2.0 becomes 20 + 10 + 20 = 50. A rate of 0 is passed over, since it would
  // otherwise take away the whole starting chance.
  if (!user.has_passive(kBoostPassive)) return d;
  const double d0 = d;
  for (const data::passive_record_t row : user.passives_of(kBoostPassive)) {
    const passive_entry_view_t entry = passive_entry_view_t::of(row);
    if ((entry.key == kAnyKey || entry.key == id) && entry.rate_a != 0.0f) d += (entry.rate_a - 1.0) * d0;
  }
  return d;
}

}  // namespace kinds_local
using namespace kinds_local;

void report_reflection(act::action_t& act, data::skill_record_t row, act::subject_t* reflected,
                       unit::unit_t& shield, const std::function<void()>& callback) {
  if (reflected) reflected->reflected = 1;
  // The insertion fails when this shield already has an entry in the action. The line is then left
  // out, but the subject stays marked and the callback still runs, so a caller can rely on it.
  if (!act.sound_spots.emplace(shield.id(), shield.area()).second) {
    if (callback) callback();
    return;
  }
  // The skill is named only when its row has a text; otherwise the plain message is used.
  const bool named = row && !battle::text(1, row.id()).empty();
  message_t message(named ? kReflectedNamed : kReflectedPlain, 0);
  if (named) message.replace_skill(row.id());
  unit::coloured_name(message, shield);
  const act::text_t line = to_string_t(message.str());
  if (callback) {
    if (!line.empty()) act.push_show_log<4>(line);
    callback();
  } else if (!line.empty()) {
    act.push_show_log<3>(line);
  }
}

// ---- Code 4 ----

condition_t::condition_t(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                         data::skill_record_t item)
    : base_add_condition_t(act, user, use, row, item),
      params(row ? row.data() + 32 : nullptr),
      record_(row ? data::find_condition_record(row.int_param(0)) : data::condition_record_t{}) {}

// The near chance also serves at a distance when the row has no far chance (NaN). If the chosen
// value is itself NaN there is no chance test and the result is 0. The 100 limit is checked before
// the boost, so a 60 raised to 90 is still rolled, and even a boost past 100 goes through
// condition_roll.
int32_t condition_t::roll(participant_t& target, int32_t id) {
  const float near_chance = row.real_param(0);
  const float far_chance = row.real_param(1);
  const bool close = near(*target.unit_ptr, *user->unit_ptr);
  const float d = (close || std::isnan(far_chance)) ? near_chance : far_chance;
  if (std::isnan(d)) return 0;
  if (d >= 100.0f) return 1;
  return condition_roll(boosted(*user->unit_ptr, id, d), *target.unit_ptr) ? 0 : -1;
}

// Keeps the first answer for each unit, so is_hit and apply agree and the chance is not rolled
// twice. The key is the unit alone: whichever call comes first fixes the answer, whatever its
// roll_only. With roll_only the acceptance test is left out; otherwise a refusal there stops
// before lands.
bool condition_t::remembered(participant_t& target, bool roll_only) {
  const auto found = memo.find(target.unit_ptr);
  if (found != memo.end()) return found->second;
  const bool landed =
      roll_only ? lands(target, record_, true) : accepts(target, record_) && lands(target, record_, false);
  memo.emplace(target.unit_ptr, landed);
  return landed;
}

bool condition_t::is_hit(participant_t& target) {
  if (!record_) return false;
  // A shielded target counts as hit if it would accept the condition. No chance is settled here,
  // because apply makes the roll against the user instead.
  if (bad(record_) && shielded(target)) return accepts(target, record_);
  return remembered(target, false);
}

bool condition_t::apply(act::subject_t& subject, participant_t& target) {
  if (!record_ || !open_to(subject, target)) return false;
  if (bad(record_) && shielded(target)) {
    // The user must fail the roll for the condition to stay off; the reflection is then still
    // reported, though nothing is given.
    if (!remembered(*user, true)) {
      report_reflection(*act, row, &subject, *target.unit_ptr);
      return false;
    }
    // The shield turns the condition back on the user.
    return deliver(nullptr, *user, target, &subject);
  }
  if (!remembered(target, false)) {
    if (subject.hit == 0) subject.hit = 1;
    return false;
  }
  return deliver(&subject, target, *user, nullptr);
}

// Here target receives the condition and source lends extra turns; on a reflection they are the
// user and the shield's unit. The subject is null in that case, so no reaction is added.
bool condition_t::deliver(act::subject_t* subject, participant_t& target, participant_t& source,
                          act::subject_t* reflection) {
  // Added before the condition is given, so it comes ahead of reactions that giving it may add and
  // stays even if the condition is not added.
  if (row_bits(row, 81, 0x10) && bad(record_) && !row_bits(row, 77, 0x20) && reacting(subject) &&
      (act->action_flags & 0x01))
    subject->reactions.push_back(kBadReaction);
  // Ranks 0, 1 and 2 read the row's parameters 1, 2 and 3.
  const int32_t rank = duration_rank(*target.unit_ptr, record_);
  int32_t turns = row.int_param(1 + rank);
  const float spread = row.real_param(2);
  // Unset turns must stay exactly unset, since record_turns recognises that value and falls back
  // on the record. The spread is cut to a whole number, so 2.7 adds at most 2; the NaN and upper
  // limit tests keep the conversion to int32_t defined.
  if (turns != kUnsetTurns && !std::isnan(spread) && std::trunc(spread) > 0.0f &&
      std::trunc(spread) < 2147483648.0f)
    turns = add_turns(turns, condition_between(0, static_cast<int32_t>(spread), condition_engine::turns));
  // Entries add up, but only those whose target is this very row.
  int32_t extra = 0;
  if (source.unit_ptr->has_passive(kExtraTurnsPassive))
    for (const data::passive_record_t entry_row : source.unit_ptr->passives_of(kExtraTurnsPassive))
      if (entry_row.target() == row.id()) extra = add_turns(extra, entry_row.value(0));
  act::text_t first;
  const float message_id = row.real_param(3);
  // This text needs a used item, whose name it carries. Values such as 0.5 truncate to 0 and mean
  // no message, and the limit keeps the conversion to int32_t defined.
  if (use && use->item_id != 0 && !std::isnan(message_id) && std::trunc(message_id) != 0.0f &&
      std::fabs(message_id) < 2147483648.0f) {
    message_t message(static_cast<int32_t>(message_id), 0);
    unit::coloured_name(message, *target.unit_ptr);
    message.replace_name(use->item_id);
    first = to_string_t(message.str());
  }
  // Comes before give so that the reflection is reported ahead of the condition it causes.
  if (reflection) report_reflection(*act, row, reflection, *source.unit_ptr);
  // The kind's user gives it, even when a shield turned it back on the user;
  // the source only lends its extra turns and its decision log.
  const give_result_t given = give(subject, target, record_, row.int_param(4), turns, extra, true, first, {});
  // Done even when the condition was not added.
  if (record_.id() == condition_id::kLasting && !source.unit_ptr->is_player()) {
    decision_log_of(*source.unit_ptr);
    if (source.unit_ptr->ai_log) source.unit_ptr->ai_log->cond_value = config_int(kLastingValue, 12);
  }
  return given.added;
}

// ---- Code 28 ----

namespace kinds_local {

// The entries the kind tries, with their counts.
data::passive_counts_t inflict_entries(const action_t& kind) {
  // For an item of type 6 or a weapon in a real bag slot, only that item's entries count. With no
  // item, a negative slot, a slot past the end of the bag or another type, the unit's shared and
  // own passives are used.
  if (kind.use && kind.use->in_flight()) return {};
  unit::unit_t& u = *kind.user->unit_ptr;
  if (kind.item && kind.use && kind.use->bag_slot >= 0) {
    const data::inventory_t& bag = data::bag();
    const size_t slot = static_cast<size_t>(kind.use->bag_slot);
    if (slot < bag.size() && (bag[slot].type() == 6 || bag[slot].type() == data::kTypeWeapon))
      return data::item_passive_counts(bag[slot], info::passive{kInflictPassive}, u.initial_race_id(), true);
  }
  return data::party_count_by_key(info::passive{kInflictPassive}, u.shared_passives(), u.own_passives());
}

}  // namespace kinds_local
using namespace kinds_local;

int32_t inflict_t::roll(participant_t& target, int32_t) {
  const float d = entry.by_rank(target.rank);
  if (d >= 100.0f) return 1;
  if (d >= 1.0f) return 0;
  if (!(d > 0.0f)) return -1;
  return condition_roll(d, *target.unit_ptr) ? 0 : -1;
}

// Lets the user's own entries act on the user itself. The result is true whether or not anything
// was given, and no subject is passed.
bool inflict_t::before_compute(participant_list_t&) {
  unit::unit_t& u = *user->unit_ptr;
  if (!u.has_passive(kSelfInflictPassive)) return true;
  act::subject_t* own = nullptr;
  for (const data::passive_record_t row : u.passives_of(kSelfInflictPassive)) {
    const data::condition_record_t record = data::find_condition_record(row.target());
    if (!accepts(*user, record)) continue;
    // Must precede lands, because roll takes its chance from this entry.
    entry = passive_entry_view_t::of(row);
    if (lands(*user, record, false) && give(own, *user, record, 0, kUnsetTurns, 0, false, {}, {}).added)
      user->recheck = 1;
  }
  return true;
}

bool inflict_t::apply(act::subject_t& subject, participant_t& target) {
  if (!open_to(subject, target) || (use && use->in_flight())) return false;
  bool any = false;
  for (const auto& [row_of_entry, count] : inflict_entries(*this)) {
    entry = passive_entry_view_t::of(row_of_entry);
    const data::condition_record_t record = data::find_condition_record(entry.key);
    if (!accepts(target, record)) continue;
    // A shield simply stops a bad condition here; unlike in condition_t, it is not turned back on
    // the user.
    if (bad(record) && shielded(target)) continue;
    // The count is a number of tries for one entry, and the first success ends them. With a count
    // of 3, a condition added on the second try gets no third. Later entries are still tried, so
    // one target can receive several conditions.
    for (uint32_t n = 0; n < count; ++n)
      if (lands(target, record, false) &&
          give(&subject, target, record, 0, kUnsetTurns, entry.key2, true, {}, {}).added) {
        any = true;
        break;
      }
  }
  // A nonzero first parameter asks for the signs to be refreshed even if nothing was added.
  if (row.int_param(0) != 0) target.recheck = 1;
  return any;
}

// ---- Code 47 ----

bool greed_t::apply(act::subject_t& subject, participant_t& target) {
  if (!open_to(subject, target) || (use && use->in_flight()) || !target.unit_ptr->has_passive(kGreedPassive))
    return false;
  std::vector<data::condition_record_t> candidates;
  // Parameters without a matching record are dropped, so there may be fewer than three candidates,
  // or none, which ends in false.
  for (int n = 1; n <= 3; ++n)
    if (const data::condition_record_t record = data::find_condition_record(row.int_param(n)))
      candidates.push_back(record);
  shuffle_conditions(candidates);
  // Neither accepts nor lands is asked here. Candidates are tried in the shuffled order until one
  // is added, so at most one is given, with turns from parameter 0.
  for (const data::condition_record_t record : candidates)
    if (give(&subject, target, record, 0, row.int_param(0), 0, true, {}, {}).added) {
      target.recheck = 1;
      return true;
    }
  return false;
}

}  // namespace plovik::battle::logic
