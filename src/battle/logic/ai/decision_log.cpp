// The turn-start reset of the decision logs.
#include "battle/logic/ai/decision_log.h"

namespace plovik::battle::logic {

void log_t::reset() { moved = 0; }

void ai_t::reset() {
  log_t::reset();
  used_skill = 0;
  moved_flag = 0;
}

}  // namespace plovik::battle::logic
