// An enemy's moves by where it stands: along a corridor away from its trail,
// towards the player on an alarmed floor, and out of a room by an exit it
// did not come in by.
#include <algorithm>
#include <cstdint>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/enemy_ai/enemy_context.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace rooms_local {

// Steps spent in rooms after which the remembered exits are cut down.
constexpr int32_t kRoomStepLimit = 100;

}  // namespace rooms_local
using namespace rooms_local;

namespace enemy_ai {

int32_t outside_rooms(context_t& c) {
  if (!c.log.trail.empty()) {
    c.log.goal = -1;
    return corridor_step(c.orders, c.unit, c.mode) ? acted(c) : final_result(c);
  }
  if (c.engage && c.log.stream0.next_real() < 0.5) {
    if (approach_step(c.orders, c.unit, c.mode, true, false, c.sees_someone, c.room, c.player.area()) != 0)
      return acted(c);
  } else if (flee_step(c.orders, c.unit, c.mode, c.player)) {
    return acted(c);
  }
  return final_result(c);
}

int32_t in_room(context_t& c, int32_t old_sight_memory) {
  if (c.engage && c.alarmed) return approach_targets(c) ? acted(c) : final_result(c);
  if (c.engage && old_sight_memory > 0 && c.player.pc_log) {
    const int32_t last_exit = c.player.pc_log->last_exit;
    if (last_exit != c.log.goal && is_exit_of(c, c.room, last_exit)) c.log.goal = last_exit;
  }
  return leave(c);
}

int32_t leave(context_t& c) {
  ai_t& log = c.log;
  if (++log.step_count >= kRoomStepLimit) {
    log.step_count = 0;
    if (!is_exit_of(c, c.room, log.goal)) log.goal = -1;
    if (log.goal == -1) {
      std::erase_if(log.exits, [&](int32_t cell) { return !is_exit_of(c, c.room, cell); });
    } else {
      log.exits.clear();
    }
  }
  return leave_room(c.orders, c.unit, c.mode, c.room) ? acted(c) : final_result(c);
}

}  // namespace enemy_ai
}  // namespace plovik::battle::logic
