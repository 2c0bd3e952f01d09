/*
 * Trades the places of a size-1 user and an adjacent target that may span several cells.
 * Destinations are worked out axis by axis, tested on the grid with both units lifted off it, and
 * only then does apply move anyone. swap_worth runs the same refusal and fit tests but leaves both
 * units where they were, so its answer follows the same rules as apply.
 */
#include <utility>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/movement/movement_steps.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace {

// Where a user at u and a target spanning t0..t1-1 go on one axis.
std::pair<int32_t, int32_t> axis_destinations(int32_t u, int32_t t0, int32_t t1) {
  if (t1 - t0 == 1) return {t0, u};
  // The user lands on the target's far edge: u = 4 against 5..6 gives 6 for the user and 4 for the
  // target, which then covers 4..5.
  if (u < t0) return {t1 - 1, u};
  // From the other side the target shifts by one: u = 7 against 5..6 gives 5 and 6, so the target
  // covers 6..7.
  if (u > t1 - 1) return {t0, t0 + 1};
  return {u, t0};
}

// Why a swap cannot even be tried.
bool swap_refused(unit::unit_t& user, unit::unit_t& target) {
  return &user == &target || target.race_flag() || holds_partner(user) || holds_partner(target) ||
         !areas_adjacent(user.area(), target.area()) || user.size != 1;
}

placement_t placement_of(const unit::unit_t& unit) {
  placement_t request;
  request.record = unit.race ? unit.race.data() : nullptr;
  request.size = unit.size;
  request.kind = unit.race ? unit.race.type() : 0;
  return request;
}

// Both destinations take their unit with the two units lifted off the grid.
bool destinations_fit(unit::unit_t& user, unit::unit_t& target, cell_t to_user, cell_t to_target) {
  if (!user.owner) return false;
  const cell_t user_was = top_left(user);
  const cell_t target_was = top_left(target);
  // Both leave the grid before either test, or each could block the other's destination.
  put_unit(user, {-100, -100});
  put_unit(target, {-100, -100});
  const bool fits = can_place(placement_of(user), *user.owner, to_user) &&
                    can_place(placement_of(target), *user.owner, to_target);
  put_unit(user, user_was);
  put_unit(target, target_was);
  return fits;
}

}  // namespace

std::pair<cell_t, cell_t> swap_destinations(const unit::unit_t& user, const unit::unit_t& target) {
  const area_t& t = target.area();
  const cell_t u = top_left(user);
  const auto [ux, tx] = axis_destinations(u.x, t.x0, t.x1);
  const auto [uy, ty] = axis_destinations(u.y, t.y0, t.y1);
  return {{ux, uy}, {tx, ty}};
}

bool swap_t::apply(act::subject_t& subject, participant_t& target) {
  if (!user || !user->unit_ptr || !target.unit_ptr || !act) return false;
  unit::unit_t& mover = *user->unit_ptr;
  unit::unit_t& other = *target.unit_ptr;
  if (swap_refused(mover, other)) return false;
  const auto [to_user, to_target] = swap_destinations(mover, other);
  if (!destinations_fit(mover, other, to_user, to_target)) return false;

  // Settled before anyone moves, because the direction is taken from the areas still held; a
  // nonzero param(0) keeps the user's facing instead.
  const int32_t facing = row.param(0) != 0 ? mover.dir : direction_between_areas(mover.area(), other.area());
  if (to_user != top_left(mover)) {
    put_unit(mover, to_user);
    mover.dir = facing;
    act->user.area = mover.area();
    if (row.param(1) != 0)
      act->push<act::dash_actor_t>(mover.id(), facing, to_user.x, to_user.y, (ally_flags(mover) & 0x01) != 0);
    follow_hug_partner_in_action(*act, mover);
  }
  if (to_target != top_left(other)) {
    other.dir = turned_around(facing);
    put_unit(other, to_target);
    // Copied after the move, so the subject carries the target's new area.
    subject.facing = other.dir;
    subject.area_after = other.area();
  }
  return true;
}

int32_t swap_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t) {
  if (swap_refused(user, target)) return 2;
  const auto [to_user, to_target] = swap_destinations(user, target);
  // 0 when the swap can go ahead, 2 when it cannot.
  return destinations_fit(user, target, to_user, to_target) ? 0 : 2;
}

}  // namespace plovik::battle::logic
