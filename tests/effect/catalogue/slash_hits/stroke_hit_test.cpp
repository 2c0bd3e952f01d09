// The stroke hits: the angle and its mirror, the streaks' slide across the
// plane facing the camera, the timeline of rings, flashes and circles with
// and without a base delay, the colours of each row, the companions and the
// sound lists of each flag.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "slash_fixture.h"

namespace stroke_hit_test {

using slash_test::slash_fixture_t;

// Spawns the stroke hits with chosen angles, switches and delays and reads the result from three
// places: sprites from the trace, rings and bolts from the effect table, and sounds from the
// played list or the parked delayed sounds. Sprites carry their delay in start_delay, while table
// effects carry it as a negative elapsed time. Streaks start at the base delay, and the rings,
// flashes and circles follow a tenth of a second later. Cases that count items clear the effects
// and the trace first, since both pile up across spawns.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A negative angle gains one turn first, and a negative mirror then takes it from 360: -90 becomes
// 270 and then 90, and 30 becomes 330. Just one turn is added and nothing is wrapped, so -400
// gives -40 and 400 stays. The marker value, its negation, 3.40282e38 and NaN give no angle,
// whatever the mirror.
TEST(StrokeAngle, NegativeAnglesGainAFullTurnAndANegativeMirrorReflects) {
  const struct {
    float b, m;
    float degrees;  // −1: no streaks
  } cases[] = {{-90, -1, 90},
               {-90, 0, 270},
               {-90, 1, 270},
               {30, -0.5f, 330},
               {0, 0, 0},
               {400, 0, 400},
               {-400, 0, -40},
               {kNoStrokeAngle, -1, -1},
               {3.40282e38f, 0, -1},
               {-kNoStrokeAngle, 0, -1},
               {kNaN, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b << " mirror " << c.m);
    const std::optional<float> theta = StrokeAngle(c.b, c.m);
    // -1 can stand for no streaks because no row expects a real angle of -1 degrees.
    if (c.degrees == -1) {
      EXPECT_FALSE(theta.has_value());
    } else {
      ASSERT_TRUE(theta.has_value());
      // The table is in degrees and StrokeAngle answers in radians, so 90 is expected as about
      // 1.571.
      EXPECT_FLOAT_EQ(*theta, c.degrees * 0.01745329f);
    }
  }
}

// Adds nothing to the slash fixture; the camera set up there fixes which world directions the
// expected strokes run in.
class StrokeHit : public slash_fixture_t {};

TEST_F(StrokeHit, StreaksSlideAcrossTheTargetAlongTheStrokeInThePlaneFacingTheCamera) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float a = 2.0f;
  // The camera looks along −x with up +y: 0° is up, 90° its right (+z).
  const struct {
    // The last two rows differ in the mirror alone, which turns the same -90 from -z to +z.
    float b, m;
    D3DXVECTOR3 way;
  } cases[] = {{0, 0, {0, 1, 0}}, {180, 0, {0, -1, 0}}, {-90, -1, {0, 0, 1}}, {-90, 0, {0, 0, -1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b << " mirror " << c.m);
    trace.clear();
    SpawnSlashHit(p, false, a, c.b, c.m, 2.0f, 0.0f, false, 0);
    const auto streaks = showing("spark_ball");
    ASSERT_EQ(streaks.size(), 3u);
    // For d = 2 and a = 2 the reach is 6, so a streak travels 12 units, from 6 before the target
    // to 6 past it.
    const D3DXVECTOR3 reach = 2.0f * 1.5f * a * c.way;  // d × V
    for (size_t i = 0; i < 3; ++i) {
      const auto& s = streaks[i];
      EXPECT_EQ(s.pass, 5);
      EXPECT_DOUBLE_EQ(s.lifetime, 0.2);
      // The three streaks follow the same path and differ in their start: 0, 0.05 and 0.1 s.
      EXPECT_NEAR(s.start_delay, 0.05 * static_cast<double>(i), 1e-12);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(s.params.position[k], (p - reach)[k], 1e-5) << k;
        EXPECT_NEAR(s.position.a[k], (p + reach)[k], 1e-5) << k;
      }
      EXPECT_EQ(s.position.ease, EaseLinear);
      EXPECT_FLOAT_EQ(s.params.size[0], 0.12f);
      EXPECT_FLOAT_EQ(s.params.size[1], 0.24f);
      EXPECT_FLOAT_EQ(s.size.a[0], 0.8f);
      EXPECT_FLOAT_EQ(s.size.a[1], 8.0f);
      // The sprite is turned by the same angle that sets its path, so the long side of the streak
      // lies along its motion.
      EXPECT_FLOAT_EQ(s.params.rotation, *StrokeAngle(c.b, c.m));
      EXPECT_FLOAT_EQ(s.params.uv[0], 0.75f);
      EXPECT_FLOAT_EQ(s.params.uv[2], 1.0f);
      EXPECT_EQ(s.params.colour, 0xC8DC4669u);
      EXPECT_EQ(s.opacity.func, TweenEnvelope);
      EXPECT_FLOAT_EQ(s.opacity.a[0], 0.1f);
      EXPECT_FLOAT_EQ(s.opacity.b[0], 0.7f);
    }
  }
}

// With no base delay the tenth is the whole offset: flashes at 0.1 and 0.15 s, rings at 0.1 and
// 0.17 s, circles at 0.1 and 0.18 s.
TEST_F(StrokeHit, TheHeavySlashTimesRingsFlashesAndCirclesATenthAfterTheStreaks) {
  const D3DXVECTOR3 p(0, 1, 0);
  SpawnSlashHitHeavy(p, 1.5f, 30.0f, 0.0f);
  EXPECT_EQ(delays_of("spark_ball").size(), 3u);
  const auto flashes = showing("hit1");
  ASSERT_EQ(flashes.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(flashes[k].start_delay, 0.1 + 0.05 * static_cast<double>(k), 1e-12);
    EXPECT_FLOAT_EQ(flashes[k].params.size[0], 0.0f);
    EXPECT_FLOAT_EQ(flashes[k].size.a[0], 2.1f);
    EXPECT_EQ(flashes[k].size.ease, EaseSqrt);
  }
  const auto rings = models();
  ASSERT_EQ(rings.size(), 2u);
  // Rings are models in the table and wait on a negative elapsed time, unlike the sprites with
  // their start_delay.
  EXPECT_NEAR(rings[0]->elapsed, -0.1, 1e-12);
  EXPECT_NEAR(rings[1]->elapsed, -0.17, 1e-12);
  const auto burst = showing("hit2");
  ASSERT_EQ(burst.size(), 12u);
  EXPECT_EQ(burst[0].params.colour, 0xC8C86432u);
  const auto circles = showing("circle_11");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[0].start_delay, 0.1, 1e-12);
  EXPECT_NEAR(circles[1].start_delay, 0.18, 1e-12);
  EXPECT_FLOAT_EQ(circles[0].size.a[0], 2.8f * 1.5f);
  const auto wide = showing("circle_04");
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_NEAR(wide[0].start_delay, 0.1, 1e-12);
  EXPECT_EQ(wide[0].params.colour, 0x64FFFFFFu);
  // The wide circle's end size for a = 1.5; there is a single one, started with the first of the
  // narrower circles.
  EXPECT_FLOAT_EQ(wide[0].size.a[0], 6.0f);
  // The heavy grade's spiral: radius 2 a.
  EXPECT_EQ(traced("smoke_00"), 160u);
}

// Without a stroke the streaks drop out, but the rest keeps its place in time: a base of 0.5 s
// plus 0.1 s puts the first flash, ring and circles at 0.6 s, just as if streaks had gone before.
TEST_F(StrokeHit, ASparkHitWithoutAStrokeKeepsEverythingElseAtItsBaseDelay) {
  const D3DXVECTOR3 p(0, 0, 0);
  SpawnSparkHit(p, true, 1.0f, kNoStrokeAngle, -1.0f, 3.0f, 2.0f, true, 4, 0.5);
  EXPECT_TRUE(showing("spark_ball").empty());
  EXPECT_EQ(delays_of("hit1").size(), 2u);
  EXPECT_NEAR(delays_of("hit1")[0], 0.6, 1e-12);
  EXPECT_NEAR(delays_of("hit1")[1], 0.65, 1e-12);
  const auto rings = models();
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_NEAR(rings[0]->elapsed, -0.6, 1e-12);
  EXPECT_NEAR(rings[1]->elapsed, -0.67, 1e-12);
  ASSERT_EQ(delays_of("circle_11").size(), 2u);
  EXPECT_NEAR(delays_of("circle_11")[1], 0.68, 1e-12);
  EXPECT_NEAR(delays_of("circle_04").at(0), 0.6, 1e-12);
  // The lightning run starts from the base delay itself.
  const auto bolts = runs();
  ASSERT_EQ(bolts.size(), 30u);
  for (const CLightningRun* bolt : bolts) {
    // The bolts do not wait the extra tenth. Their delays spread over 0.3 s from the base, so from
    // 0.5 up to 0.8 s.
    EXPECT_GE(-bolt->elapsed, 0.5);
    EXPECT_LT(-bolt->elapsed, 0.8);
  }

  // With a stroke the streaks start at the base delay.
  ClearEffects();
  trace.clear();
  // The switch is 0 this time, so no bolts come, and the stroke of 45 degrees brings the streaks
  // back.
  SpawnSparkHit(p, false, 1.0f, 45.0f, 0.0f, 1.0f, 0.0f, false, 4, 0.5);
  const std::vector<double> streaks = delays_of("spark_ball");
  ASSERT_EQ(streaks.size(), 3u);
  EXPECT_NEAR(streaks[0], 0.5, 1e-12);
  EXPECT_NEAR(streaks[2], 0.6, 1e-12);
  // The first flash coincides with the third streak, 0.1 s after the base delay.
  EXPECT_NEAR(delays_of("hit1").at(0), 0.6, 1e-12);
  EXPECT_TRUE(runs().empty());
}

// A NaN delay counts as 0. Carried into the sums it would make the start times NaN as well;
// instead the first streak is at 0 and the first flash at 0.1 s, as with no delay.
TEST_F(StrokeHit, ABaseDelayThatIsNoNumberStartsTheSparkHitAtOnce) {
  SpawnSparkHit(D3DXVECTOR3(0, 0, 0), false, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, false, 4,
                std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(delays_of("spark_ball").at(0), 0.0, 1e-12);
  EXPECT_NEAR(delays_of("hit1").at(0), 0.1, 1e-12);
}

TEST_F(StrokeHit, EachRowChangesOnlyTheColours) {
  using spawn_t = std::function<void(const D3DXVECTOR3&)>;
  const struct {
    const char* name;
    spawn_t spawn;
    // Streak also colours the flashes, inner and outer are the first and last colours of the ring,
    // and burst belongs to the hit2 items. Variants 0 and 4 of the spark hit share their colours,
    // while 3 has its own outside the ring's inner edge.
    uint32_t streak, inner, outer, burst;
  } cases[] = {
      {"slash 0", [](const D3DXVECTOR3& p) { SpawnSlashHit(p, false, 1, 0, 0, 1, 0, true, 0); }, 0xC8DC4669,
       0x50DC4669, 0x64C85032, 0xC8C86432},
      {"slash 1", [](const D3DXVECTOR3& p) { SpawnSlashHit(p, false, 1, 0, 0, 1, 0, true, 1); }, 0xC86464C8,
       0x506464C8, 0x643250C8, 0xC83264C8},
      {"ice", [](const D3DXVECTOR3& p) { SpawnIceSlashHit(p, false, 1, 0, 0, 1, 0, true); }, 0xC85046F0,
       0x506464C8, 0x643232C8, 0xC85A5AE6},
      {"spark 4", [](const D3DXVECTOR3& p) { SpawnSparkHit(p, false, 1, 0, 0, 1, 0, true, 4, 0); },
       0xC8A0A032, 0x506464C8, 0x64969632, 0xC8FFD700},
      {"spark 0", [](const D3DXVECTOR3& p) { SpawnSparkHit(p, false, 1, 0, 0, 1, 0, true, 0, 0); },
       0xC8A0A032, 0x506464C8, 0x64969632, 0xC8FFD700},
      {"spark 3", [](const D3DXVECTOR3& p) { SpawnSparkHit(p, false, 1, 0, 0, 1, 0, true, 3, 0); },
       0xC832D732, 0x506464C8, 0x6432C832, 0xC864FA14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are cleared for each row, or the items of the previous row would be compared with the
    // wrong colours.
    ClearEffects();
    trace.clear();
    c.spawn(D3DXVECTOR3(0, 0, 0));
    for (const char* name : {"spark_ball", "hit1"})
      for (const auto& item : showing(name)) EXPECT_EQ(item.params.colour, c.streak) << name;
    // The narrower circles take the outer colour of the ring.
    for (const auto& item : showing("circle_11")) EXPECT_EQ(item.params.colour, c.outer);
    EXPECT_EQ(showing("hit2").at(0).params.colour, c.burst);
    const auto rings = models();
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0]->base.first_colour, c.inner);
    EXPECT_EQ(rings[0]->base.last_colour, c.outer);
    // The colour loops above pass on empty lists, so these counts make sure that the streaks and
    // flashes were there. They also show that a row changes no numbers.
    EXPECT_EQ(showing("spark_ball").size(), 3u);
    EXPECT_EQ(showing("hit1").size(), 2u);
    EXPECT_EQ(showing("circle_04").size(), 1u);
  }
}

// Each spawner has a companion of its own: 160 puffs for the slash, 12 shards for the ice and 30
// bolts for the spark hit. The switch is a plain test for more than 0, which NaN fails. Its size
// does not matter: 1e-6 and 50 both bring 12 shards.
TEST_F(StrokeHit, OnlyAPositiveSwitchBringsTheCompanionAndAnyPositiveValueTheSameOne) {
  const struct {
    const char* name;
    std::function<void()> spawn;
    size_t puffs, shards, bolts;
  } cases[] = {
      {"slash e 0", [] { SpawnSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0.0f, false, 0); }, 0, 0, 0},
      {"slash e < 0", [] { SpawnSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, -2.0f, false, 0); }, 0, 0,
       0},
      {"slash e NaN", [] { SpawnSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, kNaN, false, 0); }, 0, 0, 0},
      {"slash e 3", [] { SpawnSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 3.0f, false, 0); }, 160, 0, 0},
      {"ice e 0", [] { SpawnIceSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0.0f, false); }, 0, 0, 0},
      {"ice e tiny", [] { SpawnIceSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 1e-6f, false); }, 0, 12,
       0},
      {"ice e 50", [] { SpawnIceSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 50.0f, false); }, 0, 12, 0},
      {"spark e 0", [] { SpawnSparkHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0.0f, false, 4, 0); }, 0, 0,
       0},
      {"spark e 0.5", [] { SpawnSparkHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0.5f, false, 4, 0); }, 0, 0,
       30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    trace.clear();
    c.spawn();
    // The three counts are checked in each case, so a companion of the wrong kind is caught as
    // well as an absent one.
    EXPECT_EQ(traced("smoke_00"), c.puffs);
    EXPECT_EQ(traced("ice_01"), c.shards);
    EXPECT_EQ(runs().size(), c.bolts);
  }
}

// The strong and circle flags each add sounds to both lists. The sounds played at once ignore the
// base delay, while the parked ones wait for it plus 0.1 s: a base of 0.5 s parks them at 0.6 s.
TEST_F(StrokeHit, EachFlagAddsItsSoundsTheFirstAtOnceTheRestWithTheRest) {
  using parked_t = std::vector<std::pair<std::string, double>>;
  const struct {
    const char* name;
    std::function<void()> spawn;
    // Names played during the spawn call itself, in order; no frame is stepped before they are
    // read.
    std::vector<std::string> now;
    // Sounds still waiting in the effect table, with their delays. The plain ice hit parks none.
    parked_t later;
  } cases[] = {
      {"slash",
       [] { SpawnSlashHitLight(D3DXVECTOR3(0, 0, 0), 1, 0, 0); },
       {"ef909"},
       {{"ef060", 0.1}, {"ef061", 0.1}}},
      {"slash strong circles",
       [] { SpawnSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0, true, 1); },
       {"ef909", "ef933", "ef082"},
       {{"ef060", 0.1}, {"ef061", 0.1}, {"ef063", 0.1}, {"ef064", 0.1}, {"ef703", 0.1}, {"ef704", 0.1}}},
      {"ice",
       [] { SpawnIceSlashHit(D3DXVECTOR3(0, 0, 0), false, 1, 0, 0, 1, 0, false); },
       {"ef909", "ef376"},
       {}},
      {"ice strong circles",
       [] { SpawnIceSlashHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0, true); },
       {"ef909", "ef376", "ef933", "ef082"},
       {{"ef095", 0.1}, {"ef703", 0.1}, {"ef806", 0.1}}},
      {"spark strong, delayed",
       [] { SpawnSparkHit(D3DXVECTOR3(0, 0, 0), true, 1, 0, 0, 1, 0, false, 3, 0.5); },
       {"ef909", "ef933"},
       {{"ef060", 0.6}, {"ef061", 0.6}, {"ef063", 0.6}, {"ef064", 0.6}}},
      {"spark circles, delayed",
       [] { SpawnSparkHit(D3DXVECTOR3(0, 0, 0), false, 1, 0, 0, 1, 0, true, 4, 0.5); },
       {"ef909", "ef082"},
       {{"ef060", 0.6}, {"ef061", 0.6}, {"ef703", 0.6}, {"ef704", 0.6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This also drops the delayed sounds parked by the previous case, which would otherwise be
    // listed again.
    ClearEffects();
    sounds.clear();
    c.spawn();
    EXPECT_EQ(sounds.names(), c.now);
    const parked_t later = parked();
    // Has to stop the case on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(later.size(), c.later.size());
    for (size_t i = 0; i < later.size(); ++i) {
      // The parked sounds are read in slot order, so the expected list has to keep the order in
      // which they are spawned.
      EXPECT_EQ(later[i].first, c.later[i].first) << i;
      EXPECT_NEAR(later[i].second, c.later[i].second, 1e-12) << i;
    }
  }
}

}  // namespace stroke_hit_test
