// The kinds that make units drop items or equipment, and the sacrifice.
#pragma once

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 32, 34 or 68; null for any other code.
kind_ptr make_drop_sacrifice_kind(act::action_t* act, participant_t* user, use_t* use,
                                  data::skill_record_t row, data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_drop_sacrifice(rules_table_t& rules);

}  // namespace plovik::battle::logic
