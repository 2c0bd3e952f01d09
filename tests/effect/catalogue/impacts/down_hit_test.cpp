// The blow from above: its ring, explosion and embers when made; the streak
// fountain of large blows in the first quarter second; the size threshold;
// and the two spawners that surround it with hit flashes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/smoke/explode.h"
#include "effect/tween/tweens.h"

namespace down_hit_test {

using efEffect::CDownHitEx;

constexpr float kTwoPi = 6.2831855f;

class DownHit : public fire_test::fire_fixture_t {};

TEST_F(DownHit, WhenMadeItLaysARingAnExplosionAndTwentyFourEmbers) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.0f;
  // The local hides the fixture's method of the same name, even in its own initialiser, hence the
  // explicit this.
  auto replay = this->replay();
  // Has to exist before the blow, since the embers are drawn in the constructor.
  effect_test::draw_counter_t draws;
  auto* blow = new CDownHitEx(s, p);
  // Per ember five for its record and five for its flight.
  EXPECT_EQ(draws.draws(), 24 * 10);

  const auto rings = models();
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_DOUBLE_EQ(rings[0]->lifetime, 0.9);
  EXPECT_EQ(rings[0]->base.first_colour, 0xA06464C8u);
  EXPECT_EQ(rings[0]->base.last_colour, 0xC8C85032u);
  EXPECT_FLOAT_EQ(rings[0]->channels.scale.a[0], 13 * s);

  const auto explosions = in_table<efEffect::CExplode>();
  ASSERT_EQ(explosions.size(), 1u);
  const efEffect::CExplode& explode = *explosions[0];
  // The explosion is sized by e, here 2.8: its centre is raised by half of that, to y = 3.4, and
  // it spreads to a radius of 4.48.
  const float e = 1.4f * s;
  EXPECT_FLOAT_EQ(explode.position.y, p.y + 0.5f * e);
  EXPECT_FLOAT_EQ(explode.end_radius, 1.6f * e);
  EXPECT_FLOAT_EQ(explode.piece_size, e);
  EXPECT_EQ(explode.start_radius, 0.0f);
  EXPECT_EQ(explode.solid, 0);
  EXPECT_EQ(explode.colour, 0x00C85032u);
  EXPECT_EQ(explode.mask, 0xFFFFFFFFu);
  EXPECT_EQ(explode.depth, 1);
  EXPECT_DOUBLE_EQ(explode.duration, 1.0);

  const auto embers = showing("ball_02");
  ASSERT_EQ(embers.size(), 24u);
  // The statements follow the order in which the blow draws, and moving one would shift every
  // value after it. The distance is linear in its draw, so the embers lie denser towards the
  // middle.
  const float d = s * replay.r();
  const float theta = kTwoPi * replay.r();
  const float k = (0.15f + 0.35f * replay.r()) * s / 2;
  // The remainder runs from 0 to 114, so the alpha lies between 140 and 254.
  const uint32_t alpha = 140u + replay.w() % 115u;
  const double lifetime = 0.8 + 0.4 * replay.t();
  const float g = 1.8f - 1.4f * replay.r();
  // A second angle, which splits g: its sine goes into the lift and its cosine into the sideways
  // flight, whose heading is phi.
  const float theta2 = kTwoPi * replay.r();
  const float phi = kTwoPi * replay.r();
  // Half the size is the unit of the flight; at s = 2 it is 1.
  const float h = s / 2;
  const float m = (1.0f + replay.r()) * h;
  const float up = ((7.0f + 7.0f * replay.r()) * h + std::sin(theta2) * g) * h;
  const auto& ember = embers[0];
  EXPECT_EQ(ember.pass, 5);
  EXPECT_FLOAT_EQ(ember.params.position[0], p.x + d * std::cos(theta));
  EXPECT_EQ(ember.params.position[1], p.y);
  EXPECT_FLOAT_EQ(ember.params.position[2], p.z + d * std::sin(theta));
  EXPECT_FLOAT_EQ(ember.params.size[0], k);
  EXPECT_EQ(ember.params.colour, alpha << 24 | 0xC86432u);
  EXPECT_NEAR(ember.lifetime, lifetime, 1e-9);
  EXPECT_EQ(ember.position.func, AccelerateVec3);
  EXPECT_FLOAT_EQ(ember.position.a[0], std::cos(phi) * std::cos(theta2) * g * m * h);
  EXPECT_FLOAT_EQ(ember.position.a[1], up);
  EXPECT_FLOAT_EQ(ember.position.a[2], std::sin(phi) * std::cos(theta2) * g * m * h);
  EXPECT_EQ(ember.position.b[1], -15 * h);
  EXPECT_EQ(ember.opacity.a[0], 0.0f);
  EXPECT_FLOAT_EQ(ember.opacity.b[0], 0.7f);
  delete blow;
}

// Just below the threshold: no large-blow sounds, no streaks, ended at once.
TEST_F(DownHit, BelowTwoAndAHalfItHasNoFountainAndEndsAtItsFirstUpdate) {
  // The threshold belongs to the large blows: 2.5 itself adds the two extra sounds and the
  // fountain, while 2.49 does not.
  const struct {
    float size;
    std::vector<std::string> sounds;
    bool going;
    size_t streaks;
  } cases[] = {
      {2.49f, {"ef073", "ef060", "ef061"}, false, 0},
      {2.5f, {"ef073", "ef060", "ef061", "ef803", "ef078b"}, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    sounds.clear();
    auto* blow = new CDownHitEx(c.size, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(sounds.names(), c.sounds);
    // Drops what the constructor showed, so the count covers the update alone.
    trace.clear();
    blow->elapsed = 0.02;
    EXPECT_EQ(blow->Update(0.02), c.going);
    EXPECT_EQ(showing("ball_03").size(), c.streaks);
    delete blow;
    ClearEffects();
  }
}

TEST_F(DownHit, AStreakRisesFromTheCircleOfItsSizeFromTheSeededDraws) {
  const D3DXVECTOR3 p(0, 1, 0);
  const float s = 3.0f;
  auto* blow = new CDownHitEx(s, p);
  trace.clear();
  auto replay = this->replay();
  // The replay begins at the seed, so the constructor's 24 × 10 ember draws must be passed over
  // before the first streak's.
  for (int i = 0; i < 240; ++i) replay.w();
  // At 0.01 s exactly one streak is due, where 0.02 s in the test above gives two. A single streak
  // keeps the replay to one set of draws.
  blow->elapsed = 0.01;
  blow->Update(0.005);
  const auto streaks = showing("ball_03");
  ASSERT_EQ(streaks.size(), 1u);
  const double lifetime = 0.4 + 0.1 * replay.t();
  const float base = (1.6f + replay.r()) * 1.6f;
  // Drawn once and then squared, which favours the shorter streaks: 0.5 gives a factor of 0.525,
  // below the middle of the 0.45 to 0.75 range. Two separate draws here would put the rest out of
  // step.
  const float q = replay.r();
  const float height = (0.45f + 0.3f * q * q) * 0.7f * s * base;
  const float width = (0.01f + 0.09f * replay.r()) * height;
  // Lies between 160 and 239.
  const uint32_t alpha = 160u + replay.w() % 80u;
  const float distance = (3.0f + 3.0f * replay.r()) * base;
  const float theta = kTwoPi * replay.r();
  const float rise = 5.0f + 5.0f * replay.r();
  // The same angle sets the starting point and the heading, so a streak leans outwards from the
  // circle. The rise of at least 5 against a level part of 1 keeps it steep.
  D3DXVECTOR3 u(std::cos(theta), rise, std::sin(theta));
  D3DXVec3Normalize(&u, &u);
  const D3DXVECTOR3 start(p.x + s * std::cos(theta), p.y, p.z + s * std::sin(theta));
  const auto& streak = streaks[0];
  EXPECT_NEAR(streak.lifetime, lifetime, 1e-9);
  EXPECT_EQ(streak.params.colour, alpha << 24 | 0xC84146u);
  EXPECT_FLOAT_EQ(streak.params.position[0], start.x);
  EXPECT_FLOAT_EQ(streak.params.position[2], start.z);
  EXPECT_FLOAT_EQ(streak.size.a[0], width);
  EXPECT_FLOAT_EQ(streak.size.a[1], height);
  // The position channel holds the absolute end point, not an offset from the start.
  EXPECT_NEAR(streak.position.a[0], start.x + distance * u.x, 1e-4);
  EXPECT_NEAR(streak.position.a[1], start.y + distance * u.y, 1e-4);
  EXPECT_NEAR(streak.position.a[2], start.z + distance * u.z, 1e-4);
  delete blow;
}

TEST_F(DownHit, TheFountainStopsAtTheFirstStepBegunAtAQuarterSecondTheBlowAtHalfASecond) {
  const struct {
    double elapsed, step;
    bool streaks, going;
  } cases[] = {{0.26, 0.02, true, true},
               {0.27, 0.02, false, true},
               {0.3, 0.01, false, true},
               {0.5, 0.01, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.elapsed << ' ' << c.step);
    auto* blow = new CDownHitEx(3.0f, D3DXVECTOR3(0, 0, 0));
    trace.clear();
    blow->elapsed = c.elapsed;
    EXPECT_EQ(blow->Update(c.step), c.going);
    EXPECT_EQ(!showing("ball_03").empty(), c.streaks);
    delete blow;
    ClearEffects();
  }
}

TEST_F(DownHit, TheSpawnersLeaveABlowOfHalfTheirSize) {
  const D3DXVECTOR3 p(2, 0, 2);
  CDownHitEx* blow = SpawnDownHit(p, 4.0f);
  ASSERT_NE(blow, nullptr);
  // The blow is half the size passed to the spawner.
  EXPECT_EQ(blow->size, 2.0f);
  EXPECT_EQ(blow->position, p);
  EXPECT_FALSE(trace.items().empty());
  ClearEffects();
  blow = SpawnDownHitRings(p, 2.0f);
  ASSERT_NE(blow, nullptr);
  EXPECT_EQ(blow->size, 1.0f);
}

// Size 0 counts as 6 throughout, so the blow it leaves has its fountain.
TEST_F(DownHit, RingedBlowsOfSizeZeroAreThoseOfSizeSix) {
  std::vector<test_support::traced_item_t> runs[2];
  for (int zero = 0; zero < 2; ++zero) {
    // The same seed for both runs gives them the same draws, so the items can be compared one by
    // one without a tolerance.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    trace.clear();
    CDownHitEx* blow = SpawnDownHitRings(D3DXVECTOR3(0, 0, 0), zero ? 0.0f : 6.0f);
    ASSERT_NE(blow, nullptr);
    // Half of 6 in both runs, and above the 2.5 at which the fountain begins.
    EXPECT_EQ(blow->size, 3.0f);
    runs[zero] = trace.items();
    ClearEffects();
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  std::set<double> delays;
  for (size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_EQ(runs[0][i].params.position[0], runs[1][i].params.position[0]) << i;
    EXPECT_EQ(runs[0][i].params.size[0], runs[1][i].params.size[0]) << i;
    EXPECT_EQ(runs[0][i].start_delay, runs[1][i].start_delay) << i;
    // The set finds only exact matches, so the delays are rounded to hundredths first; 15 / 100
    // then equals the literal 0.15.
    delays.insert(std::round(runs[0][i].start_delay * 100) / 100);
  }
  // The three rings of points after 0.15, 0.3 and 0.45 s and the centre at once
  // (the blocks may delay some of their own items further).
  for (double d : {0.0, 0.15, 0.3, 0.45}) EXPECT_EQ(delays.count(d), 1u) << d;
}

}  // namespace down_hit_test
