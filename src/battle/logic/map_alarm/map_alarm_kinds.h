// The kinds that wipe the map and the bag's knowledge, reverse a unit's memory, raise and lower the alarm,
// and combine.
#pragma once

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 22, 25, 27, 29, 30, 31, 52 or 56; null for any other code.
kind_ptr make_map_alarm_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                             data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_map_alarm(rules_table_t& rules);

}  // namespace plovik::battle::logic
