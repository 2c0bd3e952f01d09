// The fire rain: its balls per tick, its impacts alternating sparks and
// rocks, its timeline and its ids; and the impact, debris and explosion
// spawners it shares.
#include "effect/catalogue/special_fire/special_fire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fire_pictures.h"
#include "effect/catalogue/special_fire/fire_impact.h"
#include "effect/fades/field_fade.h"
#include "effect/render/sprite_sheet.h"
#include "effect/smoke/explode.h"
#include "effect/tween/tweens.h"

namespace special_fire_test {

using efEffect::CSpecialFire;
using efEffect::CSpFire;

// Plays the fire rain through the frame stepper and calls its impact, debris and explosion
// spawners directly. A rain made with new enters the effect table, which runs and deletes it, so a
// test keeps only a borrowed pointer. Each frame moves its clock, from which it launches balls,
// makes impacts and finally ends in a field fade. The tests read its counters, the table for
// effects still living, and the trace for items made since it was last cleared.
class SpecialFire : public fire_pictures_test::fire_pictures_fixture_t {
 protected:
  void SetUp() override {
    fire_pictures_fixture_t::SetUp();
    // The pictures have to be mounted before an effect names them, and after the base setup, which
    // provides the home directory the archive is written to.
    mount("special_fire.pak", {"ball_02", "ball_05", "circle_02", "circle_10", "stone_01", "explo_16", "explo_00"});
  }
  // How many traced items show `name` in `pass`.
  size_t traced_in(const char* name, int32_t pass) {
    size_t n = 0;
    for (const auto& item : trace.items()) n += picture(item) == name && item.pass == pass;
    return n;
  }
};

// The clock reads 0.04, 0.14, 0.14 and 0.156, which holds 2, 9, 9 and 10 whole ticks of 0.015 s.
// The zero step shows that a frame without time launches nothing.
TEST_F(SpecialFire, AStepLaunchesOneBallPerTickOfFifteenMillisecondsEachFallingOntoTheArea) {
  auto* fire = new CSpecialFire(D3DXVECTOR3(5, 0, 2), 99.0f, -0.4712389f);
  frames.step(0.0);
  EXPECT_EQ(fire->balls, 0u);
  // 0.04 s passes two ticks; 0.04 … 0.14 s passes seven more.
  const std::pair<double, uint32_t> steps[] = {{0.04, 2}, {0.1, 9}, {0.0, 9}, {0.016, 10}};
  for (const auto& [step, total] : steps) {
    frames.step(step);
    EXPECT_EQ(fire->balls, total) << step;
  }
  const auto balls = in_table<CSpFire>();
  // All ten are still in the table because 0.156 s is well short of their flight time of 0.8 s.
  ASSERT_EQ(balls.size(), 10u);
  for (const CSpFire* ball : balls) {
    EXPECT_GE(ball->end.x, 5.0f - 30.0f);
    EXPECT_LT(ball->end.x, 5.0f + 30.0f);
    EXPECT_FLOAT_EQ(ball->end.y, 0.0f);
    // The balls land on a line one unit nearer than the rain's centre, 2 − 1, and spread only
    // along x.
    EXPECT_FLOAT_EQ(ball->end.z, 1.0f);
    // From up and to the left, 30 away.
    EXPECT_LT(ball->start.x, ball->end.x);
    EXPECT_NEAR(std::hypot(ball->start.x - ball->end.x, ball->start.y - ball->end.y), 30.0f, 1e-3f);
    EXPECT_DOUBLE_EQ(ball->flight_time, 0.8);
    EXPECT_FLOAT_EQ(ball->size, 4.0f);
  }
}

// Impacts come every 0.05 s from 0.8 s on. The clock reads 0.81, 0.86, 0.91 and 0.96, so each step
// passes exactly one of 0.80, 0.85, 0.90 and 0.95. The trace is not cleared between steps, so its
// counts are running totals.
TEST_F(SpecialFire, ImpactsStartAtZeroPointEightWithSparksAndAlternateWithRocks) {
  auto* fire = new CSpecialFire(D3DXVECTOR3(0, 0, 0), 0.0f, 0.0f);
  frames.step(0.0);
  frames.step(0.79);
  EXPECT_EQ(fire->impacts, 0u);
  EXPECT_EQ(traced("ball_05"), 0u);
  // (impacts after the step, sparks, rocks, explosions so far)
  const struct {
    double step;
    uint32_t impacts;
    size_t sparks, stones, explodes;
  } steps[] = {{0.02, 1, 8, 0, 0}, {0.05, 2, 8, 16, 1}, {0.05, 3, 16, 16, 1}, {0.05, 4, 16, 32, 2}};
  for (const auto& s : steps) {
    frames.step(s.step);
    SCOPED_TRACE(s.impacts);
    EXPECT_EQ(fire->impacts, s.impacts);
    EXPECT_EQ(traced("ball_05"), s.impacts);
    EXPECT_EQ(traced("ball_02"), s.sparks);
    EXPECT_EQ(traced("stone_01"), s.stones);
    // One flash for each impact with sparks, which makes eight of them; the impacts with rocks add
    // none.
    EXPECT_EQ(traced("circle_10"), s.sparks / 8);
    EXPECT_EQ(in_table<efEffect::CExplode>().size(), s.explodes);
    // An explosion sheet in passes 2 and 5 per impact.
    EXPECT_EQ(traced_in("explo_16", 2), s.impacts);
    EXPECT_EQ(traced_in("explo_16", 5), s.impacts);
  }
}

TEST_F(SpecialFire, ItSoundsAtTwoSecondsOnceStopsImpactingEndsAtThreePointTwoAndFadesTheField) {
  // Has to exist before the rain, whose first two sounds are made while it is constructed.
  effect_test::sound_recorder_t sounds;
  auto* fire = new CSpecialFire(D3DXVECTOR3(0, 0, 0), 0.0f, 0.0f);
  const auto names = sounds.names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "ef147");
  EXPECT_EQ(names[1], "ef148");
  frames.step(0.0);
  for (int i = 0; i < 21; ++i) frames.step(0.1);  // to 2.1 s
  const uint32_t impacts = fire->impacts;
  const uint32_t balls = fire->balls;
  // From 0.8 to 2.0 s at 0.05 s apart there are about 24 impacts. The range leaves room for
  // rounding, as the clock is a sum of many 0.1 s steps.
  EXPECT_GE(impacts, 22u);
  EXPECT_LE(impacts, 24u);
  for (int i = 0; i < 10; ++i) frames.step(0.1);  // to 3.1 s
  ASSERT_TRUE(live(fire));
  EXPECT_EQ(fire->impacts, impacts);
  EXPECT_EQ(fire->balls, balls);
  EXPECT_TRUE(in_table<efEffect::CFieldFade>().empty());
  std::vector<EffectBounds> bounds;
  fire->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  EXPECT_NEAR(bounds[0].right - bounds[0].left, 200.0f, 1.0f);
  // Takes the clock from 3.1 to 3.25 s, past the end at 3.2 s. The rain leaves the table here, so
  // its fields must not be read any more.
  frames.step(0.15);
  EXPECT_FALSE(live(fire));
  EXPECT_EQ(in_table<efEffect::CFieldFade>().size(), 1u);
  size_t swells = 0;
  for (const auto& name : sounds.names()) swells += name == "ef077b";
  EXPECT_EQ(swells, 1u);
}

TEST_F(SpecialFire, ClearingTheEffectsMidRainAlsoClearsTheFadeItsEndStarts) {
  // A freed slot below the rain's: its ending fade is registered there,
  // behind the clear's sweep.
  auto* first = new efEffect::CFieldFade(1.0f, 5.0, 0.0);
  new CSpecialFire(D3DXVECTOR3(0, 0, 0), 0.0f, 0.0f);
  delete first;
  ClearEffects();
  for (const CEffect* e : effect_table.slots) EXPECT_EQ(e, nullptr);
  EXPECT_EQ(effect_table.live[16], 0);
}

// The flag's lowest bit decides: even gives sparks, odd gives rocks. The case of -1 matters
// because -1 % 2 is -1 in C++, so a comparison with 1 would wrongly choose sparks.
TEST_F(SpecialFire, AnImpactsFlashLastsTwiceItsLifeAndItsFlagPicksSparksOrRocks) {
  const struct {
    int32_t rock;
    size_t sparks, stones, flashes, explodes;
  } cases[] = {{0, 8, 0, 1, 0}, {1, 0, 16, 0, 1}, {2, 8, 0, 1, 0}, {-1, 0, 16, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rock);
    ClearEffects();
    trace.clear();
    EXPECT_TRUE(SpawnFireImpact(D3DXVECTOR3(1, 0, 1), c.rock, 6.0f, 12.0f, 1, 0.6));
    EXPECT_EQ(traced("ball_02"), c.sparks);
    EXPECT_EQ(traced("stone_01"), c.stones);
    EXPECT_EQ(traced("circle_10"), c.flashes);
    EXPECT_EQ(in_table<efEffect::CExplode>().size(), c.explodes);
    for (const auto& item : trace.items()) {
      if (picture(item) == "circle_02") {
        // Twice the 0.6 s passed as the impact's life.
        EXPECT_DOUBLE_EQ(item.lifetime, 1.2);
      }
      if (picture(item) == "ball_05") {
        EXPECT_FLOAT_EQ(item.params.size[0], 12.0f);
        EXPECT_FLOAT_EQ(item.size.a[1], 12.0f);
        EXPECT_FLOAT_EQ(item.params.pivot[1], 1.0f);
      }
      if (picture(item) == "stone_01") {
        // Thrown up by 2.5 × rise to 5 × rise and falling back under 5 × rise.
        EXPECT_GE(item.position.a[1], 30.0f - 6.0f);
        // The rise is the 12 passed above: 5 × 12 = 60 for the fall, and 2.5 × 12 = 30 for the
        // least throw, which the check before loosens by 6.
        EXPECT_FLOAT_EQ(item.position.b[1], -60.0f);
        EXPECT_EQ(item.pass, 2);
      }
    }
  }
}

// A count of zero or less makes nothing and still reports success; the largest int is cut to
// kMaxDebris, so a wild count cannot flood the table.
TEST_F(SpecialFire, DebrisCountsAreBoundedAndNoneStillSucceeds) {
  const int32_t counts[] = {0, -5, std::numeric_limits<int32_t>::max()};
  const size_t want[] = {0, 0, fire_debris::kMaxDebris};
  for (size_t i = 0; i < 3; ++i) {
    trace.clear();
    EXPECT_TRUE(fire_debris::SpawnDebrisBurst("stone_01", D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu, 2, counts[i], 1,
                                              0.0, 5.0f, 4.0f));
    EXPECT_EQ(traced("stone_01"), want[i]) << counts[i];
  }
}

TEST_F(SpecialFire, DebrisLiesBetweenAFifthAndTheWholeRadiusWithItsAlphaCappedAndItsDelay) {
  fire_debris::SpawnDebrisBurst("stone_01", D3DXVECTOR3(1, 2, 3), 1.0f, 0xF0C86432u, 5, 40, 0, 0.25, 10.0f, 4.0f);
  ASSERT_EQ(traced("stone_01"), 40u);
  for (const auto& item : trace.items()) {
    const float d = std::sqrt(std::pow(item.params.position[0] - 1.0f, 2.0f) +
                              std::pow(item.params.position[1] - 2.0f, 2.0f) +
                              std::pow(item.params.position[2] - 3.0f, 2.0f));
    // With a radius of 10, a fifth is 2. The inner limit keeps pieces from starting on the centre
    // itself.
    EXPECT_GE(d, 2.0f - 1e-4f);
    EXPECT_LE(d, 10.0f + 1e-4f);
    // The alpha asked for, 0xF0, is 240 and varies from piece to piece, while the RGB stays as
    // given.
    EXPECT_GE(item.params.colour >> 24, 168u);  // 0.7 × 240
    EXPECT_LE(item.params.colour >> 24, 255u);
    EXPECT_EQ(item.params.colour & 0xFFFFFFu, 0xC86432u);
    EXPECT_DOUBLE_EQ(item.start_delay, 0.25);
    EXPECT_EQ(item.pass, 5);
  }
}

// A negative start time is a wait: -0.3 becomes a delay of 0.3 s. The two copies differ in pass
// and in the first opacity term, and are made in the order 2, 5.
TEST_F(SpecialFire, TheExplosionSheetPlaysOnceInPassesTwoAndFiveFromItsStartTime) {
  EXPECT_TRUE(SpawnExplosionSprite(-0.3, D3DXVECTOR3(0, 1, 0), 0, 3.0f, 0.65));
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 2u);
  const int32_t passes[] = {2, 5};
  const float rise[] = {0.2f, 0.0f};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(items[i].class_name, "CBBSprite");
    EXPECT_EQ(picture(items[i]), "explo_16");
    EXPECT_EQ(items[i].pass, passes[i]);
    EXPECT_DOUBLE_EQ(items[i].start_delay, 0.3);
    EXPECT_EQ(items[i].params.colour, 0xA0FFFFFFu);
    EXPECT_FLOAT_EQ(items[i].opacity.a[0], rise[i]);
  }
  // Battle data: blows that would never end are not made.
  trace.clear();
  const double forever = std::numeric_limits<double>::infinity();
  // Both calls still return true with an infinite life, so the result does not tell a caller that
  // nothing was made.
  EXPECT_TRUE(SpawnExplosionSprite(0.0, D3DXVECTOR3(0, 0, 0), 0, 3.0f, forever));
  EXPECT_TRUE(SpawnFireImpact(D3DXVECTOR3(0, 0, 0), 1, 3.0f, 3.0f, 0, forever));
  EXPECT_TRUE(trace.items().empty());
}

TEST_F(SpecialFire, ItsIdsAreLiveAndNinetyEightHandsBackTheRainUnderTheCameraTarget) {
  for (int32_t id : {98, 382, 648}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request{};
  request.position[0] = 3.0f;
  request.position[2] = 7.0f;
  request.size = 2.0f;
  // Id 648 puts the rain at the request's own place.
  const auto fires = create<CSpecialFire>(request, 648);
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_FLOAT_EQ(fires[0]->position.x, 3.0f);
  // Id 98 ignores the request's position and goes by the camera target: (4, 10, 0) gives (4, 4,
  // 6), which is 6 lower and 6 further along z.
  look(D3DXVECTOR3(0, 30, -60), D3DXVECTOR3(4, 10, 0));
  request.effect_id = 98;
  CEffect* made = CreateEffect(request);
  // The returned pointer is checked rather than the table, which may still hold the rain made for
  // 648.
  auto* fire = dynamic_cast<CSpecialFire*>(made);
  ASSERT_NE(fire, nullptr);
  EXPECT_FLOAT_EQ(fire->position.x, 4.0f);
  EXPECT_FLOAT_EQ(fire->position.y, 4.0f);
  EXPECT_FLOAT_EQ(fire->position.z, 6.0f);
  EXPECT_FLOAT_EQ(fire->fall_angle, -0.4712389f);
  // The caller keeps nothing, so the result is given up here, after the last read of fire.
  DropEffectResult(made);
}

}  // namespace special_fire_test
