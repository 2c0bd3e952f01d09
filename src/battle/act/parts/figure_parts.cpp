#include "battle/act/parts/figure_parts.h"

#include "battle/act/parts/parts.h"
#include "battle/logic/support/angles.h"

namespace plovik::battle::act {

std::shared_ptr<part_t> make_figure_part(int32_t kind, motion_values_t& args, int32_t flags) {
  switch (kind) {
    case 1:
      return std::make_shared<step_t>(args, flags);
    case 2:
      return std::make_shared<damage_t>(args);
    case 12:
      return std::make_shared<warp_t>(args);
    case 14:
      return std::make_shared<user_move_t>(args);
    case 16:
      return std::make_shared<blow_t>(args);
    case 18:
      return std::make_shared<alpha_t>(args, flags);
    case 20:
      return std::make_shared<recipro_t>(args);
    case 21:
      return std::make_shared<scale_t>(args, flags);
    default:
      return nullptr;
  }
}

int32_t direction_of(int32_t dx, int32_t dz) {
  return direction_of_f(static_cast<float>(dx), static_cast<float>(dz));
}

}  // namespace plovik::battle::act
