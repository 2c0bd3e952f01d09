// Knock-back: each pushed subject flies from its area before the action to
// its area after, and every unit it crashed into moves on in turn once the
// chain reaches it. The chain's time pushes the action's strike and end.
#include <cmath>

#include "battle/act/parts/figure_parts.h"
#include "battle/act/parts/parts.h"
#include "battle/act/support/motion_values.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::act {
namespace blow_part {

constexpr double kCrashLead = 0.05;  // a crash shows this share of its segment early
constexpr float kBumpHop = 2.0f;
constexpr double kBumpBack = 0.1;

double squared(horizontal_t<int> a, horizontal_t<int> b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dz = static_cast<double>(b.y) - a.y;
  return dx * dx + dz * dz;
}

// The direction of a segment: that of its cells, else the one before.
int32_t heading(horizontal_t<int> a, horizontal_t<int> b, int32_t before) {
  return a == b ? before : direction_of(b.x - a.x, b.y - a.y);
}

}  // namespace blow_part

// One mover of a chain: its unit, its cells before and after, its result.
struct blow_t::segment_t {
  unit::unit_id_t unit_id;
  horizontal_t<int> from;
  horizontal_t<int> to;
  const result_record_t* record;
  int32_t direction_before;
};

blow_t::blow_t(motion_values_t& args)
    : time_per_cell_(static_cast<float>(args.next_double(0.0))),
      face_push_(args.next_bool(false)),
      cube_root_(args.next_bool(false)) {}

double blow_t::cells(horizontal_t<int> a, horizontal_t<int> b) const {
  using namespace blow_part;
  const double way = std::sqrt(squared(a, b));
  return cube_root_ ? std::cbrt(way) : way;
}

double blow_t::flight_time(horizontal_t<int> a, horizontal_t<int> b, int32_t direction) const {
  const horizontal_t<int> step = stratum::dir_offset(direction);
  const double length = std::sqrt(static_cast<double>(step.x * step.x + step.y * step.y));
  return length * kBumpCells * 0.05 + time_per_cell_ * cells(a, b);
}

double blow_t::chain_time(subject_t& subject) const {
  using namespace blow_part;
  horizontal_t<int> from = first_cell(subject.area_before);
  horizontal_t<int> to = first_cell(subject.area_after);
  if (!subject.pileup)
    return subject.main_result ? flight_time(from, to, heading(from, to, subject.turned)) + kBumpHold : 0.0;

  const result_record_t* record = subject.main_result.get();
  int32_t direction = subject.turned;
  double running = 0.0;
  for (pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
    direction = heading(from, to, direction);
    double share = 1.0;
    double segment = 0.0;
    if ((!record || !record->crash) && from != to) {
      // The mover meets this unit on its way: the time to the unit's cell,
      // by its share of the squared distances to the segment's ends.
      const horizontal_t<int> met = first_cell(pile->before);
      const double l = squared(met, from);
      const double m = squared(met, to);
      share = l + m > 0.0 ? l / (l + m) : 1.0;
      segment = time_per_cell_ * cells(from, to) * share;
    } else {
      segment = flight_time(from, to, direction);
    }
    running += segment;
    pile->flight_time = segment;
    pile->path_share = share;
    pile->crash_time = running;
    pile->second_time = running + kBumpHold - kCrashLead * segment;
    running += kBumpHold;
    from = first_cell(pile->before);
    to = first_cell(pile->after);
    record = pile->main_result.get();
  }
  return running;
}

void blow_t::prepare(context_t&, action_t& action, double, timing_t& times) {
  for (subject_t& subject : action.subjects) {
    const double total = chain_time(subject);
    times.strike += total;
    times.end += total;
  }
}

int32_t blow_t::run_segment(Interface::interface_t& screen, const node_ptr& node,
                            const segment_t& segment) const {
  using namespace blow_part;
  const int32_t direction = heading(segment.from, segment.to, segment.direction_before);
  const double flight = flight_time(segment.from, segment.to, direction);
  const bool moved = segment.from != segment.to;
  if (!segment.record || (!segment.record->crash && moved)) {
    driver::push(node, screen.move2(segment.unit_id, segment.to, face_push_ ? direction : -1, false, flight));
    return direction;
  }
  // A crash (or a blow that moves nothing): the figure runs past its cell
  // and springs back onto it.
  node_ptr from = node;
  if (face_push_) from = driver::push(from, screen.turn_actor(segment.unit_id, direction, false, false));
  driver::push(from, screen.step(segment.unit_id, segment.to, direction, kBumpHop,
                                 static_cast<float>(kBumpCells), flight, flight + kBumpHold, kBumpBack));
  return direction;
}

void blow_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                     const timing_t&, bool) {
  for (const subject_t& subject : action.subjects) {
    int32_t direction = subject.turned;
    if (subject.main_result || subject.area_after != subject.area_before) {
      direction = run_segment(screen, nodes.first,
                              {subject.unit_id, first_cell(subject.area_before),
                               first_cell(subject.area_after), subject.main_result.get(), subject.turned});
    } else if (subject.turned != -1) {
      driver::push(nodes.first, screen.turn_actor(subject.unit_id, subject.turned, false, false));
    }
    for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
      node_ptr node = nodes.first;
      if (pile->crash_time > 0.0) {
        node = wait_after(screen, node, pile->crash_time);
        node = driver::push(node, screen.play_se("sb005", 1.0f));
      }
      direction = run_segment(
          screen, node,
          {pile->unit_id, first_cell(pile->before), first_cell(pile->after), pile->main_result.get(), direction});
    }
  }
}

}  // namespace plovik::battle::act
