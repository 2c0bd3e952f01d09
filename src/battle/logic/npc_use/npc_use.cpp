// The non-player use.
#include "battle/logic/npc_use/npc_use.h"

namespace plovik::battle::logic {

int32_t run_npc_use(act::order_list_t&, std::shared_ptr<act::action_t>&, unit::unit_t&, unit::unit_t&,
                    int32_t, warpable_t&, bool) {
  return 0;
}

}  // namespace plovik::battle::logic
