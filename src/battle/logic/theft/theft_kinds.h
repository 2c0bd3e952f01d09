// The kinds that take something from their target: an item, money, removable passives.
#pragma once

#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 23, 37 or 62; null for any other code.
kind_ptr make_theft_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                         data::skill_record_t item);

}  // namespace plovik::battle::logic
