// The valet decision.
#include "battle/logic/valet_ai/valet_think.h"

namespace plovik::battle::logic {

int32_t valet_think(act::order_list_t&, std::shared_ptr<act::action_t>&, unit::unit_t&, int32_t,
                    unit::unit_t&, int32_t, bool, bool) {
  return 0;
}

}  // namespace plovik::battle::logic
