// The user moves to its new cells during the action: the way takes 0.1 s a
// cell, by which every later time of the action moves, and the user waits
// in its ready pose while it goes.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/act/parts/parts.h"
#include "battle/act/support/look_at.h"
#include "battle/act/support/motion_values.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::act {

user_move_t::user_move_t(motion_values_t& args)
    : end_base_(args.next_int(1)), time_(args.next_double(0.0)), trail_(args.next_bool(false)) {}

void user_move_t::prepare(context_t&, action_t& action, double, timing_t& times) {
  const stratum::float_point_t from = stratum::center_of(action.user.area_before);
  const stratum::float_point_t to = stratum::center_of(action.user.area);
  const double cells = std::hypot(static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y));
  // This comes to 0.1 s a cell: centres 3 and 4 cells apart on the two axes are 5 cells away and
  // take 0.5 s.
  const double way = cells / 5.0 * 0.5;
  // Written as a negation so that a NaN way stops here too, as does a move of no distance; the
  // times then stay as they were.
  if (!(way > 0.0)) return;
  times.flight = way;
  // The release keeps the strike from before the shift, so it must be copied ahead of the loop
  // below, as must the old end that goes into the delay.
  times.release = times.strike;
  const double old_end = times.end;
  for (double* time : {&times.strike, &times.react, &times.recover, &times.finish, &times.end}) *time += way;
  times.delay = std::make_shared<timing_t::delay_t>(timing_t::delay_t{way, old_end, "READY"});
}

void user_move_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action,
                          double part_time, const timing_t& times, bool has_projectile) {
  if (has_projectile) return;
  const user_t& user = action.user;
  // The strike, reaction, recovery and end already include the way once prepare has run: a strike
  // of 0.4 moved by 0.5 gives 0.9, so a part starting at 0.2 with no extra time moves for 0.7.
  const double t = std::min(move_end_base(times, end_base_) + time_, times.end);
  const bool followed = (user.flags & 0x01) != 0;
  node_ptr node = nodes.first;
  if (followed) node = driver::push(node, screen.follow_actor(user.unit_id));
  node = driver::push(node, screen.move2(user.unit_id, first_cell(user.area), -1, trail_, t - part_time));
  if (!followed) return;
  node = driver::push(node, screen.clear_pending());
  // The move is given the area's first cell, but the look goes to the centre of the whole area,
  // which differs for a unit larger than one cell.
  driver::push(node, look_at_point(screen, stratum::center_of(user.area)));
}

}  // namespace plovik::battle::act
