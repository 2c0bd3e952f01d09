#include "battle/interface/warp/executor.h"

namespace plovik::Interface {

std::shared_ptr<warp_t::executor_t> executor_for(warp_t&, actor_t&) { return {}; }

}  // namespace plovik::Interface
