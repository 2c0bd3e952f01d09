// Ground fire and smoke: the pre-warmed start, the particles' draws and
// motion, the switches that end it; the swaying bubble and its tween.
#include "effect/catalogue/ground_fire/ground_fire.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "../flames/held_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/tween/tweens.h"

namespace ground_fire_test {

using efEffect::CGroundFire;
using glow_test::replay_t;

// Checks the ground fire and its smoke, which keep giving off particles until they are switched
// off, and the single swaying bubble. Fires made by the factory have already run for one particle
// lifetime, so their first particles are traced with mixed ages; fires built directly start cold
// and are stepped by hand. Tests of random values take a replay of the engine before the spawn and
// read the draws in the same order as the code under test, so a changed order fails them.
class GroundFire : public flames_test::held_fixture_t {
 protected:
  // The fire or smoke a factory row hands back (the caller owns it).
  static std::unique_ptr<CGroundFire> create(int32_t id, float size) {
    EXPECT_TRUE(EffectIdLive(id)) << id;
    EffectRequest r;
    r.effect_id = id;
    r.position[0] = 1.0f;
    r.position[1] = 2.0f;
    r.position[2] = 3.0f;
    r.size = size;
    CEffect* made = CreateEffect(r);
    auto* fire = dynamic_cast<CGroundFire*>(made);
    EXPECT_NE(fire, nullptr) << id;
    // A result of the wrong class would belong to no one, so it is deleted here, and the caller
    // gets a null pointer to assert on.
    if (!fire) delete made;
    return std::unique_ptr<CGroundFire>(fire);
  }
};

TEST_F(GroundFire, AFreshFireShowsFlamesOfEveryAgeUpToItsLifetime) {
  auto fire = create(282, 2.0f);
  ASSERT_NE(fire, nullptr);
  EXPECT_FALSE(fire->registered());
  EXPECT_TRUE(fire->endless);
  EXPECT_EQ(fire->pass_id, 5);
  // Back at 0 once the pre-run is over, so later flames are no longer made older than they are.
  EXPECT_EQ(fire->pre_run_age, 0.0f);
  EXPECT_NEAR(fire->elapsed, 0.6, 1e-9);
  EXPECT_FLOAT_EQ(fire->spread, 8.0f);
  const auto flames = items_of("smoke_00");
  // One flame per multiple of 0.06 s in the pre-run, emitted in the step
  // i (from 0) that passed it, with the age 0.6 − i / 60.
  ASSERT_EQ(flames.size(), 10u);
  // Flame m is due at m × 0.06 s, which is 3.6 × m steps of 1/60 s. Flame 1 comes in step 3 with
  // age 0.6 − 3/60 = 0.55, and flame 10 in step 35 with age about 0.017.
  for (size_t m = 1; m <= flames.size(); ++m) {
    const auto& f = flames[m - 1];
    // The small term keeps whole products from being rounded up a step: for m = 5 the product is
    // 18 and the step must be 17, even if the product comes out a hair above.
    const int i = static_cast<int>(std::ceil(3.6 * static_cast<double>(m) - 1e-9)) - 1;
    EXPECT_NEAR(-f.start_delay, 0.6 - i / 60.0, 1e-6) << m;
    EXPECT_EQ(f.pass, 5);
    EXPECT_DOUBLE_EQ(f.lifetime, 0.6);
    EXPECT_EQ(f.params.colour, 0xA0C85032u);
    EXPECT_FLOAT_EQ(f.params.position[1], 2.0f);
    // The flames scatter no further than the size, here 2, from the fire's centre.
    EXPECT_LE(std::hypot(f.params.position[0] - 1.0f, f.params.position[2] - 3.0f), 2.0f + 1e-5f);
  }
  EXPECT_GT(-flames.front().start_delay, 0.5);
  EXPECT_LT(-flames.back().start_delay, 0.06);
  // Once warm, new flames start at age 0, one per multiple of 0.06 s a step
  // passes, none for a step that passes none.
  CGroundFire lit(std::array<float, 3>{0, 0, 0}.data(), 0xA0C85032u, true, 1.0f, 4.0f);
  // Built directly and not by the factory, this fire has no pre-run: the trace still holds the ten
  // flames of the first one, as 0.05 s passes no multiple of 0.06.
  EXPECT_TRUE(step(lit, 0.05));
  EXPECT_EQ(items_of("smoke_00").size(), 10u);
  // The clock reaches 0.07 s and passes 0.06, so one flame comes, at age 0 and not at the 0.01 s
  // by which it is late.
  EXPECT_TRUE(step(lit, 0.02));
  ASSERT_EQ(items_of("smoke_00").size(), 11u);
  EXPECT_EQ(items_of("smoke_00").back().start_delay, 0.0);
  EXPECT_TRUE(step(lit, 0.2));  // 0.12, 0.18 and 0.24
  EXPECT_EQ(items_of("smoke_00").size(), 14u);
}

TEST_F(GroundFire, SmokeSmouldersInPassTwoPreWarmedForThreeSeconds) {
  auto smoke = create(283, 1.0f);
  ASSERT_NE(smoke, nullptr);
  EXPECT_FALSE(smoke->registered());
  EXPECT_FLOAT_EQ(smoke->spread, 27.0f);
  const auto puffs = items_of("smoke_00");
  // One per multiple of 0.06 s the pre-run passes: its 180 summed steps of
  // 1/60 s stop just short of 3 s, so the fiftieth is not yet due.
  ASSERT_EQ(puffs.size(), 49u);
  for (const auto& p : puffs) {
    EXPECT_EQ(p.pass, 2);
    EXPECT_DOUBLE_EQ(p.lifetime, 3.0);
    EXPECT_EQ(p.params.colour, 0xA0A0A0A0u);
    // Every puff is already part of the way through its 3 s, so the smoke stands at full depth on
    // its first frame.
    EXPECT_GT(-p.start_delay, 0.0);
    EXPECT_LE(-p.start_delay, 3.0);
  }
}

TEST_F(GroundFire, AParticleDrawsSizeRotationScatterThenItsRise) {
  replay_t r = replay();
  const D3DXVECTOR3 q(1, 2, 3);
  CBillboard* made = SpawnGroundFireFlame(q, 0x80FFFFFFu, 2.0f, 5.0f, 0.5, 0.1);
  ASSERT_NE(made, nullptr);
  // Each r.r() takes the next draw, so these five lines must stay in this order: size, rotation,
  // scatter radius, scatter angle, rise.
  const float h = (0.6f + 0.3f * r.r()) * 2.0f;
  const float rotation = 6.2831855f * r.r();
  const float radius = r.r() * 2.0f;
  const float a = 6.2831855f * r.r();
  const float k = 0.75f + 0.5f * r.r();
  const auto item = items_of("smoke_00").at(0);
  EXPECT_EQ(item.pass, 5);
  EXPECT_FLOAT_EQ(item.params.size[0], h);
  EXPECT_FLOAT_EQ(item.params.size[1], h);
  EXPECT_FLOAT_EQ(item.params.rotation, rotation);
  EXPECT_FLOAT_EQ(item.params.position[0], 1.0f + radius * std::cos(a));
  EXPECT_FLOAT_EQ(item.params.position[2], 3.0f + radius * std::sin(a));
  EXPECT_EQ(item.position.func, TweenBallistic);
  EXPECT_EQ(item.position.ease, EaseLinear);
  // The climb over a lifetime is divided by the lifetime, 2 / 0.5 = 4, and the term below by its
  // square. A flame that lives longer therefore rises more slowly instead of higher.
  EXPECT_FLOAT_EQ(item.position.a[1], 2.0f / 0.5f);
  EXPECT_FLOAT_EQ(item.position.b[1], k * 5.0f / 0.25f);
  EXPECT_FLOAT_EQ(item.size.a[0], 2.4f * h);
  EXPECT_EQ(item.opacity.func, TweenEnvelope);
  EXPECT_FLOAT_EQ(item.opacity.a[0], 0.2f);
  EXPECT_FLOAT_EQ(item.opacity.b[0], 0.6f);
  // An age is handed on as a negative start delay, so the particle begins 0.1 s into its life.
  EXPECT_NEAR(item.start_delay, -0.1, 1e-12);
  EXPECT_EQ(made->depth_test, 1);
  // The same particle for smoke, in pass 2.
  ASSERT_NE(SpawnGroundSmokePuff(q, 0x80FFFFFFu, 2.0f, 5.0f, 3.0, 0.0), nullptr);
  EXPECT_EQ(items_of("smoke_00").at(1).pass, 2);
}

TEST_F(GroundFire, OnlyAnAlphaOfZeroOrVisibleZeroPutsItOut) {
  struct case_t {
    bool by_colour;
    uint32_t value;
    bool ends;
  };
  // The cases sit at the edges: alpha 1 with no colour still burns, while full white with alpha 0
  // ends the fire. Only the top byte of the colour decides.
  for (const case_t& c : {case_t{true, 0x01000000u, false}, case_t{true, 0xFF000000u, false},
                          case_t{true, 0x00FFFFFFu, true}, case_t{true, 0u, true}, case_t{false, 255u, false},
                          case_t{false, 1u, false}, case_t{false, 0u, true}}) {
    // A new fire for each case, since one that has been put out could not show whether the next
    // value would end it.
    CGroundFire fire(std::array<float, 3>{0, 0, 0}.data(), 0xA0C85032u, true, 1.0f, 4.0f);
    EXPECT_TRUE(step(fire, 0.01));
    if (c.by_colour)
      fire.SetColor(c.value);
    else
      fire.SetVisible(static_cast<int32_t>(c.value));
    // The switch shows in the next update, whose false result means the end.
    EXPECT_EQ(step(fire, 0.01), !c.ends) << c.by_colour << " " << c.value;
  }
}

// The sway adds b × sin(3πf) × (0.2 + 0.8f) to the straight move, so the swing widens as the
// bubble rises. At f = 1/2 that is 2 × −1 × 0.6 = −1.2, which puts x at −0.2. At both ends the
// sine is zero, so the move starts at its base and ends at its target.
TEST_F(GroundFire, TheSwayWobblesAlongBAboutTheStraightMove) {
  const float base[3] = {1, 2, 3};
  const float to[3] = {1, 6, 3};
  const float b[3] = {2, 0, 0};
  struct case_t {
    double f;
    float x, y;
  };
  // f = 1/6: sin(π/2) = 1 at 0.2 + 0.8 / 6; f = 1/2: sin(3π/2) = −1 at 0.6.
  for (const case_t& c :
       {case_t{0.0, 1.0f, 2.0f}, case_t{1.0 / 6.0, 1.0f + 2.0f * (0.2f + 0.8f / 6.0f), 2.0f + 4.0f / 6.0f},
        case_t{0.5, 1.0f - 2.0f * 0.6f, 4.0f}, case_t{1.0, 1.0f, 6.0f}}) {
    float out[3];
    EXPECT_TRUE(TweenSway(out, base, 1.8 * c.f, 1.8, EaseLinear, to, b));
    EXPECT_NEAR(out[0], c.x, 1e-5f) << c.f;
    EXPECT_NEAR(out[1], c.y, 1e-5f) << c.f;
    EXPECT_FLOAT_EQ(out[2], 3.0f) << c.f;
  }
}

TEST_F(GroundFire, ABubbleSwaysToTheSideItsDrawPicks) {
  ASSERT_TRUE(EffectIdLive(284));
  replay_t r = replay();
  EffectRequest req;
  req.effect_id = 284;
  req.position[1] = 1.0f;
  req.size = 2.0f;
  EXPECT_EQ(CreateEffect(req), nullptr);
  const float h = (0.4f + 0.2f * r.r()) * 2.0f;
  // The side comes from a whole number draw: words with the top bit set are thrown away and drawn
  // again, and the lowest bit of the first one kept picks the side. The replay has to repeat the
  // redraws, or the sway strength below would read the wrong draw.
  uint32_t word = r.w();
  while (word & 0x80000000u) word = r.w();
  const float b = word % 2 == 0 ? -2.0f : 2.0f;
  // Between 0.6 and 1 times the size to the chosen side, so 1.2 to 2 here, negative for an even
  // word.
  const float sway = (0.6f + 0.4f * r.r()) * b;
  const auto bubbles = items_of("bubble_00");
  ASSERT_EQ(bubbles.size(), 1u);
  const auto& bubble = bubbles[0];
  EXPECT_EQ(bubble.class_name, "CBBSprite");
  EXPECT_EQ(bubble.pass, 5);
  EXPECT_DOUBLE_EQ(bubble.lifetime, 1.8);
  EXPECT_EQ(bubble.params.colour, 0xC8C86496u);
  // The bubble starts at a fifth of its drawn size and grows to the whole of it.
  EXPECT_FLOAT_EQ(bubble.params.size[0], 0.2f * h);
  EXPECT_EQ(bubble.position.func, &TweenSway);
  EXPECT_FLOAT_EQ(bubble.position.a[1], 1.0f + 8.0f);
  EXPECT_FLOAT_EQ(bubble.position.b[0], sway);
  EXPECT_FLOAT_EQ(bubble.size.a[0], h);
  EXPECT_FLOAT_EQ(bubble.size.a[1], h);
}

}  // namespace ground_fire_test
