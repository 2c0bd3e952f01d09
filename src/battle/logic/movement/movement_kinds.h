// The kinds that move units a step at a time: walking, dashing, knocking back, swapping, repositioning
// valets.
#pragma once

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 20, 21, 49, 51 or 55; null for any other code.
kind_ptr make_movement_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                            data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_movement(rules_table_t& rules);

}  // namespace plovik::battle::logic
