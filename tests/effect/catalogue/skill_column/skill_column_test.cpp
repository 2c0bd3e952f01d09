// The skill hit column's climb, its trailing ticks on long steps, its
// spawner forms, and the ids of the column, burst and shot.
#include "effect/catalogue/skill_column/skill_column.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "columns_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/meshes/mesh_effect.h"

namespace skill_column_test {

using efEffect::CSkillHit10;

// Steps a column by hand through short and long frames and compares the rings, wind and sparks it
// leaves with the climb expected at their tick times. Rings are read from the effect table, wind
// and sparks from the trace. A column's height is the elapsed share of 0.35 s times kTop, and a
// ring's width shrinks with the square root of what remains. The spawner forms are checked
// separately, by the position, delay, size and sound of the columns they put in the table.
class SkillColumn : public columns_test::columns_fixture_t {
 protected:
  // The climbing ring meshes in the table (texture six times around).
  static std::vector<CEffectModel*> climbing_rings() {
    // The exact compare with 6 is what tells the climbing rings from other meshes in the table.
    std::vector<CEffectModel*> found;
    for (CEffectModel* m : in_table<CEffectModel>())
      if (m->base.uv[2] == 6.0f) found.push_back(m);
    return found;
  }
  // 0.9 * 12 = 10.8 units.
  static constexpr float kTop = 0.9f * 12.0f;  // the climb of a size-1 column
};

TEST_F(SkillColumn, AtSixtyStepsASecondARingClimbsEveryEightyMillisecondsUntilTheEnd) {
  const D3DXVECTOR3 p(1, 2, 3);
  auto* column = new CSkillHit10(p, D3DXVECTOR3(0, 1, 0), false, 1.0f);
  frames.step(0.0);  // its first step starts it
  const double dt = 1.0 / 60.0;
  std::vector<double> ring_times;
  std::set<const CEffectModel*> seen;
  int frame = 0;
  while (live(column) && frame < 60) {
    frames.step(dt);
    ++frame;
    for (const CEffectModel* ring : climbing_rings()) {
      // A ring stays in the table over several frames, so it is measured just once, in the frame
      // where it first appears.
      if (!seen.insert(ring).second) continue;
      const double from = (frame - 1) * dt;  // the step's start: the climb point of its first tick
      // The first ring is due at 0.08 s and appears in frame 5 (0.0833 s). Its climb point is the
      // start of that step, 0.0667 s, so f is 0.19, the height about 2.06 and the width about
      // 10.8.
      const double f = std::min(from, 0.35) / 0.35;
      SCOPED_TRACE(frame);
      EXPECT_NEAR(ring->base.position[1], p.y + kTop * f, 1e-4);
      EXPECT_EQ(ring->base.position[0], p.x);
      EXPECT_NEAR(ring->channels.scale.a[0], 12.0 * std::sqrt(1.0 - f), 1e-4);
      ring_times.push_back(frame * dt);
    }
  }
  EXPECT_FALSE(live(column));
  EXPECT_EQ(frame, 21);  // 21/60 s reaches 0.35 s
  ASSERT_EQ(ring_times.size(), 4u);
  for (size_t i = 0; i < ring_times.size(); ++i) {
    // Together the two bounds say that a ring appears in the first frame that reaches its due
    // time: this frame is at or past it and the previous one was not.
    EXPECT_GE(ring_times[i], 0.08 * (i + 1));
    EXPECT_LT(ring_times[i] - dt, 0.08 * (i + 1));
  }
}

TEST_F(SkillColumn, OnLongStepsLateRingsSitAtTheTopWithNoWidthAndTrailTicksAreSpacedAlongTheClimb) {
  const D3DXVECTOR3 p(0, 0, 0);
  auto* column = new CSkillHit10(p, D3DXVECTOR3(0, 1, 0), false, 1.0f);
  frames.step(0.0);
  frames.step(0.3);
  ASSERT_TRUE(live(column));
  // Wind ticks every 0.015 s, placed 0.01 s apart along the climb.
  const auto wind = showing("wind_00");
  // 0.3 / 0.015 gives 20 ticks in one step, but their places advance by 0.01 s each, so the last
  // sits at 0.19 s of the climb and not near 0.3 s.
  ASSERT_EQ(wind.size(), 20u);
  for (size_t i = 0; i < wind.size(); ++i)
    EXPECT_NEAR(wind[i].params.position[1], kTop * (0.01 * static_cast<double>(i)) / 0.35, 1e-4) << i;
  // Spark ticks every 0.045 s, eight sparks each, placed 0.08 s apart (the
  // last past the top, held there).
  const auto thrown = sparks();
  // Six ticks fit, since 6 * 0.045 = 0.27 and a seventh would need 0.315. The sixth would be
  // placed at 0.40 s and is held at 0.35 s, the top.
  ASSERT_EQ(thrown.size(), 6u * 8u);
  for (size_t n = 0; n < thrown.size(); ++n) {
    const double d = std::min(0.08 * static_cast<double>(n / 8), 0.35);
    EXPECT_NEAR(thrown[n].params.position[1], kTop * d / 0.35, 1e-4) << n;
  }
  // The wind check at the end must see just the items of the second step.
  trace.clear();
  // Due at 0.08, 0.16 and 0.24 s.
  ASSERT_EQ(climbing_rings().size(), 3u);
  frames.step(0.2);  // crosses 0.32, 0.40 and 0.48: climb points 0.30, 0.38, 0.46
  EXPECT_FALSE(live(column));
  EXPECT_EQ(climbing_rings().size(), 6u);
  size_t at_top = 0;
  for (const CEffectModel* ring : climbing_rings()) {
    if (std::fabs(ring->base.position[1] - kTop) > 1e-4f) continue;
    ++at_top;
    EXPECT_EQ(ring->channels.scale.a[0], 0.0f);
    EXPECT_EQ(ring->channels.scale.a[2], 0.0f);
  }
  // Climb points 0.38 and 0.46 are past 0.35 and are held at the top with zero width; 0.30 is
  // still below it, at about 9.26.
  EXPECT_EQ(at_top, 2u);
  for (const auto& swirl : showing("wind_00")) {
    if (swirl.params.position[1] < kTop - 1e-4f) continue;
    EXPECT_EQ(swirl.lifetime, 0.0);
  }
}

TEST_F(SkillColumn, TheSpawnerFormsPlaceTheirColumnsDelaysSizesAndSounds) {
  const D3DXVECTOR3 p(10, 0, -4);
  const float r = 2.0f;
  struct column_t {
    D3DXVECTOR3 offset;
    double elapsed;
    float size;
    uint8_t sound;
  };
  // Cosine and sine of 60 degrees, for the corners of the hexagon. With r = 2 the second corner is
  // at x = 1, z = 1.73 from the centre.
  const float c = 0.5f, s = 0.8660254f;
  const struct {
    efEffect::skill_column_t form;
    std::vector<column_t> columns;
  } cases[] = {
      {efEffect::skill_column_t::single, {{{0, 0, 0}, 0.0, 0.2f, 1}}},
      {efEffect::skill_column_t::circles, {{{0, 0, 0}, 0.0, 0.2f, 1}}},
      {efEffect::skill_column_t::hexagon,
       {{{r, 0, 0}, -0.3, 0.14f, 1},
        {{r * c, 0, r * s}, -0.3, 0.14f, 1},
        {{-r * c, 0, r * s}, -0.3, 0.14f, 1},
        {{-r, 0, 0}, -0.3, 0.14f, 1},
        {{-r * c, 0, -r * s}, -0.3, 0.14f, 1},
        {{r * c, 0, -r * s}, -0.3, 0.14f, 1},
        {{0, 0, 0}, 0.0, 0.2f, 1}}},
      {efEffect::skill_column_t::row,
       {{{0, 0, 0}, 0.0, 0.2f, 1},
        {{5, 0, 0}, -0.15, 0.16f, 1},
        {{-5, 0, 0}, -0.15, 0.16f, 1},
        {{10, 0, 0}, -0.3, 0.14f, 0},
        {{-10, 0, 0}, -0.3, 0.14f, 0},
        {{15, 0, 0}, -0.45, 0.12f, 0},
        {{-15, 0, 0}, -0.45, 0.12f, 0}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.form));
    ClearEffects();
    efEffect::SpawnSkillColumn(k.form, p, r);
    const auto columns = in_table<CSkillHit10>();
    ASSERT_EQ(columns.size(), k.columns.size());
    // Columns are matched by position, to within 0.0001, so the order in which a form spawns them
    // does not matter.
    for (const column_t& want : k.columns) {
      const D3DXVECTOR3 at = p + want.offset;
      const CSkillHit10* found = nullptr;
      for (const CSkillHit10* column : columns) {
        const D3DXVECTOR3 off = column->position - at;
        if (D3DXVec3LengthSq(&off) < 1e-8f) found = column;
      }
      ASSERT_NE(found, nullptr) << at.x << " " << at.z;
      // A negative elapsed time is a delay: -0.3 means the column starts 0.3 s later.
      EXPECT_NEAR(found->elapsed, want.elapsed, 1e-9);
      EXPECT_NEAR(found->size, want.size, 1e-6);
      EXPECT_EQ(found->sound, want.sound);
    }
  }
}

TEST_F(SkillColumn, TheColumnBurstAndShotIdsAreLive) {
  for (const int32_t id : {181, 185, 209, 224, 374}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

}  // namespace skill_column_test
