// The rules' name for the battle's area overlap: one definition, in the
// battle's grid geometry.
#pragma once

#include "battle/geometry/area_geometry.h"

namespace plovik::battle::logic {

using plovik::battle::areas_overlap;

}  // namespace plovik::battle::logic
