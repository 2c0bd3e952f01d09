// Random points: the draw order and the reach of each helper, on the
// program-wide engine seeded to a known state.
#include "effect/tween/random_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plib/xorshift.h"

namespace random_points_test {

// Gives each test the same seeded engine and lets it read the coming fractions ahead of the helper
// under test.
class RandomPoints : public ::testing::Test {
 protected:
  // The member saved_ is initialised at construction, before this seeding, so it keeps the state
  // from before the test.
  void SetUp() override { plovik::Xorshift::global() = plovik::Xorshift::xorshift_t<128>{1, 2, 3, 4}; }
  void TearDown() override { plovik::Xorshift::global() = saved_; }
  // The next fractions the engine will give, without moving it.
  std::vector<float> peek(int n) {
    auto copy = plovik::Xorshift::global();
    std::vector<float> out;
    // Dividing by 2^32 maps a word to a fraction: 0x80000000 gives 0.5.
    for (int i = 0; i < n; ++i) out.push_back(static_cast<float>(copy.next()) / 4294967296.0f);
    return out;
  }
  plovik::Xorshift::xorshift_t<128> saved_ = plovik::Xorshift::global();
};

TEST_F(RandomPoints, DirectionDrawsAlphaThenBetaAndIsUnit) {
  const auto r = peek(3);
  const D3DXVECTOR3 d = RandomDirection();
  // Had the helper drawn one word, the next fraction would be r[1] instead.
  EXPECT_EQ(RandomFraction(), r[2]);  // two words taken, no more
  const D3DXVECTOR3 want = UnitDirection(6.28318530718f * r[0], 6.28318530718f * r[1]);
  EXPECT_FLOAT_EQ(d.x, want.x);
  EXPECT_FLOAT_EQ(d.y, want.y);
  EXPECT_FLOAT_EQ(d.z, want.z);
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
}

TEST_F(RandomPoints, BallAndShellDrawTheDistanceFirst) {
  auto r = peek(3);
  D3DXVECTOR3 p = RandomPointInBall(4.0f);
  // The direction has length 1, so the length of the point is the drawn distance alone.
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), r[0] * 4.0f, 1e-4f);
  const D3DXVECTOR3 dir = UnitDirection(6.28318530718f * r[1], 6.28318530718f * r[2]);
  EXPECT_NEAR(p.x, dir.x * r[0] * 4.0f, 1e-4f);

  // The ball has moved the engine, so the fractions must be read afresh.
  r = peek(3);
  p = RandomPointInShell(10.0f, 6.0f);
  // The outer radius comes first: a fraction of 0.5 gives 6 + 0.5 * (10 - 6) = 8.
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 6.0f + r[0] * 4.0f, 1e-4f);
}

TEST_F(RandomPoints, UnitDirectionFollowsTheAngleConvention) {
  // The first angle is the elevation towards y; the second turns from x towards z.
  const D3DXVECTOR3 up = UnitDirection(1.5707963f, 0.0f);
  EXPECT_NEAR(up.y, 1.0f, 1e-6f);
  const D3DXVECTOR3 z = UnitDirection(0.0f, 1.5707963f);
  EXPECT_NEAR(z.z, 1.0f, 1e-6f);
  EXPECT_NEAR(z.x, 0.0f, 1e-6f);
}

}  // namespace random_points_test
