// Thunder volts: the delayed strike with its warning glow, its bounds, the
// four request volts, and the storm's fixed pattern that leaves the
// program-wide engine as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/catalogue/thunder/thunder.h"
#include "effect/factory/effect_factory.h"
#include "effect/render/billboard.h"
#include "effect/tween/tweens.h"
#include "thunder_fixture.h"

namespace thunder_volt_test {

// Builds volts directly, through factory requests and as a storm, then reads back what they
// spawned. The fixture's trace (showing) gives billboards as they were made, while volts(),
// balls() and in_table give the live objects, so a test can compare start values and timing. The
// trace and the effect table are shared state: loops clear both between cases, or the counts of
// one case would leak into the next. Delays show up in two forms, as a positive start_delay on
// traced billboards and as a negative elapsed on effects.
class ThunderVolt : public thunder_test::thunder_fixture_t {};

TEST_F(ThunderVolt, TheWarningGlowRisesUntilTheStrikeOnlyWhenThereIsADelay) {
  const struct {
    double delay;
    size_t glows;
    double lifetime;
    float rise_end, fade_start;
  } cases[] = {{0.0, 0, 0, 0, 0}, {1.0, 1, 2.0, 0.5f, 0.75f}, {0.5, 1, 1.5, 1.0f / 3.0f, 2.0f / 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    trace.clear();
    auto* volt = new efEffect::CThunderVolt(D3DXVECTOR3(1, 0, 2), 0, c.delay, 0.0, 3.0f);
    const auto glows = showing("ball_02");
    ASSERT_EQ(glows.size(), c.glows);
    // Without a delay there is no glow, so glows[0] must not be read.
    if (c.glows) {
      EXPECT_DOUBLE_EQ(glows[0].lifetime, c.lifetime);
      EXPECT_DOUBLE_EQ(glows[0].start_delay, 0.0);
      EXPECT_EQ(glows[0].opacity.func, TweenEnvelope);
      EXPECT_FLOAT_EQ(glows[0].opacity.a[0], c.rise_end);
      EXPECT_FLOAT_EQ(glows[0].opacity.b[0], c.fade_start);
      EXPECT_FLOAT_EQ(glows[0].params.size[0], 6.0f);
      EXPECT_EQ(glows[0].params.colour, 0xFFC86432u);
    }
    // Everything else strikes after the delay.
    const auto flashes = showing("circle_11");
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_DOUBLE_EQ(flashes[0].start_delay, c.delay);
    EXPECT_EQ(flashes[0].params.colour, 0x50C8C88Cu);
    ASSERT_EQ(volts().size(), 3u);
    for (const ::CLightningVolt* v : volts()) {
      // A negative elapsed is time still to wait, so a child reaches 0 just when the delay has run
      // out.
      EXPECT_DOUBLE_EQ(v->elapsed, -c.delay);
      EXPECT_NE(v->texture, nullptr);  // "thunder_04" in the plain look
    }
    EXPECT_FLOAT_EQ(volts()[0]->half_width, 1.5f);
    EXPECT_FLOAT_EQ(volts()[1]->half_width, 0.75f);
    ASSERT_EQ(balls().size(), 1u);
    EXPECT_DOUBLE_EQ(balls()[0]->elapsed, -c.delay);
    EXPECT_FLOAT_EQ(balls()[0]->radius, 12.0f);
    // The volt is deleted by hand; ClearEffects then removes the bolts and ball it left behind, so
    // that the next case counts its own three and one.
    delete volt;
    ClearEffects();
  }
}

TEST_F(ThunderVolt, ItReportsItsQuadAtTwiceTheWidthOnceStartedAndEndsASecondAfterTheDelay) {
  auto* volt = new efEffect::CThunderVolt(D3DXVECTOR3(0, 0, 0), 1, 0.5, 0.0, 2.0f);
  std::vector<EffectBounds> bounds;
  volt->AddBounds(bounds);
  EXPECT_TRUE(bounds.empty());  // still waiting
  // The steps add up to 0, 0.6, 1.4 and 1.6 s. With a delay of 0.5 the strike runs until 1.5, so
  // bounds exist at 0.6, the volt still lives at 1.4 and is gone at 1.6.
  frames.step(0.0);
  frames.step(0.6);
  ASSERT_TRUE(live(volt));
  volt->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  const EffectBounds quad = volt->bounds_quad->GetBounds();
  // Only the width is doubled; the top edge stays that of the quad.
  EXPECT_FLOAT_EQ(bounds[0].right - bounds[0].left, 2.0f * (quad.right - quad.left));
  EXPECT_FLOAT_EQ(bounds[0].top, quad.top);
  // The strike lasts one second from the delay's end.
  frames.step(0.8);
  EXPECT_TRUE(live(volt));
  frames.step(0.2);
  EXPECT_FALSE(live(volt));
}

TEST_F(ThunderVolt, TheFourRequestVoltsTakeTheirPlaceLookAndSize) {
  // The request below asks for (4, 5, 5) at size 3. Rows 102 and 127 keep x, put y at 0.3, take z
  // one lower and use the requested size; they differ in look. Rows 342 and 343 keep the position
  // but come out at size 2, and 343 adds the hit flash.
  const struct {
    int32_t id;
    D3DXVECTOR3 at;
    uint8_t look;
    float size;
    bool hit_flash;
    bool handed_back;  // the row hands the volt back
  } cases[] = {{102, {4, 0.3f, 4}, 0, 3.0f, false, true},
               {127, {4, 0.3f, 4}, 1, 3.0f, false, true},
               {342, {4, 5, 5}, 0, 2.0f, false, false},
               {343, {4, 5, 5}, 0, 2.0f, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    trace.clear();
    EXPECT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.position[0] = 4;
    request.position[1] = 5;
    request.position[2] = 5;
    request.size = 3.0f;
    request.parameter2 = effect_word_t::of_float(0.25f);
    request.start_time = -0.1;
    CEffect* made = CreateEffect(request);
    // The volt is looked up in the table because two of the rows return null although they made
    // one.
    const auto in_place = in_table<efEffect::CThunderVolt>();
    ASSERT_EQ(in_place.size(), 1u);
    efEffect::CThunderVolt* volt = in_place[0];
    EXPECT_EQ(made, c.handed_back ? volt : nullptr);
    EXPECT_TRUE(volt->registered());
    EXPECT_EQ(volt->position, c.at);
    EXPECT_EQ(volt->alternate_look, c.look);
    EXPECT_FLOAT_EQ(volt->size, c.size);
    EXPECT_DOUBLE_EQ(volt->delay, 0.25);
    EXPECT_DOUBLE_EQ(volt->elapsed, -0.1);
    EXPECT_EQ(showing("hit1").size(), c.hit_flash ? 1u : 0u);
    ClearEffects();
  }
}

TEST_F(ThunderVolt, TheStormStrikesTheSamePatternEveryTimeAndLeavesTheEngineAsItWas) {
  // Seeds the engine, spawns one storm and compares the engine's four state words around the call.
  // It returns the strike positions in table order, so that two runs can be compared.
  const auto storm = [&](uint32_t seed) {
    effect_test::seed_engine(seed, seed * 3 + 1, seed * 7 + 2, seed * 11 + 3);
    const plovik::Xorshift::xorshift_t<128> before = plovik::Xorshift::global();
    SpawnThunderVoltStorm(D3DXVECTOR3(10, 0, 10), 3.0f, 0.5);
    const plovik::Xorshift::xorshift_t<128> after = plovik::Xorshift::global();
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    EXPECT_EQ(before.z, after.z);
    EXPECT_EQ(before.w, after.w);
    std::vector<D3DXVECTOR3> at;
    for (const efEffect::CThunderVolt* v : in_table<efEffect::CThunderVolt>()) {
      at.push_back(v->position);
      // The distance is taken in the ground plane around the storm's centre; the small margin
      // absorbs float rounding.
      EXPECT_LE(std::hypot(v->position.x - 10, v->position.z - 10), 15.0f + 1e-4f);
      EXPECT_FLOAT_EQ(v->size, 2.0f);
      EXPECT_EQ(v->alternate_look, 0);
      // The extra wait of a strike lies from 0 up to, but not including, 1.2 s. It adds to the
      // storm's delay of 0.5: a volt at -0.3 has its quad at -0.8.
      EXPECT_LE(v->elapsed, 0.0);
      EXPECT_GT(v->elapsed, -1.2);
      // The strike waits its own extra time; its children keep the delay.
      EXPECT_DOUBLE_EQ(v->bounds_quad->elapsed, -0.5 + v->elapsed);
    }
    ClearEffects();
    return at;
  };
  const auto first = storm(1);
  // A different seed gives the engine a different state, so a pattern drawn from that state would
  // not match the first.
  const auto second = storm(99);
  // The count comes first because two empty lists would also compare equal.
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first, second);

  // The factory's storm: the request's position, size and delay.
  EXPECT_TRUE(EffectIdLive(659));
  EffectRequest request;
  request.effect_id = 659;
  request.position[0] = request.position[2] = 10;
  request.size = 3.0f;
  request.parameter2 = effect_word_t::of_float(0.5f);
  sounds.clear();
  EXPECT_EQ(CreateEffect(request), nullptr);
  std::vector<D3DXVECTOR3> at;
  for (const efEffect::CThunderVolt* v : in_table<efEffect::CThunderVolt>()) {
    at.push_back(v->position);
    EXPECT_DOUBLE_EQ(v->delay, 0.5);
  }
  // Exact equality, order included, ties the factory's storm to the one spawned directly with the
  // same centre, size and delay.
  EXPECT_EQ(at, first);
}

}  // namespace thunder_volt_test
