// The healing spiral (its particle size, the spiral's ticks and draws, the
// burst and what follows it, the glint ticks, the holder's alpha) and the
// point cure (swirls, the burst of each form, the rows' places and returns).
#include "effect/catalogue/healing/healing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../glaciation/glaciation_fixture.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_pictures.h"

namespace healing_test {

using efEffect::CHealing;
using efEffect::CPointCure;
using ice_test::kTwoPi;

// Moves the healing spiral and the point cure forward by chosen amounts of time and checks the
// items, sounds and table entries each step produces. The effects count time in fixed ticks, so
// the step sizes are picked to land just before or just past a tick or a change of phase, and a
// result of false from advance marks the end. Clearing the trace between steps keeps one phase's
// items out of the next count. The constant is the spiral's length in seconds, after which the
// burst comes.
constexpr double kSpiral = 7.0 / 15.0;

class Healing : public glaciation_test::glaciation_fixture_t {
 protected:
  void SetUp() override {
    glaciation_fixture_t::SetUp();
    // The cure rows are checked by counting circle_30 by name, so its picture has to be mounted. A
    // fatal failure here keeps the test body from running.
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "healing.pak", {"circle_30"}));
  }
  // n is the number of glint ticks, g the glint size, s1 the radius at the foot and f the particle
  // factor. The centre is (1, 2, 3) and the last argument is the height, so the spiral's top lies
  // at y = 2 + 4 = 6.
  static CHealing* healing(int32_t n, float g, float s1 = 2.0f, float f = 1.0f) {
    return new CHealing(D3DXVECTOR3(1, 2, 3), f, 0xC86464C8u, n, g, s1, 4.0f);
  }
};

TEST_F(Healing, TheParticleSizeGrowsWithTheRadiusBeyondThree) {
  // Up to a radius of 3, negative ones included, k is just f. Beyond it the numbers fit f × (1 +
  // (s1 − 3) / 6): for 9 and 1.5 that is 1.5 × 2 = 3.
  const struct {
    float s1, f, k;
  } cases[] = {{0.0f, 1.0f, 1.0f}, {3.0f, 0.5f, 0.5f}, {6.0f, 1.0f, 1.5f}, {9.0f, 1.5f, 3.0f}, {-4.0f, 2.0f, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s1);
    EXPECT_FLOAT_EQ(healing(0, 0.0f, c.s1, c.f)->particle, c.k);
  }
}

TEST_F(Healing, ASpiralCrossTakesItsDrawsInOrder) {
  CHealing* h = healing(0, 0.0f);
  // Taken after the constructor and before the step, so the replay begins at the first cross's
  // first draw. Each draw below must keep its place: one added, dropped or swapped shifts all that
  // follow.
  auto replay = replay_from_here();
  EXPECT_TRUE(advance(h, 0.01));  // one tick of 1/150 s at u = 0
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 2u);
  const double lifetime = 1.0 + 0.6 * replay.t();
  const float size = 0.4f + 0.6f * replay.r();
  const float rotation = kTwoPi * replay.r();
  const float drop = 1.0f + replay.r();
  const float sign = (replay.w() & 1u) ? -1.0f : 1.0f;
  // The sign is drawn in its own statement because C++ does not fix the order of two calls within
  // one expression. The turn is between half a turn and a full one, either way.
  const float turn = sign * (kTwoPi - 3.14159265f * replay.r());
  // The division is done in integers and truncates: 128 gives 100 and 254 gives 199, so the peak
  // opacity lies between 100/255 and 199/255.
  const float twinkle = static_cast<float>((128u + replay.w() % 127u) * 200u / 255u) / 255.0f;
  const auto& first = crosses[0];
  EXPECT_DOUBLE_EQ(first.lifetime, lifetime);
  EXPECT_FLOAT_EQ(first.params.size[0], size);
  EXPECT_FLOAT_EQ(first.params.rotation, rotation);
  // j = 0 stands at the centre minus the offset (s1, 0, 0).
  EXPECT_FLOAT_EQ(first.params.position[0], -1.0f);
  EXPECT_FLOAT_EQ(first.params.position[1], 2.0f);
  EXPECT_EQ(first.params.colour, 0x006464C8u);
  EXPECT_EQ(first.position.ease, EaseSquare);
  EXPECT_FLOAT_EQ(first.position.a[1], 2.0f - drop);
  EXPECT_FLOAT_EQ(first.rotation.a[0], rotation + turn);
  EXPECT_EQ(first.opacity.func, TweenFloat);
  EXPECT_FLOAT_EQ(first.opacity.a[0], twinkle);
  EXPECT_FLOAT_EQ(crosses[1].params.position[0], 3.0f);
  EXPECT_EQ(crosses[0].pass, 5);
}

TEST_F(Healing, AStepOverTheWholeSpiralMakesItAllAndTheBurst) {
  CHealing* h = healing(0, 1.0f);
  // The spiral takes 70 of the 75 ticks, since 7/15 s × 150 = 70, so the last five stand at the
  // top. With no glints to wait for, the effect ends in the same update as its burst.
  EXPECT_FALSE(advance(h, 0.5));
  const auto crosses = showing("cross_00");
  // 75 ticks of 1/150 s, two crosses each, then the burst of 32.
  ASSERT_EQ(crosses.size(), 2u * 75u + 32u);
  // Ticks past 7/15 s stay at the top, where the radius is 0.
  const auto& last = crosses[2 * 75 - 1];
  EXPECT_FLOAT_EQ(last.params.position[0], 1.0f);
  EXPECT_FLOAT_EQ(last.params.position[1], 6.0f);
  const auto& burst = crosses.back();
  EXPECT_FLOAT_EQ(burst.params.position[1], 6.0f);
  EXPECT_EQ(burst.position.func, AccelerateVec3);
  EXPECT_FLOAT_EQ(burst.position.b[1], -10.0f);
  EXPECT_GE(burst.position.a[1], 5.0f);
  EXPECT_LT(burst.position.a[1], 8.0f);
}

TEST_F(Healing, WithoutGlintsItEndsAtTheBurstSilently) {
  CHealing* h = healing(0, 1.0f);
  EXPECT_TRUE(advance(h, 0.4));
  trace.clear();
  EXPECT_FALSE(advance(h, 0.1));
  EXPECT_EQ(showing("cross_01").size(), 0u);
  EXPECT_EQ(played("ef071"), 1u);
  EXPECT_EQ(played("ef108") + played("ef112"), 0u);
}

TEST_F(Healing, TheGlintSizeChoosesTheBurstGlintAndItsSound) {
  const struct {
    float g;
    size_t glints;
    const char* sound;
  } cases[] = {{0.0f, 0, "ef108"}, {1.5f, 1, "ef112"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g);
    trace.clear();
    CHealing* h = healing(2, c.g);
    // At 0.45 s the spiral is just short of its 0.467 s; the next step, to 0.47 s, sets off the
    // burst but stays well short of the first glint tick.
    EXPECT_TRUE(advance(h, 0.45));
    const size_t before = sounds.plays().size();
    EXPECT_TRUE(advance(h, 0.02));  // the burst, no glint tick yet
    EXPECT_EQ(showing("cross_01").size(), c.glints);
    ASSERT_EQ(sounds.plays().size(), before + 1);
    EXPECT_EQ(sounds.plays().back().name, c.sound);
    ClearEffects();
  }
}

TEST_F(Healing, GlintTicksMakeTwoGlintsEachUntilTheCountIsReached) {
  CHealing* h = healing(2, 0.0f);
  EXPECT_TRUE(advance(h, 0.46));
  EXPECT_TRUE(advance(h, 0.01));  // the burst; τ = 0.01
  ASSERT_GE(h->elapsed, kSpiral);
  trace.clear();
  EXPECT_TRUE(advance(h, 0.03));  // τ = 0.04 of the first tick at 0.05
  EXPECT_EQ(h->glints_done, 0);
  EXPECT_TRUE(advance(h, 0.02));
  EXPECT_EQ(h->glints_done, 1);
  EXPECT_EQ(showing("cross_01").size(), 2u);
  // This step passes the second tick, at 0.10 s, which meets the count of 2 and ends the effect.
  // The trace was not cleared since the first tick, hence four glints.
  EXPECT_FALSE(advance(h, 0.05));
  EXPECT_EQ(h->glints_done, 2);
  EXPECT_EQ(showing("cross_01").size(), 4u);
}

TEST_F(Healing, AHolderEndsItWithAlphaZeroAndMovesLaterEmissions) {
  auto* h = healing(0, 0.0f);
  frames.step(0.0);
  frames.step(0.01);
  const float moved[3] = {10.0f, 0.0f, 0.0f};
  h->SetPosition(moved);
  trace.clear();
  frames.step(0.01);
  ASSERT_FALSE(showing("cross_00").empty());
  // The distance from the new centre is checked, so either side will do; the tolerance covers the
  // little the spiral has turned and narrowed by now.
  EXPECT_NEAR(std::fabs(showing("cross_00")[0].params.position[0] - 10.0f), 2.0f, 0.2f);
  h->SetVisible(0);
  trace.clear();
  frames.step(0.01);
  EXPECT_FALSE(live(h));
  EXPECT_TRUE(trace.items().empty());
}

TEST_F(Healing, APointCureSwirlsThenBurstsInTheUpdateThatCrosses04) {
  auto* cure = new CPointCure(2.0f, D3DXVECTOR3(0, 0, 0), 0xC864FA14u, false, 1.0f);
  EXPECT_TRUE(advance(cure, 0.25));  // ticks of 0.03 s at 0.03 … 0.24
  const auto swirls = showing("wind_00");
  ASSERT_EQ(swirls.size(), 8u);
  EXPECT_EQ(swirls[0].class_name, "CPrimitive");
  EXPECT_FLOAT_EQ(swirls[0].size.a[0], 2.8f);
  EXPECT_FLOAT_EQ(swirls[0].rotation.a[0], kTwoPi);
  trace.clear();
  // Ticks would fall at 0.27, 0.30 and 0.33 s, so the empty trace shows that the swirls stop
  // before the burst.
  EXPECT_TRUE(advance(cure, 0.1));  // at 0.35 s: no swirls, no burst yet
  EXPECT_TRUE(trace.items().empty());
  EXPECT_FALSE(advance(cure, 1.0));
  EXPECT_EQ(showing("wind_00").size(), 0u);
  const auto balls = showing("ball_03");
  ASSERT_EQ(balls.size(), 32u);
  EXPECT_EQ(balls[0].params.colour, 0x6464FA14u);  // the alpha halved
  EXPECT_EQ(balls[0].position.ease, EaseSqrt);
  EXPECT_EQ(showing("cross_01").size(), 1u);
  EXPECT_FLOAT_EQ(showing("cross_01")[0].size.a[0], 4.0f);
}

TEST_F(Healing, ThePointCureRowsPlaceColourRingAndReturnTheirCure) {
  // The two rows that return their cure place it 3 above the requested height of 2; the others
  // leave it there. Two crosses go with a ring and ef014, one cross with no ring and ef228.
  const struct {
    int32_t id;
    bool returned;
    float y;
    uint32_t colour;
    size_t crosses, rings;
    const char* sound;
  } cases[] = {
      {213, true, 5.0f, 0xC8C86496u, 1, 0, "ef228"}, {214, true, 5.0f, 0xC8C85032u, 2, 1, "ef014"},
      {672, false, 2.0f, 0xC864FA14u, 2, 1, "ef014"}, {673, false, 2.0f, 0xC8FFD700u, 1, 0, "ef228"},
      {675, false, 2.0f, 0xFFFF6446u, 2, 1, "ef014"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    trace.clear();
    // Sounds are not cleared between cases and rows share them, so only the increase is compared.
    const size_t sounded = played(c.sound);
    EffectRequest request{};
    request.effect_id = c.id;
    request.position[0] = 1.0f;
    request.position[1] = 2.0f;
    request.position[2] = 3.0f;
    request.size = 3.0f;
    ASSERT_TRUE(EffectIdLive(c.id));
    CEffect* got = CreateEffect(request);
    const auto cures = in_table<CPointCure>();
    ASSERT_EQ(cures.size(), 1u);
    // A row that returns null has still built its cure, which is why the table is read and not the
    // result.
    EXPECT_EQ(got, c.returned ? cures[0] : nullptr);
    EXPECT_FLOAT_EQ(cures[0]->position.y, c.y);
    EXPECT_EQ(cures[0]->colour, c.colour);
    frames.step(0.0);
    frames.run(6, 0.1);
    EXPECT_FALSE(live(cures[0]));
    EXPECT_EQ(showing("cross_01").size(), c.crosses);
    EXPECT_EQ(showing("circle_30").size(), c.rings);
    EXPECT_EQ(played(c.sound) - sounded, 1u) << c.sound;
  }
}

TEST_F(Healing, APointCureHolderReplacesOnlyTheAlphaByte) {
  auto* cure = SpawnPointCure(2, D3DXVECTOR3(0, 0, 0), 1.0f);
  ASSERT_NE(cure, nullptr);
  cure->SetVisible(0x1234);
  // Only the low byte of 0x1234 is used: 0x34 takes the place of the alpha 0xC8.
  EXPECT_EQ(cure->colour, 0x3464FA14u);
  EXPECT_EQ(SpawnPointCure(7, D3DXVECTOR3(0, 0, 0), 1.0f), nullptr);
  EXPECT_EQ(SpawnPointCure(-1, D3DXVECTOR3(0, 0, 0), 1.0f), nullptr);
}

TEST_F(Healing, TheHealingIdsBuildTheirSpiral) {
  for (int32_t id : {21, 91, 600}) {
    SCOPED_TRACE(id);
    ClearEffects();
    ASSERT_TRUE(EffectIdLive(id));
    EffectRequest request{};
    request.effect_id = id;
    request.size = 2.0f;
    EXPECT_EQ(CreateEffect(request), nullptr);
    EXPECT_EQ(in_table<CHealing>().size(), 1u);
  }
}

}  // namespace healing_test
