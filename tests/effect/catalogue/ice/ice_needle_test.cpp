// The ice needle row: which way a row runs and leans, its crystals' heights,
// the count's bounds, its draws per needle, its closing sound, its bounds;
// and the rain of needles with its hanging bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/catalogue/ice/ice_effects.h"
#include "effect/render/billboard.h"
#include "ice_fixture.h"

namespace ice_needle_test {

using efEffect::CIceNeedle;

class IceNeedle : public ice_test::ice_fixture_t {
 protected:
  // The factory's needle row for parameter 2 = `count` at (1, 0, 2), size 2,
  // facing 1; registered as its holder would.
  CIceNeedle* request_row(float count, int32_t id = 99) {
    EffectRequest request;
    request.effect_id = id;
    request.position[0] = 1;
    request.position[2] = 2;
    request.facing[0] = 1;
    request.size = 2;
    request.parameter2 = effect_word_t::of_float(count);
    EXPECT_TRUE(EffectIdLive(id));
    auto* row = dynamic_cast<CIceNeedle*>(CreateEffect(request));
    if (row) {
      EXPECT_FALSE(row->registered());
      row->Register(kRegisterPassOrder);
    }
    return row;
  }
};

TEST_F(IceNeedle, ANegativeCountRunsTheRowTowardMinusXWithItsCrystalsMirrored) {
  std::vector<D3DXVECTOR3> axes[2], places[2];
  const float counts[2] = {2.0f, -2.0f};
  for (int run = 0; run < 2; ++run) {
    ClearEffects();
    CIceNeedle* row = request_row(counts[run]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->count, 2u);
    EXPECT_EQ(row->facing, run == 0 ? 1.0f : -1.0f);
    frames.step(0.0);
    frames.step(0.18);
    EXPECT_EQ(row->placed, 2u);
    for (CEffectModel* crystal : models()) {
      axes[run].push_back(D3DXVECTOR3(crystal->axis));
      places[run].push_back(D3DXVECTOR3(crystal->base.position));
    }
  }
  ASSERT_EQ(axes[0].size(), 10u);
  ASSERT_EQ(axes[1].size(), 10u);
  // The second needle (size 2 × 4/4) stands 1.5 × 2 from the first, on its side.
  EXPECT_FLOAT_EQ(places[0][5].x, 1 + 3.0f);
  EXPECT_FLOAT_EQ(places[1][5].x, 1 - 3.0f);
  EXPECT_FLOAT_EQ(places[1][5].y, 0.3f);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(axes[1][i].x, -axes[0][i].x) << i;
    EXPECT_FLOAT_EQ(axes[1][i].y, axes[0][i].y) << i;
  }
  // The middle crystal leans with the row, the outer ones fan out about it.
  EXPECT_GT(axes[0][0].x, 0.0f);
  EXPECT_LT(axes[1][0].x, 0.0f);
}

TEST_F(IceNeedle, FacingNothingStandsFiveUprightCrystalsOfFallingHeights) {
  const float s = 2.0f;
  auto* row = new CIceNeedle(D3DXVECTOR3(0, 0, 0), 1, true, 0.0, 0.0f, s);
  effect_test::draw_counter_t draws;
  frames.step(0.0);
  // Five crystals of three draws, the wind size, and two wind rings of three.
  EXPECT_EQ(draws.draws(), 22);
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 5u);
  const float heights[5] = {6.9f * s, 4.5f * s, 4.5f * s, 3 * s, 3 * s};
  for (size_t j = 0; j < 5; ++j) {
    EXPECT_EQ(crystals[j]->axis[0], 0.0f) << j;
    EXPECT_FLOAT_EQ(crystals[j]->axis[1], 1.0f) << j;
    EXPECT_FLOAT_EQ(crystals[j]->channels.scale.a[1], heights[j]) << j;
    EXPECT_EQ(crystals[j]->end_handler, ShatterIceNeedle);
    EXPECT_EQ(crystals[j]->end_data, 4u);
  }
  EXPECT_EQ(showing("ball_02").size(), 2u);
  EXPECT_EQ(showing("wind_00").size(), 2u);
  EXPECT_EQ(played("ef051"), 1u);
  std::vector<EffectBounds> bounds;
  row->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
}

TEST_F(IceNeedle, TheCountIsBoundedAndItsSignTurnsTheRow) {
  struct row_t {
    float parameter;
    uint32_t count;
    float facing;
  };
  const row_t rows[] = {
      {0.0f, 1, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 1, 1.0f},
      {0.7f, 1, 1.0f},
      {3.9f, 3, 1.0f},
      {-5.0f, 5, -1.0f},
      {1e9f, CIceNeedle::kMaxNeedles, 1.0f},
      {-1e9f, CIceNeedle::kMaxNeedles, -1.0f},
  };
  for (const row_t& r : rows) {
    ClearEffects();
    CIceNeedle* row = request_row(r.parameter, 145);
    ASSERT_NE(row, nullptr) << r.parameter;
    row->flags |= kEffectFlagKeep;  // read after its end, then deleted here
    EXPECT_EQ(row->count, r.count) << r.parameter;
    EXPECT_EQ(row->facing, r.facing) << r.parameter;
    // A long step places the whole row, never more.
    frames.step(0.0);
    frames.step(100.0);
    EXPECT_EQ(row->placed, r.count) << r.parameter;
    delete row;
  }
}

TEST_F(IceNeedle, TheClosingSoundRepeatsOnlyAsTheNameClaimAllows) {
  auto* row = new CIceNeedle(D3DXVECTOR3(0, 0, 0), 3, true, 0.0, 1.0f, 1.0f);
  // The row lasts 2 × 0.18 + 0.8 s; from 0.8 s on every update asks for "ef095".
  const int steps = frames_until_gone(row, 0.01, 200);
  EXPECT_GE(steps, 115);
  EXPECT_LE(steps, 117);
  EXPECT_GE(played("ef095"), 5u);
  EXPECT_LE(played("ef095"), 8u);
  EXPECT_EQ(played("ef051"), 3u);
}

TEST_F(IceNeedle, ItsBoundsAreTheQuadsOfItsLiveNeedles) {
  auto* row = new CIceNeedle(D3DXVECTOR3(0, 0, 0), 2, true, 0.0, 1.0f, 1.0f);
  std::vector<EffectBounds> bounds;
  frames.step(0.0);
  frames.step(0.18);
  row->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 2u);
  // The first quad stands right of its needle (pivot on its bottom edge) and
  // grows to 2.1 s wide and 3.45 s high.
  const CBillboard* first = row->bounds_quads[0].get();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->base.position[0], 0.8f * 0.75f);
  EXPECT_EQ(first->base.pivot[1], 1.0f);
  EXPECT_FLOAT_EQ(first->size_channel.a[0], 2.1f * 0.75f);
  EXPECT_FLOAT_EQ(first->size_channel.a[1], 3.45f * 0.75f);
  frames.step(0.7);
  bounds.clear();
  row->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 1u);
}

TEST_F(IceNeedle, TheRainOfNeedlesMakesEighteenRowsTopFirstAndHangsItsBounds) {
  EffectRequest request;
  request.effect_id = 149;
  request.size = 2;
  request.start_time = -0.5;
  auto* holder = dynamic_cast<efEffect::CIceSpecial*>(CreateEffect(request));
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(holder->registered());
  const float s = 3, w = 4.5f, h = 60;
  const auto rows = in_table<CIceNeedle>();
  ASSERT_EQ(rows.size(), 18u);
  for (size_t n = 0; n < rows.size(); ++n) {
    const int i = static_cast<int>(n / 3);
    EXPECT_EQ(rows[n]->count, 1u);
    EXPECT_FLOAT_EQ(rows[n]->position.y, (5 - i) / 5.0f * h) << n;
    EXPECT_DOUBLE_EQ(rows[n]->elapsed, -0.04 * i) << n;
  }
  EXPECT_EQ(rows[0]->position.x, w);
  EXPECT_EQ(rows[1]->facing, -1.0f);
  EXPECT_EQ(rows[2]->size, w);
  EXPECT_EQ(rows[0]->size, s);

  EXPECT_DOUBLE_EQ(holder->elapsed, -0.5);
  EXPECT_FLOAT_EQ(holder->top.y, 15 * s + h);
  holder->Register(kRegisterPassOrder);
  frames.step(0.0);
  frames.step(0.6);
  std::vector<EffectBounds> bounds;
  holder->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  const CBillboard* quad = holder->bounds_quads[0].get();
  EXPECT_EQ(quad->base.pivot[1], -1.0f);
  EXPECT_FLOAT_EQ(quad->size_channel.a[0], 3 * w);
  EXPECT_FLOAT_EQ(quad->size_channel.a[1], 0.5f * (15 * s + h));
  EXPECT_EQ(frames_until_gone(holder, 0.1), 12);
}

}  // namespace ice_needle_test
