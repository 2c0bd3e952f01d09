// The flight of a thrown item's figure: lifted off the user, flown to the
// target in an arc that grows the figure with its height, then laid on its
// landing cell or erased.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <utility>

#include "battle/act/support/makers.h"
#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/act/units/compose.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace {

constexpr float kLiftHeight = 3.0f;
// A throw at most this high flies flat: no arc and no growing.
constexpr float kFlatHeight = 0.01f;
// An arc that ends short of the ground leaves the figure in the air; it is
// lowered then as after a flat throw.
constexpr double kFullArc = static_cast<double>(0.99f);
constexpr double kSubsideRate = 1.0;

// A throw across the screen grows the figure by 1.125 at its height, one
// along the screen's depth by 1.5, and between by the move's angle.
float arc_scale(const horizontal_t<int>& from, const horizontal_t<int>& to) {
  const double angle = std::atan2(std::abs(to.y - from.y), std::abs(to.x - from.x));
  return static_cast<float>(std::clamp(angle / (std::numbers::pi / 2.0) * 0.375 + 1.125, 1.125, 1.5));
}

}  // namespace

void compose_flight(flight_t& flight, Interface::interface_t& screen, timeline_t& timeline,
                    const timing_t& times) {
  const auto figure = static_cast<Interface::unit_id_t>(flight.item);
  const float height = flight.height;
  node_ptr lifted = timeline.b.at(times.release);
  lifted = driver::push(lifted, screen.set_actor_height(figure, kLiftHeight));
  lifted = driver::push(lifted, screen.callback(std::move(flight.held)));

  std::shared_ptr<int32_t> scaling;
  const bool arced = height > kFlatHeight;
  if (arced) {
    if (flight.start != flight.target) {
      scaling = make_token();
      driver::push(lifted, screen.hiscale(figure, scaling, height, arc_scale(flight.start, flight.target)));
    }
    driver::push(lifted, screen.toss(figure, height, times.flight, flight.duration));
  }
  node_ptr node = driver::push(lifted, screen.fly(figure, flight.target, times.flight));
  if (flight.gone == flight_t::kLanded) {
    if (!arced || flight.duration < kFullArc) node = driver::push(node, screen.subside(figure, kSubsideRate));
    node = driver::push(node, screen.place_actor(figure, flight.landing));
  } else {
    node = driver::push(node, screen.erase_actor(figure));
  }
  driver::push(node, screen.callback(std::move(scaling)));
}

}  // namespace plovik::battle::act
