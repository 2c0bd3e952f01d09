// The ice needle row: the count and size from the request size (capped),
// the crystals' spacing and set-up, the flashes of a long step, the
// shatter sounds and the end, and its id.
#include "effect/catalogue/ice_needles/ice_needle_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../ice/ice_fixture.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_effect.h"

namespace ice_needle_row_test {

using efEffect::CIceNeedle2;

class IceNeedleRow : public ice_test::ice_fixture_t {
 protected:
  // Null unless exactly one row is live, so a test that asserts on the result also catches a
  // second row.
  CIceNeedle2* only_row() {
    const auto rows = in_table<CIceNeedle2>();
    return rows.size() == 1 ? rows[0] : nullptr;
  }
};

TEST_F(IceNeedleRow, OneCrystalPerFiveUnitsOfSizeAtLeastOneAndAtMostTheCap) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct case_t {
    float s;
    int32_t count;
    float size;
  };
  const int32_t cap = CIceNeedle2::kMaxCrystals;
  // The count is the whole number of fives in the size, and the crystal size is half the count
  // plus 3: 25 gives 5 and 5.5. NaN and negative sizes fall to one crystal, while huge and
  // infinite ones stop at the cap.
  const case_t cases[] = {{0.0f, 1, 3.5f},  {9.9f, 1, 3.5f},  {-40.0f, 1, 3.5f},          {kNaN, 1, 3.5f},
                          {10.0f, 2, 4.0f}, {25.0f, 5, 5.5f}, {1e9f, cap, 0.5f * cap + 3}, {kInf, cap, 0.5f * cap + 3}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.s);
    ClearEffects();
    SpawnIceNeedles(D3DXVECTOR3(0, 0, 0), c.s, 0.0f);
    CIceNeedle2* row = only_row();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->count, c.count);
    EXPECT_FLOAT_EQ(row->size, c.size);
    // The last crystal's clock starts (count - 1) × 0.05 s after the row's and runs for 0.5 s;
    // five crystals end at 0.7 s.
    EXPECT_NEAR(row->end_time, (c.count - 1) * 0.05 + 0.5, 1e-12);
  }
}

TEST_F(IceNeedleRow, CrystalPairsStandOnePointFiveSizesApartAlongTheAngle) {
  const D3DXVECTOR3 p(2, 1, -3);
  SpawnIceNeedles(p, 25.0f, 1.5707964f);
  frames.step(0.0);
  // Runs to 0.2925 s, past the fifth pair's time of 0.25 s but short of 0.5 s, when the first pair
  // ends, so all ten crystals are present together.
  frames.run(9, 0.0325);
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 10u);
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    for (const CEffectModel* crystal : {crystals[2 * k], crystals[2 * k + 1]}) {
      // The spacing is 1.5 × 5.5 = 8.25. An angle of π/2 points along +x, so the fifth pair stands
      // at x = 35 and z does not change.
      EXPECT_NEAR(crystal->base.position[0], p.x + 8.25f * k, 1e-4);
      EXPECT_FLOAT_EQ(crystal->base.position[1], p.y + 0.3f);
      EXPECT_NEAR(crystal->base.position[2], p.z, 1e-4);
      EXPECT_EQ(crystal->end_handler, ShatterIceModel);
      EXPECT_EQ(crystal->end_data, 11u);  // ⌊2 × 5.5⌋
      EXPECT_DOUBLE_EQ(crystal->lifetime, 0.5);
      EXPECT_EQ(crystal->channels.scale.ease, EaseRootQuarter);
      // The height is three times the size, 3 × 5.5.
      EXPECT_FLOAT_EQ(crystal->channels.scale.a[1], 16.5f);
      EXPECT_FLOAT_EQ(crystal->base.scale[0], 5.5f);
      EXPECT_EQ(crystal->align_to_axis, 1);
    }
  }
}

TEST_F(IceNeedleRow, ALongStepMakesSeveralPairsOnTheirOwnSchedulesWithStaggeredFlashes) {
  SpawnIceNeedles(D3DXVECTOR3(0, 0, 0), 50.0f, 0.0f);
  frames.step(0.0);
  // Leaves only what the long step itself shows.
  trace.clear();
  frames.step(0.16);  // passes 0.05, 0.1 and 0.15
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 6u);
  const auto flashes = showing("circle_04");
  ASSERT_EQ(flashes.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Whole division maps the items, two to a pair, onto pairs 0, 0, 1, 1, 2, 2.
    const double k = static_cast<double>(i / 2);
    // Pair k's clock counts from 0.05 k, not from the frame that made it. After this step pair 2
    // is already 0.06 s old, as it would be with short steps.
    EXPECT_NEAR(crystals[i]->elapsed, 0.16 - 0.05 * k, 1e-9);
    // The flashes of pairs made in the same step are held back 0.08 s each, so they do not all
    // light together.
    EXPECT_NEAR(flashes[i].start_delay, 0.08 * k, 1e-12);
    EXPECT_DOUBLE_EQ(flashes[i].lifetime, 0.4);
  }
  EXPECT_EQ(showing("wind_00").size(), 12u);
  EXPECT_EQ(showing("ball_02").size(), 6u);
}

TEST_F(IceNeedleRow, EachPairDrawsItsCrystalsBeforeItsWind) {
  auto rp = replay();
  SpawnIceNeedles(D3DXVECTOR3(0, 0, 0), 1.0f, 0.0f);
  frames.step(0.0);
  // Lands on the first pair's time; a size of 1 gives a single pair, of size 3.5.
  frames.step(0.05);
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 2u);
  for (const CEffectModel* crystal : crystals) {
    EXPECT_EQ(crystal->model.segments(), (rp.w() & 1u) ? 4u : 3u);
    // Three draws per crystal: the segment word, then the two texture drifts. Both crystals come
    // first, so the seventh draw is the wind's.
    EXPECT_FLOAT_EQ(crystal->channels.uv.a[0], 0.1f * rp.r());
    EXPECT_FLOAT_EQ(crystal->channels.uv.a[1], 0.1f + 0.2f * rp.r());
  }
  // The factor 3.5 is the row's crystal size; a draw of 0.5 gives 9.8.
  const float b = (0.8f + 0.4f * rp.r()) * 2.8f * 3.5f;
  const auto winds = showing("wind_00");
  ASSERT_EQ(winds.size(), 4u);
  EXPECT_FLOAT_EQ(winds[0].params.size[0], 0.4f * b);
  EXPECT_FLOAT_EQ(winds[0].size.a[0], b);
  EXPECT_FLOAT_EQ(winds[1].params.size[0], 0.2f * b);
  EXPECT_EQ(winds[0].params.colour, 0x64FFFFFFu);
  EXPECT_EQ(winds[0].pass, 2);
}

TEST_F(IceNeedleRow, ShatterSoundsPlayInEveryStepFromHalfASecondUntilTheLastCrystalEnds) {
  SpawnIceNeedles(D3DXVECTOR3(0, 0, 0), 25.0f, 0.0f);
  const CIceNeedle2* row = only_row();
  ASSERT_NE(row, nullptr);
  // Ends in the first step at or past 0.7 s: the twelfth of 0.0625 s.
  EXPECT_EQ(frames_until_gone(row, 0.0625), 12);
  std::vector<int64_t> shatter_frames;
  for (const auto& play : sounds.plays())
    if (play.name == "ef095") shatter_frames.push_back(play.frame);
  // Step 8 reaches exactly 0.5 s, as 0.0625 has no rounding error in binary, and step 12 is the
  // last. That makes five steps, and the loop below checks that they follow one another without a
  // gap.
  ASSERT_EQ(shatter_frames.size(), 5u);
  for (size_t i = 1; i < shatter_frames.size(); ++i) EXPECT_EQ(shatter_frames[i], shatter_frames[0] + int64_t(i));
  EXPECT_EQ(played("ef376"), 5u);
}

TEST_F(IceNeedleRow, Id190IsLiveAndRunsAlongTheFacing) {
  EffectRequest request;
  request.size = 25.0f;
  request.facing[0] = 1.5707964f;
  const auto rows = create<CIceNeedle2>(request, 190);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->count, 5);
  // The direction is level and comes from the first facing angle; π/2 turns it from +z to +x.
  EXPECT_NEAR(rows[0]->direction.x, 1.0f, 1e-6);
  EXPECT_NEAR(rows[0]->direction.z, 0.0f, 1e-6);
}

}  // namespace ice_needle_row_test
