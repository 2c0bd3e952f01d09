// The fatal hit: its cross opens once per 0.04 s tick and ends with the
// third, and the flashes and cross take fifths of the colour's alpha.
#include "effect/catalogue/fatal_hit/fatal_hit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"

namespace fatal_hit_test {

using efEffect::CFatalHit;

// The cross is driven in two ways: some tests step it by hand, adding to its elapsed time before
// each update, and others let the spawn function or the factory put it in the effect table. The
// number of pairs follows from elapsed time, not from the number of updates, so a long frame
// catches up on missed ticks. Pictures found in the trace stand for what was emitted.
class FatalHit : public fire_test::fire_fixture_t {
 protected:
  // The flash test looks items up by picture name, so hit1 has to be loadable before anything is
  // spawned.
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "fatal.pak", {"hit1", "hit2"}));
  }
};

// One step of 0.1 s passes the ticks at 0.04 and 0.08 and opens two pairs at once. Steps of 1 s
// and 1e9 s still open just three, so the catching up is bounded by the pair count and not by the
// time passed.
TEST_F(FatalHit, OnePairPerTickStoppingAtTheThird) {
  const struct {
    double step;
    int updates;
    bool going;
    uint32_t pairs;
  } cases[] = {{0.0, 1, true, 0}, {0.05, 1, true, 1}, {0.05, 2, true, 2}, {0.05, 3, false, 3},
               {0.1, 1, true, 2}, {1.0, 1, false, 3},  {1e9, 1, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step << " × " << c.updates);
    ClearEffects();
    trace.clear();
    auto* cross = new CFatalHit(D3DXVECTOR3(1, 2, 3), 0x78C83232u, -0.1f, 1.0f, 12.0f);
    EXPECT_TRUE(live(cross));
    bool going = true;
    for (int i = 0; i < c.updates && going; ++i) {
      cross->elapsed += c.step;
      // A false result only reports the end: the cross still exists, its count is read afterwards
      // and the test deletes it.
      going = cross->Update(c.step);
    }
    EXPECT_EQ(going, c.going);
    EXPECT_EQ(cross->emitted, c.pairs);
    EXPECT_EQ(showing("ball_03").size(), 2u * c.pairs);
    delete cross;
  }
}

TEST_F(FatalHit, TheStreaksCrossAtRightAnglesTurnedByTheAngleAndWiden) {
  auto* cross = new CFatalHit(D3DXVECTOR3(1, 2, 3), 0x78C83232u, -0.1f, 2.0f, 12.0f);
  // Exactly one tick is already enough for the first pair.
  cross->elapsed = 0.04;
  ASSERT_TRUE(cross->Update(0.04));
  const auto streaks = showing("ball_03");
  ASSERT_EQ(streaks.size(), 2u);
  // The streaks lie at 45 and 135 degrees, both turned by the third constructor argument, which
  // keeps them at right angles.
  const float angles[2] = {0.7853982f - 0.1f, 2.3561945f - 0.1f};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto& st = streaks[k];
    EXPECT_NEAR(st.params.rotation, angles[k], 1e-6f);
    EXPECT_EQ(st.pass, 5);
    EXPECT_DOUBLE_EQ(st.lifetime, 0.2);
    EXPECT_EQ(st.params.colour, 0x78C83232u);
    EXPECT_FLOAT_EQ(st.params.size[0], 0.0f);
    // The length starts at a twentieth of the size times the fourth argument, 12 / 20 × 2 = 1.2,
    // and shrinks to nothing while the width opens from 0 to 12.
    EXPECT_FLOAT_EQ(st.params.size[1], 12.0f / 20.0f * 2.0f);
    EXPECT_EQ(st.size.ease, EaseLinear);
    EXPECT_FLOAT_EQ(st.size.a[0], 12.0f);
    EXPECT_FLOAT_EQ(st.size.a[1], 0.0f);
  }
  delete cross;
}

// The alpha is divided by 5 before it is multiplied by 4 or 3. 200 gives 40, hence 160 and 120,
// but 4 gives 0 for both; multiplying first would leave 3 and 2.
TEST_F(FatalHit, TheFlashesAndCrossTakeFifthsOfTheColoursAlpha) {
  const struct {
    uint32_t alpha;
    uint32_t flash;
    uint32_t cross;
  } cases[] = {{0xC8, 160, 120}, {0x04, 0, 0}, {0x00, 0, 0}, {0xFF, 204, 153}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    ClearEffects();
    trace.clear();
    sounds.clear();
    SpawnFatalHit(D3DXVECTOR3(0, 1, 0), c.alpha << 24 | 0x00C83232u, 2.0f, 0xC8C83232u);
    const auto flashes = showing("hit1");
    ASSERT_EQ(flashes.size(), 2u);
    for (const auto& f : flashes) EXPECT_EQ(f.params.colour, c.flash << 24 | 0x00C83232u);
    EXPECT_NEAR(flashes[1].start_delay, 0.05, 1e-12);
    const auto crosses = in_table<CFatalHit>();
    ASSERT_EQ(crosses.size(), 1u);
    EXPECT_EQ(crosses[0]->colour, c.cross << 24 | 0x00C83232u);
    // The cross is six times the spawn size, here 6 × 2.
    EXPECT_FLOAT_EQ(crosses[0]->size, 12.0f);
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"sb021", "sb023"}));
  }
}

TEST_F(FatalHit, TheFactorysHitIsRedAndEndsAfterItsThirdPair) {
  ASSERT_TRUE(EffectIdLive(330));
  EffectRequest r;
  r.effect_id = 330;
  r.size = 1.0f;
  DropEffectResult(CreateEffect(r));
  const auto crosses = in_table<CFatalHit>();
  ASSERT_EQ(crosses.size(), 1u);
  EXPECT_EQ(crosses[0]->colour, 0x78C83232u);
  // Frames of 0.025 s first reach the ticks 0.04, 0.08 and 0.12 in frames 2, 4 and 5, and the
  // third pair ends the effect.
  EXPECT_EQ(frames_until_gone(crosses[0], 0.025), 5);  // pairs at 0.05, 0.1 and 0.125
}

}  // namespace fatal_hit_test
