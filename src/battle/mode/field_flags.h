// The flags word of the floor grid's field row (its bytes 28 to 31).
#pragma once

#include <cstdint>

#include "data/records.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

// 0 while no floor is built.
inline uint32_t field_flags(const stratum::stratum_t& floor) {
  const stratum::implement_t* built = floor.implementation();
  if (!built) return 0;
  return data::field_record_t(built->field.data()).flags();
}

}  // namespace plovik::battle
