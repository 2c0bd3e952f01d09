// The poison bubbles: ten a tenth of a second, each blown along the
// direction and spread across it in the plane perpendicular to it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "thrust_fixture.h"

namespace bubble_poison_test {

using efEffect::CBubblePoison;

// Builds poison bubble emitters, advances them by hand and measures the flight target of each
// traced bubble against the blow direction. The target is split into a part along the direction
// and a part across it, which checks the cone without knowing the random draws; another test
// repeats the draws and checks the exact values. Emitters made with new are deleted by the test
// that advances them, while those from the colour spawners are looked up in the effect table.
class BubblePoison : public thrust_test::thrust_fixture_t {};

TEST_F(BubblePoison, BubblesFlyAlongTheDirectionAndSpreadAcrossIt) {
  const float s = 2.0f;
  const D3DXVECTOR3 p(1, 2, 3);
  // Straight up and straight down are included because a turn about the up axis alone cannot reach
  // them. The last direction is slanted and still of unit length, since 0.36 + 0.64 = 1.
  const D3DXVECTOR3 directions[] = {D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, -1, 0),
                                    D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0.6f, 0.8f, 0)};
  for (const D3DXVECTOR3& d : directions) {
    SCOPED_TRACE(::testing::Message() << d.x << ' ' << d.y << ' ' << d.z);
    trace.clear();
    auto* poison = new CBubblePoison(p, d, 0xC832C832u, s);
    EXPECT_TRUE(advance(poison, 0.1));
    const auto bubbles = showing("bubble_00");
    ASSERT_EQ(bubbles.size(), 10u);
    float widest = 0;
    for (const auto& bubble : bubbles) {
      EXPECT_EQ(bubble.pass, 2);
      EXPECT_EQ(bubble.params.colour, 0xC832C832u);
      const D3DXVECTOR3 to(bubble.position.a[0], bubble.position.a[1], bubble.position.a[2]);
      const D3DXVECTOR3 way = to - p;
      // The direction has length 1, so the dot product is the distance flown along it, and
      // subtracting that part leaves what lies across.
      const float along = D3DXVec3Dot(&way, &d);
      EXPECT_GE(along, 0.8f * s - 1e-4f);
      EXPECT_LT(along, 1.2f * s + 1e-4f);
      const D3DXVECTOR3 across = way - along * d;
      const float spread = D3DXVec3Length(&across);
      EXPECT_LE(spread, 0.6f * along + 1e-4f);
      widest = std::fmax(widest, spread);
    }
    // The upper bound alone would also pass if all bubbles flew dead straight, so at least one
    // must leave the axis.
    EXPECT_GT(widest, 0.0f);
    delete poison;
  }
}

TEST_F(BubblePoison, EachBubbleDrawsItsSizeThenItsFlight) {
  const D3DXVECTOR3 p(0, 0, 0), d(0, 0, 1);
  const float s = 1.0f;
  auto* poison = new CBubblePoison(p, d, 0xC8C86432u, s);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef807z", "ef703", "ef061"}));
  advance(poison, 0.1);
  const auto bubbles = showing("bubble_00");
  ASSERT_EQ(bubbles.size(), 10u);
  auto engine = replay();
  // The draws per bubble must keep this order: size, angle on the circle, length, spread. A change
  // of order in the emitter shifts all values after it.
  for (const auto& bubble : bubbles) {
    const float k = 0.6f + 0.4f * engine.r();
    EXPECT_FLOAT_EQ(bubble.params.size[0], k);
    EXPECT_DOUBLE_EQ(bubble.lifetime, 0.7);
    // Turned onto +z, the circle about the up axis lies in the x-y plane.
    const float theta = 2 * std::numbers::pi_v<float> * engine.r();
    const float length = (0.8f + 0.4f * engine.r()) * s;
    const float spread = 0.6f * engine.r();
    // The spread is a fraction of the bubble's own length: a length of 1.2 with a drawn spread of
    // 0.3 lands 0.36 off the axis.
    EXPECT_NEAR(std::hypot(bubble.position.a[0], bubble.position.a[1]), length * spread, 1e-4);
    EXPECT_NEAR(bubble.position.a[2], length, 1e-4);
    EXPECT_NEAR(std::fabs(bubble.position.a[0]), length * spread * std::fabs(std::cos(theta)), 1e-4);
  }
  delete poison;
}

TEST_F(BubblePoison, TenBubblesATickUntilOneSecond) {
  auto* poison = new CBubblePoison(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), 0xC832C832u, 1.0f);
  // 0.25 s crosses the ticks at 0.1 and 0.2, giving 20 bubbles. The next 0.8 s goes past one
  // second, but emission stops at the tenth tick, so the total is 100 and advance reports the end.
  EXPECT_TRUE(advance(poison, 0.25));
  EXPECT_EQ(showing("bubble_00").size(), 20u);
  EXPECT_FALSE(advance(poison, 0.8));
  EXPECT_EQ(showing("bubble_00").size(), 100u);
  delete poison;
}

TEST_F(BubblePoison, TheColourSpawnersBlowAlongTheAngle) {
  const float a = std::numbers::pi_v<float> / 2;
  SpawnBubblePoisonGreen(D3DXVECTOR3(0, 0, 0), 1.0f, a);
  SpawnBubblePoisonOrange(D3DXVECTOR3(0, 0, 0), 2.0f, a);
  const auto poisons = in_table<CBubblePoison>();
  ASSERT_EQ(poisons.size(), 2u);
  EXPECT_EQ(poisons[0]->colour, 0xC832C832u);
  EXPECT_EQ(poisons[1]->colour, 0xC8C86432u);
  EXPECT_EQ(poisons[1]->size, 2.0f);
  EXPECT_FLOAT_EQ(poisons[0]->direction.x, 1.0f);
  // The angle runs from +z onto +x, so π/2 blows along +x. The cosine of the rounded float π/2 is
  // tiny but not exactly 0, hence the tolerance.
  EXPECT_NEAR(poisons[0]->direction.z, 0.0f, 1e-6);
}

}  // namespace bubble_poison_test
