// The laser's beam and pulses, the last curse's doubled clock, the notes'
// sheet cells and the pale burst's delays, and the ids that reach them.
#include "effect/catalogue/laser/laser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/fades/screen_fade.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "laser_fixture.h"

namespace laser_test {

using efEffect::CLaser;
using efEffect::CLastCurse;

// Steps the laser and the curse frame by frame and checks the notes and the pale burst mostly from
// what spawning leaves behind. Results are read in two places, the trace of drawn items and the
// effect table, which holds the models, the fades and the effects themselves. Several tests write
// elapsed directly to jump close to an event, then let one frame carry the effect across it. This
// works only after a first step of zero length, which starts the effect. An effect is deleted when
// it ends, so its pointer may be read only while live() holds.
constexpr double kCurseStep = 1.0 / 60.0;

class Laser : public laser_fixture_t {};

TEST_F(Laser, PulsesStopAtNinetyPerCentEvenWhenTheStepStillHasTicksDue) {
  const struct {
    double from;
    double step;
    size_t pulses;
  } cases[] = {
      {0.0, 0.05, 1},  {0.0, 0.2, 4},   // every tick of a long step
      {1.79, 0.2, 1},                   // ticks at 1.8 … 1.95: only the one starting before 1.8
      {1.8, 0.1, 0},   {1.9, 0.05, 0},  // past 1.8 nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from * 100 + c.step);
    ClearEffects();
    auto* laser = new CLaser(D3DXVECTOR3(0, 0, 0), 2.0f, 2.0, 0.0f, 200.0f);
    // What the start itself draws is traced in this step and cleared on the next line, so that
    // only pulses are counted.
    frames.step(0.0);  // the first update starts it
    trace.clear();
    // Jumps the clock without running the ticks in between. From 1.79 a step of 0.2 ends at 1.99
    // and passes four ticks, but with a duration of 2 the pulses stop at 1.8, so one is left.
    laser->elapsed = c.from;
    frames.step(c.step);
    EXPECT_EQ(items_of("circle_02").size(), c.pulses);
    // Each pulse makes one drawn circle and one model, so both counts must agree.
    EXPECT_EQ(in_table<CEffectModel>().size(), c.pulses);
  }
}

TEST_F(Laser, TheHeadingTurnsTheBeamAndTheBandsAndTheLaserEndsAtItsDuration) {
  const struct {
    float heading;
    D3DXVECTOR3 direction;
  } cases[] = {{0.0f, {0, 0, 1}}, {1.5707964f, {1, 0, 0}}, {3.1415927f, {0, 0, -1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    ClearEffects();
    trace.clear();
    auto* laser = new CLaser(D3DXVECTOR3(1, 2, 3), 4.0f, 2.0, c.heading, 200.0f);
    // The direction is the sine of the heading on x and its cosine on z, always level: 0 looks
    // along +z, a quarter turn along +x and a half turn along −z.
    EXPECT_NEAR(laser->direction.x, c.direction.x, 1e-6);
    EXPECT_EQ(laser->direction.y, 0.0f);
    EXPECT_NEAR(laser->direction.z, c.direction.z, 1e-6);
    frames.step(0.0);
    frames.step(0.05);
    const auto models = in_table<CEffectModel>();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0]->align_to_axis, 1);
    EXPECT_EQ(models[0]->axis[0], laser->direction.x);
    EXPECT_EQ(models[0]->axis[2], laser->direction.z);
    EXPECT_EQ(models[0]->channels.scale.a[0], 0.8f * 4.0f);
    // For a width of 4 the band's scale is 0.8 × 4 = 3.2, and this one is four times that, 12.8.
    EXPECT_EQ(models[0]->base.scale[1], 4.0f * 0.8f * 4.0f);
    const auto beam = items_of("beam_02");
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(beam[0].lifetime, 2.0);
    EXPECT_EQ(beam[0].params.pivot[1], 1.0f);
    // The picture repeats in step with the beam's proportions, so a longer or thinner beam does
    // not stretch it: 200 / 4 × 0.25 = 12.5 repeats.
    EXPECT_EQ(beam[0].params.uv[3], 200.0f / 4.0f * 0.25f);
    EXPECT_EQ(beam[0].size.a[0], 2.0f);
    EXPECT_EQ(beam[0].size.a[1], 200.0f);
    EXPECT_EQ(beam[0].uv.func, TweenVec4Rate);
    // Both v edges move at the same rate, so the picture slides along the beam without being
    // squeezed.
    EXPECT_EQ(beam[0].uv.a[1], -5.0f);
    EXPECT_EQ(beam[0].uv.a[3], -5.0f);
    // The beam swells over its first 5 % and thins over its last 10 %.
    EXPECT_FLOAT_EQ(beam[0].size.ease(0.025), 0.5f);
    EXPECT_FLOAT_EQ(beam[0].size.ease(0.5), 1.0f);
    EXPECT_FLOAT_EQ(beam[0].size.ease(0.95), 0.5f);
    // Brackets the end at 2.0: the next step reaches 1.99 and the laser lives, the one after it
    // 2.01 and the laser is gone.
    laser->elapsed = 1.9;
    frames.step(0.09);
    EXPECT_TRUE(live(laser));
    frames.step(0.02);
    EXPECT_FALSE(live(laser));
  }
}

TEST_F(Laser, BadWidthsAndDurationsAreBoundedAndEnd) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each value is used as width, duration and heading at once, so all three must be bounded before
  // the divisions and sines that depend on them.
  for (float v : {0.0f, nan, inf, -3.0f}) {
    SCOPED_TRACE(v);
    ClearEffects();
    trace.clear();
    auto* laser = new CLaser(D3DXVECTOR3(0, 0, 0), v, v, v, 200.0f);
    EXPECT_TRUE(std::isfinite(laser->width));
    EXPECT_GE(laser->width, 0.0f);
    EXPECT_TRUE(std::isfinite(laser->duration));
    EXPECT_TRUE(std::isfinite(laser->direction.x));
    for (const auto& beam : items_of("beam_02")) EXPECT_TRUE(std::isfinite(beam.params.uv[3]));
    // 121 steps of 0.5 are 60.5 seconds, so even an infinite duration must have been cut to about
    // a minute.
    EXPECT_LE(frames_until_gone(laser, 0.5), 121);
  }
}

TEST_F(Laser, TheRequestMakesTheSoundsAShineBallAndATwoSecondLaser) {
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.size = 3.0f;
  request.facing[0] = 1.5707964f;
  const auto made = create<CLaser>(request, 220);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->duration, 2.0);
  EXPECT_EQ(made[0]->length, 200.0f);
  EXPECT_EQ(made[0]->width, 3.0f);
  EXPECT_NEAR(made[0]->direction.x, 1.0f, 1e-6);
  EXPECT_EQ(items_of("shine_00").size(), 2u);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef925b", "ef077c", "ef048", "ef082", "ef810"}));
}

class LastCurse : public laser_fixture_t {
 protected:
  // A flame stands on its foot (pivot y −1); the gathering motes do not.
  size_t flames() {
    return items_of("ball_02", [](const auto& item) { return item.params.pivot[1] == -1.0f; }).size();
  }
};

TEST_F(LastCurse, AtSixtyStepsASecondTheClockRunsDoubleThroughFlamesBlastAndFade) {
  effect_test::sound_recorder_t sounds;
  auto* curse = new CLastCurse(D3DXVECTOR3(0, 0, 0), 1.0f);
  frames.step(0.0);
  // The real time (elapsed before and after) of the step in which each event
  // came first.
  struct seen_t {
    // A step of −1 means not seen yet. An event that never comes keeps these values and fails the
    // checks below.
    double before = -1, after = -1;
    int step = -1;
  } phase, flame, blast, fade, gone;
  // Keeps only the first step in which the event shows; later calls change nothing, although most
  // of the conditions stay true from then on.
  auto note = [](seen_t& seen, bool now, double before, double after, int n) {
    if (now && seen.step < 0) seen = {before, after, n};
  };
  // The limit of 240 steps is 4 seconds, well past the expected end at 3.25, so a curse that never
  // ends fails the test instead of hanging it.
  for (int n = 1; n <= 240 && gone.step < 0; ++n) {
    // Must be read before the step, which may delete the curse. For the last step the time after
    // it is therefore computed from this value and not read from the effect.
    const double before = curse->elapsed;
    frames.step(kCurseStep);
    if (!live(curse)) {
      note(gone, true, before, before + kCurseStep, n);
      break;
    }
    note(phase, curse->phase == 1, before, curse->elapsed, n);
    note(flame, flames() > 0, before, curse->elapsed, n);
    note(blast, !items_of("ring00").empty(), before, curse->elapsed, n);
    note(fade, !in_table<efEffect::CScreenFade>().empty(), before, curse->elapsed, n);
  }
  // Each in the step that takes the real time across it: phase 1 at 0.5 s,
  // its first flames at the doubled clock's first 0.3 tick after that (1.2,
  // at 0.6 s), the blast at 2.25 s, the fade at 2.75 s, the end at 3.25 s.
  const struct {
    const seen_t& seen;
    double at;
  } events[] = {{phase, 0.5}, {flame, 0.6}, {blast, 2.25}, {fade, 2.75}, {gone, 3.25}};
  for (const auto& e : events) {
    SCOPED_TRACE(e.at);
    // The event must fall inside its step: the time before lies short of it and the time after has
    // reached it. Both sides are doubled to compare on the curse's own clock, where the blast at
    // 2.25 seconds stands at 4.5.
    EXPECT_LT(2.0 * e.seen.before, 2.0 * e.at);
    EXPECT_GE(2.0 * e.seen.after, 2.0 * e.at);
    // Allows one step of rounding from summing sixtieths: the blast is due at step 135 and the end
    // at step 195.
    EXPECT_NEAR(e.seen.step, e.at * 60.0, 1.0);
  }
  // Two flames per tick: 1.2 … 2.7, and 3.0 in the step that reaches it.
  EXPECT_EQ(flames(), 2u * 7u);
  EXPECT_EQ(items_of("ball_03", [](const auto& item) { return item.lifetime == 4.2; }).size(), 2u);
  const auto fades = in_table<efEffect::CScreenFade>();
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_EQ(fades[0]->colour, 0xFF000000u);
  EXPECT_EQ(fades[0]->blend_mode, 2);
  EXPECT_EQ(fades[0]->lifetime, 1.5);
  // "ef104" also at 1.0 and 2.0 of its own clock.
  const std::vector<std::string> names = sounds.names();
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string("ef104")), 3);
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string("ef929")), 1);
}

TEST_F(LastCurse, AStepPassingSeveralRingTimesMakesOneRing) {
  effect_test::sound_recorder_t sounds;
  auto* curse = new CLastCurse(D3DXVECTOR3(0, 0, 0), 1.0f);
  frames.step(0.0);
  // elapsed holds real time, and the curse's clock reads twice that.
  curse->elapsed = 1.85;  // 3.7 on its clock
  frames.step(0.1);       // to 3.9: passes 3.8 and 3.9
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0]->base.scale[0], 40.0f);
  EXPECT_EQ(rings[0]->face_camera, 1);
  EXPECT_EQ(rings[0]->depth_test, 0);
  EXPECT_EQ(rings[0]->channels.scale.ease, EaseSquare);
  frames.step(0.04);  // to 3.98: nothing passed
  frames.step(0.3);   // to 4.58: passes 4.0 and 4.5; the ring, not the blast
  // The four steps have passed three ring times, 3.8, 3.9 and 4.0, yet there are two rings,
  // because a step makes one at most.
  EXPECT_EQ(in_table<CEffectModel>().size(), 2u);
  EXPECT_TRUE(items_of("ring00").empty());
  const std::vector<std::string> names = sounds.names();
  // The sound goes with the rings made and not with the times passed.
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string("ef082")), 2);
}

TEST_F(LastCurse, BadSizesAreBoundedAndTheCurseStillEnds) {
  for (float s : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -4.0f}) {
    SCOPED_TRACE(s);
    ClearEffects();
    auto* curse = new CLastCurse(D3DXVECTOR3(0, 0, 0), s);
    EXPECT_TRUE(std::isfinite(curse->size));
    EXPECT_GE(curse->size, 0.0f);
    const int steps = frames_until_gone(curse, 0.05);
    // 65 steps of 0.05 make 3.25 seconds, the same end as for a size of 1, and one more is allowed
    // for rounding. The size therefore has no part in the timing.
    EXPECT_GE(steps, 65);
    EXPECT_LE(steps, 66);
  }
}

class Notes : public laser_fixture_t {};

TEST_F(Notes, TheIndexPicksACellOfTheSheetAndWrapsOffIt) {
  // The sheet has four cells by four, each 0.25 wide and high. Index 5 is column 1 of row 1, 17
  // wraps to cell 1, and −1 wraps backwards to the last cell, 15.
  const struct {
    int32_t index;
    float u, v;
  } cases[] = {{0, 0, 0}, {5, 0.25f, 0.25f}, {15, 0.75f, 0.75f}, {16, 0, 0}, {17, 0.25f, 0}, {-1, 0.75f, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    trace.clear();
    ASSERT_NE(SpawnMusicalNote(D3DXVECTOR3(0, 0, 0), c.index, 2.0f), nullptr);
    const auto notes = items_of("musical01");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].params.uv[0], c.u);
    EXPECT_EQ(notes[0].params.uv[1], c.v);
    EXPECT_EQ(notes[0].params.uv[2], c.u + 0.25f);
    EXPECT_EQ(notes[0].params.uv[3], c.v + 0.25f);
  }
}

TEST_F(Notes, ARandomIndexFromTheRequestAndTheDrawsInOrder) {
  EffectRequest request;
  request.size = 2.0f;
  request.position[2] = 10.0f;
  // A negative index asks for a random cell.
  request.parameter2 = effect_word_t::of_float(-1.0f);
  create<CEffect>(request, 598);
  // Repeats the engine's random numbers, so the draws below must stand in exactly the order in
  // which the note takes them. An added, dropped or swapped draw shifts every value after it.
  auto replay = this->replay();
  const float theta = 6.2831855f * replay.r();
  // The square root spreads the notes evenly over the disc's area; without it they would crowd
  // round the centre.
  const float l = std::sqrt(replay.r()) * 4.0f;
  const float h = (1.0f + replay.r()) * 2.0f;
  // Words with the top bit set are drawn again, which keeps the index from being negative after
  // the cast. Each rejected word still uses up a draw.
  uint32_t word = replay.w();
  while (word & 0x80000000u) word = replay.w();
  // A random note comes from the first twelve cells only, the upper three rows. A word of 30 gives
  // cell 6, at u 0.5 and v 0.25.
  const int32_t cell = static_cast<int32_t>(word) % 12;
  const float bob = replay.r();
  const float s = (0.8f + 0.2f * replay.r()) * 2.0f;
  const auto notes = items_of("musical01");
  ASSERT_EQ(notes.size(), 1u);
  const auto& note = notes[0];
  EXPECT_EQ(note.params.uv[0], static_cast<float>(cell % 4) * 0.25f);
  EXPECT_EQ(note.params.uv[1], static_cast<float>(cell / 4) * 0.25f);
  EXPECT_FLOAT_EQ(note.params.position[0], l * std::cos(theta));
  EXPECT_FLOAT_EQ(note.params.position[1], h);
  EXPECT_LT(note.params.position[2], 10.0f);  // always on the near side
  EXPECT_EQ(note.params.size[0], s);
  // The draw is spread to both sides of the starting height, from 2 below to 2 above; a draw of
  // 0.75 ends 1 above it.
  EXPECT_FLOAT_EQ(note.position.a[1], h + (2.0f * bob - 1.0f) * 2.0f);
  EXPECT_EQ(note.position.ease, EaseAbsSin2);
  EXPECT_EQ(note.size.ease, EaseAbsSin4);
  EXPECT_EQ(note.pass, 2);
}

TEST_F(Notes, TheRequestIndexAboveTheSheetWraps) {
  EffectRequest request;
  request.parameter2 = effect_word_t::of_float(17.9f);  // truncated
  create<CEffect>(request, 598);
  const auto notes = items_of("musical01");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].params.uv[0], 0.25f);
  EXPECT_EQ(notes[0].params.uv[1], 0.0f);
}

class PaleBurst : public laser_fixture_t {};

TEST_F(PaleBurst, EverythingWaitsForTheDelayAndTheSwirlsAQuarterSecondMore) {
  const D3DXVECTOR3 p(1, 0, 2);
  SpawnBall03Burst(p, 2.0f, 0.3);
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 4u);
  // Two ring shapes, each made once in pass 2 and once in pass 5. Back faces are culled in pass 5
  // only.
  const struct {
    float width, height;
    int32_t pass;
  } expected[] = {{1.6f, 16.0f, 2}, {2.0f, 8.0f, 2}, {1.6f, 16.0f, 5}, {2.0f, 8.0f, 5}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // A model carries its delay as a negative elapsed time, while the drawn items below have a
    // start delay of their own. The same 0.3 must reach both.
    EXPECT_EQ(rings[i]->elapsed, -0.3);
    EXPECT_EQ(rings[i]->pass_id, expected[i].pass);
    EXPECT_EQ(rings[i]->back_face_culling, expected[i].pass == 2 ? 0 : 1);
    EXPECT_EQ(rings[i]->channels.scale.func, TweenArc);
    EXPECT_EQ(rings[i]->channels.scale.a[0], expected[i].width);
    EXPECT_EQ(rings[i]->channels.scale.a[1], expected[i].height);
    EXPECT_EQ(rings[i]->base.first_colour >> 24, 0u);  // the top edge clear
  }
  const auto sparks = items_of("ball_03");
  ASSERT_EQ(sparks.size(), 12u);
  for (const auto& spark : sparks) EXPECT_EQ(spark.start_delay, 0.3);
  const auto swirls = items_of("wind_00");
  ASSERT_EQ(swirls.size(), 6u);
  for (size_t i = 0; i < swirls.size(); ++i) {
    // The swirls follow one another by 0.08 after their quarter second, so the sixth starts at
    // 0.25 + 0.4 + 0.3 = 0.95.
    EXPECT_DOUBLE_EQ(swirls[i].start_delay, 0.25 + 0.08 * static_cast<double>(i) + 0.3);
    EXPECT_EQ(swirls[i].params.colour, i % 2 ? 0xA087CDEBu : 0xA0FFFFFFu);
  }
  // 0.29 is just short of the delay, so the rings must still be waiting.
  frames.step(0.29);
  for (const CEffectModel* ring : in_table<CEffectModel>()) EXPECT_LT(ring->elapsed, 0.0);
}

TEST_F(PaleBurst, BadDelaysAreBounded) {
  for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
    SCOPED_TRACE(d);
    ClearEffects();
    trace.clear();
    SpawnBall03Burst(D3DXVECTOR3(0, 0, 0), 1.0f, d);
    for (const CEffectModel* ring : in_table<CEffectModel>()) {
      // Comparisons with NaN are false, so this pair of bounds also fails if a NaN delay gets
      // through.
      EXPECT_LE(ring->elapsed, 0.0);
      EXPECT_GE(ring->elapsed, -60.0);
    }
    for (const auto& item : trace.items()) {
      EXPECT_GE(item.start_delay, 0.0);
      // The longest wait is the cut delay of 60 plus that of the last swirl, 60.65 in all.
      EXPECT_LE(item.start_delay, 60.0 + 0.25 + 0.08 * 5);
    }
  }
}

TEST_F(PaleBurst, TheRequestBurstsAtOnceWithItsSound) {
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.size = 1.0f;
  const auto rings = create<CEffectModel>(request, 695);
  ASSERT_EQ(rings.size(), 4u);
  EXPECT_EQ(rings[0]->elapsed, 0.0);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef105"});
}

TEST_F(Laser, EveryIdOfTheFamilyIsLive) {
  for (int32_t id : {220, 221, 598, 695, 615, 87, 387, 614, 456, 457}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

}  // namespace laser_test
