// The aria chant circle: its pulse window and the one pulse a step gives,
// the holder's alpha level, scale and pulse switch, the rays' draws, and the
// colour sets and durations the factory reads from a request.
#include "effect/catalogue/aria/aria.h"

#include <gtest/gtest.h>

#include <vector>

#include "../combo/glow_fixture.h"
#include "effect/factory/effect_factory.h"

namespace aria_test {

using efEffect::CAria;

// An aria emits two kinds of item, pulses traced as "circle_17" and rays traced as "spark_ball",
// and the tests read both from the trace. Some run whole frames; others set elapsed by hand and
// call Update directly to pick an exact stretch of time. The main colour goes to the pulse and the
// first ray of a tick, the other two colours to the second and third rays. The last test builds
// arias through the factory from request parameters.
class Aria : public glow_test::glow_fixture_t {
 protected:
  static constexpr aria_colours_t kColours{0x6464C8u, 0x3232C8u, 0x643296u};
};

TEST_F(Aria, AnAriaOfPointFourSecondsNeverPulsesButRaysToItsEnd) {
  // Pulses need a time after 0.3 and outside the last 0.1 s. At a duration of 0.4 that window
  // closes at 0.3, just where it would open.
  auto* aria = new CAria(D3DXVECTOR3(0, 0, 0), kColours, 0.4, 1.0f);
  EXPECT_EQ(frames_until_gone(aria, 0.1), 4);
  EXPECT_TRUE(items_of("circle_17").empty());
  // Ticks of 0.03 s up to 0.4: thirteen, three rays each.
  EXPECT_EQ(items_of("spark_ball").size(), 39u);
}

TEST_F(Aria, AStepOverTwoPulseBoundariesPulsesOnce) {
  auto* aria = new CAria(D3DXVECTOR3(1, 2, 3), kColours, 2.0, 2.0f);
  aria->SetScale(0.5f);
  // Update takes elapsed as the time at the end of the step, so 0.95 with a step of 0.45 covers
  // 0.5 to 0.95.
  aria->elapsed = 0.95;
  EXPECT_TRUE(aria->Update(0.45));  // passes 0.6 and 0.8
  const auto pulses = items_of("circle_17");
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].params.colour, 0xFF6464C8u);
  EXPECT_EQ(pulses[0].lifetime, 0.6);
  EXPECT_FLOAT_EQ(pulses[0].params.position[2], 2.0f);  // z reduced by 1
  EXPECT_FLOAT_EQ(pulses[0].params.size[0], 0.0f);
  // The base size is 0.75 * 2.0 = 1.5, and with the scale of 0.5 the value is 2.4 * 0.5 * 1.5 =
  // 1.8.
  EXPECT_FLOAT_EQ(pulses[0].size.a[0], 2.4f * 0.5f * 1.5f);
  EXPECT_EQ(pulses[0].params.pivot[0], 0.0f);
  // No pulse at or before 0.3, nor in the last 0.1 s, nor while switched off.
  const struct {
    double from, to;
    bool on;
  } quiet[] = {{0.1, 0.3, true}, {1.9, 2.0, true}, {0.5, 0.9, false}};
  // The last case covers 0.6 and 0.8, which gave a pulse above, so there the switch alone keeps it
  // quiet.
  for (const auto& q : quiet) {
    trace.clear();
    aria->SetSwitch(q.on ? 1 : 0, 0);
    aria->elapsed = q.to;
    aria->Update(q.to - q.from);
    EXPECT_TRUE(items_of("circle_17").empty()) << q.from;
  }
}

TEST_F(Aria, AnAlphaLevelOfZeroHidesLaterRaysWithoutEndingIt) {
  auto* aria = new CAria(D3DXVECTOR3(0, 0, 0), kColours, 2.0, 1.0f);
  frames.step(0.0);
  frames.run(5, 0.1);
  // Without this check the loop below would pass on an empty trace.
  ASSERT_FALSE(trace.items().empty());
  for (const auto& item : trace.items()) EXPECT_GE(alpha(item), 160u);
  aria->SetVisible(0);
  trace.clear();
  frames.run(5, 0.1);
  EXPECT_TRUE(live(aria));
  // A hidden aria keeps emitting both kinds of item, only with alpha 0, so it can be shown again
  // without restarting.
  EXPECT_FALSE(items_of("spark_ball").empty());
  EXPECT_FALSE(items_of("circle_17").empty());
  for (const auto& item : trace.items()) EXPECT_EQ(alpha(item), 0u);
  // Levels out of 0..255 from a holder are kept in it.
  aria->SetVisible(1000);
  trace.clear();
  frames.step(0.1);
  for (const auto& item : items_of("circle_17")) EXPECT_EQ(alpha(item), 255u);
}

TEST_F(Aria, RaysDrawInTheirOrderAndTakeTheAlphaLevel) {
  const float size = 2.0f, kb = 0.75f * size;
  auto* aria = new CAria(D3DXVECTOR3(0, 0, 0), kColours, 2.0, size);
  aria->SetVisible(128);
  // Taken just before Update so that it yields the same random draws. The expected values below
  // must therefore be drawn in the order the aria draws them; swapping two lines shifts every
  // later value.
  auto e = replay();
  aria->elapsed = 0.04;
  // The step covers 0.02 to 0.04 and so holds the single tick at 0.03, which makes three rays.
  EXPECT_TRUE(aria->Update(0.02));  // one ray tick
  const auto rays = items_of("spark_ball");
  ASSERT_EQ(rays.size(), 3u);
  const float rotation = 6.2831855f * e.r();
  const float pivot = 1.8f + 0.6f * e.r();
  const double lifetime = 0.5 + 0.1 * e.t();
  // Integer arithmetic: the draw gives 160 to 254, and level 128 brings that down to 80 to 127.
  const uint32_t a = (e.w() % 95u + 160u) * 128u / 255u;
  // Height comes before width because the width is a fraction of it. A draw of 0.5 for each gives
  // 3.5 * 1.5 = 5.25 high and 0.0075 * 5.25, about 0.039, wide.
  const float h = (3.0f + e.r()) * kb;
  const float w = (0.005f + 0.005f * e.r()) * h;
  EXPECT_FLOAT_EQ(rays[0].params.rotation, rotation);
  EXPECT_FLOAT_EQ(rays[0].params.pivot[1], pivot);
  EXPECT_DOUBLE_EQ(rays[0].lifetime, lifetime);
  EXPECT_EQ(rays[0].params.colour, a << 24 | 0x6464C8u);
  EXPECT_FLOAT_EQ(rays[0].params.size[1], h);
  EXPECT_FLOAT_EQ(rays[0].params.size[0], w);
  // The other two rays draw in a different order, size and alpha first and lifetime last. They are
  // shorter and wider: draws of 0.5 give 3.15 high and about 0.236 wide.
  for (const uint32_t rgb : {0x3232C8u, 0x643296u}) {
    const size_t i = rgb == 0x3232C8u ? 1 : 2;
    const float eh = (1.6f + e.r()) * kb;
    const float ew = (0.05f + 0.05f * e.r()) * eh;
    const uint32_t ea = (e.w() % 95u + 160u) * 128u / 255u;
    const float er = 6.2831855f * e.r();
    const float ep = 1.8f + 0.6f * e.r();
    const double el = 0.5 + 0.1 * e.t();
    EXPECT_FLOAT_EQ(rays[i].params.size[1], eh);
    EXPECT_FLOAT_EQ(rays[i].params.size[0], ew);
    EXPECT_EQ(rays[i].params.colour, ea << 24 | rgb);
    EXPECT_FLOAT_EQ(rays[i].params.rotation, er);
    EXPECT_FLOAT_EQ(rays[i].params.pivot[1], ep);
    EXPECT_DOUBLE_EQ(rays[i].lifetime, el);
  }
}

TEST_F(Aria, TheFactoryReadsTheColourSetAndDurationAndHandsTheAriaBack) {
  const struct {
    int32_t id;
    float set;       // parameter 2 (129, 332) or 1 (644)
    float duration;  // parameter 3 (129, 332) or 2 (644)
    uint32_t main;
    // A duration of 0 becomes 1.2 for id 129 but stays 0 for 644. Sets 0, 8 and 9 give white,
    // while 7.9 still gives a colour, so the fraction is not rounded up to 8.
    double expected_duration;
  } cases[] = {
      {129, 3.0f, 0.0f, 0x64F064u, 1.2}, {332, 7.9f, 2.5f, 0x5FBEFFu, 2.5}, {129, 0.0f, 0.0f, 0xFFFFFFu, 1.2},
      {129, 8.0f, 0.5f, 0xFFFFFFu, 0.5}, {644, 1.0f, 3.0f, 0xFF6446u, 3.0}, {644, 9.0f, 0.0f, 0xFFFFFFu, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.set);
    ClearEffects();
    sounds.clear();
    EXPECT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.position[2] = 5.0f;
    request.size = 2.0f;
    // Id 644 takes its colour set as an integer in parameter 1, which moves the duration forward
    // to parameter 2.
    if (c.id == 644) {
      request.parameter1 = static_cast<int32_t>(c.set);
      request.parameter2 = effect_word_t::of_float(c.duration);
    } else {
      request.parameter2 = effect_word_t::of_float(c.set);
      request.parameter3 = effect_word_t::of_float(c.duration);
    }
    CEffect* made = CreateEffect(request);
    const auto arias = in_table<CAria>();
    ASSERT_EQ(arias.size(), 1u);
    // The factory returns the aria itself, so a caller can go on to set its visibility, scale or
    // switch.
    EXPECT_EQ(made, arias[0]);
    EXPECT_EQ(arias[0]->colours.main, c.main);
    EXPECT_NEAR(arias[0]->duration, c.expected_duration, 1e-6);
    // The request's size of 2.0 times 0.75; the z below is the requested 5 less 1.
    EXPECT_FLOAT_EQ(arias[0]->base_size, 1.5f);
    EXPECT_FLOAT_EQ(arias[0]->position.z, 4.0f);
    EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef805"});
  }
}

}  // namespace aria_test
