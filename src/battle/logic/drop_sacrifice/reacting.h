// Whether a unit hit by a dropping or sacrifice row answers with a reaction.
#pragma once

#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/records.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

// The subject's race record (the unit's current race when the record names
// none) has bit 21 of its flags.
inline bool reacts(const act::subject_t& subject, unit::unit_t& unit) {
  return reacting_record(subject.subject_record ? subject.subject_record : unit.race);
}

}  // namespace plovik::battle::logic
