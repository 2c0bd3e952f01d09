// Steps away from threats: each direction scored by its distance from the
// nearest-reaching threat, the farthest tried first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/npc_steps/step_lists.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace flee_steps_local {

struct flee_score_t {
  int32_t dir = 0;
  float score = 0.0f;
};

// The largest distance of the step from the threats: Chebyshev in a room,
// Manhattan in a corridor. A NaN distance (an unset point) never counts.
float flee_score(stratum::float_point_t u, stratum::grid_point_t step, bool in_room,
                 std::span<const stratum::float_point_t> threats) {
  float score = -std::numeric_limits<float>::infinity();
  for (const stratum::float_point_t& p : threats) {
    const float dx = std::fabs(static_cast<float>(step.x) + u.x - p.x);
    const float dy = std::fabs(static_cast<float>(step.y) + u.y - p.y);
    const float distance = in_room ? (dx < dy ? dy : dx) : dx + dy;
    if (distance > score) score = distance;
  }
  return score;
}

bool flee_points(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                 std::span<const stratum::float_point_t> threats) {
  ai_t* log = npc_log(unit);
  if (threats.empty() || !log) return false;
  const stratum::float_point_t u = stratum::center_of(unit.area());
  const bool in_room = npc_steps::room_of_unit(unit) != -1;
  npc_steps::small_list_t<flee_score_t, 8> scores;
  for (int32_t d = 0; d < 8; ++d) scores.push({d, flee_score(u, stratum::dir_offset(d), in_room, threats)});
  Xorshift::shuffle(scores.view(), log->stream0);
  npc_steps::stable_order(scores.view(),
                          [](const flee_score_t& a, const flee_score_t& b) { return a.score > b.score; });
  return npc_steps::try_directions<flee_score_t>(orders, unit, *log, m, scores.view()) == 1;
}

}  // namespace flee_steps_local
using namespace flee_steps_local;

bool flee_from_points(act::order_list_t& orders, unit::unit_t& unit, int32_t m,
                      const std::vector<stratum::float_point_t>& threats) {
  return flee_points(orders, unit, m, threats);
}

bool flee_step(act::order_list_t& orders, unit::unit_t& unit, int32_t m, unit::unit_t& threat) {
  // Kept between calls so the points are gathered without allocating.
  static thread_local std::vector<stratum::float_point_t> points;
  points.clear();
  points.push_back(stratum::center_of(threat.area()));
  if (unit.owner)
    unit.owner->for_each_unit([&](const system_t::implement_t::valet_ptr& valet) {
      points.push_back(stratum::center_of(valet->area()));
    });
  return flee_points(orders, unit, m, points);
}

}  // namespace plovik::battle::logic
