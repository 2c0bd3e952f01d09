// The kinds that move units across the floor at once: warp and recall.
#pragma once

#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// The kind for a row of effect code 7 or 53; null for any other code.
kind_ptr make_displacement_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                                data::skill_record_t item);

}  // namespace plovik::battle::logic
