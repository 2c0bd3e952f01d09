// The kinds that refine and append to the bag's items, sense the floor, retreat, cremate and clear traps.
#pragma once

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 14, 15, 16, 17, 18, 19 or 67; null for any other code.
kind_ptr make_refine_sense_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                                data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_refine_sense(rules_table_t& rules);

}  // namespace plovik::battle::logic
