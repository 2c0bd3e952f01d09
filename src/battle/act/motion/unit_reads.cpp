/*
 * Answers the motion parts' questions about an action's user, subjects and projectile. Reads of
 * the live unit fall back to 0 or "not silent" when the user has none; a subject is judged by its
 * record alone.
 */
#include "battle/act/motion/unit_reads.h"

#include <algorithm>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/records.h"

namespace plovik::battle::act {

int32_t race_of(const user_t& user) { return user.unit ? user.unit->race_id() : 0; }

int32_t race_of(const subject_t& subject) {
  return subject.subject_record ? subject.subject_record.id() : 0;
}

int32_t flag_word(const user_t& user) { return user.unit ? logic::ally_flags(*user.unit) : 0; }

int32_t facing_of(const user_t& user) { return user.unit ? user.unit->dir : 0; }

bool is_silent(const user_t& user) {
  if (!user.unit) return false;
  const data::condition_set_t* own = user.unit->own_passives();
  return own && std::any_of(own->begin(), own->end(), [](const auto& entry) {
           return entry.second.condition_id == unit::passive_id::kSilent;
         });
}

bool is_silent(const subject_t& subject) { return subject.silent != 0; }

bool user_engaged(const action_t& action) {
  // The user record has no result record of its own, so only a move counts.
  const area4_t& start = action.user.area;
  const area4_t& after = action.user.area_after;
  // Compares only the first cell's start and end: x0 going from 4 to 5 counts, a move that ends
  // where it began does not.
  return after.x0 != start.x0 || after.y0 != start.y0;
}

int32_t projectile_erase_flag(const action_t& action) {
  // No projectile gives 0, so callers need no null test.
  return action.projectile ? action.projectile->gone : 0;
}

}  // namespace plovik::battle::act
