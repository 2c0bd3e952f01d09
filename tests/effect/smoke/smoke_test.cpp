// Smoke rings and smoke balls: puffs per tick on a ring that grows with the
// elapsed time, a short smoke that only puffs in its last 0.2 s, clouds that
// alternate light and dark, and a bad time scale that ends at once.
#include "effect/smoke/smoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/smoke/smoke_builders.h"
#include "smoke_fixture.h"

namespace smoke_effect_test {

class Smoke : public smoke_test::smoke_fixture_t {};

TEST_F(Smoke, PuffsPerStepFollowTheInterval) {
  const struct {
    double interval, step;
    size_t per_step;
  } cases[] = {{0.125, 0.25, 2}, {0.125, 0.125, 1}, {0.25, 0.125, 0}, {0.0, 0.25, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    trace.clear();
    new efEffect::CSmoke(D3DXVECTOR3(0, 0, 0), 1.0f, 2.0f, 0x80FFFFFFu, nullptr, c.interval, 0.0f);
    frames.step(0.0);
    frames.step(c.step);
    EXPECT_EQ(trace.items().size(), c.per_step);
    ClearEffects();
  }
}

TEST_F(Smoke, AShortSmokePuffsOnlyInItsLastFifthOfASecondOnTheGrowingRing) {
  const D3DXVECTOR3 p(3, 0, -2);
  efEffect::CSmoke* smoke = SpawnShortSmoke(p, 4.0f, 0.5f);
  ASSERT_NE(smoke, nullptr);
  const D3DXVECTOR3 centre = p + D3DXVECTOR3(0, 1, 0);
  frames.step(0.0);
  EXPECT_TRUE(trace.items().empty());
  EXPECT_EQ(smoke->elapsed, 0.4);

  size_t seen = 0;
  int steps = 0;
  // The smoke's elapsed time, added up as the frame adds it (the smoke is
  // gone after its last update).
  double elapsed = smoke->elapsed;
  while (live(smoke) && steps < 20) {
    frames.step(0.05);
    elapsed += 0.05;
    ++steps;
    const auto& items = trace.items();
    for (; seen < items.size(); ++seen) {
      // The ring's radius is the end radius × h, h = elapsed / 0.6: from 2/3 up.
      const float h = static_cast<float>(std::min(elapsed, 0.6) / 0.6);
      EXPECT_GT(h, 2.0f / 3.0f);
      EXPECT_NEAR(horizontal_distance(items[seen].params.position, centre), 4.0f * h, 1e-4);
      EXPECT_EQ(items[seen].params.position[1], centre.y);
      // Drift along x on top of the outward speed; alpha within 0.8..1.2 of 0xA0.
      EXPECT_EQ(items[seen].position.func, AccelerateVec3);
      const uint32_t alpha = items[seen].params.colour >> 24;
      EXPECT_GE(alpha, 128u);
      EXPECT_LE(alpha, 192u);
    }
  }
  EXPECT_EQ(steps, 4);  // ends when elapsed reaches 0.6
  // 0.015 s apart from 0.4 to 0.6.
  EXPECT_GE(trace.items().size(), 13u);
  EXPECT_LE(trace.items().size(), 14u);
}

TEST_F(Smoke, ASmokeBallThrowsLightAndDarkCloudsInTurn) {
  effect_test::sound_recorder_t sounds;
  new efEffect::CSmokeBall(D3DXVECTOR3(0, 0, 0), 1.0);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef072"});
  frames.step(0.0);
  frames.step(0.04);  // two ticks of 0.02: two clouds of three
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const uint32_t rgb = items[i].params.colour & 0xFFFFFFu;
    EXPECT_EQ(rgb, i < 3 ? 0xB4B4B4u : 0xF0F0F0u) << i;
    const uint32_t alpha = items[i].params.colour >> 24;
    EXPECT_GE(alpha, 70u);
    EXPECT_LT(alpha, 140u);
  }
}

TEST_F(Smoke, ASmokePairPutsItsSecondPuffBesideTheFirst) {
  const D3DXVECTOR3 p(0, 0, 0);
  SpawnSmokePair(p, 4.0f, -1.5f);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 2u);
  const D3DXVECTOR3 first(0, 1, 0);
  EXPECT_EQ(items[0].params.position[1], 1.0f);
  EXPECT_EQ(horizontal_distance(items[0].params.position, first), 0.0f);
  const float apart = horizontal_distance(items[1].params.position, first);
  EXPECT_GT(apart, 0.5f * 4.0f);
  EXPECT_LE(apart, 0.7f * 4.0f + 1e-5f);
  // The second puff's size is (0.4 + 0.2 r) × (0.5 + 0.2 r) × 4.
  EXPECT_GE(items[1].params.size[0], 0.4f * 0.5f * 4.0f);
  EXPECT_LT(items[1].params.size[0], 0.6f * 0.7f * 4.0f);
  for (const auto& item : items) {
    EXPECT_EQ(item.params.colour, 0xA0F0F0F0u);
    EXPECT_EQ(item.position.a[0], -1.5f);
  }
  // Sizes and drifts from battle data that are no numbers count as 0.
  trace.clear();
  SpawnSmokePair(p, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
  ASSERT_EQ(trace.items().size(), 2u);
  for (const auto& item : trace.items()) {
    EXPECT_EQ(item.params.size[0], 0.0f);
    EXPECT_EQ(item.position.a[0], 0.0f);
    EXPECT_EQ(item.params.position[1], 0.0f);
  }
}

TEST_F(Smoke, ASmokeBallWithoutAUsableTimeScaleEndsAtOnce) {
  for (double k : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    auto* ball = new efEffect::CSmokeBall(D3DXVECTOR3(0, 0, 0), k);
    frames.step(0.0);
    EXPECT_FALSE(live(ball)) << k;
  }
  EXPECT_TRUE(trace.items().empty());
}

}  // namespace smoke_effect_test
