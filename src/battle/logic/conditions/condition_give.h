// Putting a condition on a unit (its duration, side effects, cancels and the
// hug record), the battle system's entry for it, the report of a given
// condition with its message and reaction, and the refresh of a
// participant's condition signs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/logic/conditions/condition_rules.h"
#include "battle/logic/orders/actor_orders.h"
#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}
namespace plovik::battle::act {
class action_t;
struct subject_t;
}  // namespace plovik::battle::act

namespace plovik::battle::logic {

class participant_t;

struct put_result_t {
  bool added = false;
  std::vector<int32_t> before;  // the unit's condition ids before, sorted
  bool hug_began = false;
};

// Turns 0x80000000 take the record's durations for the target's rank and
// `variant`; `source` may be null (no side bonus of a same side, no hug).
put_result_t put_condition(unit::unit_t& target, data::condition_record_t record, int32_t variant,
                           int32_t turns, int32_t extra, unit::unit_t* source);
// The battle system's entry: variant 0, no extra turns.
put_result_t add_unit_condition(unit::unit_t& target, unit::unit_t* source, data::condition_record_t record,
                                int32_t turns);

// The duration a condition would get before the side bonus: the given turns,
// or the record's pair for the rank (the floor rule applied).
int32_t record_turns(unit::unit_t& target, data::condition_record_t record, int32_t variant, int32_t turns);
// The target's rank for durations: a rank-1 target counts as rank 2 on a
// floor of type 3 when the record asks.
int32_t duration_rank(unit::unit_t& target, data::condition_record_t record);

// What the game state keeps of the source of a condition given to the player.
struct condition_source_hooks_t {
  // pair 0 for 0x24000001, 1 for 0x24000007: the source's base race id and side word.
  std::function<void(int pair, int32_t race_id, uint32_t side_word)> note_source;
};
condition_source_hooks_t& condition_source_hooks();

// Logs and reports a given condition; `before` are the target's ids before.
void report_condition(act::action_t& act, act::subject_t* subject, participant_t& target,
                      data::condition_record_t record, const std::vector<int32_t>& before,
                      bool force_reaction);

// Clears `recheck` and pushes the participant's condition signs.
void refresh_condition_signs(act::action_t& act, participant_t& participant);

// The landing engine of a participant's unit: by whether it has foe flags.
bool condition_roll(double p, const unit::unit_t& target);

}  // namespace plovik::battle::logic
