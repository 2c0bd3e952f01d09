// The screen's answer to the act layer's effect timing: the effect tables'
// own.
#include "battle/interface/effects/effects.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

std::array<double, 4> screen_t::effect_timing(int32_t effect_id, area_t user, float_point_t target) {
  return Interface::effect_timing(effect_id, user, target);
}

}  // namespace plovik::Interface
