// Knife skill 4's swing, its delayed burst and the pivot orbit; the knife
// hit series' counts, intervals and defaults, directly and from requests.
#include "effect/catalogue/knife_skill/knife_skill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../knife_hits/knife_fixture.h"
#include "effect/tween/easing.h"

namespace knife_skill_test {

using efEffect::CKnifeSkill04;

// Covers a single swing with a burst that follows it, and the series that place many flash lines
// at once. A waiting effect carries its delay as a negative elapsed time, and the tests read that
// value straight after spawning instead of running frames; only the swing's test steps time, to
// see the burst released. The series are called directly first, to fix their defaults and limits,
// and then through requests, which carry the count and the interval as floats.
class KnifeSkill : public knife_test::knife_fixture_t {};

TEST_F(KnifeSkill, ThePivotOrbitCirclesOnceFromItsStartAngle) {
  // The two angles are π/2 and 5π/2, one full turn apart, and the radius grows from 0.5 to 1.5 on
  // the way. At a quarter of the time the angle is π and the radius 0.75, which puts the pivot at
  // (0, 0.75).
  const float base[2] = {1.5707964f, 7.853982f};
  const float radius[2] = {0.5f, 1.5f};
  const struct {
    double f;
    float x, y;
  } cases[] = {
      {0.0, 0.5f, 0.0f},    // r (sin π/2, −cos π/2)
      {0.25, 0.0f, 0.75f},  // angle π, radius 0.75
      {0.5, -1.0f, 0.0f},   // angle 3π/2
      {1.0, 1.5f, 0.0f},    // once round, at the end radius
      {1.5, -2.0f, 0.0f},   // and on past the lifetime: 7π/2, radius 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    float out[2];
    // The fraction is turned into a time within a lifetime of 0.3. For 1.5 that time is 0.45, past
    // the end, and the tween must still return true and extrapolate instead of clamping.
    EXPECT_TRUE(TweenPivotOrbit(out, base, c.f * 0.3, 0.3, EaseLinear, radius, nullptr));
    EXPECT_NEAR(out[0], c.x, 1e-5f);
    EXPECT_NEAR(out[1], c.y, 1e-5f);
  }
}

TEST_F(KnifeSkill, TheSwingTurnsOnceBackwardsAndTheBurstComesBesideItLater) {
  effect_test::sound_recorder_t sounds;
  const float swing = 0.5f;
  SpawnKnifeSkill04(D3DXVECTOR3(1, 0, 2), 2.0f, swing);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef907"}));
  const auto winds = items_of("wind_00");
  ASSERT_EQ(winds.size(), 1u);
  const auto& wind = winds[0];
  EXPECT_EQ(wind.class_name, "CPrimitive");
  EXPECT_EQ(wind.params.size[0], 0.6f);
  EXPECT_EQ(wind.size.a[0], 2.0f);
  EXPECT_EQ(wind.params.rotation, swing + 1.5707964f);
  // The end angle lies 2π below the start angle, which makes the turn a whole one and its
  // direction backwards.
  EXPECT_FLOAT_EQ(wind.rotation.a[0], swing + 1.5707964f - 6.2831855f);
  EXPECT_EQ(wind.pivot.func, TweenPivotOrbit);
  EXPECT_EQ(wind.pivot.a[0], 0.5f);
  EXPECT_EQ(wind.pivot.a[1], 0.5f);
  EXPECT_EQ(wind.params.pivot[0], 1.5707964f);
  EXPECT_EQ(wind.params.pivot[1], 7.853982f);

  const auto skills = in_table<CKnifeSkill04>();
  ASSERT_EQ(skills.size(), 1u);
  CKnifeSkill04* skill = skills[0];
  // The burst's place is fixed at the spawn: 1.6 away from the given point along the swing's
  // heading, with the sine on x and the cosine on z.
  EXPECT_NEAR(skill->position.x, 1.0f + 1.6f * std::sin(swing), 1e-6f);
  EXPECT_NEAR(skill->position.z, 2.0f + 1.6f * std::cos(swing), 1e-6f);
  EXPECT_EQ(skill->elapsed, -0.15);

  // The clock goes from −0.15 to −0.05, still waiting. The next step takes it to 0.05, which
  // releases the whole burst and ends the effect.
  frames.step(0.1);
  EXPECT_TRUE(live(skill));
  EXPECT_TRUE(items_of("ball_02").empty());
  frames.step(0.1);  // the delay has passed: all of it in one step
  EXPECT_FALSE(live(skill));
  // The recorder has been kept since the spawn, so the swing's own sound still stands first.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef907", "ef909", "ef933", "ef044", "ef703"}));
  const auto sparks = items_of("ball_02");
  ASSERT_EQ(sparks.size(), 32u);
  for (const auto& spark : sparks) {
    EXPECT_EQ(spark.params.colour, 0xC86464C8u);
    EXPECT_GE(spark.size.a[0], 0.15f);
    EXPECT_LE(spark.size.a[0], 1.2f);
    EXPECT_GE(spark.start_delay, 0.0);
    EXPECT_LE(spark.start_delay, 0.2);
  }
  for (const auto& streak : items_of("hit2")) EXPECT_EQ(streak.params.colour, 0x646464C8u);
  EXPECT_EQ(items_of("circle_30").size(), 3u);
  EXPECT_TRUE(lines().empty());
}

// The flash lines a series leaves in the table: how many, and their delays.
class KnifeSeries : public KnifeSkill {
 protected:
  // Must be called before any frame is stepped, because a step would move the elapsed times that
  // hold the delays. Hit i waits i intervals, the first one none. With n of 0 only the empty table
  // is checked.
  void expect_hits(size_t n, double interval) {
    const auto made = lines();
    ASSERT_EQ(made.size(), n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(-made[i]->elapsed, static_cast<double>(i) * interval, 1e-9) << i;
      EXPECT_EQ(made[i]->colour, 0x786464C8u);
      EXPECT_EQ(made[i]->stretch, 0.7f);
    }
  }
};

TEST_F(KnifeSeries, CountsAndIntervalsOfZeroOrBelowTakeTheDefaults) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  using spawn_t = std::function<void(int32_t, double)>;
  const D3DXVECTOR3 at(0, 0, 0);
  // These wrappers give the four series one signature, with the other arguments fixed. The cases
  // hold references to them, so they must outlive the table.
  const spawn_t cross = [&](int32_t n, double t) { SpawnKnifeCrossHits(at, n, 1.0f, t); };
  const spawn_t scatter = [&](int32_t n, double t) { SpawnKnifeScatterHits(at, n, 1.0f, false, t); };
  const spawn_t by = [&](int32_t n, double t) { SpawnKnifeScatterHitsBy(at, n, 1.0f, t); };
  const spawn_t by16 = [&](int32_t n, double t) { SpawnKnifeScatterHitsBy16(at, n, 1.0f, t); };
  // The series differ in what a count of zero or below means: two crossed hits, no scattered ones,
  // and 6 or 16 for the last two. A scatter interval below zero becomes 0, while the others fall
  // back to their default. NaN and infinity also take the default, but a finite huge value such as
  // 1e30 is cut to the maximum, as is a huge count.
  const struct {
    const char* what;
    const spawn_t& spawn;
    int32_t n;
    double interval;
    size_t hits;
    double apart;
  } cases[] = {
      {"cross", cross, 0, 0.0, 2, 0.2},
      {"cross", cross, -4, -1.0, 2, 0.2},
      {"cross", cross, 3, 0.1, 3, 0.1},
      {"cross", cross, 1000000, 0.1, kMaxKnifeSeriesHits, 0.1},
      {"scatter", scatter, 0, 0.03, 0, 0.0},
      {"scatter", scatter, -2, 0.03, 0, 0.0},
      {"scatter", scatter, 2, -0.5, 2, 0.0},
      {"by", by, 0, 0.0, 6, 0.06},
      {"by", by, 3, kNaN, 3, 0.06},
      {"by", by, 3, kInf, 3, 0.06},
      {"by", by, 3, 1e30, 3, kMaxKnifeSeriesInterval},
      {"by16", by16, -1, -0.5, 16, 0.03},
      {"by16", by16, 5, 0.0, 5, 0.03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.n) + " " + std::to_string(c.interval));
    ClearEffects();
    c.spawn(c.n, c.interval);
    expect_hits(c.hits, c.apart);
  }
}

TEST_F(KnifeSeries, CrossedHitsTurnAQuarterEachAtTheTarget) {
  effect_test::sound_recorder_t sounds;
  SpawnKnifeCrossHits(D3DXVECTOR3(1, 2, 3), 4, 2.0f, 0.1);
  const auto made = lines();
  ASSERT_EQ(made.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The first line stands at 45 degrees and each further one a quarter turn on: 135, 225 and
    // 315.
    EXPECT_FLOAT_EQ(made[i]->rotation, 0.7853982f + 1.5707964f * static_cast<float>(i));
    EXPECT_EQ(made[i]->size, 15.0f);
    EXPECT_EQ(made[i]->position, D3DXVECTOR3(1, 2, 3));
  }
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef908"}));  // the others wait their delays
  const auto flashes = items_of("hit1");
  ASSERT_EQ(flashes.size(), 8u);
  EXPECT_EQ(flashes[0].params.colour, 0xA06464C8u);
  EXPECT_EQ(flashes[0].size.a[0], 4.0f);
  // Every hit has two flashes, the second 0.05 after the first, so the last one of hit four waits
  // 3 × 0.1 + 0.05 = 0.35.
  EXPECT_NEAR(flashes[7].start_delay, 0.35, 1e-12);
}

TEST_F(KnifeSeries, ScatteredHitsLieOnARingAboveTheTarget) {
  SpawnKnifeScatterHits(D3DXVECTOR3(0, 1, 0), 5, 2.0f, true, 0.03);
  const auto made = lines();
  ASSERT_EQ(made.size(), 5u);
  for (const auto* line : made) {
    // The angle on the ring is left open, so only the distance in the ground plane is fixed; the
    // height is the same for all hits, 1.4 above the target's 1.
    EXPECT_NEAR(std::hypot(line->position.x, line->position.z), 2.8f, 1e-5f);
    EXPECT_FLOAT_EQ(line->position.y, 2.4f);
  }
  // With the extra streaks: 16 upright ones and the 12 shards a hit.
  EXPECT_EQ(items_of("hit2").size(), 5u * 28u);
}

TEST_F(KnifeSeries, TheRequestsDriveTheSeries) {
  // The count is cut to a whole number, so 3.9 gives three hits, and zero or below gives the
  // default of that id. Id 207 ignores both parameters: 99 and 9.0 still give 16 hits at 0.03.
  const struct {
    int32_t id;
    float count;
    float interval;
    size_t hits;
    double apart;
  } cases[] = {
      {228, 0.0f, 0.0f, 2, 0.2},    {228, 3.9f, 0.05f, 3, 0.05},
      {229, -1.0f, -1.0f, 6, 0.06}, {246, 2.0f, 0.0f, 2, 0.06},
      {230, 0.0f, 0.0f, 16, 0.03},  {378, 4.0f, 0.1f, 4, 0.1},
      {207, 99.0f, 9.0f, 16, 0.03}, {66, 0.0f, 0.0f, 16, 0.03},
      {389, 0.0f, 0.0f, 24, 0.03},  {228, 5000.0f, 0.1f, kMaxKnifeSeriesHits, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    ClearEffects();
    EffectRequest request;
    request.effect_id = c.id;
    request.size = 1.0f;
    request.parameter2 = effect_word_t::of_float(c.count);
    request.parameter3 = effect_word_t::of_float(c.interval);
    EXPECT_EQ(CreateEffect(request), nullptr);
    const auto made = lines();
    ASSERT_EQ(made.size(), c.hits);
    // The last line shows the whole spacing: three hits at 0.05 leave it waiting 0.1. The
    // tolerance is wider than in the direct calls because the interval has passed through a float.
    EXPECT_NEAR(-made.back()->elapsed, static_cast<double>(c.hits - 1) * c.apart, 1e-6);
  }
  EXPECT_TRUE(EffectIdLive(206));
}

}  // namespace knife_skill_test
