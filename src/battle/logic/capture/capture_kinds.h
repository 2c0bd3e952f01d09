// The kind that turns a weakened enemy into a valet.
#pragma once

#include "battle/logic/use/action_base.h"
#include "battle/rules_link.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 11; null for any other code.
kind_ptr make_capture_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item);

// Fills the rules-table entries this folder serves.
void register_capture(rules_table_t& rules);

}  // namespace plovik::battle::logic
