/*
 * Turns a suborder's moment number into a node its commands can hang on. run_timed passes the
 * order's number through moment_time, fetches the node for that time on half B and hands it to the
 * order's own fire. The times are read during the run, so they must be settled before it.
 */
#include "battle/act/suborders/moment.h"

#include <cmath>

#include "battle/act/suborders/suborders.h"

namespace plovik::battle::act {

namespace moment_local {

// Moment 8: one frame of 1/30 s after the end.
constexpr double kFrameAfterEnd = 0.03333333333333333;
constexpr float kFullAuraStrength = 1.0f;

}  // namespace moment_local

double moment_time(const timing_t& times, int32_t moment) {
  switch (moment) {
    case 1:
      return times.strike;
    case 2:
      return times.release;
    case 3:
      return times.react;
    case 4:
      return times.late;
    case 5:
      return times.recover;
    case 6:
      return times.finish;
    case 7:
      return times.end;
    case 8:
      return times.end + moment_local::kFrameAfterEnd;
    default:
      return 0.0;
  }
}

node_ptr node_at(timeline_t::half_t& half, double t) {
  if (std::isnan(t)) return half.base();
  return half.at(t);
}

// The half keys its nodes by the exact double, so the neighbouring value gets a wait of its own; 0
// stays 0 and shares the node there.
double just_before(double t) { return std::nextafter(t, 0.0); }

std::vector<std::pair<int32_t, float>> aura_requests_of(const std::vector<int32_t>& ids) {
  std::vector<std::pair<int32_t, float>> requests;
  requests.reserve(ids.size());
  for (const int32_t kind : ids) requests.emplace_back(kind, moment_local::kFullAuraStrength);
  return requests;
}

void run_timed(timing_suborder_t<0>& order, Interface::interface_t& screen, timeline_t& timeline,
               const timing_t& times) {
  order.fire(screen, node_at(timeline.b, moment_time(times, order.timing)));
}

}  // namespace plovik::battle::act
