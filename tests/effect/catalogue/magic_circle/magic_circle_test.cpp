// The magic circle spells: the uppercut star's spokes and doubled ring, its
// collapse at size 0, the colour bytes; the turning circles' staged swell and
// turn; the wind pillar's rings and crosses.
#include "effect/catalogue/magic_circle/magic_circle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../world_end/spell_fixture.h"
#include "effect/catalogue/cures/cures.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/tween/tweens.h"

namespace magic_circle_test {

using efEffect::CUpper;

// Each spell is a single spawner call, and the tests step no time: they read the delays given to
// the pieces at that moment. Uppercuts are effects in the table, where an elapsed below 0 is the
// wait still to come; circles, rings and crosses are items in trace with a start_delay.
class MagicCircle : public spell_test::spell_fixture_t {};

TEST_F(MagicCircle, TheStarRingHasFiftyOnePointsAndItsFirstSpotsGetASecondUppercutAtTwoSeconds) {
  const D3DXVECTOR3 p(10, 1, -4);
  SpawnUppercutStar(p, 1.0f);
  const auto uppers = in_table<CUpper>();
  // 55 uppercuts make the spokes; every ring point adds two, on opposite sides of p.
  ASSERT_EQ(uppers.size(), 55u + 2u * kUppercutStarRingPoints);
  std::vector<const CUpper*> first, last;
  for (const CUpper* u : uppers) {
    EXPECT_EQ(u->pass, 5);
    EXPECT_FLOAT_EQ(u->speed, 1.0f);
    EXPECT_EQ(u->colour >> 24, 200u);
    EXPECT_EQ(u->colour & 0xFFu, 50u);
    const float r = std::hypot(u->position.x - p.x, u->position.z - p.z);
    ASSERT_LE(r, 16.0f + 1e-3f);
    const double delay = -u->elapsed;
    ASSERT_GE(delay, 0.0);
    ASSERT_LE(delay, 2.0 + 1e-9);
    if (std::fabs(r - 16.0f) > 1e-3f) continue;  // the spokes inside the rim
    // Of the rim only the first and last moments are kept, which pick out j = 0 and j = 50.
    if (delay == 0.0) first.push_back(u);
    if (std::fabs(delay - 2.0) < 1e-9) last.push_back(u);
  }
  // j = 0 and j = 50 both sit on P ± (0, 0, 16): red first, green last.
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(last.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(first[k]->colour, 0xC8C83232u);
    EXPECT_EQ(last[k]->colour, 0xC832C832u);
    // The last pair lands on the first, index for index: the 51st point closes the ring, two
    // seconds later and in green.
    EXPECT_NEAR(last[k]->position.x, first[k]->position.x, 1e-3f);
    EXPECT_NEAR(last[k]->position.z, first[k]->position.z, 1e-3f);
    EXPECT_NEAR(std::fabs(first[k]->position.z - p.z), 16.0f, 1e-3f);
  }
  EXPECT_NEAR(first[0]->position.z + first[1]->position.z, 2 * p.z, 1e-3f);  // opposite sides
  // The circle under them turns from red to green.
  const auto circles = items_of("magic_00");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].class_name, "CPrimitive");
  EXPECT_FLOAT_EQ(circles[0].params.size[0], 16.0f);
  EXPECT_EQ(circles[0].params.colour, 0xC8C83232u);
  // This is 200 / 255, the green the circle is heading for; it starts from 50 / 255, the byte 0x32
  // above.
  EXPECT_FLOAT_EQ(circles[0].colour.a[1], 0.7843138f);
}

TEST_F(MagicCircle, SizeZeroCollapsesTheStarOntoPAndKeepsItsTimeline) {
  const D3DXVECTOR3 p(2, 0, 3);
  auto timeline = [&](float size) {
    ClearEffects();
    trace.clear();
    SpawnUppercutStar(p, size);
    // Sorted, so that two runs compare by their delays and not by their order in the table.
    std::vector<double> starts = delays<CUpper>();
    std::sort(starts.begin(), starts.end());
    return starts;
  };
  const std::vector<double> normal = timeline(1.0f);
  // This must be the later of the two calls: the checks below read the table and trace it leaves
  // behind.
  const std::vector<double> collapsed = timeline(0.0f);
  EXPECT_EQ(collapsed, normal);
  for (const CUpper* u : in_table<CUpper>()) {
    EXPECT_EQ(u->position, p);
    EXPECT_EQ(u->size, 0.0f);
  }
  const auto circles = items_of("magic_00");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].params.size[0], 0.0f);
  EXPECT_EQ(circles[0].lifetime, 2.5);
}

TEST_F(MagicCircle, AColourByteIsClampedAndRoundedHalfUp) {
  const struct {
    float v;
    uint32_t byte;
  } cases[] = {
      {1.0f, 255}, {1.5f, 255},       {0.0f, 0},         {-0.2f, 0},
      {0.5f, 128}, {0.19607845f, 50}, {0.7843138f, 200}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  // The byte is v × 255 with v held between 0 and 1: 0.5 gives 127.5, which goes up to 128. NaN
  // has to be caught before the conversion, since turning it into an integer is undefined in C++.
  for (const auto& c : cases) EXPECT_EQ(UppercutStarByte(c.v), c.byte) << c.v;
}

TEST_F(MagicCircle, TheTurningCirclesSwellAndTurnByTheirFractionThenFlash) {
  SpawnMagicCircleSpin(D3DXVECTOR3(0, 0, 0), 2.0f);
  const struct {
    const char* picture;
    int32_t pass;
    uint32_t colour;
    float turn;
  } rows[] = {{"magic_01", 5, 0xDCC86432u, 12.566371f},
              {"magic_01", 6, 0x78000000u, 12.566371f},
              {"magic_02", 5, 0xDCC83232u, -12.566371f},
              {"magic_02", 6, 0x78000000u, -12.566371f}};
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 5u);
  // The four circles are two pairs, each a coloured one in pass 5 and a black one in pass 6 with
  // the same turn. 12.566371 is 4π, two whole turns, and the magic_02 pair goes the other way. At
  // size 2 they swell to 4, and 0.6 is the fraction both tweens take.
  for (size_t b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    const auto& circle = items[b];
    EXPECT_EQ(picture(circle), rows[b].picture);
    EXPECT_EQ(circle.pass, rows[b].pass);
    EXPECT_EQ(circle.params.colour, rows[b].colour);
    EXPECT_EQ(circle.size.func, TweenVec2Fraction);
    EXPECT_FLOAT_EQ(circle.size.a[0], 4.0f);
    EXPECT_FLOAT_EQ(circle.size.b[0], 0.6f);
    EXPECT_EQ(circle.rotation.func, TweenFloatFraction);
    EXPECT_FLOAT_EQ(circle.rotation.a[0], rows[b].turn);
    EXPECT_FLOAT_EQ(circle.rotation.b[0], 0.6f);
  }
  EXPECT_EQ(picture(items[4]), "magic_01");
  EXPECT_DOUBLE_EQ(items[4].start_delay, 1.2);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef096b", "ef098"}));
}

TEST_F(MagicCircle, TheWindPillarClimbsTwelveUnitsAndItsCrossesRunFaster) {
  const D3DXVECTOR3 p(0, 5, 0);
  SpawnWindPillar(p, 1.0f);
  const auto rings = items_of("wind_00");
  ASSERT_EQ(rings.size(), 200u);
  double last_ring = 0;
  for (const auto& ring : rings) {
    EXPECT_EQ(ring.class_name, "CPrimitive");
    EXPECT_GE(ring.params.size[0], 4.0f);
    EXPECT_LT(ring.params.size[0], 6.0f);
    EXPECT_GE(ring.params.position[1], 5.0f);
    EXPECT_LT(ring.params.position[1], 17.0f);
    EXPECT_EQ(ring.rotation.func, TweenFloatRate);
    EXPECT_GE(std::fabs(ring.rotation.a[0]), 0.5f);
    last_ring = std::max(last_ring, ring.start_delay);
  }
  EXPECT_NEAR(last_ring, 1.29, 1e-6);
  const auto crosses = items_of("cross_00");
  ASSERT_EQ(crosses.size(), 1500u);
  std::vector<double> cross_delays;
  for (const auto& cross : crosses) cross_delays.push_back(cross.start_delay);
  // The last cross starts about half a second after the last ring, at 1.79 s against 1.29 s.
  EXPECT_NEAR(*std::max_element(cross_delays.begin(), cross_delays.end()), 1.793, 1e-6);
  // Crosses of one strand share a radius; either side of the pillar.
  const float r0 = std::hypot(crosses[0].params.position[0], crosses[0].params.position[2]);
  // The first 50 crosses are one strand. p lies on the y axis, so the hypotenuse of x and z is the
  // distance from the pillar's middle.
  for (size_t m = 0; m < 50; ++m)
    EXPECT_NEAR(std::hypot(crosses[m].params.position[0], crosses[m].params.position[2]), r0, 1e-3f);
  EXPECT_EQ(in_table<efEffect::CCureBadStatus>().size(), 2u);
}

}  // namespace magic_circle_test
