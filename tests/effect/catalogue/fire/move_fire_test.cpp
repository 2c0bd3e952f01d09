// The moving fire: its afterimage head, three puffs per 0.01 s tick along
// the way up to the tick that reaches the end, and travel times that are
// not positive numbers.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/render/afterimage.h"
#include "effect/tween/tweens.h"
#include "fire_fixture.h"

namespace move_fire_test {

using efEffect::CMoveFire;

// Steps the moving fire by hand, setting elapsed and then calling Update, so that one call can
// hold no tick, one or many. The constructor already hands over the head, which flies on its own
// tweens, while Update drops the puffs and returns false once the end is reached. The tests that
// count puffs therefore clear the trace after construction, and they delete the fire themselves.
class MoveFire : public fire_test::fire_fixture_t {};

TEST_F(MoveFire, ItsHeadFliesToTheEndShrinkingAndLeavingAfterimages) {
  const D3DXVECTOR3 a(0, 1, 0), b(10, 1, -4);
  // Must exist before the fire, because the head is handed over inside the constructor.
  fire_test::hand_over_recorder_t handed;
  effect_test::draw_counter_t draws;
  auto* fire = new CMoveFire(a, b, 0xA0C85032u, 0.8, 2.0f);
  EXPECT_EQ(draws.draws(), 0);
  EXPECT_TRUE(live(fire));
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef044"}));
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& head = trace.items()[0];
  EXPECT_EQ(head.class_name, "CBBAfter");
  EXPECT_EQ(picture(head), "smoke");
  EXPECT_EQ(head.pass, 5);
  // The head lives exactly as long as the travel time, so its size reaches 0 as it arrives at the
  // end point.
  EXPECT_DOUBLE_EQ(head.lifetime, 0.8);
  EXPECT_FLOAT_EQ(head.params.size[0], 5.0f);
  EXPECT_EQ(head.params.colour, 0xA0C85032u);
  EXPECT_EQ(head.position.func, TweenVec3);
  EXPECT_EQ(head.position.a[0], b.x);
  EXPECT_EQ(head.position.a[2], b.z);
  EXPECT_EQ(head.size.a[0], 0.0f);
  EXPECT_FLOAT_EQ(head.opacity.a[0], 0.1f);
  EXPECT_FLOAT_EQ(head.opacity.b[0], 1.0f);
  ASSERT_EQ(handed.items().size(), 1u);
  // The afterimage settings are not taken from the trace but from the live object, which is valid
  // because no frame has run since.
  const auto* after = dynamic_cast<const CBBAfter*>(handed.items()[0]);
  ASSERT_NE(after, nullptr);
  // One afterimage per 0.015 s, each lasting 0.3 s, makes a tail of about 20 at a time.
  EXPECT_DOUBLE_EQ(after->interval, 0.015);
  EXPECT_DOUBLE_EQ(after->afterimage_lifetime, 0.3);
}

TEST_F(MoveFire, ALongStepPuffsEveryTickUpToTheOneThatReachesTheEndThenEnds) {
  const D3DXVECTOR3 a(0, 0, 0), b(5, 0, 10);
  auto* fire = new CMoveFire(a, b, 0x786464C8u, 0.05, 1.0f);
  trace.clear();
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  fire->elapsed = 0.2;
  EXPECT_FALSE(fire->Update(0.2));  // twenty ticks; the sixth (w = 0.05 / 0.05) is the last
  // Per tick the size, then three puffs of six.
  EXPECT_EQ(draws.draws(), 6 * 19);
  const auto& puffs = trace.items();
  // Six ticks of three puffs. The other fourteen ticks of the step lie past the end and make
  // neither puffs nor draws.
  ASSERT_EQ(puffs.size(), 18u);
  for (size_t tick = 0; tick < 6; ++tick) {
    // The share of the way is 0.01 × tick / 0.05, so the first tick sits at the start with 0 and
    // the sixth at the end with 1.
    const float w = static_cast<float>(tick) / 5.0f;
    // Drawn once per tick and shared by its three puffs; each puff then adds a draw for its own
    // size.
    const float s = 0.8f + 0.4f * replay.r();
    for (size_t k = 0; k < 3; ++k) {
      const float half = (0.4f + 0.2f * replay.r()) * s;
      // Skips the puff's other five draws, so that the replay stands at the next puff.
      for (int j = 0; j < 5; ++j) replay.w();
      const auto& puff = puffs[3 * tick + k];
      SCOPED_TRACE(::testing::Message() << tick << ' ' << k);
      EXPECT_EQ(picture(puff), "smoke_00");
      EXPECT_EQ(puff.pass, 5);
      EXPECT_EQ(puff.params.colour, 0x786464C8u);
      // The start is the origin, so the point on the way is just w times the end.
      EXPECT_NEAR(puff.params.position[0], w * b.x, 1e-5);
      EXPECT_NEAR(puff.params.position[2], w * b.z, 1e-5);
      EXPECT_FLOAT_EQ(puff.params.size[0], half);
    }
  }
  delete fire;
}

TEST_F(MoveFire, AStepWithoutATickGoesOnAndMakesNothing) {
  auto* fire = new CMoveFire(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), 0xFFFFFFFFu, 1.0, 1.0f);
  trace.clear();
  // The step runs from 0.011 to 0.015 s, between the ticks at 0.01 and 0.02.
  fire->elapsed = 0.015;
  EXPECT_TRUE(fire->Update(0.004));
  EXPECT_TRUE(trace.items().empty());
  delete fire;
}

TEST_F(MoveFire, ATravelTimeThatIsNotAPositiveNumberEndsAtTheFirstTickAtTheEnd) {
  // A plain division would not do for these: by infinity it gives a share of 0 for ever, and with
  // a NaN no comparison holds, so the end would never be seen.
  for (double t :
       {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(t);
    const D3DXVECTOR3 b(3, 0, 0);
    auto* fire = new CMoveFire(D3DXVECTOR3(0, 0, 0), b, 0xFFFFFFFFu, t, 1.0f);
    trace.clear();
    fire->elapsed = 0.05;
    EXPECT_FALSE(fire->Update(0.05));
    // The step has room for five ticks of 0.01 s, but the first one already counts as the arrival
    // and is the only one to make puffs.
    ASSERT_EQ(trace.items().size(), 3u);
    for (const auto& puff : trace.items()) EXPECT_EQ(puff.params.position[0], b.x);
    delete fire;
    ClearEffects();
  }
}

}  // namespace move_fire_test
