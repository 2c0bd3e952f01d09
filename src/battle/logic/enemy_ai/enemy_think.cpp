// The enemy decision.
#include "battle/logic/enemy_ai/enemy_think.h"

namespace plovik::battle::logic {

int32_t enemy_think(act::order_list_t&, std::shared_ptr<act::action_t>&, unit::unit_t&, int32_t,
                    unit::unit_t&, int32_t, bool, bool) {
  return 0;
}

}  // namespace plovik::battle::logic
