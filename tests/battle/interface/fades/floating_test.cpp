// The bob of a hovering figure.
#include "battle/interface/fades/floating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "battle/interface/actor/actor.h"
#include "fades_fixture.h"

namespace fades_test {

using Floating = FadesFixture;

// Steps a hovering figure and checks its centre height against 1.1 - cos(t), where t is the live
// time since the bob was switched on. Paused and inactive frames must leave t alone. The later
// steps build on the time already spent, so a frame added or removed shifts the heights expected
// after it.
TEST_F(Floating, BobsBetweenATenthAndTwoPointOneUnitsOnLiveFramesOnly) {
  actor->set_floating(true);
  ASSERT_TRUE(actor->floating);
  const double pi = std::numbers::pi;
  step(live(pi / 2));
  const float quarter = actor->centre_offset.y;
  EXPECT_NEAR(quarter, 1.1, 1e-5);
  step(paused(1));
  step(inactive(1));
  EXPECT_EQ(actor->centre_offset.y, quarter) << "no game time, no bob";

  float low = 100, high = -100;
  for (int i = 0; i < 64; ++i) {
    step(live(2 * pi / 64));
    low = std::fmin(low, actor->centre_offset.y);
    high = std::fmax(high, actor->centre_offset.y);
    EXPECT_NEAR(actor->centre_offset.y, 1.1 - std::cos(pi / 2 + (i + 1) * 2 * pi / 64), 1e-5)
        << "frame " << i;
  }
  EXPECT_NEAR(low, 0.1, 1e-5);
  EXPECT_NEAR(high, 2.1, 1e-5);

  // Switching it on again keeps the running bob; off leaves the last height.
  const actor_t::floating_t* running = actor->floating.get();
  actor->set_floating(true);
  EXPECT_EQ(actor->floating.get(), running);
  // The full turn brought t back to the phase of pi/2, so another pi/2 reaches cos = -1 and 2.1; a
  // restarted bob would stand at 1.1 here.
  step(live(pi / 2));
  const float last = actor->centre_offset.y;
  EXPECT_NEAR(last, 2.1, 1e-5);
  actor->set_floating(false);
  EXPECT_FALSE(actor->floating);
  step(live(1));
  EXPECT_EQ(actor->centre_offset.y, last);
}

}  // namespace fades_test
