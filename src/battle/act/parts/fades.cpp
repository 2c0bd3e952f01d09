// Timed opacity and size changes of the chosen figures, beside the figures'
// moves on the second queue.
#include <algorithm>
#include <vector>

#include "battle/act/parts/parts.h"
#include "battle/act/support/motion_values.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace fade_parts {

// A negative grow or shrink time is a share of the duration.
double share_of(double duration, double time) { return time < 0.0 ? -duration * time : time; }

}  // namespace fade_parts

// Members are initialized in the order the class declares them, and each reads the next argument,
// so reordering the fields would change which argument each one gets.
alpha_t::alpha_t(motion_values_t& args, int32_t flags)
    : level_(args.next_double(0.0)),
      end_time_(args.next_double(0.0)),
      rise_time_(args.next_double(0.0)),
      fall_time_(args.next_double(0.0)),
      groups_(figure_groups_t::for_fade(flags)) {}

void alpha_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                      const timing_t&, bool) {
  std::vector<unit::unit_id_t> units;
  chosen_units(action, groups_, units);
  // Every fade hangs on the same node instead of following the last one, so the figures change
  // side by side.
  for (const unit::unit_id_t unit : units)
    driver::push(nodes.second, screen.time_alpha(unit, level_, end_time_, rise_time_, fall_time_));
}

scale_t::scale_t(motion_values_t& args, int32_t flags)
    : target_(args.next_double(0.0)),
      duration_(args.next_double(0.0)),
      grow_time_(args.next_double(0.0)),
      shrink_time_(args.next_double(0.0)),
      groups_(figure_groups_t::for_fade(flags)) {}

void scale_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                      const timing_t&, bool) {
  using namespace fade_parts;
  // With a duration of 2.0, a time of -0.25 becomes 0.5 while 0.3 stays 0.3.
  const double grow = share_of(duration_, grow_time_);
  const double shrink = share_of(duration_, shrink_time_);
  std::vector<unit::unit_id_t> units;
  chosen_units(action, groups_, units);
  for (const unit::unit_id_t unit : units) {
    driver::push(nodes.second, screen.scale_actor(unit, static_cast<float>(target_), grow));
    // This wait runs beside the growth, not after it, so the return ends with the duration: 2.0
    // with a shrink of 0.5 waits 1.5. A shrink longer than the duration starts at once and ends
    // after it.
    const node_ptr back = wait_after(screen, nodes.second, std::max(duration_ - shrink, 0.0));
    // The return goes to size 1, not to a size remembered from before.
    driver::push(back, screen.scale_actor(unit, 1.0f, shrink));
  }
}

}  // namespace plovik::battle::act
