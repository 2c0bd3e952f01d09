// The kinds that lay zones and traps, request a step, absorb, and show registered messages.
#pragma once

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 35, 38, 42, 59, 63, 66 or 69; null for any other code.
kind_ptr make_zones_traps_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                               data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_zones_traps(rules_table_t& rules);

}  // namespace plovik::battle::logic
