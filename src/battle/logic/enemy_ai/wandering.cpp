// An enemy wandering in a room: circling it goal after goal, one quarter
// turn at a time, for a length drawn when it comes in.
#include <algorithm>
#include <cstdint>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/enemy_ai/enemy_context.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/sight/sight.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace wandering_local {

// Bit of the unit record's byte 72: the unit wanders one step at a time.
constexpr uint8_t kOneStepWanderer = 0x01;

bool one_step_wanderer(unit::unit_t& unit) {
  return unit.race && (unit.race.flags(unit::record_byte::kUnit72) & kOneStepWanderer);
}

// The cell the unit came from when it has just entered the room: the newest
// trail cell outside `room`, else the one before it.
bool just_entered(enemy_ai::context_t& c) {
  const cell_queue_t& trail = c.log.trail;
  if (trail.size() >= 2) {
    const int32_t from = enemy_ai::room_at(c, trail[0]) != c.room ? trail[0] : trail[1];
    return enemy_ai::room_at(c, from) == -1;
  }
  return trail.empty() && c.log.wander == 0;
}

// A goal outside the room, or on or next to the unit, is worn out.
bool goal_worn(enemy_ai::context_t& c, int32_t goal) {
  if (goal == -1) return false;
  if (enemy_ai::room_at(c, goal) != c.room) return true;
  const stratum::grid_point_t p = stratum::cell_point(static_cast<stratum::grid_no>(goal));
  const area_t& a = c.unit.area();
  return p.x >= a.x0 - 1 && p.x < a.x1 + 1 && p.y >= a.y0 - 1 && p.y < a.y1 + 1;
}

// The point a quarter of the way along an axis of `length` cells from
// `origin`, or three quarters with `far`; truncated towards zero.
int32_t quarter(int32_t origin, int32_t length, bool far) { return origin + (far ? 3 * length : length) / 4; }

int32_t clamp_side(int32_t t, int32_t centre, int32_t low, int32_t high_exclusive) {
  return t < centre ? std::max(t, low) : std::min(t, high_exclusive - 1);
}

}  // namespace wandering_local
using namespace wandering_local;

int32_t new_wander(bool one_step, Xorshift::xorshift_t<64>& stream) {
  int32_t length = one_step ? 1 : 10 + static_cast<int32_t>(Xorshift::uniform_below(stream, 21));
  if (stream.next_real() < 0.5) length = -length;
  return length;
}

stratum::grid_point_t wander_goal(const stratum::grid_rect_t& room, stratum::grid_point_t position,
                                  int32_t wander, Xorshift::xorshift_t<64>& stream) {
  const int32_t w = room.x1 - room.x0;
  const int32_t h = room.y1 - room.y0;
  const int32_t cx = room.x0 + w / 2;
  const int32_t cy = room.y0 + h / 2;
  int32_t sx = position.x >= cx ? 1 : -1;
  int32_t sy = position.y >= cy ? 1 : -1;
  // The axes cross: the side the unit is on along one axis picks the target
  // along the other, which carries it a quarter turn round.
  if (wander > 0)
    sy = -sy;
  else
    sx = -sx;
  int32_t ty = quarter(room.y0, h, sx >= 0);
  int32_t tx = quarter(room.x0, w, sy >= 0);
  ty += Xorshift::uniform_between(stream, -1, 1);
  tx += Xorshift::uniform_between(stream, -1, 1);
  return {clamp_side(tx, cx, room.x0, room.x1), clamp_side(ty, cy, room.y0, room.y1)};
}

namespace enemy_ai {

int32_t wander(context_t& c) {
  ai_t& log = c.log;
  if (c.room == -1 || c.alarmed) {
    log.wander = 0;
    return 0;
  }
  if (just_entered(c)) log.wander = new_wander(one_step_wanderer(c.unit), log.stream0);
  if (log.wander == 0) return 0;

  if (goal_worn(c, log.goal)) log.goal = -1;
  if (log.goal == -1 && c.battle.stratum) {
    const area_t& a = c.unit.area();
    const stratum::grid_point_t goal =
        wander_goal(c.battle.stratum->room_rect(c.room), {a.x0, a.y0}, log.wander, log.stream0);
    log.goal = stratum::cell_index(goal);
  }

  log.wander += log.wander > 0 ? -1 : 1;
  const int32_t aim = log.goal;
  if (log.wander == 0) {
    // The last step still aims at the old goal.
    log.goal = -1;
    log.step_count = 0;
    log.exits.clear();
  }
  if (aim != -1) {
    const int32_t kept = log.goal;
    const bool moved = step_toward_cell(c.orders, c.unit, c.mode, false, 1,
                                        stratum::cell_point(static_cast<stratum::grid_no>(aim)));
    log.goal = kept;
    if (moved) {
      chase_after(c, 0, 2);
      ++log.step_count;
      return -1;
    }
  }
  if (log.wander == 0) chase_after(c, 0, 2);
  return 0;
}

}  // namespace enemy_ai
}  // namespace plovik::battle::logic
