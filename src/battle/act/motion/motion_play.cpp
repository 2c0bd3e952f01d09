// A row's parts on one action: the lists that play for it, the prepare loop
// over the action's times and the compose loop over its timeline.
#include <algorithm>
#include <cmath>

#include "battle/act/context/context.h"
#include "battle/act/motion/motion_table.h"
#include "battle/act/motion/unit_reads.h"
#include "battle/act/timeline/timeline.h"
#include "battle/logic/orders/act_action.h"

namespace plovik::battle::act {

namespace {

// A time that is no finite number (a damaged motion's marks) counts as the
// timeline's base: the parts there compose on the base nodes and move the
// times as at 0, never through a wait of NaN.
double part_time(const timing_t& times, int32_t selector, double offset) {
  const double t = time_of(times, selector, offset);
  return std::isfinite(t) ? t : 0.0;
}

}  // namespace

std::array<const part_times_t*, 3> chosen_lists(const motion_t& row, const action_t& action) {
  return {&row.lists[motion_t::kAlways],
          &row.lists[action.target_count >= 2 ? motion_t::kManyTargets : motion_t::kOneTarget],
          &row.lists[user_engaged(action) ? motion_t::kUserEngaged : motion_t::kUserIdle]};
}

void prepare_motion_parts(const motion_t& row, context_t& context, action_t& action, timing_t& times) {
  if (row.moves_user)
    for (const part_times_t* list : chosen_lists(row, action))
      for (const auto& [selector, offsets] : *list)
        for (const auto& [offset, parts] : offsets) {
          const double x = part_time(times, selector, offset);
          for (const auto& part : parts) part->prepare(context, action, x, times);
        }
  const double t = part_time(times, row.own_selector, row.own_time);
  if (t > times.finish) {
    times.finish = t;
    times.recover = std::max(times.recover, t);
    times.end = std::max(times.end, t);
  }
}

void compose_motion_parts(const motion_t& row, context_t& context, action_t& action, const timing_t& times,
                          bool has_projectile) {
  if (!action.timeline || !context.interface) return;
  timeline_t& timeline = *action.timeline;
  Interface::interface_t& screen = *context.interface;
  for (const part_times_t* list : chosen_lists(row, action)) {
    node_pair_t nodes{timeline.a.base(), timeline.b.base()};
    double previous = 0.0;
    for (const auto& [selector, offsets] : *list)
      for (const auto& [offset, parts] : offsets) {
        const double e = part_time(times, selector, offset);
        if (e != previous) {
          nodes = e > 0.0 ? timeline.nodes_at(e) : node_pair_t{timeline.a.base(), timeline.b.base()};
          previous = e;
        }
        for (const auto& part : parts) part->compose(nodes, screen, action, e, times, has_projectile);
      }
  }
}

}  // namespace plovik::battle::act
