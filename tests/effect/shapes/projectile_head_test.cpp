// The head-quad projectile: the head carries the flight, its end is the
// arrival (reported once), a paused time group holds the head, an effect
// without a head ends at once, and the bounds are the head's shrunk.
#include <gtest/gtest.h>

#include <vector>

#include "effect/base/shared_values.h"
#include "effect/frame/effect_frame.h"
#include "effect/render/billboard.h"
#include "effect/shapes/projectile_head.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_harness.h"

namespace projectile_head_test {

const D3DXVECTOR3 kFrom(0, 4, 0), kTo(10, 0, 0);

struct shot_log_t {
  std::vector<D3DXVECTOR3> flown;
  int arrivals = 0;
  int deleted = 0;
};

// A straight shot from kFrom to kTo.
class shot_t : public CHeadQuadEffect {
 public:
  shot_t(shot_log_t& log, double flight, bool with_head = true)
      : CHeadQuadEffect(5, 0.0, flight, kFrom, kTo, 1.0f, 0xFFFFFFFF), log_(log) {
    if (!with_head) return;
    CBillboard* h = MakeHead(colour);
    h->position_channel.set(TweenVec3, EaseLinear);
    h->position_channel.a[0] = kTo.x;
    h->position_channel.a[1] = kTo.y;
    h->position_channel.a[2] = kTo.z;
  }
  ~shot_t() override { ++log_.deleted; }
  bool Fly(double) override {
    log_.flown.push_back(HeadPosition());
    return true;
  }
  void Arrive() override { ++log_.arrivals; }

 private:
  shot_log_t& log_;
};

class ProjectileHeadTest : public effect_test::effect_fixture_t {
 protected:
  void TearDown() override {
    CurrentTimeMask = 0xFFFFFFFFu;
    effect_fixture_t::TearDown();
  }
};

TEST_F(ProjectileHeadTest, TheHeadFliesThePathAndArrivesOnce) {
  shot_log_t log;
  auto* shot = new shot_t(log, 0.5);
  EXPECT_FALSE(shot->registered()) << "the requester registers it";
  shot->Register(kRegisterFreeSlot);
  // The first frame starts the effect with a step of 0.
  frames.run(5, 0.1);
  ASSERT_EQ(log.flown.size(), 5u);
  for (size_t i = 0; i < log.flown.size(); ++i) {
    const float f = 0.1f * static_cast<float>(i);
    const D3DXVECTOR3 expected = kFrom + f / 0.5f * (kTo - kFrom);
    EXPECT_NEAR(log.flown[i].x, expected.x, 1e-4f) << i;
    EXPECT_NEAR(log.flown[i].y, expected.y, 1e-4f) << i;
  }
  EXPECT_EQ(log.arrivals, 0);
  EXPECT_EQ(log.deleted, 0);
  // At 0.5 s the head's life is over: the shot arrives and ends.
  frames.run(3, 0.1);
  EXPECT_EQ(log.flown.size(), 5u);
  EXPECT_EQ(log.arrivals, 1);
  EXPECT_EQ(log.deleted, 1);
}

TEST_F(ProjectileHeadTest, APausedTimeGroupHoldsTheHead) {
  shot_log_t log;
  shot_t shot(log, 0.5);
  CurrentTimeMask = ~shot.time_mask;
  ASSERT_TRUE(shot.Update(0.1));
  EXPECT_EQ(shot.head->elapsed, 0.0);
  CurrentTimeMask = 0xFFFFFFFFu;
  ASSERT_TRUE(shot.Update(0.1));
  EXPECT_EQ(shot.head->elapsed, 0.1);
}

TEST_F(ProjectileHeadTest, WithoutAHeadItEndsAtOnceWithoutBoundsOrArrival) {
  shot_log_t log;
  shot_t shot(log, 0.5, false);
  std::vector<EffectBounds> bounds;
  shot.AddBounds(bounds);
  EXPECT_TRUE(bounds.empty());
  EXPECT_FALSE(shot.Update(0.1));
  EXPECT_EQ(log.arrivals, 0);
  EXPECT_EQ(shot.HeadPosition(), kFrom);
}

TEST_F(ProjectileHeadTest, TheBoundsAreTheHeadShrunkByAFifthOnEachSide) {
  shot_log_t log;
  shot_t shot(log, 0.5);
  std::vector<EffectBounds> bounds{{9, 9, 9, 9}};
  shot.AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 2u);
  // The head: 2 × 2 around (0, 4), top edge first.
  EXPECT_FLOAT_EQ(bounds[1].left, -0.6f);
  EXPECT_FLOAT_EQ(bounds[1].top, 4.6f);
  EXPECT_FLOAT_EQ(bounds[1].right, 0.6f);
  EXPECT_FLOAT_EQ(bounds[1].bottom, 3.4f);
}

}  // namespace projectile_head_test
