/*
 * Defines the single valet change counter, which starts at 0.
 */
#include "battle/unit/valet_generation.h"

namespace plovik::battle::unit {

uint32_t valet_generation = 0;

}  // namespace plovik::battle::unit
