// The kinds that change a unit's level, seal or unseal worn equipment, and identify the bag's items.
#pragma once

#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 8, 9 or 36; null for any other code.
kind_ptr make_level_curse_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                               data::skill_record_t item);

}  // namespace plovik::battle::logic
