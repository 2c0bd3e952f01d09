// Charm seals and the capture: the colour index table with its last row for
// every other index, success read from the request's second parameter as a
// float (±0 fail, NaN succeeds), the charms' timeline and landing sounds,
// and the capture's ring emitters and bursts.
#include "effect/catalogue/charm_seals/charm_seals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "effect/factory/effect_factory.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/easing.h"
#include "seals_fixture.h"

namespace charm_seals_test {

using efEffect::CHokaku;

class CharmSeals : public seals_test::seals_fixture_t {
 protected:
  // Goes through the factory as a real request would, with the colour index in the first parameter
  // and success as a float in the second. A failed ASSERT here leaves this helper but not the
  // calling test, which then goes on with no effect made. The position (1, 2, 3) is the base of
  // the coordinates the tests expect.
  void create(int32_t id, int32_t index, float success = 1.0f, float size = 2.0f) {
    EffectRequest r = request_of(id, D3DXVECTOR3(1, 2, 3), size);
    r.parameter1 = index;
    r.parameter2 = effect_word_t::of_float(success);
    ASSERT_TRUE(EffectIdLive(id)) << id;
    DropEffectResult(CreateEffect(r));
  }
  // Counts the plays since the recorder was last cleared, so a sound played twice shows as 2 and
  // not merely as present.
  size_t played(const char* name) const {
    const auto names = sounds.names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), std::string(name)));
  }
};

// Indices 0, 8 and -3 must all give the last row, so an index below the table is treated like one
// above it. Id 586 runs without a new trace.clear(), so the trace then holds the items of both
// ids.
TEST_F(CharmSeals, TheColourIndexPicksItsRowAndAnyOtherIndexTheLast) {
  struct case_t {
    int32_t index;
    uint32_t charm, capture;
  };
  const case_t cases[] = {{1, 0xFFFA5A32u, 0x6EFA5032u}, {2, 0xFF5A5AFFu, 0x823C3CFAu},
                          {7, 0xFF64B4FAu, 0x6E64A0DCu}, {0, 0xFFFFFFFFu, 0x64787878u},
                          {8, 0xFFFFFFFFu, 0x64787878u}, {-3, 0xFFFFFFFFu, 0x64787878u}};
  for (const case_t& c : cases) {
    ClearEffects();
    trace.clear();
    create(640, c.index);
    const auto charms = items_of("fuda");
    ASSERT_FALSE(charms.empty()) << c.index;
    EXPECT_EQ(charms[0].params.colour, c.charm) << c.index;
    create(586, c.index);
    const auto rings = in_table<CHokaku>();
    ASSERT_EQ(rings.size(), 2u) << c.index;
    EXPECT_EQ(rings[0]->colour, HalfAlpha(c.capture)) << c.index;
    EXPECT_EQ(rings[1]->colour, c.capture) << c.index;
    // The bursts at 0.6 of the alpha, truncated.
    const uint32_t faded = WithAlpha(c.capture, static_cast<uint32_t>(0.6 * (c.capture >> 24)));
    // For index 2 the alpha 0x82 is 130, and 0.6 of it is 78, so the bursts are 0x4E3C3CFA.
    EXPECT_EQ(items_of("ball_02").front().params.colour, faded) << c.index;
    EXPECT_EQ(items_of("ball_03").back().params.colour, faded) << c.index;
  }
}

// The value is compared with zero exactly. Negative zero equals zero and fails, while the smallest
// subnormal differs from it and succeeds, which rules out a comparison with a tolerance. NaN is
// unequal to everything, so it succeeds as well.
TEST_F(CharmSeals, SuccessIsTheSecondParameterAsAFloatOtherThanZero) {
  struct case_t {
    float parameter;
    bool success;
  };
  const case_t cases[] = {{0.0f, false},
                          {-0.0f, false},
                          {1.0f, true},
                          {-2.5f, true},
                          {std::numeric_limits<float>::denorm_min(), true},
                          {std::numeric_limits<float>::quiet_NaN(), true},
                          {std::numeric_limits<float>::infinity(), true}};
  for (const case_t& c : cases) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    create(641, 3, c.parameter);
    // Two flights, then per charm a stuck charm and its glow, or a drop.
    EXPECT_EQ(items_of("fuda").size(), c.success ? 6u : 4u) << c.parameter;
    EXPECT_EQ(items_of("cross_01").size(), c.success ? 4u : 0u) << c.parameter;
    frames.step(0.0);
    // The first charm lands at 0.7 s and the second 0.08 s later, so one landing has happened by
    // now. Success plays ef906 and ef014, failure se023 in their place.
    frames.step(0.7);
    EXPECT_EQ(played("ef906"), c.success ? 1u : 0u) << c.parameter;
    EXPECT_EQ(played("ef014"), c.success ? 1u : 0u) << c.parameter;
    EXPECT_EQ(played("se023"), c.success ? 0u : 1u) << c.parameter;
  }
}

// Each charm adds three fuda items in the order flight, stuck charm, glow, so charm i starts at
// index 3 * i, and its two crosses start at 2 * i. The third charm sets off at 0.16 s and lands at
// 0.86 s.
TEST_F(CharmSeals, ThreeCharmsLandApartButTheLandingSoundsPlayOnceAtTheFirst) {
  const float s = 2.0f;
  create(642, 1, 1.0f, s);
  const auto charms = items_of("fuda");
  ASSERT_EQ(charms.size(), 9u);
  const auto crosses = items_of("cross_01");
  ASSERT_EQ(crosses.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const double d = 0.08 * i;
    const auto& flight = charms[static_cast<size_t>(3 * i)];
    EXPECT_DOUBLE_EQ(flight.start_delay, d);
    EXPECT_DOUBLE_EQ(flight.lifetime, 0.7);
    EXPECT_EQ(flight.pass, 2);
    EXPECT_FLOAT_EQ(flight.params.size[0], 1.5f * s);
    EXPECT_FLOAT_EQ(flight.params.size[1], 3.0f * s);
    // The flight turns from 2.75 pi to -0.25 pi, one and a half turns in all, while it shrinks
    // from 3 by 6 to 1 by 2 at size 2.
    EXPECT_FLOAT_EQ(flight.params.rotation, 8.6393795f);
    EXPECT_FLOAT_EQ(flight.size.a[0], 0.5f * s);
    EXPECT_FLOAT_EQ(flight.size.a[1], s);
    EXPECT_FLOAT_EQ(flight.rotation.a[0], -0.7853982f);
    EXPECT_FLOAT_EQ(flight.opacity.a[0], 0.1f);
    EXPECT_FLOAT_EQ(flight.opacity.b[0], 1.0f);  // it never fades in flight
    const auto& stuck = charms[static_cast<size_t>(3 * i + 1)];
    const auto& glow = charms[static_cast<size_t>(3 * i + 2)];
    EXPECT_NEAR(stuck.start_delay, 0.7 + d, 1e-12);
    EXPECT_NEAR(glow.start_delay, 0.7 + d, 1e-12);
    EXPECT_TRUE(stuck.size.empty());
    EXPECT_EQ(glow.params.colour, 0x80FA5A32u);
    EXPECT_EQ(glow.size.ease, EaseSqrt);
    EXPECT_FLOAT_EQ(glow.size.a[1], 1.4f * s);
    EXPECT_NEAR(crosses[static_cast<size_t>(2 * i)].start_delay, 0.7 + d, 1e-12);
    EXPECT_NEAR(crosses[static_cast<size_t>(2 * i + 1)].start_delay, 0.78 + d, 1e-12);
    EXPECT_EQ(crosses[static_cast<size_t>(2 * i)].pass, 5);
  }
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef037"});
  frames.step(0.0);
  frames.step(0.5);
  EXPECT_EQ(played("ef906"), 0u);
  frames.step(0.25);  // past 0.7: the first charm lands
  EXPECT_EQ(played("ef906"), 1u);
  EXPECT_EQ(played("ef014"), 1u);
  // Half a second more takes the time to 1.25 s, past the landings at 0.78 and 0.86 s, and the
  // count must still be one.
  frames.run(5, 0.1);
  EXPECT_EQ(played("ef906"), 1u);
}

// The drop takes over at 0.7 s, when the flight ends. The end values of its position tween are
// absolute: x and z stay at 1 and 3, and y goes from the target's 2 down by 1.5 times the size to
// -1.
TEST_F(CharmSeals, AFailedCharmDropsTurningAQuarterTurnFurther) {
  const float s = 2.0f;
  create(640, 2, 0.0f, s);
  const auto charms = items_of("fuda");
  ASSERT_EQ(charms.size(), 2u);
  const auto& drop = charms[1];
  EXPECT_DOUBLE_EQ(drop.start_delay, 0.7);
  EXPECT_DOUBLE_EQ(drop.lifetime, 0.8);
  EXPECT_EQ(drop.position.ease, EaseSquare);
  EXPECT_FLOAT_EQ(drop.position.a[0], 1.0f);
  EXPECT_FLOAT_EQ(drop.position.a[1], 2.0f - 1.5f * s);
  EXPECT_FLOAT_EQ(drop.position.a[2], 3.0f);
  EXPECT_FLOAT_EQ(drop.rotation.a[0], -1.5707964f);
  EXPECT_FLOAT_EQ(drop.opacity.b[0], 0.7f);
}

TEST_F(CharmSeals, TheCaptureTurnsTwoRingEmittersAndThrowsTwoBursts) {
  const float s = 2.0f;
  create(586, 4, 0.0f, s);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef805", "ef70z2"}));
  const auto emitters = in_table<CHokaku>();
  ASSERT_EQ(emitters.size(), 2u);
  EXPECT_FLOAT_EQ(emitters[0]->spin, -1.0f);
  EXPECT_FLOAT_EQ(emitters[0]->size, 1.3f * s);
  EXPECT_FLOAT_EQ(emitters[1]->spin, 1.0f);
  EXPECT_FLOAT_EQ(emitters[1]->size, s);

  const auto balls = items_of("ball_02");
  const auto streaks = items_of("ball_03");
  ASSERT_EQ(balls.size(), 120u);
  ASSERT_EQ(streaks.size(), 120u);
  // Each burst has 60 pairs of a ball and a streak, started 0.01 s apart. Index 59 closes the
  // first burst at 0.59 s, index 60 opens the second at 0.5 s, so the two overlap, and the last
  // pair starts at 1.09 s.
  EXPECT_DOUBLE_EQ(balls[59].start_delay, 0.59);
  EXPECT_DOUBLE_EQ(balls[60].start_delay, 0.5);
  EXPECT_DOUBLE_EQ(streaks[119].start_delay, 0.5 + 0.59);
  // The first particle pair from its eight draws.
  auto e = replay();
  const D3DXVECTOR3 p(1, 2, 3);
  // The draws must be taken in the order the effect takes them: radius, angle, height and width
  // for the ball, then four more for its streak. Each declarator is evaluated before the next one,
  // so reordering these variables would pair the draws with the wrong values.
  const float r = e.r() * s, a = 6.2831855f * e.r();
  const float h = (0.5f * e.r() + 2.0f) * 4.0f * s, w = (0.2f * e.r() + 0.2f) * s;
  EXPECT_FLOAT_EQ(balls[0].params.position[0], p.x + r * std::cos(a));
  EXPECT_FLOAT_EQ(balls[0].params.position[1], p.y + h);
  // The ball starts h above the centre and sinks to its height, keeping its place on the circle: x
  // is checked at the start and z at the end, both with the same radius and angle.
  EXPECT_FLOAT_EQ(balls[0].position.a[1], p.y);
  EXPECT_FLOAT_EQ(balls[0].position.a[2], p.z + r * std::sin(a));
  EXPECT_FLOAT_EQ(balls[0].params.size[1], 2.0f * w);
  EXPECT_FLOAT_EQ(balls[0].size.a[0], 3.0f * w);
  const float l = (0.2f * e.r() + 0.2f) * s, k = 0.1f * e.r() + 0.9f, t = 6.2831855f * e.r();
  const float rise = 4.0f * (0.9f * e.r() + 1.8f) * s;
  EXPECT_EQ(streaks[0].class_name, "CPrimitive");
  EXPECT_FLOAT_EQ(streaks[0].params.size[0], 0.1f * l);
  // The streak starts at twice the distance k * s from the axis and ends at k * s, so it draws
  // inwards along one angle.
  EXPECT_FLOAT_EQ(streaks[0].params.position[0], p.x + 2.0f * k * s * std::cos(t));
  EXPECT_FLOAT_EQ(streaks[0].params.position[1], p.y + rise);
  EXPECT_FLOAT_EQ(streaks[0].position.a[2], p.z + k * s * std::sin(t));
  EXPECT_FLOAT_EQ(streaks[0].opacity.a[0], 0.2f);

  // The rings: one per emitter each 0.1 s, lying 0.3 up, turned by the time.
  trace.clear();
  frames.step(0.0);
  frames.step(0.1);
  const auto rings = items_of("s_ring0");
  ASSERT_EQ(rings.size(), 2u);
  // The emitter's spin is its sign: after 0.1 s the ring of spin -1 stands at -0.1 and that of
  // spin 1 at 0.1.
  EXPECT_FLOAT_EQ(rings[0].params.rotation, -0.1f);
  EXPECT_FLOAT_EQ(rings[0].rotation.a[0], -0.3f);
  EXPECT_FLOAT_EQ(rings[1].params.rotation, 0.1f);
  EXPECT_FLOAT_EQ(rings[1].params.size[0], s);
  EXPECT_FLOAT_EQ(rings[1].params.position[1], 2.3f);
  EXPECT_EQ(rings[1].pass, 5);
  EXPECT_DOUBLE_EQ(rings[1].lifetime, 0.5);
  frames.run(8, 0.1);
  // The nine steps of 0.1 have made nine rings per emitter. This step reaches 1.025 s, and the
  // longer step keeps rounding in the sums from leaving the time just short of 1. The emitter
  // makes its tenth ring in the same update in which it ends.
  frames.step(0.125);  // past 1 s: ten rings each, then the end
  EXPECT_TRUE(in_table<CHokaku>().empty());
  EXPECT_EQ(items_of("s_ring0").size(), 20u);
}

}  // namespace charm_seals_test
