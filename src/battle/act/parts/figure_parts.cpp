// The figure kinds of the motion table. Until they are built no code makes
// a part: a row plays its presentation parts alone.
#include <cstdint>
#include <memory>

#include "battle/act/motion/kinds.h"

namespace plovik::battle::act {

std::shared_ptr<part_t> make_figure_part(int32_t kind, motion_values_t& args, int32_t flags) {
  (void)kind, (void)args, (void)flags;
  return nullptr;
}

}  // namespace plovik::battle::act
