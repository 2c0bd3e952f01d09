// A valet's ways out: the step farthest from hostile units, and the catch-up
// of a valet that lost the line.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/logic/valet_ai/valet_context.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/random.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {

// Rates each candidate by the squared distance from its cell to the nearest hostile unit and tries
// the farthest first. A direction of -1 stands for staying. The caller's list is filled in and
// reordered.
bool safest_step(valet_context_t& context, std::vector<safe_candidate_t>& candidates) {
  if (candidates.empty()) return false;
  const area_t& area = context.valet.area();
  // With no hostile unit alive, all candidates keep this value and the shuffle alone decides.
  for (safe_candidate_t& candidate : candidates) candidate.distance = FLT_MAX;
  for (const auto& [id, unit] : context.battle.units) {
    if (!unit || unit->hp() < 1.0 || foe_flags(*unit) == 0) continue;
    const cell_t at{unit->area().x0, unit->area().y0};
    for (safe_candidate_t& candidate : candidates) {
      const stratum::grid_point_t step = stratum::dir_offset(candidate.dir);
      // Widened before the sum and difference, so that large coordinates cannot overflow 32 bits.
      const auto dx = static_cast<float>(int64_t{area.x0} + step.x - at.x);
      const auto dy = static_cast<float>(int64_t{area.y0} + step.y - at.y);
      candidate.distance = std::min(candidate.distance, dx * dx + dy * dy);
    }
  }
  // Has to come before the choice: min_element takes the first of equals, so the shuffle is what
  // makes ties random.
  Xorshift::shuffle(candidates, context.log.stream0);
  const auto farther = [](const safe_candidate_t& a, const safe_candidate_t& b) {
    return a.distance > b.distance;
  };
  // The comparison is reversed, so the minimum is the largest distance.
  const safe_candidate_t best = *std::min_element(candidates.begin(), candidates.end(), farther);
  if (best.dir == -1) return false;
  if (valet_step(context, best.dir)) return true;
  std::stable_sort(candidates.begin(), candidates.end(), farther);
  for (const safe_candidate_t& candidate : candidates) {
    // Staying beats every step sorted after it. With distances 9 for a step, 4 for staying and 1
    // for another step, a failed first step ends here and the last is not tried.
    if (candidate.dir == -1) return false;
    if (valet_step(context, candidate.dir)) return true;
  }
  return false;
}

// Returns the positive result of a skill use, -1 when a walk ended the decision, or 0 when the
// caller should go on.
int32_t catch_up(valet_context_t& context, bool skills) {
  unit::valet_unit_t& valet = context.valet;
  unit::unit_t& target = *context.target;
  const bool known = near_unit(valet, target, context.room, context.sight.radius, false);
  if (!context.corridor)
    return approach_step(context.orders, valet, context.mode, true, false, known, context.room,
                         target.area()) != 0
               ? -1
               : 0;
  bool blocked = false;
  if (approach_step(context.orders, valet, context.mode, true, true, known, -1, target.area(), &blocked) == 1)
    return -1;
  // A skill is considered only when the approach reported itself blocked; a use that gives nothing
  // falls through to the trail.
  if (blocked && skills && context.step_kind > 0 && unit::can_use_any_skill(valet)) {
    warpable_t request;
    if (const int32_t used = valet_use(context, request, false); used > 0) return used;
  }
  // A stay on the trail gives 0, so the last approach below is left out and the decision goes on.
  switch (trail_step(context.orders, valet, context.mode)) {
    case 1:
      return -1;
    case -1:
      return 0;
    default:
      return approach_step(context.orders, valet, context.mode, false, false, known, -1, target.area()) != 0
                 ? -1
                 : 0;
  }
}

}  // namespace plovik::battle::logic
