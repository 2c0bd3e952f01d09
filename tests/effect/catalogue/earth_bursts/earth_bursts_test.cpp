// The earth bursts: one burst's draws, the diamond grids and their row
// delays, the rock spikes shrinking with distance, and their ids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../rotate_hits/rotate_fixture.h"
#include "effect/catalogue/crush/crush.h"
#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace earth_bursts_test {

using efEffect::CCrush;

// Spawners are run once and their output is mapped back to the grid: positions divided by the cell
// spacing give row i along z and column j along x, and size and delay are then checked against
// those cells. Bursts are read as billboards from the trace, whereas rock spikes are CCrush
// effects read from the table. Both come in the order they were laid, rows ascending, which is
// what lets fixed indices name particular cells.
class EarthBursts : public rotate_test::rotate_fixture_t {};

TEST_F(EarthBursts, OneBurstIsAFlareTwoRingsAndEightClodsDrawnInOrder) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 4.0f, h = 9.0f;
  // The last two arguments add up to the start delay: 0.5 - 0.25 = 0.25 s for the flare and for
  // the clods.
  EXPECT_TRUE(SpawnEarthBurst(p, 1, s, h, 0.5, -0.25));
  const auto flare = showing("ball_05");
  ASSERT_EQ(flare.size(), 1u);
  EXPECT_EQ(flare[0].params.size[0], 2 * s);
  // The flare starts with no height and grows to h, while its width of 2 s is there from the
  // start.
  EXPECT_EQ(flare[0].params.size[1], 0.0f);
  EXPECT_EQ(flare[0].params.pivot[1], 1.0f);
  EXPECT_EQ(flare[0].size.ease, EaseRoot4);
  EXPECT_EQ(flare[0].size.a[1], h);
  EXPECT_DOUBLE_EQ(flare[0].start_delay, 0.25);
  EXPECT_EQ(showing("circle_02").size(), 1u);
  EXPECT_EQ(showing("circle_04").size(), 1u);
  EXPECT_DOUBLE_EQ(showing("circle_02")[0].lifetime, 0.6);

  const auto clods = showing("ball_02");
  ASSERT_EQ(clods.size(), 8u);
  auto r = replay();
  // These draws must be read in the order the burst makes them: size, alpha, lifetime, k, a, b, m,
  // up. One draw added or moved in the spawner shifts every value after it.
  const float size = s * (0.1f + 0.4f * r.r());
  // The remainder is at most 114, so alpha runs from 140 to 254 and is never fully opaque.
  const uint32_t alpha = 140u + r.w() % 115u;
  const double lifetime = 0.8 + 0.4 * r.t();
  // Declarators separated by commas are evaluated from left to right, so k, a and b take their
  // draws in that order.
  const float k = 5.0f - 4.0f * r.r(), a = 6.2831855f * r.r(), b = 6.2831855f * r.r();
  // With h = 9 the factor h / 18 is 0.5, which halves both m and the upward speed.
  const float m = (1.0f + r.r()) * h / 18.0f, up = (20.0f + 20.0f * r.r()) * h / 18.0f;
  EXPECT_FLOAT_EQ(clods[0].params.size[0], size);
  EXPECT_EQ(clods[0].params.colour, alpha << 24 | 0xC86432u);
  EXPECT_NEAR(clods[0].lifetime, lifetime, 1e-12);
  EXPECT_EQ(clods[0].position.func, TweenBallistic);
  // The angles a and b give a direction of length k. Only the horizontal parts are scaled by m;
  // the vertical part is added to up unscaled.
  EXPECT_NEAR(clods[0].position.a[0], std::cos(b) * std::cos(a) * k * m, 1e-4);
  EXPECT_NEAR(clods[0].position.a[1], up + k * std::sin(a), 1e-4);
  EXPECT_NEAR(clods[0].position.a[2], std::sin(b) * std::cos(a) * k * m, 1e-4);
  EXPECT_EQ(clods[0].position.b[1], -10.0f);
  EXPECT_DOUBLE_EQ(clods[7].start_delay, 0.25);
}

TEST_F(EarthBursts, DiamondsOfOneThreeAndFourMakeOneThirteenAndTwentyFiveRowDelayedBursts) {
  const D3DXVECTOR3 p(0, 0, 0);
  const float s = 10.0f;  // c = 1: cells 5 apart
  const double d = 0.1;
  const struct {
    int n;
    // A diamond of n holds the cells with |i| + |j| up to n - 1, which makes 1 + 2n(n - 1): 13 for
    // 3 and 25 for 4. Zero and negative n lay nothing.
    size_t bursts;
  } cases[] = {{1, 1}, {3, 13}, {4, 25}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    trace.clear();
    SpawnEarthBurstDiamond(p, c.n, s, d);
    const auto flares = showing("ball_05");
    ASSERT_EQ(flares.size(), c.bursts);
    std::set<std::pair<int, int>> cells;
    // Starts below any possible row, so the first flare passes the order check.
    int last_row = -100;
    for (const auto& f : flares) {
      const int i = static_cast<int>(std::lround(f.params.position[2] / 5.0f));
      const int j = static_cast<int>(std::lround(f.params.position[0] / 5.0f));
      EXPECT_LE(std::abs(i) + std::abs(j), c.n - 1);
      EXPECT_GE(i, last_row);  // rows ascending
      last_row = i;
      cells.insert({i, j});
      // The delay grows with the signed row and not with the distance: for n = 4 it runs from 0.04
      // s at row -3 to 0.16 s at row 3.
      EXPECT_NEAR(f.start_delay, 0.02 * i + d, 1e-12) << i;
      EXPECT_EQ(f.params.size[0], 8.0f);  // 2 × 4 c
    }
    // The set drops repeats, so equal counts show that no cell was used twice.
    EXPECT_EQ(cells.size(), c.bursts);
  }
}

TEST_F(EarthBursts, SpikesShrinkWithTheirDistanceFromTheCentre) {
  const D3DXVECTOR3 p(0, 3, 0);
  const struct {
    void (*spawn)(const D3DXVECTOR3&, float);
    float s, c, top;
    size_t spikes;
    const char* first_sound;
  } cases[] = {{SpawnRockSpikeDiamond3, 24.0f, 2.0f, 2.0f, 25, "ef077"},
               {SpawnRockSpikeDiamond2, 20.0f, 2.0f, 1.5f, 13, "ef073"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spikes);
    ClearEffects();
    sounds.clear();
    frames.step(0.1);
    c.spawn(p, c.s);
    const auto rocks = in_table<CCrush>();
    ASSERT_EQ(rocks.size(), c.spikes);
    float largest = 0, smallest = 1e9f;
    for (const CCrush* rock : rocks) {
      // The rock's x scale is twice its k, and its height, position and shrinking all follow from
      // k.
      const float k = rock->scale.x / 2;
      const int i = static_cast<int>(std::lround(rock->position.z / (5 * c.c)));
      const int j = static_cast<int>(std::lround(rock->position.x / (5 * c.c)));
      // Each cell away from the centre takes off 0.5 c. In the larger diamond k falls from 4 at
      // the centre to 1 three cells out.
      EXPECT_FLOAT_EQ(k, (c.top - 0.5f * static_cast<float>(std::abs(i) + std::abs(j))) * c.c);
      EXPECT_FLOAT_EQ(rock->scale.y, 4 * k);
      // The rock sits k below the given point, so larger rocks are sunk deeper.
      EXPECT_FLOAT_EQ(rock->position.y, p.y - k);
      largest = std::max(largest, k);
      smallest = std::min(smallest, k);
    }
    EXPECT_FLOAT_EQ(largest, c.top * c.c);
    // The farthest cells are three steps out in the diamond of 25 and two in that of 13; both come
    // to k = 1.
    EXPECT_FLOAT_EQ(smallest, (c.top - 0.5f * (c.spikes == 25 ? 3 : 2)) * c.c);
    // Fatal, because front() and back() on an empty list would be undefined.
    ASSERT_FALSE(sounds.names().empty());
    EXPECT_EQ(sounds.names().front(), c.first_sound);
    EXPECT_EQ(sounds.names().back(), "ef806");
  }
}

TEST_F(EarthBursts, TheCrossDelaysItsSpikesAndTheIdsAreLive) {
  SpawnRockSpikeCross(D3DXVECTOR3(0, 0, 0), 12.0f, 0.3);
  const auto rocks = in_table<CCrush>();
  ASSERT_EQ(rocks.size(), 5u);
  // The delay is held as a negative elapsed time and is the same for all five, unlike the rows of
  // a burst diamond.
  for (const CCrush* rock : rocks) EXPECT_DOUBLE_EQ(rock->elapsed, -0.3);
  // Rows ascend, so the five cells arrive as one, three, one, and index 2 is the middle of the
  // middle row. Its neighbours are again 0.5 smaller.
  EXPECT_FLOAT_EQ(rocks[2]->scale.x / 2, 1.5f);  // the centre cell
  EXPECT_FLOAT_EQ(rocks[0]->scale.x / 2, 1.0f);
  ClearEffects();
  trace.clear();

  for (int32_t id : {55, 56, 320, 380, 381, 409, 410, 411}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest r;
  r.size = 5.0f;
  const auto hits = create<efEffect::CRotateHit>(r, 381);
  ASSERT_EQ(hits.size(), 1u);
  // The rotate hit is made at 1.2 times the request's size.
  EXPECT_EQ(hits[0]->size, 6.0f);
  // Id 381 also lays a burst diamond of three, one flare to each of its 13 cells.
  EXPECT_EQ(showing("ball_05").size(), 13u);
  ClearEffects();
  EXPECT_EQ(create<CCrush>(r, 409).size(), 1u);
  // Emptied again so that the models counted next belong to id 320 alone.
  ClearEffects();
  create<CCrush>(r, 320);
  ASSERT_EQ(models().size(), 8u);
  EXPECT_NEAR(models()[7]->elapsed, -0.49, 1e-12);
}

}  // namespace earth_bursts_test
