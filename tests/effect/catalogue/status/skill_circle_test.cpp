// The skill circle: streaks rising from a circle, four ground rings with
// their flashes and the end in the update that makes the fourth; its ground
// ring mesh, and the shared "circle_18" ground flash.
#include "effect/catalogue/status/skill_circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/meshes/mesh_effect.h"
#include "status_fixture.h"

namespace skill_circle_test {

using efEffect::CSkill;

// Runs the skill circle over chosen time windows and whole lives, and calls the spawn functions of
// its ground ring and flash on their own. Streaks and flashes are read from the spawn trace, while
// ground rings are models and are looked up in the effect table. Streaks fall due every 0.02 s and
// rings every 0.1 s at a time scale of 1, and the ring count, not a duration, ends the effect.
// Where Update is called directly, `elapsed` is set first to the time at the end of the step.
class SkillCircle : public status_test::catalogue_fixture_t {};

TEST_F(SkillCircle, ItEndsInTheUpdateThatMakesItsFourthRing) {
  const D3DXVECTOR3 p(0, 0, 0);
  auto* skill = new CSkill(p, 0xFF3232C8u, 1.0, 2.0f, 3.0f);
  skill->elapsed = 0.25;
  EXPECT_TRUE(skill->Update(0.25));  // ticks at 0.1 and 0.2: two rings
  EXPECT_EQ(skill->rings_made, 2);
  EXPECT_EQ(in_table<CEffectModel>().size(), 2u);
  trace.clear();
  skill->elapsed = 0.85;
  // Of the ticks at 0.3 to 0.8 s just the first two make rings, as the count then stands at four.
  // Update is called directly here, so the table does not act on the false result and the skill's
  // fields can still be read below.
  EXPECT_FALSE(skill->Update(0.6));  // six ticks of 0.1 s, two more rings
  EXPECT_EQ(skill->rings_made, 4);
  EXPECT_EQ(in_table<CEffectModel>().size(), 4u);
  EXPECT_EQ(traced("circle_18"), 2u);
  // The streaks of all thirty ticks of 0.02 s came before the end.
  EXPECT_EQ(traced("effect06"), 30u);
}

TEST_F(SkillCircle, ATimeScaleSpeedsEverythingUpAndAHolderEndsItByHidingIt) {
  auto* fast = new CSkill(D3DXVECTOR3(0, 0, 0), 0xFF3232C8u, 2.0, 2.0f, 3.0f);
  // The fourth ring is due at 0.2 s, which falls in the fourth frame, between 0.1875 and 0.25 s.
  EXPECT_EQ(frames_until_gone(fast, 0.0625), 4);  // the fourth ring at 0.4 / 2 s
  for (const auto& item : trace.items()) {
    if (picture(item) == "circle_18") {
      EXPECT_EQ(item.lifetime, 0.15);
    }
  }

  auto* held = new CSkill(D3DXVECTOR3(0, 0, 0), 0xFF3232C8u, 1.0, 2.0f, 3.0f);
  frames.step(0.0);
  frames.step(0.1);
  EXPECT_TRUE(live(held));
  // No SetVisible(1) is needed first. The next frame covers 0.1 s, enough for several streak
  // ticks, yet the trace stays empty, so hiding has to be checked before the ticks are run.
  held->SetVisible(0);
  trace.clear();
  frames.step(0.1);
  EXPECT_FALSE(live(held));
  EXPECT_TRUE(trace.items().empty());
}

TEST_F(SkillCircle, ATimeScaleThatIsNoPositiveNumberEndsItAtOnce) {
  // Infinity is refused along with the rest, since a tick length divided by it would be zero. NaN
  // needs care because it compares false with every bound.
  for (double k :
       {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(k);
    auto* skill = new CSkill(D3DXVECTOR3(0, 0, 0), 0xFF3232C8u, k, 2.0f, 3.0f);
    frames.step(0.0);
    frames.step(0.1);
    EXPECT_FALSE(live(skill));
  }
}

TEST_F(SkillCircle, AStreakRisesFromTheCircleAlongItsPath) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.0f;
  auto* skill = new CSkill(p, 0xFF3232C8u, 1.0, s, 3.0f);
  // The window is 0.01 to 0.03 s, so the streak tick at 0.02 is due and the first ring tick at 0.1
  // is not.
  skill->elapsed = 0.03;
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  EXPECT_TRUE(skill->Update(0.02));  // one streak tick, no ring tick
  EXPECT_EQ(draws.draws(), 6);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 1u);
  const auto& streak = items[0];
  EXPECT_EQ(streak.class_name, "CPrimitive");
  EXPECT_EQ(streak.pass, 5);
  EXPECT_EQ(streak.params.colour, 0x783232C8u);
  // The six draws follow in the effect's order, the first through `t()` for a double and the
  // others through `r()`. With s = 2 and every `r()` at 0.5, the width is 0.08, the length 2.4,
  // the circle's radius 1.6 and the rise 5.
  const double lifetime = 0.12 + 0.06 * replay.t();
  const float w = (0.02f + 0.04f * replay.r()) * s;
  const float l = (0.8f + 0.8f * replay.r()) * s;
  const float k = (0.7f + 0.2f * replay.r()) * s;
  const float theta = 6.2831855f * replay.r();
  const float top = (2.0f + replay.r()) * s;
  EXPECT_EQ(streak.lifetime, lifetime);
  EXPECT_EQ(streak.params.size[0], w);
  EXPECT_EQ(streak.params.size[1], l);
  EXPECT_NEAR(streak.params.position[0], p.x + k * std::cos(theta), 1e-5);
  EXPECT_EQ(streak.params.position[1], p.y);
  // The end point lies a quarter further out than the start, for example 2.0 instead of 1.6, so
  // the streak leans outward as it rises.
  EXPECT_NEAR(streak.position.a[0], p.x + 1.25f * k * std::cos(theta), 1e-5);
  EXPECT_NEAR(streak.position.a[1], p.y + top, 1e-5);
  EXPECT_EQ(streak.opacity.a[0], 0.2f);
  EXPECT_EQ(streak.opacity.b[0], 0.8f);
}

TEST_F(SkillCircle, AGroundRingIsATwelveSegmentBandFlatteningAsItTurns) {
  const D3DXVECTOR3 q(0, 0.3f, 0);
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  SpawnSkillRing(0.3, q, 0x643232C8u, 2.0f, 3.0f);
  EXPECT_EQ(draws.draws(), 1);
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 1u);
  const CEffectModel& ring = *rings[0];
  EXPECT_EQ(ring.pass_id, 5);
  EXPECT_EQ(ring.lifetime, 0.3);
  // Twelve segments need 13 columns of two vertices, the last column closing the band, which makes
  // 26. Two triangles per segment give 12 × 6 = 72 indices.
  EXPECT_EQ(ring.model.vertex_count(), 26u);
  EXPECT_EQ(ring.model.index_count(), 72u);
  const float theta = 6.2831855f * replay.r();
  EXPECT_EQ(ring.base.rotation, theta);
  EXPECT_EQ(ring.channels.rotation.a[0], theta + 0.15707964f);
  // The band widens from 1.4 to the requested 2.0 while its height sinks from 3.0 to nothing.
  EXPECT_EQ(ring.base.scale[0], 1.4f);
  EXPECT_EQ(ring.base.scale[1], 3.0f);
  EXPECT_EQ(ring.channels.scale.a[0], 2.0f);
  EXPECT_EQ(ring.channels.scale.a[1], 0.0f);
  // The top edge is transparent; the ground edge keeps the colour's alpha.
  EXPECT_EQ(ring.base.first_colour, 0x003232C8u);
  EXPECT_EQ(ring.base.last_colour, 0x643232C8u);
  EXPECT_EQ(ring.base.uv[2], 3.0f);
  // Without culling, the inner side of the open band is drawn as well as the outer.
  EXPECT_EQ(ring.back_face_culling, 0);
  EXPECT_NE(ring.texture, nullptr);
}

TEST_F(SkillCircle, AGroundFlashGrowsFlatWithTheDepthTestItIsGiven) {
  for (uint8_t depth : {0, 1}) {
    // Clearing the trace on each pass keeps the count at one flash for either depth value.
    trace.clear();
    EXPECT_TRUE(SpawnCircle18Ground(D3DXVECTOR3(1, 0, 1), 1.0f, 4.0f, 0x80C85032u, 2, depth, 0.5));
    ASSERT_EQ(trace.items().size(), 1u);
    const auto& flash = trace.items()[0];
    EXPECT_EQ(flash.class_name, "CPrimitive");
    EXPECT_EQ(picture(flash), "circle_18");
    EXPECT_EQ(flash.pass, 2);
    EXPECT_EQ(flash.params.size[0], 1.0f);
    EXPECT_EQ(flash.size.a[0], 4.0f);
    EXPECT_EQ(flash.opacity.a[0], 0.0f);
    EXPECT_EQ(flash.opacity.b[0], 0.7f);
  }
  // A pass without a manager refuses it.
  EXPECT_FALSE(SpawnCircle18Ground(D3DXVECTOR3(0, 0, 0), 1.0f, 4.0f, 0x80C85032u, 16, 1, 0.5));
}

}  // namespace skill_circle_test
