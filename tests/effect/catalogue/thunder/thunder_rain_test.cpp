// The thunder rain: 35 strikes on the free cells of a 6 × 6 grid, rings on
// every other strike, and the three sizes through the factory.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "effect/catalogue/thunder/thunder.h"
#include "thunder_fixture.h"

namespace thunder_rain_test {

class ThunderRain : public thunder_test::thunder_fixture_t {};

TEST_F(ThunderRain, ThirtyFiveStrikesHitEveryCellButTheCentreOnceThenItEnds) {
  const D3DXVECTOR3 p(10, 0, -20);
  auto* rain = new efEffect::CThunder(p, 0.9f, 0.95f, 40.0f);
  ASSERT_TRUE(rain->registered());
  EXPECT_EQ(rain->strikes, 1);
  EXPECT_TRUE(rain->struck_cell(3, 3));

  // Twenty ticks: twenty new cells, the rain goes on.
  rain->elapsed = 0.205;
  EXPECT_TRUE(rain->Update(0.205));
  EXPECT_EQ(rain->strikes, 21);
  // Fifteen more: the last one ends it.
  rain->elapsed = 0.355;
  EXPECT_FALSE(rain->Update(0.15));
  EXPECT_EQ(rain->strikes, 36);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_TRUE(rain->struck_cell(i, j)) << i << "," << j;

  // Three volts per strike, each falling on its own cell centre; none on the
  // centre cell's.
  const auto bolts = volts();
  ASSERT_EQ(bolts.size(), 105u);
  std::set<std::pair<int, int>> cells;
  for (const ::CLightningVolt* v : bolts) {
    const float ci = (v->end.x - p.x) / 6.0f + 2.5f;
    const float cj = (v->end.z - p.z) / 6.0f + 2.5f;
    ASSERT_FLOAT_EQ(ci, std::round(ci));
    ASSERT_FLOAT_EQ(cj, std::round(cj));
    EXPECT_FLOAT_EQ(v->start.y - v->end.y, 40.0f);
    cells.insert({static_cast<int>(std::lround(ci)), static_cast<int>(std::lround(cj))});
  }
  EXPECT_EQ(cells.size(), 35u);
  EXPECT_EQ(cells.count({3, 3}), 0u);
  // Rings on the odd strike counts 3 … 35, each swelling to 13 k.
  const auto rings = showing("circle_11");
  ASSERT_EQ(rings.size(), 17u);
  EXPECT_FLOAT_EQ(rings[0].size.a[0], 13.0f * 0.95f);
  EXPECT_EQ(rings[0].params.colour, 0x646464C8u);
  EXPECT_EQ(balls().size(), 35u);
  delete rain;
}

TEST_F(ThunderRain, TheFirstStrikeDrawsCellPairsUntilAFreeOneAndTheVoltsDrawTheRest) {
  // With only the centre struck, the first pair is almost always free; the
  // seeded first pair decides the cell.
  auto replayed = replay();
  int32_t i, j;
  auto next_int = [&] {
    uint32_t w;
    do w = replayed.w();
    while (w & 0x80000000u);
    return static_cast<int32_t>(w);
  };
  do {
    i = next_int() % 6;
    j = next_int() % 6;
  } while (i == 3 && j == 3);
  auto* rain = new efEffect::CThunder(D3DXVECTOR3(0, 0, 0), 0.65f, 0.65f, 40.0f);
  rain->elapsed = 0.015;
  EXPECT_TRUE(rain->Update(0.015));
  EXPECT_TRUE(rain->struck_cell(i, j));
  ASSERT_EQ(volts().size(), 3u);
  EXPECT_FLOAT_EQ(volts()[0]->end.x, (i - 3 + 0.5f) * 6.0f);
  EXPECT_FLOAT_EQ(volts()[0]->end.z, (j - 3 + 0.5f) * 6.0f);
  EXPECT_FLOAT_EQ(volts()[0]->half_width, 0.65f * 1.2f);
  EXPECT_FLOAT_EQ(volts()[1]->half_width, 0.65f * 0.6f);
  EXPECT_EQ(volts()[0]->pointed_ends, 1);
  EXPECT_TRUE(showing("circle_11").empty());  // two strikes: no ring yet
  delete rain;
}

TEST_F(ThunderRain, TheThreeSizesPlayTheirSoundsAndStartTheirRain) {
  const struct {
    int32_t id;
    float bolt_size, ring_factor;
    std::vector<std::string> sounds;
  } cases[] = {{537, 0.65f, 0.65f, {"ef153", "ef931"}},
               {538, 0.9f, 0.95f, {"ef153", "ef931", "ef930"}},
               {539, 1.25f, 1.35f, {"ef153", "ef931", "ef930", "ef803"}}};
  const float at[3] = {1, 2, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    sounds.clear();
    EXPECT_TRUE(EffectIdLive(c.id));
    EXPECT_EQ(CreateEffectAt(c.id, at), nullptr);
    const auto rains = in_table<efEffect::CThunder>();
    ASSERT_EQ(rains.size(), 1u);
    EXPECT_EQ(rains[0]->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_FLOAT_EQ(rains[0]->bolt_size, c.bolt_size);
    EXPECT_FLOAT_EQ(rains[0]->ring_factor, c.ring_factor);
    EXPECT_FLOAT_EQ(rains[0]->bolt_height, 40.0f);
    EXPECT_EQ(sounds.names(), c.sounds);
    ClearEffects();
  }
}

TEST_F(ThunderRain, TheSizedBallGrowsWithTheRequestSize) {
  EXPECT_TRUE(EffectIdLive(509));
  EffectRequest request;
  request.effect_id = 509;
  request.size = 3.0f;
  EXPECT_EQ(CreateEffect(request), nullptr);
  ASSERT_EQ(balls().size(), 1u);
  EXPECT_FLOAT_EQ(balls()[0]->radius, 10.0f);
  EXPECT_DOUBLE_EQ(balls()[0]->lifetime, 0.5);
  EXPECT_FLOAT_EQ(balls()[0]->width_factor, 0.7f);
  EXPECT_EQ(balls()[0]->alternate_look, 1);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef153"});
}

}  // namespace thunder_rain_test
