// Apart from the field code: the display-mode header's names collide with the
// environment record's, so this file sees only the settings.
#include "field/field_reduce.h"

#include <algorithm>
#include <cstdint>

#include "app/device/display_modes.h"
#include "app/device/shader_support.h"

uint32_t FieldReduceDivisor() { return static_cast<uint32_t>(std::max(1, Pow2(FieldReduce))); }

uint32_t CharReduceDivisor() { return static_cast<uint32_t>(std::max(1, Pow2(CharReduce))); }
