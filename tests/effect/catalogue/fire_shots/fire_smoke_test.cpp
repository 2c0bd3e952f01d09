// The fire-smoke and breath-smoke puffs: their draws in order, the drift
// added over the lifetime, and lifetimes they cannot move over.
#include <gtest/gtest.h>

#include <limits>

#include "effect/render/billboard.h"
#include "fire_shots_fixture.h"

namespace fire_smoke_test {

// These tests call the two puff spawners directly. The replay is taken before the call, so it
// predicts the same draws that the puff then consumes.
class FireSmoke : public fire_shots_test::fire_shots_fixture_t {};

TEST_F(FireSmoke, APuffSpreadsBrakesAndRisesWithItsDriftAddedOverItsLife) {
  // The drift is a distance over the whole life, so with 0.4 s it adds 4 / 0.4 = 10 units a second
  // in x and -5 in y.
  const D3DXVECTOR3 at(1, 2, 3), drift(4, -2, 0);
  fire_test::hand_over_recorder_t handed;
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  CBillboard* puff = SpawnFireSmoke(at, 0xC8C85032u, 2.0f, &drift, 0.4);
  ASSERT_NE(puff, nullptr);
  // The six draws match the six that expected_puff_t::of() takes, whose first result is thrown
  // away. A change in this number shifts the random sequence for whatever draws next.
  EXPECT_EQ(draws.draws(), 6);
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& item = trace.items()[0];
  fire_shots_test::expected_puff_t::of(replay, 2.0f, 0.4, drift).expect_on(item);
  EXPECT_EQ(picture(item), "smoke");
  EXPECT_EQ(item.pass, 5);
  EXPECT_DOUBLE_EQ(item.lifetime, 0.4);
  EXPECT_EQ(item.params.colour, 0xC8C85032u);
  EXPECT_EQ(item.params.position[1], 2.0f);
  EXPECT_FLOAT_EQ(item.opacity.a[0], 0.2f);
  EXPECT_FLOAT_EQ(item.opacity.b[0], 0.6f);
  EXPECT_EQ(puff->depth_test, 1);
}

TEST_F(FireSmoke, ABreathPuffGoesToItsPassSpreadingLess) {
  auto replay = this->replay();
  ASSERT_NE(SpawnBreathSmoke(D3DXVECTOR3(0, 0, 0), 0xC832C832u, 1.0f, 3, 0.4), nullptr);
  ASSERT_EQ(trace.items().size(), 1u);
  // The reach of 2 sizes replaces the 5 used for fire smoke; the rest of the prediction is the
  // same.
  fire_shots_test::expected_puff_t::of(replay, 1.0f, 0.4, {0, 0, 0}, 2.0f).expect_on(trace.items()[0]);
  EXPECT_EQ(trace.items()[0].pass, 3);
}

TEST_F(FireSmoke, ALifetimeThatIsNotAPositiveNumberMakesNothingAndDrawsNothing) {
  for (double lifetime :
       {0.0, -0.4, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(lifetime);
    effect_test::draw_counter_t draws;
    EXPECT_EQ(SpawnFireSmoke(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 1.0f, nullptr, lifetime), nullptr);
    EXPECT_EQ(SpawnBreathSmoke(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 1.0f, 3, lifetime), nullptr);
    // The lifetime must be rejected before the first draw, so that a refused puff does not disturb
    // the random sequence.
    EXPECT_EQ(draws.draws(), 0);
    EXPECT_TRUE(trace.items().empty());
  }
}

}  // namespace fire_smoke_test
