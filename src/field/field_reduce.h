// The texture size divisors of the reduction settings, for loads that honour
// them: max(1, 2^"FieldReduce") for fields, their targets and effects, and
// max(1, 2^"CharReduce") for characters and projectiles.
#pragma once

#include <cstdint>

uint32_t FieldReduceDivisor();
uint32_t CharReduceDivisor();
