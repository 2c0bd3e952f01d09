// The rule kind of each effect code, the rows the resolution builds for the
// kinds it adds itself, and the two kinds that only take part (codes 24, 65).
#pragma once

#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// The kind for the row's effect code, or null for a code without one.
kind_ptr make_logic_action(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                           data::skill_record_t item);

// The rows of the kinds the resolution adds: every field zero but the type,
// byte 80 bit 5, the first integer parameter 0, the other four unset and the
// four reals NaN. Built once, kept for the program's life.
data::skill_record_t inflict_row();        // type 28
data::skill_record_t bad_condition_row();  // type 60
data::skill_record_t hug_row();            // type 64

// Code 24: takes part without changing anything.
class mutant_t : public action_t {
 public:
  using action_t::action_t;
};

// Code 65: takes part without changing anything; its row is a hint for the
// decisions' usefulness test.
class usage_rate_t : public action_t {
 public:
  using action_t::action_t;
};

}  // namespace plovik::battle::logic
