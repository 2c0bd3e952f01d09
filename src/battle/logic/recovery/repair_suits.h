// The decisions' test of a recovery row (code 3): whether a candidate is
// worth healing.
#pragma once

#include <cstdint>

#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

// 0 a good target, 2 considered but not good; the previous verdict is not
// read. A chance between the settled bounds is drawn from the user's
// decision-log extra stream.
int32_t repair_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row, int32_t previous);

// Puts the test into the decisions' evaluator table.
void register_repair_suits();

}  // namespace plovik::battle::logic
