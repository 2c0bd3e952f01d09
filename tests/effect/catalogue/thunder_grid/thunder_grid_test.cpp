// Thunder grids: the cells of square and diamond grids, the glow fading with
// the grid size (sizes above 6 taken as 6, below 1 none), the kind's look,
// and the four factory grids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/catalogue/thunder_grid/thunder_grid.h"
#include "effect/factory/effect_factory.h"
#include "../thunder/thunder_fixture.h"

namespace thunder_grid_test {

// Spawns grids directly and through the factory, then counts and measures the parts left in the
// table and the spawn trace. Each cell brings a glow, bolts and normally a ball, so the cell count
// links the three numbers. Glow opacity depends on the grid size alone, which makes it a second
// witness for the size used when two shapes have equal cell counts. Cases clear the table and,
// where glows are counted, the trace, since both collect across spawns.
class ThunderGrid : public thunder_test::thunder_fixture_t {};

TEST_F(ThunderGrid, SquareAndDiamondGridsHaveTheirCellsEachWithBoltsAGlowAndABall) {
  // A square of n has (2n - 1)² cells and a diamond 2n(n - 1) + 1, so n = 3 gives 25 and 13. An n
  // of 9 gives the 121 and 61 cells of n = 6, with the same alpha of 32, and zero or negative
  // sizes give nothing.
  const struct {
    int32_t n;
    bool diamond;
    size_t cells;
    uint32_t glow_alpha;
  } cases[] = {{1, false, 1, 180},  {2, false, 9, 128},  {3, false, 25, 96}, {1, true, 1, 180},
               {2, true, 5, 128},   {3, true, 13, 96},   {4, true, 25, 64},  {0, false, 0, 0},
               {0, true, 0, 0},     {-3, false, 0, 0},   {9, false, 121, 32}, {9, true, 61, 32},
               {6, true, 61, 32},   {5, false, 81, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << (c.diamond ? " diamond" : " square"));
    trace.clear();
    SpawnThunderGrid(D3DXVECTOR3(0, 0, 0), c.n, 1.0f, 1, c.diamond, 0.5f, 5.0f, false, 0.0);
    EXPECT_EQ(static_cast<size_t>(ThunderGridCells(c.n, c.diamond)), c.cells);
    EXPECT_EQ(balls().size(), c.cells);
    // A diamond cell has three bolts, a square cell two.
    EXPECT_EQ(volts().size(), c.cells * (c.diamond ? 3 : 2));
    const auto glows = showing("circle_11");
    ASSERT_EQ(glows.size(), c.cells);
    // The shift binds tighter than the OR, so 128 gives 0x806464C8. The unsigned alpha matters:
    // 180 shifted by 24 would not fit a signed 32-bit value.
    for (const auto& glow : glows) EXPECT_EQ(glow.params.colour, c.glow_alpha << 24 | 0x6464C8u);
    ClearEffects();
  }
}

TEST_F(ThunderGrid, CellsRunRowByRowAndTheDiamondSkipsTheCorners) {
  const D3DXVECTOR3 p(10, 1, 20);
  SpawnThunderGrid(p, 2, 2.0f, 1, true, 0.5f, 5.0f, false, 0.0);
  // Rows go by rising z and cells within a row by rising x, 5 apart as passed to the call. The
  // four places with both offsets at ±5 are the corners left out.
  const std::vector<D3DXVECTOR3> expected = {p + D3DXVECTOR3(0, 0, -5), p + D3DXVECTOR3(-5, 0, 0), p,
                                             p + D3DXVECTOR3(5, 0, 0), p + D3DXVECTOR3(0, 0, 5)};
  const auto b = balls();
  ASSERT_EQ(b.size(), expected.size());
  for (size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(b[i]->centre, expected[i]) << i;
    // With b = 0.5 and s = 2 the radius is 5 × 0.5 × 4 = 10.
    EXPECT_FLOAT_EQ(b[i]->radius, 5.0f * 2.0f * 0.5f * 2.0f);  // 5 b s²
    EXPECT_FLOAT_EQ(b[i]->width_factor, 0.7f);
  }
  const auto v = volts();
  ASSERT_EQ(v.size(), 15u);
  EXPECT_FLOAT_EQ(v[0]->half_width, 1.6f);
  EXPECT_FLOAT_EQ(v[1]->half_width, 0.8f);
  EXPECT_FLOAT_EQ(v[0]->start.y - v[0]->end.y, 40.0f);
  const auto glows = showing("circle_11");
  ASSERT_EQ(glows.size(), 5u);
  EXPECT_FLOAT_EQ(glows[0].size.a[0], 20.0f);  // 5 s²
  // The lifetime is a float widened to double; a plain 0.7 differs from it by more than
  // EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(glows[0].lifetime, static_cast<double>(0.7f));
}

TEST_F(ThunderGrid, KindZeroIsOrangeWithItsOwnBoltTextureAndEverythingWaitsTheDelay) {
  // The true flag limits the balls to the centre cell, while the glows and bolts still fill the
  // grid. The delay of 0.4 is negative in elapsed and positive in the traced start_delay.
  SpawnThunderGrid(D3DXVECTOR3(0, 0, 0), 2, 1.0f, 0, false, 1.0f, 2.0f, true, 0.4);
  for (const ::CLightningVolt* v : volts()) {
    EXPECT_NE(v->texture, nullptr);
    EXPECT_DOUBLE_EQ(v->elapsed, -0.4);
    EXPECT_EQ(v->pointed_ends, 1);
  }
  for (const auto& glow : showing("circle_11")) {
    EXPECT_EQ(glow.params.colour, 0x80C86432u);
    EXPECT_DOUBLE_EQ(glow.start_delay, 0.4);
  }
  // Only the centre cell has a ball.
  const auto b = balls();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]->centre, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(b[0]->alternate_look, 0);
  EXPECT_DOUBLE_EQ(b[0]->elapsed, -0.4);
  // The kind 0 bolts have textures and would fail the check below if they were still in the table.
  ClearEffects();
  // Kind 1 leaves the volts without a texture until they first run.
  SpawnThunderGrid(D3DXVECTOR3(0, 0, 0), 1, 1.0f, 1, false, 1.0f, 2.0f, false, 0.0);
  for (const ::CLightningVolt* v : volts()) EXPECT_EQ(v->texture, nullptr);
}

TEST_F(ThunderGrid, EveryCellDrawsWhatOneCellDraws) {
  for (bool diamond : {false, true}) {
    SCOPED_TRACE(diamond);
    effect_test::draw_counter_t counter;
    SpawnThunderGrid(D3DXVECTOR3(0, 0, 0), 1, 1.5f, 1, diamond, 0.5f, 5.0f, false, 0.0);
    const int64_t one = counter.draws();
    ClearEffects();
    counter.reset();
    SpawnThunderGrid(D3DXVECTOR3(0, 0, 0), 3, 1.5f, 1, diamond, 0.5f, 5.0f, false, 0.0);
    // If one cell drew nothing, the product below would be 0 on both sides and prove nothing.
    EXPECT_GT(one, 0);
    // For n = 3 the total is 25 times one cell's draws for the square and 13 times for the
    // diamond, so neither skipped corners nor the grid itself may draw.
    EXPECT_EQ(counter.draws(), one * ThunderGridCells(3, diamond));
    ClearEffects();
    counter.reset();
    SpawnThunderGrid(D3DXVECTOR3(0, 0, 0), -1, 1.5f, 1, diamond, 0.5f, 5.0f, false, 0.0);
    EXPECT_EQ(counter.draws(), 0);
  }
}

TEST_F(ThunderGrid, TheFactoryGridsTakeTheirSizesAndPlayTheirSounds) {
  // Rows 52 and 54 read the size from parameter2 and the shape from parameter3, where 1 means
  // diamond. The size drops its fraction, so 2.7 gives the 9 cells of n = 2, and 1e9 is capped at
  // 6. Row 413 has 25 cells, but its alpha of 64 shows a diamond of 4 and not a square of 3, which
  // would have 96.
  const struct {
    int32_t id;
    float param2;
    int32_t param3;
    size_t cells;
    uint32_t glow_alpha;
    std::vector<std::string> sounds;
  } cases[] = {
      {51, 0, 0, 13, 96, {"ef153", "ef931", "ef930b"}},
      {52, 2.7f, 0, 9, 128, {"ef153", "ef931", "ef930b"}},
      {52, 9.0f, 1, 61, 32, {"ef153", "ef931", "ef930b"}},
      {53, 0, 0, 13, 96, {"ef153", "ef931", "ef930", "ef803"}},
      {54, -2.0f, 1, 0, 0, {"ef153", "ef931", "ef930", "ef803"}},
      {54, 1e9f, 0, 121, 32, {"ef153", "ef931", "ef930", "ef803"}},
      {412, 0, 0, 5, 128, {"ef153", "ef931"}},
      {413, 0, 0, 25, 64, {"ef153", "ef931", "ef930b", "ef803"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.param2);
    trace.clear();
    sounds.clear();
    EXPECT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.size = 1.0f;
    request.parameter2 = effect_word_t::of_float(c.param2);
    request.parameter3 = effect_word_t::of_float(static_cast<float>(c.param3));
    EXPECT_EQ(CreateEffect(request), nullptr);
    EXPECT_EQ(balls().size(), c.cells);
    const auto glows = showing("circle_11");
    ASSERT_EQ(glows.size(), c.cells);
    // The size of -2 makes no cells, so there is no first glow to read; its sounds are still
    // expected.
    if (!glows.empty()) {
      EXPECT_EQ(glows[0].params.colour >> 24, c.glow_alpha);
    }
    // The whole list is compared, so the order of the sounds counts as well as their names.
    EXPECT_EQ(sounds.names(), c.sounds);
    // "ef930b" plays a little softer than the rest.
    for (const auto& play : sounds.plays()) {
      if (play.name == "ef930b") {
        // The reference is the first play, "ef153" in these rows, so the check is relative and
        // does not fix a volume.
        EXPECT_LT(play.volume, sounds.plays()[0].volume);
      }
    }
    ClearEffects();
  }
}

}  // namespace thunder_grid_test
