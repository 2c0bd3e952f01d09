// The galaxy ball: its discs in the update that crosses 0.01 s, its bolts
// growing until the grow fraction and stopping before the fall, and the
// spell the two ids spawn in their blue and gold variants.
#include "effect/catalogue/galaxy_ball/galaxy_ball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/smoke/concentrate.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "galaxy_fixture.h"

namespace galaxy_ball_test {

using efEffect::CGalaxyBall;
using galaxy_test::expect_disc_set;

// Runs galaxy balls and the spell that contains one, then reads back what they left behind.
// Billboards are read from the spawn trace, while bolts, thunder balls, rings and sounds are read
// from the effect table. The ball tests build the ball directly, spend a first step of zero length
// to start it, and then cross chosen moments with steps of known size. The spell test steps no
// frame at all: it checks each part as it was made, where a part still waiting carries its delay
// as a negative elapsed time.
class GalaxyBall : public galaxy_test::galaxy_fixture_t {};

// Indexed like the discs: entry 0 is the dark "circle_02" disc, the same in both variants, and
// entries 1 to 3 are the "galaxy01" discs. expect_disc_set compares entry k with the k-th disc
// traced, so the order matters.
const std::vector<uint32_t> kBlueDiscs{0xC8000000u, 0xB46464C8u, 0xB4643296u, 0xB43232C8u};
const std::vector<uint32_t> kGoldDiscs{0xC8000000u, 0xB4FFD700u, 0xA0C86432u, 0x8C969632u};

TEST_F(GalaxyBall, DiscsComeInTheUpdateCrossingTheirTimeAgedByIt) {
  const struct {
    uint8_t variant;
    // Each step but the last must leave the clock short of 0.01 s, because the loop expects no
    // discs before every step. With three steps of 0.004 the clock reads 0.004, 0.008 and then
    // 0.012, so the third one lays them.
    std::vector<double> steps;
    // The whole time run by the end of the crossing step, not the time past 0.01 s. The discs
    // carry it as a negative start delay, so 0.05 here means discs that begin 0.05 s into their
    // life.
    double age;
  } cases[] = {
      {1, {0.005, 0.005}, 0.01},  // reaching 0.01 exactly
      {0, {0.004, 0.004, 0.004}, 0.012},
      {1, {0.05}, 0.05},  // a first step already past it: aged by that step
  };
  const D3DXVECTOR3 centre(1.0f, 12.0f, 2.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    ClearEffects();
    trace.clear();
    new CGalaxyBall(centre, 0.98f, c.variant, 3.0, 2.0f, 0.6f);
    // Spends the starting step without moving the clock, so that the steps of the case add up from
    // exactly 0.
    frames.step(0.0);
    for (double step : c.steps) {
      // Checked before each step, so discs laid one step too early fail here and not in the count
      // below.
      EXPECT_TRUE(discs().empty());
      frames.step(step);
    }
    expect_disc_set(discs(), {c.variant ? kBlueDiscs : kGoldDiscs, 3.0, 2.0f, 0.6f, 0.98f, c.age});
    for (const auto& d : discs()) EXPECT_EQ(distance(d.params.position, centre), 0.0f);
    // From 0.01, 0.11 − 0.1 rounds below 0.01: the step seems to cross the
    // moment again, yet the discs are laid once.
    frames.step(0.1);
    EXPECT_EQ(discs().size(), 4u) << "the discs are laid once";
  }
}

TEST_F(GalaxyBall, BoltsGrowUntilTheGrowFractionThenHoldScaleAndIntervalAndStopBeforeTheFall) {
  // T = 3 s, grow fraction 0.6: fully grown from 1.8 s; bolts until
  // 0.98 × 3 − 0.2 = 2.74 s.
  const float size = 2.0f;
  const D3DXVECTOR3 centre(1.0f, 12.0f, 2.0f);
  const struct {
    // The step covers the moments after `from` up to and including `from + step`, and a tick is a
    // multiple of the interval in that span. From 1.85 to 2.15 with interval 0.15 the ticks are
    // 1.95 and 2.1.
    double from, step;
    size_t ticks;
    // Growth at the end of the step, since the ball is asked after its clock has moved: 0.6 + 0.35
    // = 0.95 s of the 1.8 s it takes to grow.
    float growth;
  } cases[] = {
      // Half grown: the interval is 0.3 − 0.15 g (about 0.22 s), two ticks.
      {0.6, 0.35, 2, static_cast<float>(0.95 / 1.8)},
      // Capped: the interval stays 0.15 (2 ticks; grown on it would be 4).
      {2.32, 0.3, 2, 1.0f},
      {1.85, 0.3, 2, 1.0f},
      // Past fall start × T − 0.2 nothing more.
      {2.75, 0.2, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ClearEffects();
    auto* ball = new CGalaxyBall(centre, 0.98f, 1, 3.0, size, 0.6f);
    // Puts the clock straight at the start of the case. The zero step that follows must not make
    // up for the ticks skipped this way, which the empty bolt list confirms.
    ball->elapsed = c.from;
    frames.step(0.0);
    ASSERT_TRUE(volts().empty());
    frames.step(c.step);
    EXPECT_FLOAT_EQ(ball->Growth(ball->elapsed), c.growth);
    // The unit the bolt measures hang on. Fully grown it is (0.3 + 0.05) × 2 = 0.7, so a bolt runs
    // from 0.35 to 1.54 out from the centre; at growth 0.528 it is about 0.417.
    const float q = (c.growth * 0.29999998f + 0.05f) * size;
    const auto made = volts();
    // Each tick makes three bolts, one of full width followed by two of half width, which is why
    // the width below goes by n % 3.
    ASSERT_EQ(made.size(), 3 * c.ticks);
    for (size_t n = 0; n < made.size(); ++n) {
      SCOPED_TRACE(n);
      const ::CLightningVolt* v = made[n];
      EXPECT_FLOAT_EQ(v->half_width, n % 3 == 0 ? q : q / 2);
      EXPECT_NEAR(distance(v->start, centre), 0.5f * q, 1e-4f);
      EXPECT_NEAR(distance(v->end, centre), 2.2f * q, 1e-4f);
      EXPECT_NEAR(distance(v->middle, (v->start + v->end) / 2.0f), 0.0f, 1e-5f);
      // Out along one direction.
      EXPECT_NEAR(distance(v->end - centre, 4.4f * (v->start - centre)), 0.0f, 1e-4f);
      EXPECT_DOUBLE_EQ(v->lifetime, 0.4);
      // The jag and the segment count vary from bolt to bolt, so only their ranges are checked.
      EXPECT_GE(v->jag_amplitude, 1.8f * q);
      EXPECT_LT(v->jag_amplitude, 2.2f * q);
      EXPECT_GE(v->segment_count, 4);
      EXPECT_LE(v->segment_count, 7);
      // The last visible segment is already the last one there is, so a bolt shows at full length
      // from the moment it is made.
      EXPECT_EQ(v->last_visible, v->segment_count);
      EXPECT_EQ(v->pointed_ends, 1);
    }
  }
}

TEST_F(GalaxyBall, ABallWithNoTimeToGrowIsFullGrownAndEndsOnReachingItsLife) {
  ClearEffects();
  auto* ball = new CGalaxyBall(D3DXVECTOR3(0, 12, 0), 0.98f, 1, 1.0, 1.0f, 0.0f);
  // The time to grow is 0 × 1 s, and 0 / 0 would give a NaN here, so a grow fraction of zero has
  // to count as fully grown even at time 0.
  EXPECT_EQ(ball->Growth(0.0), 1.0f);
  EXPECT_EQ(ball->Growth(0.5), 1.0f);
  // Steps of 0.25 add up to 1.0 without rounding, so the fourth lands exactly on the lifetime. A
  // ball that ended only after passing it would need a fifth.
  EXPECT_EQ(frames_until_gone(ball, 0.25), 4);
}

TEST_F(GalaxyBall, TheSpellGathersGrowsAndStrikesInEachVariant) {
  const struct {
    int32_t id;
    double duration;
    uint8_t variant;
    uint32_t spark, glow, ring_first, ring_second;
  } cases[] = {
      {424, 3.0, 1, 0xB46450DCu, 0xF06464C8u, 0xC84B4BDCu, 0xC8644B96u},
      {647, 2.0, 0, 0xB4C8B450u, 0xA0969632u, 0xC8DC644Bu, 0xC8964B4Bu},
  };
  const float s = 1.5f;
  const D3DXVECTOR3 p(1.0f, 0.5f, 2.0f);
  const D3DXVECTOR3 q = p + D3DXVECTOR3(0.0f, 12.0f, 0.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    ClearEffects();
    trace.clear();
    sounds.clear();
    // Null means the caller is handed nothing to own; the parts are looked up in the trace and the
    // effect table below.
    EXPECT_EQ(CreateEffect(request_of(c.id, p, s)), nullptr);
    const double t = c.duration;
    // Both times stretch with the duration. For T = 3 s the gathering takes 0.7 s and the strikes
    // begin at 2 + 0.7 = 2.7 s; for T = 2 s they are about 0.467 s and 1.8 s.
    const double gather = t / 3.0 * 0.7;
    const double strikes = 100.0 * t / 150.0 + gather;

    // A hundred sparks flying into Q, set off over 0 .. 0.66 T.
    const auto sparks = items_of("ball_05");
    // The core shows the same picture but is a CPrimitive, so the class filter in items_of keeps
    // it out of this hundred.
    ASSERT_EQ(sparks.size(), 100u);
    for (size_t i = 0; i < sparks.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& k = sparks[i];
      EXPECT_EQ(k.pass, 5);
      EXPECT_NEAR(k.lifetime, gather, 1e-12);
      EXPECT_NEAR(k.start_delay, static_cast<double>(i) * t / 150.0, 1e-12);
      EXPECT_EQ(k.params.colour, c.spark);
      const float d = distance(k.params.position, q);
      // The sparks start in a shell of 7.5 to 11.25 about Q at s = 1.5. The small factors leave
      // room for float rounding at both ends.
      EXPECT_GE(d, 5.0f * s * 0.9999f);
      EXPECT_LT(d, 7.5f * s * 1.0001f);
      EXPECT_GE(k.params.size[0], 0.3f * s);
      EXPECT_LT(k.params.size[0], 0.6f * s);
      EXPECT_EQ(k.position.func, TweenVec3);
      EXPECT_EQ(k.position.ease, EaseSquare);
      EXPECT_EQ(distance(target(k), q), 0.0f);
      EXPECT_FLOAT_EQ(k.opacity.a[0], 0.2f);
      EXPECT_FLOAT_EQ(k.opacity.b[0], 0.98f);
    }
    // The hundredth spark has index 99, and 99 / 150 = 0.66, so for T = 3 s it sets off at 1.98 s.
    EXPECT_NEAR(sparks.back().start_delay, 0.66 * t, 1e-12);

    // The core on the ground grows to 7.5 s by 0.6 T.
    const auto core = items_of("ball_05", "CPrimitive");
    ASSERT_EQ(core.size(), 1u);
    EXPECT_DOUBLE_EQ(core[0].lifetime, t);
    EXPECT_NEAR(core[0].start_delay, gather, 1e-12);
    EXPECT_EQ(core[0].params.colour, c.glow);
    EXPECT_EQ(distance(core[0].params.position, p), 0.0f);
    EXPECT_EQ(core[0].size.func, TweenVec2Fraction);
    EXPECT_FLOAT_EQ(core[0].size.a[0], 7.5f * s);
    EXPECT_FLOAT_EQ(core[0].size.b[0], 0.6f);
    EXPECT_FLOAT_EQ(core[0].opacity.a[0], 0.6f);

    const auto galaxies = in_table<CGalaxyBall>();
    ASSERT_EQ(galaxies.size(), 1u);
    // The ball's own clock reaches 0 only when the gathering ends, so its discs and bolts are
    // timed from there and not from the cast.
    EXPECT_NEAR(galaxies[0]->elapsed, -gather, 1e-12);
    EXPECT_EQ(distance(galaxies[0]->centre, q), 0.0f);
    EXPECT_FLOAT_EQ(galaxies[0]->size, 5.0f * s);
    EXPECT_FLOAT_EQ(galaxies[0]->grow_fraction, 0.6f);
    EXPECT_FLOAT_EQ(galaxies[0]->fall_start, 0.98f);
    EXPECT_EQ(galaxies[0]->variant, c.variant);
    EXPECT_DOUBLE_EQ(galaxies[0]->duration, t);

    const auto rings = in_table<CEffectModel>();
    ASSERT_EQ(rings.size(), 3u);
    // The three rings follow each other 0.05 s apart: 2.70, 2.75 and 2.80 s for T = 3 s.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(rings[i]->elapsed, -(strikes + 0.05 * static_cast<double>(i)), 1e-12);
    const auto lights = in_table<efEffect::CConcentrate>();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0]->colour, 0x78FFFFFFu);
    // The glow colour at half its alpha: 0xF0 becomes 0x78. The mask drops the alpha bit that the
    // shift pushes into red, and the colour bits come from the unshifted value.
    EXPECT_EQ(lights[1]->colour, ((c.glow >> 1) & 0x7F000000u) | (c.glow & 0x00FFFFFFu));
    for (const auto* light : lights) EXPECT_NEAR(light->elapsed, -strikes, 1e-12);

    // Sixteen strikes on rings of 10 and 20 about P, each with three bolts
    // bending 8.4 above its ground point, a flash and a ball of lightning.
    const auto thunder = balls();
    const auto bolts = volts();
    const auto flashes = items_of("circle_11");
    ASSERT_EQ(thunder.size(), 16u);
    ASSERT_EQ(bolts.size(), 48u);
    ASSERT_EQ(flashes.size(), 16u);
    for (size_t n = 0; n < 16; ++n) {
      SCOPED_TRACE(n);
      const CThunderBall* b = thunder[n];
      // Even strikes fall on the inner ring and odd ones on the outer. The radii stay 10 and 20
      // although s is 1.5, so they do not scale with the size.
      const float radius = n % 2 == 0 ? 10.0f : 20.0f;
      // n / 2 is an integer division, so each pair shares one of eight directions 45° apart and
      // the outer strike is turned 22.5° further. Strike 3 lands at radius 20 and (1 + 0.5) × 45°
      // = 67.5°.
      const float angle = (static_cast<float>(n / 2) + 0.5f * static_cast<float>(n % 2)) * 0.7853982f;
      EXPECT_NEAR(distance(b->centre, p + D3DXVECTOR3(radius * std::cos(angle), 0, radius * std::sin(angle))), 0.0f,
                  1e-4f);
      // Each strike has its own delay, up to 0.2 s after the common moment. Its flash and its
      // three bolts must carry the same one, or the strike would fall apart in time.
      const double delta = -b->elapsed;
      EXPECT_GE(delta, strikes);
      EXPECT_LT(delta, strikes + 0.2);
      EXPECT_EQ(b->alternate_look, c.variant);
      EXPECT_FLOAT_EQ(b->radius, 9.0f * s);
      EXPECT_FLOAT_EQ(b->width_factor, 1.2f * s);
      EXPECT_DOUBLE_EQ(b->lifetime, 1.1);
      EXPECT_EQ(distance(flashes[n].params.position, b->centre), 0.0f);
      EXPECT_NEAR(flashes[n].start_delay, delta, 1e-12);
      EXPECT_EQ(flashes[n].params.colour, c.variant ? 0xA06464C8u : 0x6A969632u);
      for (size_t k = 0; k < 3; ++k) {
        // The bolts lie in the table in the order of the strikes, three at a time, so strike n
        // owns bolts 3n to 3n + 2, the wide one first.
        const ::CLightningVolt* v = bolts[3 * n + k];
        EXPECT_EQ(distance(v->start, q), 0.0f);
        EXPECT_EQ(distance(v->end, b->centre), 0.0f);
        EXPECT_EQ(distance(v->middle, b->centre + D3DXVECTOR3(0, 8.4f, 0)), 0.0f);
        EXPECT_FLOAT_EQ(v->half_width, k == 0 ? 1.5f * s : 0.75f * s);
        EXPECT_DOUBLE_EQ(v->elapsed, -delta);
        EXPECT_DOUBLE_EQ(v->lifetime, 0.7);
        EXPECT_GE(v->jag_amplitude, 1.8f * 1.5f * s);
        EXPECT_LT(v->jag_amplitude, 2.2f * 1.5f * s);
        // Gold binds its bolt picture; blue leaves the bolt its own.
        EXPECT_EQ(v->texture != nullptr, c.variant == 0);
      }
    }

    // Only the sounds that play at the cast show up here. The delayed ones wait in the table as
    // CSoundEffect entries, and their delay is read from the negative elapsed time.
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef075", "ef104", "ef077"}));
    std::vector<std::pair<std::string, double>> later;
    for (const auto* sound : in_table<CSoundEffect>()) later.emplace_back(sound->name, -sound->elapsed);
    ASSERT_EQ(later.size(), 5u);
    EXPECT_EQ(later[0].first, "ef940");
    EXPECT_NEAR(later[0].second, gather + 0.1, 1e-12);
    const char* at_strikes[] = {"ef146b", "ef930", "ef931", "ef933"};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(later[i + 1].first, at_strikes[i]);
      EXPECT_NEAR(later[i + 1].second, strikes, 1e-12);
    }
  }
}

}  // namespace galaxy_ball_test
