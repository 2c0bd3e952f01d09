// The gathering streaks: one per tick until the duration, shrinking into the
// point or growing out of it, and a refused streak takes none of its set-up
// draws.
#include "effect/smoke/concentrate.h"

#include <gtest/gtest.h>

#include "effect/tween/easing.h"
#include "smoke_fixture.h"

namespace concentrate_test {

class Concentrate : public smoke_test::smoke_fixture_t {};

TEST_F(Concentrate, FiveStreaksInHalfASecondAtOneATenth) {
  for (uint8_t gather : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(gather));
    trace.clear();
    auto* effect = new efEffect::CConcentrate(D3DXVECTOR3(0, 1, 0), 0xFF8080FFu, 5, 0.5, 0.1, 2.0f, 0.5f);
    effect->gather = gather;
    frames.step(0.0);
    int steps = 0;
    while (live(effect) && steps < 100) {
      frames.step(0.1);
      ++steps;
    }
    EXPECT_EQ(steps, 5);  // gone in the update that reaches 0.5
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 5u);
    for (const auto& item : items) {
      EXPECT_EQ(item.pass, 5);
      EXPECT_GE(item.lifetime, 0.5);
      EXPECT_LT(item.lifetime, 0.9);
      EXPECT_GE(item.params.pivot[1], 1.1f);
      EXPECT_LT(item.params.pivot[1], 1.8f);
      // Alpha 255 × (200 + w mod 55) / 255.
      EXPECT_GE(item.params.colour >> 24, 200u);
      EXPECT_LT(item.params.colour >> 24, 255u);
      EXPECT_EQ(item.params.colour & 0xFFFFFFu, 0x8080FFu);
      if (gather) {
        // From full length down to nothing, into the point.
        EXPECT_GE(item.params.size[1], 1.0f);
        EXPECT_EQ(item.size.a[1], 0.0f);
        EXPECT_EQ(item.size.ease, EaseCube);
        EXPECT_EQ(item.opacity.a[0], 0.4f);
      } else {
        // From nothing out to its length.
        EXPECT_EQ(item.params.size[1], 0.0f);
        EXPECT_GE(item.size.a[1], 1.0f);
        EXPECT_EQ(item.size.ease, EaseSqrt);
        EXPECT_EQ(item.opacity.a[0], 0.0f);
      }
    }
  }
}

TEST_F(Concentrate, ARefusedStreakTakesOnlyTheDrawsBeforeItsHandOver) {
  // Pass 40 has no manager: every streak is refused.
  const struct {
    uint8_t gather;
    int draws;  // lifetime, rotation, alpha, pivot, width, then length or start width
  } cases[] = {{1, 6}, {0, 6}};
  for (const auto& c : cases) {
    auto* effect = new efEffect::CConcentrate(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 40, 1.0, 0.1, 1.0f, 1.0f);
    effect->gather = c.gather;
    frames.step(0.0);
    effect_test::draw_counter_t draws;
    frames.step(0.1);
    EXPECT_EQ(draws.draws(), c.draws) << static_cast<int>(c.gather);
    ClearEffects();
  }
  EXPECT_TRUE(trace.items().empty());
}

}  // namespace concentrate_test
