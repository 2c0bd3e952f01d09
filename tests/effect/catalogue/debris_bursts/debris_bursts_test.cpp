// The debris curve, the pieces' cells, lives and starts, the whirlwind's
// shortened pieces and wind rows, and the ids the debris blows answer.
#include "effect/catalogue/debris_bursts/debris_bursts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../status_bursts/status_bursts_fixture.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/factory/effect_factory.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/tween/easing.h"

namespace debris_bursts_test {

// The tests spawn a burst once and read the recorded billboards without stepping time, so they
// check what each piece was given: delay, lifetime, atlas cell and tween end points. Pieces come
// back in the order they were laid, and the index therefore yields the burst or row by integer
// division. Billboards carry their delay in start_delay, while mesh effects carry it as a negative
// elapsed time.
class DebrisBursts : public status_bursts_test::bursts_fixture_t {};

// The curve is a quadratic Bezier with a as the control point and b as the end. Halfway it gives
// (base + 2a + b) / 4, which is (5, 5.5, 2) for these points, so it bends towards a without
// touching it.
TEST_F(DebrisBursts, TheCurveStartsAtTheBasePassesTheQuarterPointAndEndsAtB) {
  const float base[3] = {1, 2, 3};
  const float a[3] = {5, 10, -1};
  const float b[3] = {9, 0, 7};
  const struct {
    double elapsed;
    float want[3];
  } cases[] = {
      {0.0, {1, 2, 3}},
      {1.0, {(1 + 2 * 5 + 9) / 4.0f, (2 + 2 * 10 + 0) / 4.0f, (3 - 2 * 1 + 7) / 4.0f}},
      {2.0, {9, 0, 7}},
  };
  for (const auto& c : cases) {
    float out[3];
    // With a duration of 2.0 and linear easing, an elapsed time of 1.0 is exactly the curve's
    // middle.
    ASSERT_TRUE(debris_bursts::TweenBezier(out, base, c.elapsed, 2.0, EaseLinear, a, b));
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(out[n], c.want[n], 1e-5f) << c.elapsed << " " << n;
  }
}

TEST_F(DebrisBursts, TheWhirlwindsPiecesLiveAboutSixTenthsOfTheirUsualLife) {
  const D3DXVECTOR3 p(0, 0, 0);
  const float s = 2.0f;
  SpawnDebrisWhirlwind(p, s);
  const auto pieces = showing("kyper0");
  // Three bursts of thirty pieces, so n / 30 below is the burst's number, 0 to 2.
  ASSERT_EQ(pieces.size(), 90u);
  for (size_t n = 0; n < pieces.size(); ++n) {
    SCOPED_TRACE(n);
    const auto& piece = pieces[n];
    EXPECT_GE(piece.lifetime, 0.48 - 1e-9);
    EXPECT_LT(piece.lifetime, 0.72);
    // One of the four cells of the atlas's second row.
    EXPECT_EQ(piece.params.uv[1], 0.25f);
    EXPECT_EQ(piece.params.uv[3], 0.5f);
    EXPECT_EQ(piece.params.uv[2] - piece.params.uv[0], 0.25f);
    // The left edge must be a whole multiple of a quarter, or the piece would show parts of two
    // cells.
    EXPECT_EQ(std::fmod(piece.params.uv[0], 0.25f), 0.0f);
    // Bursts follow each other by 0.3 s: piece 65 belongs to burst 2, whose pieces start later
    // than 0.6 s and by 1.2 s at the latest.
    const double burst_delay = 0.3 * static_cast<double>(n / 30);
    EXPECT_GT(piece.start_delay, burst_delay);
    EXPECT_LE(piece.start_delay, burst_delay + 0.6 + 1e-9);
    EXPECT_EQ(piece.position.func, debris_bursts::TweenBezier);
    // The end lies 1.3 … 1.7 × the spread out.
    const float e = s + 0.1f * static_cast<float>(n / 30);
    // Only x and z count, because the spread is measured on the ground. For the first burst e is
    // 2, which puts the ends between 3.38 and 4.42 out.
    const float out = std::hypot(piece.position.b[0] - p.x, piece.position.b[2] - p.z);
    EXPECT_GE(out, 1.3f * 1.3f * e - 1e-4f);
    EXPECT_LT(out, 1.7f * 1.3f * e + 1e-4f);
  }
  // The wind rows: two flat quads to a row, 0.05 s apart, the second 0.3 s
  // after the first; then the wind column's 120 swirls.
  const auto wind = showing("wind_00");
  ASSERT_EQ(wind.size(), 40u + 120u);
  for (size_t n = 0; n < 40; ++n) {
    // Quad 5 is the second of row 2, so it starts at 2 / 20 + 0.3 = 0.4 s.
    EXPECT_NEAR(wind[n].start_delay, static_cast<double>(n / 2) / 20.0 + 0.3 * (n % 2), 1e-9);
    // The rows climb towards 5.5 for a size of 2, and the last, row 19, stops one step short at
    // 5.225.
    EXPECT_FLOAT_EQ(wind[n].params.position[1], (3.3f + 1.1f * s) * static_cast<float>(n / 2) / 20.0f);
    // The turn may go either way, so only its magnitude is bounded.
    EXPECT_GE(std::fabs(wind[n].rotation.a[0]), 0.5f);
    EXPECT_LT(std::fabs(wind[n].rotation.a[0]), 1.0f);
  }
  for (size_t n = 40; n < wind.size(); ++n) EXPECT_DOUBLE_EQ(wind[n].start_delay, 0.2);
}

TEST_F(DebrisBursts, TheUppercutsAddTheirGreenUpperAndTheTripleItsStreakRing) {
  const struct {
    int32_t id;
    size_t pieces;
    size_t streaks;
    float upper_size;
  } rows[] = {{404, 30, 0, 0.8f * 3.0f}, {405, 90, 30, 3.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.size = 3.0f;
    const auto uppers = create<efEffect::CUpper>(request, row.id);
    ASSERT_EQ(uppers.size(), 1u);
    // Compared exactly, so the table writes 0.8f * 3.0f just as a float product and not as 2.4.
    EXPECT_EQ(uppers[0]->size, row.upper_size);
    EXPECT_EQ(uppers[0]->colour, 0xC864FA14u);
    EXPECT_EQ(showing("kyper0").size(), row.pieces);
    size_t streaks = 0;
    // Other billboards may use ball_03 too, so the streaks are picked out by colour: the same red,
    // green and blue as the upper, with a lower alpha.
    for (const auto& item : showing("ball_03"))
      if (item.params.colour == 0x7864FA14u) {
        ++streaks;
        // Here a is the tween's end point, so the difference is the height climbed, 9.6 to 12 for
        // a size of 3.
        const float rise = item.position.a[1] - item.params.position[1];
        EXPECT_GE(rise, 3.2f * 3.0f - 1e-4f);
        EXPECT_LT(rise, 4.0f * 3.0f + 1e-4f);
      }
    EXPECT_EQ(streaks, row.streaks);
  }
  EXPECT_TRUE(EffectIdLive(466));
}

TEST_F(DebrisBursts, ADarkSlashWithAnInstantStreakStartsEverythingElseAfterTheDelay) {
  const D3DXVECTOR3 p(1, 2, 0);
  const float s = 10.0f;
  // The last two arguments are the streak's lifetime, 0, and the delay, 0.3 s. The quarter-turn
  // angle puts the whole offset of 5 on the y axis, so the streak begins at 2 - 5 = -3.
  CEffectModel* last = SpawnDarkSlashImpact(p, 5.0f, s, 3.1415927f / 2, 0.0, 0.3);
  ASSERT_NE(last, nullptr);
  const auto streaks = showing("hit2");
  ASSERT_EQ(streaks.size(), 1u);
  EXPECT_EQ(streaks[0].lifetime, 0.0);
  EXPECT_DOUBLE_EQ(streaks[0].start_delay, 0.3);
  EXPECT_NEAR(streaks[0].params.position[1], p.y - 5.0f, 1e-5f);
  const auto puffs = showing("wind_00");
  const auto sparks = showing("ball_03");
  ASSERT_EQ(puffs.size(), 6u);
  ASSERT_EQ(sparks.size(), 4u);
  for (const auto& item : puffs) EXPECT_DOUBLE_EQ(item.start_delay, 0.3);
  for (const auto& spark : sparks) {
    EXPECT_DOUBLE_EQ(spark.start_delay, 0.3);
    // The sparks are pure black, and only their alpha varies.
    EXPECT_EQ(spark.params.colour & 0x00FFFFFFu, 0u);
    EXPECT_GE(spark.params.colour >> 24, 70u);
    EXPECT_LE(spark.params.colour >> 24, 130u);
    EXPECT_EQ(spark.position.b[1], -1.6f * s);
  }
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 4u);
  // The returned model is the last ring laid, not the first.
  EXPECT_EQ(rings.back(), last);
  for (const auto* ring : rings) EXPECT_DOUBLE_EQ(ring->elapsed, -0.3);
}

}  // namespace debris_bursts_test
