// The valet decision: the line behind the player, the trails, the catch-up,
// the skill use and the moves that keep it beside its target and out of
// danger.
#include "battle/logic/valet_ai/valet_think.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/turn/turn_steps.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/logic/valet_ai/valet_context.h"
#include "battle/logic/warp/warp_request.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::logic {
namespace {

// A unit with this passive does not go looking for something to strike.
constexpr int32_t kNoStrikePassive = 52;
// The step kind of the turn's warp round.
constexpr int32_t kWarpKind = 3;

// Whether a position record waits for this valet: for the warp round the
// predecessor's map entry, otherwise the player's single record.
struct pending_t {
  bool pending = false;
  bool by_map = false;
};

pending_t pending_record(const valet_context_t& context) {
  const data::dung2_t& run = data::dung2();
  if (context.step_kind == kWarpKind) {
    const auto* before = dynamic_cast<const unit::valet_unit_t*>(context.target.get());
    const bool by_map =
        before && run.find_pair(before->race_id()) != nullptr && context.log.run_mark_b != run.fifth_value;
    return {by_map, by_map};
  }
  return {run.flag && run.fourth_value != context.log.run_mark_a, false};
}

bool log_moved(unit::unit_t& unit) {
  const auto* log = static_cast<const log_t*>(unit::decision_log_of(unit).get());
  return log && log->moved;
}

// The valet still stands where it stood when its target last moved; a
// leader cell that no longer matches is forgotten.
bool still_behind(valet_context_t& context) {
  const auto cell = static_cast<uint32_t>(cell_of(*context.target));
  if (context.log.leader_cell == cell) return true;
  context.log.leader_cell = UINT32_MAX;
  return false;
}

warpable_t use_request(valet_context_t& context, const pending_t& records) {
  const auto self = std::static_pointer_cast<unit::unit_t>(context.valet.shared_from_this());
  if (records.by_map) return warpable_t::towards_predecessor(context.target, self);
  if (context.step_kind < 2 && records.pending)
    return warpable_t::towards_record(
        std::static_pointer_cast<unit::unit_t>(context.player.shared_from_this()), self);
  return warpable_t{};
}

// Among the steps that keep it beside its target, and staying, the one
// farthest from danger.
bool keep_beside(valet_context_t& context) {
  unit::valet_unit_t& valet = context.valet;
  const int32_t test = valet_step_test(context.mode);
  std::vector<safe_candidate_t> candidates;
  for (int32_t d = 0; d < 8; ++d) {
    const stratum::grid_point_t step = stratum::dir_offset(d);
    if (follow_adjacent(context.target->area(), offset_area(valet.area(), step.x, step.y),
                        context.corridor) &&
        can_step(valet, d, test))
      candidates.push_back({d, 0.0f});
  }
  candidates.push_back({-1, 0.0f});
  return safest_step(context, candidates);
}

}  // namespace

int32_t valet_think(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                    int32_t mode, unit::unit_t& player, int32_t step_kind, bool may_use, bool may_move) {
  auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit);
  if (!valet || !valet->owner) return 0;
  ai_t* log = turn_log(unit);
  if (!log) return 0;
  valet_context_t context = make_valet_context(orders, action, *valet, *log, player, mode, step_kind);
  unit::unit_t& target = *context.target;
  const pending_t records = pending_record(context);
  bool can_move = may_move && step_kind != 1 && unit::can_act(*valet);
  const bool free = can_move && valet->ai_flag() == 0;

  // The warp round is only for a valet with a record waiting; it does not walk.
  if (step_kind == kWarpKind) {
    if (!may_use || !records.pending) return 0;
    can_move = false;
  }

  // The line: into the footsteps of the units ahead and of the target, then
  // off a shared cell.
  const std::vector<std::shared_ptr<unit::unit_t>> ahead = valets_ahead(context.battle, *valet, player);
  const cell_t own{valet->area().x0, valet->area().y0};
  const bool on_target = area_contains(target.area(), own);
  if (can_move && (!ahead.empty() || !records.pending)) {
    for (const auto& unit_ahead : ahead)
      if (follow_footstep(context, *unit_ahead, true) != 0) return -1;
    if (!on_target && follow_footstep(context, target, false) != 0) return -1;
    if (!ahead.empty() && place_near_player(context)) return -1;
  }

  const bool adjacent = follow_adjacent(target.area(), valet->area(), context.corridor);
  const bool blind = context.sight.blind;
  const bool lost = (log->ai_flag < 0 && chebyshev(target.area(), valet->area()) > 2) || blind;
  // Beside a target that has not moved (or in the extra round) the valet
  // keeps its place for this decision.
  bool holds = false;
  if ((adjacent || step_kind == 1) && ((ahead.empty() && !log_moved(target)) || mode == 2)) {
    holds = true;
    can_move = false;
  } else if (!lost) {
    const bool strike_in_room = context.room != -1 && kind94_target(*valet, context.sight);
    const bool still = still_behind(context);
    const bool trails =
        (!strike_in_room && !still) || on_target || !areas_adjacent(target.area(), valet->area());
    if (trails && can_move && follow_trails(context, strike_in_room)) return -1;
  }

  const int32_t state = valet->ai_flag();
  if (state < 0) return 0;
  if (state > 0) can_move = false;

  const bool sacrifice = valet_sacrifice_held(context);
  const bool skills =
      ((may_use && mode != 2) || !log->moved_flag2) && (step_kind != kWarpKind || records.pending);
  if (lost && can_move && step_kind > 1 && !adjacent && !blind)
    if (const int32_t result = catch_up(context, skills && !sacrifice); result != 0) return result;

  const bool skip_use = step_kind < 2 && (!records.pending || !ahead.empty()) && !adjacent &&
                        !kind94_target(*valet, context.sight);
  const bool at_use = skills && !skip_use;
  if (at_use && !sacrifice && ahead.empty() && step_kind >= 1 && unit::can_use_any_skill(*valet)) {
    warpable_t request = use_request(context, records);
    if (const int32_t result = valet_use(context, request, records.pending); result > 0) return result;
  }

  if (can_move || (step_kind > 1 && free && !holds) || (can_move && !ahead.empty())) {
    const bool avoids = valet->has_passive(kNoStrikePassive) || sacrifice;
    if (!blind && !avoids && seek_attack_place(context)) return -1;
    if (adjacent && (avoids || record_timid(*valet) || ahead.empty()) && keep_beside(context)) return -1;
    if (can_move && step_kind > 1 && !adjacent) {
      if (!blind) {
        if (step_by_facing(context)) return -1;
      } else if (!context.corridor) {
        if (const int32_t result = catch_up(context, skills && !sacrifice); result != 0) return result;
      }
    }
  }

  if (at_use && !sacrifice && step_kind > 0 && unit::can_use_any_skill(*valet)) {
    warpable_t request;
    if (const int32_t result = valet_use(context, request, false); result > 0) return result;
  }
  return 0;
}

}  // namespace plovik::battle::logic
