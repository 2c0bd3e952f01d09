// The grand storm: what stands on each cell of its diamond grid, the swirls
// and the sounds that start with the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../explosion/explosion_fixture.h"
#include "effect/catalogue/crush/crush.h"
#include "effect/catalogue/fire_bursts/fire_bursts.h"
#include "effect/catalogue/fire_storm/fire_storm.h"
#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/sound/sound_effect.h"

namespace grand_storm_test {

// Builds the storm once through the factory and reads the result from the effect table and the
// trace without running a frame. Each ball and rock is put back on the grid by its distance from
// the requested point, and parts that wait show it as an elapsed time of -0.3. The kind of cell
// per distance is checked on its own, and the numbers of balls and rocks then follow from it.
class GrandStorm : public explosion_test::explosion_fixture_t {
 protected:
  void SetUp() override {
    explosion_fixture_t::SetUp();
    // Has to come before the storm is made, since the waiting sounds are later looked up as
    // entries in the effect table.
    InstallDelayedSounds();
  }
};

// Lies off the origin on each axis, so a part placed without this offset would miss its expected
// cell or height.
const D3DXVECTOR3 kP(10.0f, 1.0f, -5.0f);

// The Manhattan distance of q from kP in 5-unit cells.
int cells(const D3DXVECTOR3& q) {
  // The height plays no part. Rounding takes up the float error: a point at x = 15, z = -10 gives
  // 1 + 1 = 2.
  return static_cast<int>(std::lround(std::fabs(q.x - kP.x) / 5.0f + std::fabs(q.z - kP.z) / 5.0f));
}

TEST_F(GrandStorm, CellsAtDistanceOneAndBeyondThreeStayEmpty) {
  // The index is the distance m. A diamond grid has one cell at 0 and 4m cells at distance m, so
  // there are 8 lightning cells at 2, and 1 + 12 = 13 rocks at 0 and 3.
  const storm_cell_t expected[] = {storm_cell_t::big_rock, storm_cell_t::empty, storm_cell_t::lightning,
                                   storm_cell_t::rock,     storm_cell_t::empty, storm_cell_t::empty,
                                   storm_cell_t::empty};
  for (int m = 0; m < 7; ++m) EXPECT_EQ(GrandStormCell(m), expected[m]) << m;
}

TEST_F(GrandStorm, EightLightningPointsAndThirteenRocksStartAfterThreeTenths) {
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.position[0] = kP.x;
  request.position[1] = kP.y;
  request.position[2] = kP.z;
  create<CEffect>(request, 88);

  const auto storms = in_table<efEffect::CFireStorm>();
  ASSERT_EQ(storms.size(), 1u);
  EXPECT_EQ(storms[0]->scale, 2.0f);
  const auto glaciations = in_table<efEffect::CGlaciation>();
  ASSERT_EQ(glaciations.size(), 1u);
  EXPECT_EQ(glaciations[0]->duration, 0.6);
  EXPECT_EQ(glaciations[0]->size, 1.0f);

  const auto balls = in_table<CThunderBall>();
  ASSERT_EQ(balls.size(), 8u);
  for (const CThunderBall* ball : balls) {
    EXPECT_EQ(cells(ball->centre), 2);
    EXPECT_EQ(ball->radius, 2.5f);
    EXPECT_EQ(ball->width_factor, 0.7f);
    EXPECT_EQ(ball->alternate_look, 1u);
    EXPECT_EQ(ball->elapsed, -0.3);
  }
  const auto volts = in_table<CLightningVolt>();
  // Three volts for each of the eight points; the number of wide ones, with a half width of 0.8,
  // matches one per point.
  ASSERT_EQ(volts.size(), 24u);
  EXPECT_EQ(std::count_if(volts.begin(), volts.end(), [](const CLightningVolt* v) { return v->half_width == 0.8f; }),
            8);
  for (const CLightningVolt* volt : volts) {
    EXPECT_EQ(volt->pointed_ends, 1u);
    EXPECT_EQ(volt->elapsed, -0.3);
  }

  const auto rocks = in_table<efEffect::CCrush>();
  ASSERT_EQ(rocks.size(), 13u);
  int centre = 0;
  for (const efEffect::CCrush* rock : rocks) {
    const int m = cells(rock->position);
    // The rock is lowered by k and scaled by it: the centre one stands at 1 - 1.2 = -0.2 with a
    // scale of 2.4, 4.8, 2.4, the outer ones at 0.2 with 1.6, 3.2, 1.6.
    const float k = m == 0 ? 1.2f : 0.8f;
    centre += m == 0;
    EXPECT_TRUE(m == 0 || m == 3) << m;
    EXPECT_FLOAT_EQ(rock->position.y, kP.y - k);
    EXPECT_EQ(rock->scale, D3DXVECTOR3(2 * k, 4 * k, 2 * k));
    EXPECT_EQ(rock->elapsed, -0.3);
  }
  EXPECT_EQ(centre, 1);

  // Only glows with this delay and target size count, one per lightning point; other items with
  // the same picture are passed over.
  size_t glows = 0;
  for (const auto& glow : items("circle_11"))
    if (glow.start_delay == 0.3 && glow.size.a[0] == 6.5f) {
      ++glows;
      EXPECT_EQ(glow.params.colour, 0x806464C8u);
    }
  EXPECT_EQ(glows, 8u);
  std::vector<double> delays;
  for (const auto& swirl : items("wind_03"))
    if (swirl.size.a[0] == 30.0f) {
      delays.push_back(swirl.start_delay);
      EXPECT_GE(swirl.lifetime, 1.6);
      EXPECT_LT(swirl.lifetime, 2.0);
      EXPECT_EQ(swirl.pass, 2);
    }
  // Compared exactly, so the delays must come from multiplying: 6 × 0.2 gives 1.2000000000000002
  // in doubles, while adding 0.2 step by step gives 1.2.
  EXPECT_EQ(delays, (std::vector<double>{0.0, 0.2, 0.4, 0.6000000000000001, 0.8, 1.0, 1.2000000000000002,
                                         1.4000000000000001}));

  // "ef077" and "ef121" at once (the fire storm's "ef077" claims the name
  // for this frame), seven more waiting 0.3 s.
  const auto names = sounds.names();
  EXPECT_EQ(names.back(), "ef121");
  EXPECT_EQ(std::count(names.begin(), names.end(), "ef077"), 1);
  std::vector<std::string> waiting;
  for (const CSoundEffect* sound : in_table<CSoundEffect>()) {
    EXPECT_EQ(sound->elapsed, -0.3) << sound->name;
    waiting.push_back(sound->name);
  }
  // Sorting makes the check independent of the order in which the sounds sit in the table.
  std::sort(waiting.begin(), waiting.end());
  EXPECT_EQ(waiting, (std::vector<std::string>{"ef073", "ef153", "ef803", "ef806", "ef810", "ef930", "ef931"}));
}

}  // namespace grand_storm_test
