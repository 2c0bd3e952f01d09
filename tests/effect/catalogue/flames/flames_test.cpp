// Ground flames: the row a request lays out, the flames' late starts, their
// emitters, swirls, uppercuts and sounds, the end time and the bounds; the
// flame emitter on its own.
#include "effect/catalogue/flames/flames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effect/base/shared_values.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/factory/effect_factory.h"
#include "effect/render/billboard.h"
#include "effect/tween/tweens.h"
#include "held_fixture.h"

namespace flames_test {

using efEffect::CFlame;
using efEffect::CGroundFlame;
using efEffect::CUpper;

// Checks rows of ground flames, made through the factory or constructed directly, and the emitter
// each flame starts. A row is not in the effect table, so the tests own it and advance it with
// step, while its emitters, swirls and uppercuts are looked up in the table or the trace. Flame i
// is placed when the row's time passes (i + 1) × 0.1 s, but its age counts from i × 0.1 s. The row
// ends at (count - 1) × 0.1 + 0.8 s, and most of the step lengths are chosen around these two
// formulas.
class GroundFlame : public held_fixture_t {
 protected:
  // The count travels as a float inside the parameter word, and its sign gives the row's
  // direction. The facing becomes the spacing between flames.
  static EffectRequest request(float count, float facing) {
    EffectRequest r;
    r.position[0] = 1.0f;
    r.position[1] = 2.0f;
    r.position[2] = 3.0f;
    r.size = 2.0f;
    r.facing[0] = facing;
    r.parameter2 = effect_word_t::of_float(count);
    return r;
  }
  size_t count_of(const char* name) {
    size_t n = 0;
    for (const std::string& s : sounds.names()) n += s == name;
    return n;
  }
};

TEST_F(GroundFlame, TheFactoryRowsHandBackAnUnregisteredRowOfTheirColour) {
  struct row_t {
    int32_t id;
    uint32_t colour;
    bool big;
  };
  for (const row_t& row :
       {row_t{97, 0xC8C85032u, false}, row_t{126, 0xC8643296u, false}, row_t{143, 0xC8C85032u, true}}) {
    ASSERT_TRUE(EffectIdLive(row.id)) << row.id;
    EffectRequest r = request(2.0f, 0.5f);
    r.effect_id = row.id;
    r.start_time = -0.2;
    // The row comes back unregistered, so the caller owns it and has to delete it.
    std::unique_ptr<CEffect> made(CreateEffect(r));
    auto* flame = dynamic_cast<CGroundFlame*>(made.get());
    ASSERT_NE(flame, nullptr) << row.id;
    EXPECT_FALSE(flame->registered());
    EXPECT_EQ(flame->pass_id, 5);
    EXPECT_EQ(flame->colour, row.colour);
    EXPECT_EQ(flame->big, row.big);
    EXPECT_EQ(flame->count, 2u);
    EXPECT_DOUBLE_EQ(flame->elapsed, -0.2);
    EXPECT_FLOAT_EQ(flame->size, 2.0f);
  }
}

TEST_F(GroundFlame, ANegativeCountRunsTheRowTowardMinusX) {
  std::unique_ptr<CGroundFlame> flame(SpawnGroundFlame(request(-3.7f, 0.5f), 0xC8C85032u, false));
  ASSERT_NE(flame, nullptr);
  // The fraction is dropped and the sign moves to the spacing: -3.7 gives 3 flames and turns 0.5
  // into -0.5.
  EXPECT_EQ(flame->count, 3u);
  EXPECT_FLOAT_EQ(flame->spacing, -0.5f);
  step(*flame, 0.0);
  step(*flame, 0.35);
  ASSERT_EQ(flame->flames.size(), 3u);
  const float xs[3] = {1.0f, -0.5f, -2.0f};  // x + size × spacing × 1.5 × i
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(flame->flames[i]) << i;
    EXPECT_FLOAT_EQ(flame->flames[i]->base.position[0], xs[i]) << i;
    EXPECT_FLOAT_EQ(flame->flames[i]->base.position[1], 2.3f) << i;
    EXPECT_FLOAT_EQ(flame->flames[i]->base.position[2], 3.0f) << i;
  }
}

TEST_F(GroundFlame, CountsFromBattleDataAreBounded) {
  struct case_t {
    float count;
    float facing;
    uint32_t flames;
    float spacing;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN gives an empty row, and huge or infinite counts stop at the cap. Converting such floats
  // straight to an integer would be undefined behaviour. A count of -0.9 is cut to 0 and leaves
  // the spacing positive, so a sign without a whole flame does not turn the row.
  for (const case_t& c : {case_t{nan, 1.0f, 0, 1.0f}, case_t{1e9f, 1.0f, efEffect::kMaxGroundFlames, 1.0f},
                          case_t{-inf, 1.0f, efEffect::kMaxGroundFlames, -1.0f}, case_t{0.9f, 1.0f, 0, 1.0f},
                          case_t{-0.9f, 1.0f, 0, 1.0f}}) {
    EffectRequest r = request(c.count, c.facing);
    r.effect_id = 97;
    std::unique_ptr<CEffect> made(CreateEffect(r));
    auto* flame = dynamic_cast<CGroundFlame*>(made.get());
    ASSERT_NE(flame, nullptr) << c.count;
    EXPECT_EQ(flame->count, c.flames) << c.count;
    EXPECT_FLOAT_EQ(flame->spacing, c.spacing) << c.count;
  }
  // A row of the cap places every flame in one long step and ends on time.
  CGroundFlame row(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 1000000u, false, 0.0, 1.0f, 0.1f);
  // The constructor applies the cap too, so a count that did not come through a request is also
  // bounded.
  EXPECT_EQ(row.count, efEffect::kMaxGroundFlames);
  step(row, 0.0);
  EXPECT_TRUE(step(row, 7.0));  // under 63 × 0.1 + 0.8
  EXPECT_EQ(row.placed, efEffect::kMaxGroundFlames);
  EXPECT_FALSE(step(row, 1.0));
}

TEST_F(GroundFlame, ALongStepPlacesSeveralFlamesThatCatchUpByTheirStartTimes) {
  CGroundFlame flame(D3DXVECTOR3(0, 0, 0), 0x80FF8040u, 5, false, 0.0, 1.0f, 2.0f);
  EXPECT_TRUE(step(flame, 0.0));
  EXPECT_EQ(flame.placed, 0u);
  EXPECT_TRUE(step(flame, 0.35));
  EXPECT_EQ(flame.placed, 3u);
  ASSERT_EQ(flame.flames.size(), 3u);
  // All three flames are placed in this one step to 0.35 s, and their ages are 0.35 less 0, 0.1
  // and 0.2. Flames 3 and 4 wait for 0.4 and 0.5 s.
  const double starts[3] = {0.35, 0.25, 0.15};
  for (size_t i = 0; i < 3; ++i) {
    const CBillboard* b = flame.flames[i].get();
    ASSERT_NE(b, nullptr) << i;
    EXPECT_NEAR(b->elapsed, starts[i], 1e-12) << i;
    EXPECT_EQ(b->pass, 5);
    EXPECT_DOUBLE_EQ(b->lifetime, CGroundFlame::kFlameLifetime);
    EXPECT_EQ(b->texture, nullptr);
    EXPECT_EQ(b->base.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(b->base.size[0], 2.0f);
    // The flame starts with full width and no height, and its size channel takes it to 1.5 times
    // the size, here 3.
    EXPECT_FLOAT_EQ(b->base.size[1], 0.0f);
    EXPECT_FLOAT_EQ(b->base.pivot[1], 1.0f);
    EXPECT_EQ(b->size_channel.func, TweenVec2);
    EXPECT_EQ(b->size_channel.ease, &efEffect::EaseFlameShoot);
    EXPECT_FLOAT_EQ(b->size_channel.a[0], 2.0f);
    EXPECT_FLOAT_EQ(b->size_channel.a[1], 3.0f);
    EXPECT_FALSE(b->held());  // no manager has it
  }
  // Each flame: an emitter of 0.4 s at its point, a sound and four swirls.
  const auto emitters = in_table<CFlame>();
  ASSERT_EQ(emitters.size(), 3u);
  for (const CFlame* e : emitters) {
    EXPECT_DOUBLE_EQ(e->end_time, 0.4);
    EXPECT_DOUBLE_EQ(e->particle_lifetime, 0.4);
    EXPECT_DOUBLE_EQ(e->interval, 0.03);
    // The emitter's two sizes are 1.5 and 3 times the row's size of 2.
    EXPECT_FLOAT_EQ(e->size_a, 3.0f);
    EXPECT_FLOAT_EQ(e->size_b, 6.0f);
    EXPECT_EQ(e->colour, 0x80FF8040u);
  }
  EXPECT_EQ(count_of("ef064"), 1u);  // a name sounds once in any 0.05 s
  const auto swirls = items_of("wind_00");
  ASSERT_EQ(swirls.size(), 12u);
  for (size_t i = 0; i < swirls.size(); ++i) {
    EXPECT_EQ(swirls[i].pass, 5);
    EXPECT_EQ(swirls[i].params.colour, 0x80FF8040u);
    // Each pair grows from 0.4 s to s, then from 0.2 s to 0.7 s, s within
    // [0.8, 1.2) × 2.8 × size.
    const float s = i % 2 == 0 ? swirls[i].size.a[0] : swirls[i].size.a[0] / 0.7f;
    // Dividing the odd swirls by 0.7 recovers s for both kinds, so one range serves all: 4.48 to
    // 6.72 at size 2.
    EXPECT_GE(s, 0.8f * 2.8f * 2.0f - 1e-4f) << i;
    EXPECT_LT(s, 1.2f * 2.8f * 2.0f + 1e-4f) << i;
    EXPECT_NEAR(swirls[i].params.size[0], (i % 2 == 0 ? 0.4f : 0.2f) * s, 1e-4f) << i;
  }
  EXPECT_TRUE(in_table<CUpper>().empty());
  EXPECT_EQ(count_of("ef063"), 0u);
}

TEST_F(GroundFlame, HeldFlamesAgeWithTheRowAndLeaveTheBoundsWhenTheyEnd) {
  CGroundFlame flame(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 2, false, 0.0, 1.0f, 1.0f);
  step(flame, 0.0);
  step(flame, 0.1);  // flame 0 at 0.1
  step(flame, 0.1);  // flame 1 at 0.2; flame 0 now 0.2
  ASSERT_EQ(flame.flames.size(), 2u);
  EXPECT_NEAR(flame.flames[0]->elapsed, 0.2, 1e-12);
  EXPECT_NEAR(flame.flames[1]->elapsed, 0.1, 1e-12);
  std::vector<EffectBounds> bounds;
  flame.AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 2u);
  EXPECT_LT(bounds[0].left, bounds[1].left);  // in the order placed
  EXPECT_TRUE(step(flame, 0.65));             // flame 0 at 0.85 has ended
  // An ended flame leaves an empty slot instead of being erased, so the later flames keep their
  // indices. Code that walks the list has to expect null entries.
  EXPECT_FALSE(flame.flames[0]);
  ASSERT_TRUE(flame.flames[1]);
  bounds.clear();
  flame.AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  EXPECT_FLOAT_EQ(bounds[0].left, flame.flames[1]->GetBounds().left);
  EXPECT_FALSE(step(flame, 0.1));  // (2 − 1) × 0.1 + 0.8 = 0.9 passed at 0.95
  EXPECT_EQ(flame.flames.size(), 2u);
}

TEST_F(GroundFlame, ARowWithoutFlamesEndsAfterSevenTenths) {
  CGroundFlame flame(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 0, true, 0.0, 1.0f, 1.0f);
  // With no flames the end falls at (0 - 1) × 0.1 + 0.8 = 0.7 s, so the row still runs at 0.69 and
  // ends at 0.71. The subtraction must not be done unsigned, where 0 - 1 wraps to a huge number.
  EXPECT_TRUE(step(flame, 0.0));
  EXPECT_TRUE(step(flame, 0.69));
  EXPECT_FALSE(step(flame, 0.02));
  EXPECT_EQ(flame.flames.size(), 0u);
  EXPECT_TRUE(in_table<CFlame>().empty());
  EXPECT_EQ(count_of("ef063"), 0u);
}

TEST_F(GroundFlame, AHeldTimeGroupPlacesNothing) {
  CGroundFlame flame(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 3, false, 0.0, 1.0f, 1.0f);
  step(flame, 0.0);
  const uint32_t saved = CurrentTimeMask;
  // Clears the row's own group and leaves every other one running. The mask is global, so the
  // saved value is put back before anything else is stepped.
  CurrentTimeMask = ~flame.time_mask;
  step(flame, 0.25);
  CurrentTimeMask = saved;
  EXPECT_EQ(flame.placed, 0u);
  // The row's time moved on while its group was held, but the marks at 0.1 and 0.2 were passed
  // without effect and are not made up. Only marks inside the current step place flames.
  step(flame, 0.1);  // 0.25 → 0.35 passes 0.3 only
  EXPECT_EQ(flame.placed, 1u);
}

TEST_F(GroundFlame, TheBigRowRaisesAnUppercutPerFlameAndClosesWithItsSound) {
  CGroundFlame flame(D3DXVECTOR3(4, 0, 0), 0xC8C85032u, 2, true, 0.0, 1.0f, 1.0f);
  step(flame, 0.0);
  step(flame, 0.1);
  EXPECT_EQ(count_of("ef063"), 0u);
  step(flame, 0.1);
  // The closing sound belongs to placing the last flame, here at 0.2 s, and not to the end of the
  // row. The later step to 0.7 s must not repeat it.
  EXPECT_EQ(count_of("ef063"), 1u);
  EXPECT_EQ(sounds.names().back(), "ef063");  // after the last flame's own sound
  step(flame, 0.5);
  EXPECT_EQ(count_of("ef063"), 1u);
  const auto uppers = in_table<CUpper>();
  ASSERT_EQ(uppers.size(), 2u);
  for (const CUpper* u : uppers) {
    EXPECT_EQ(u->colour, 0xC8C85032u);
    EXPECT_EQ(u->pass, 5);
    EXPECT_FLOAT_EQ(u->size, 1.2f);
    EXPECT_FLOAT_EQ(u->speed, 1.0f);
    EXPECT_FLOAT_EQ(u->position.y, 0.3f);
  }
  EXPECT_EQ(count_of("ef109"), 0u);  // the uppercuts are silent
  ASSERT_TRUE(flame.flames[1]);
  // A big row widens its flames by 1.2, and the height keeps its ratio of 1.5 to the width: 1.2 ×
  // 1.5 = 1.8.
  EXPECT_FLOAT_EQ(flame.flames[1]->size_channel.a[0], 1.2f);
  EXPECT_FLOAT_EQ(flame.flames[1]->size_channel.a[1], 1.8f);
}

TEST_F(GroundFlame, TheFlameShootsUpInItsFirstQuarterThenHolds) {
  EXPECT_FLOAT_EQ(efEffect::EaseFlameShoot(0.0), 0.0f);
  // The rise is the square root of 4t, so a sixteenth of the life already gives half the height.
  // It reaches 1 at t = 0.25, where the constant part takes over without a jump.
  EXPECT_FLOAT_EQ(efEffect::EaseFlameShoot(0.0625), 0.5f);
  EXPECT_FLOAT_EQ(efEffect::EaseFlameShoot(0.24999), std::sqrt(4.0f * 0.24999f));
  EXPECT_FLOAT_EQ(efEffect::EaseFlameShoot(0.25), 1.0f);
  EXPECT_FLOAT_EQ(efEffect::EaseFlameShoot(0.9), 1.0f);
}

TEST_F(GroundFlame, TheEmitterSendsUpAParticlePerTickUntilItsLifetime) {
  // The emitter registers itself on construction and the table deletes it when it ends, so the
  // test holds a plain pointer and must not delete it.
  auto* emitter = new CFlame(D3DXVECTOR3(1, 2, 3), 0xC0FF8040u, 0.4, 0.5, 0.03, 1.0f, 2.0f);
  EXPECT_TRUE(emitter->registered());
  EXPECT_EQ(emitter->pass_id, 16);
  frames.step(0.0);
  frames.step(0.1);  // ticks at 0.03, 0.06, 0.09
  const auto particles = items_of("smoke_00");
  ASSERT_EQ(particles.size(), 3u);
  for (const auto& p : particles) {
    EXPECT_EQ(p.pass, 5);
    EXPECT_DOUBLE_EQ(p.lifetime, 0.5);
    EXPECT_EQ(p.params.colour >> 24, 0xC0u);
  }
  frames.step(0.25);  // to 0.35: eight more, still going
  EXPECT_TRUE(live(emitter));
  EXPECT_EQ(items_of("smoke_00").size(), 11u);
  frames.step(0.06);  // to 0.41: the last tick (0.39), then it ends
  // Only looks for the pointer in the table; the emitter must not be read after this step.
  EXPECT_FALSE(live(emitter));
  // Ticks due in the final step are still sent before the emitter goes: 0.36 and 0.39 bring the 11
  // particles to 13.
  EXPECT_EQ(items_of("smoke_00").size(), 13u);
}

}  // namespace flames_test
