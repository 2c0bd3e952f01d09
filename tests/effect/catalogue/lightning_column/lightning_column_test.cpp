// The lightning column's rings, bolts and sparks on their ticks, its end at
// the twentieth tick, the size 0 of its spawners and ids, and the ring of
// orange pillars.
#include "effect/catalogue/lightning_column/lightning_column.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../lightning_pillar/pillar_fixture.h"
#include "effect/catalogue/lightning_pillar/lightning_pillar.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_effect.h"

namespace lightning_column_test {

using efEffect::CHoumeizan;
using efEffect::COlwynSkill7;

// Columns are built directly, by SpawnHoumeizan or by the factory, and run on by frames.step. The
// tests read two records: in_table lists the effects in the effect table, and trace holds the
// drawn items in the order they were made. A tick lasts 0.02 s, and the rings and bolts it makes
// are effects of their own that outlive the column, so they can be counted after it has gone.
class LightningColumn : public pillar_test::pillar_fixture_t {};

TEST_F(LightningColumn, AtSixtyStepsASecondRingsComeEveryEightyMillisecondsAndItEndsAtFourTenths) {
  auto* column = new CHoumeizan(D3DXVECTOR3(0, 0, 0), 2.0f);
  frames.step(0.0);
  std::vector<double> ring_times;
  double t = 0.0;
  size_t rings = 0;
  // Each new CEffectModel is dated with the end of the step that made it. Growth alone is counted,
  // so this relies on no ring leaving the table during the 0.4 s. The limit of 1 s ends the loop
  // should the column stay alive.
  while (live(column) && t < 1.0) {
    frames.step(1.0 / 60.0);
    t += 1.0 / 60.0;
    for (size_t n = in_table<CEffectModel>().size(); rings < n; ++rings) ring_times.push_back(t);
  }
  EXPECT_FALSE(live(column));
  EXPECT_NEAR(t, 0.4, 1.0 / 60.0 + 1e-9);
  const double expected[] = {0.08, 0.16, 0.24, 0.32, 0.40};
  ASSERT_EQ(ring_times.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // A ring comes with every fourth tick and shows at the first step that reaches it: the one due
    // at 0.08 s appears after five steps, at 0.0833 s.
    EXPECT_GE(ring_times[i], expected[i] - 1e-9);
    EXPECT_LT(ring_times[i], expected[i] + 1.0 / 60.0 + 1e-9);
  }
  EXPECT_EQ(traced("circle_19"), 5u);
  // The four standing volts and two bolts for each of the twenty ticks.
  EXPECT_EQ(in_table<CLightningVolt>().size(), 4u + 40u);
}

TEST_F(LightningColumn, ALongStepStopsAtTheTwentiethTickWithFiveRings) {
  auto* column = new CHoumeizan(D3DXVECTOR3(0, 0, 0), 2.0f);
  frames.step(0.0);
  frames.step(0.1);
  ASSERT_TRUE(live(column));
  EXPECT_EQ(column->ticks_done, 5);
  // Ten seconds would hold 500 ticks, but the count stops at 20, and 20 / 4 leaves the five rings.
  frames.step(10.0);
  EXPECT_FALSE(live(column));
  EXPECT_EQ(in_table<CEffectModel>().size(), 5u);
  // The standing volts' second is over; the bolts of all twenty ticks live.
  EXPECT_EQ(in_table<CLightningVolt>().size(), 40u);
}

TEST_F(LightningColumn, BoltsLieInThePlaneFacingTheCameraAndSparksFlyOutOverTheGround) {
  const float s = 2.0f;
  const D3DXVECTOR3 p(3, 1, -2);
  const D3DXVECTOR3 eye = p + D3DXVECTOR3(-20, 30, 10);
  look(eye, p);
  D3DXVECTOR3 view = p - eye;
  D3DXVec3Normalize(&view, &view);
  new CHoumeizan(p, s);
  const size_t standing = in_table<CLightningVolt>().size();
  ASSERT_EQ(standing, 4u);
  frames.step(0.0);
  trace.clear();
  // Just past the first tick at 0.02 s and short of the second at 0.04 s, so the two new volts and
  // the six traced items belong to one tick.
  frames.step(0.021);
  const auto volts = in_table<CLightningVolt>();
  ASSERT_EQ(volts.size(), standing + 2u);
  for (size_t j = 0; j < 2; ++j) {
    const CLightningVolt& bolt = *volts[standing + j];
    const D3DXVECTOR3 c = bolt.end - bolt.start;
    EXPECT_EQ(bolt.start, p);
    EXPECT_NEAR(D3DXVec3Dot(&c, &view), 0.0f, 1e-3f);
    const float r = D3DXVec3Length(&c);
    EXPECT_GE(r, 40.0f - 1e-3f);
    EXPECT_LT(r, 60.0f + 1e-3f);
    // The second bolt is three times as wide: at s = 2 the half-widths run from 0.2 to 0.3 and
    // from 0.6 to 0.9.
    const float k = j == 0 ? 1.0f : 3.0f;
    EXPECT_GE(bolt.half_width, 0.1f * s * k);
    EXPECT_LT(bolt.half_width, 0.15f * s * k);
    EXPECT_EQ(bolt.depth_test, 0);
    EXPECT_EQ(bolt.pointed_ends, 1);
  }
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(picture(items[k]), "ball_02");
    EXPECT_EQ(items[k].params.colour & 0x00FFFFFFu, k < 2 ? 0x00643296u : 0x006464C8u);
    const float m = k % 2 == 1 ? 1.0f : 0.5f;
    EXPECT_GE(items[k].params.size[0], 0.8f * s * m);
    EXPECT_LT(items[k].params.size[0], 1.6f * s * m);
    const D3DXVECTOR3 target(items[k].position.a[0], items[k].position.a[1], items[k].position.a[2]);
    EXPECT_FLOAT_EQ(target.y, p.y);
    const D3DXVECTOR3 out = target - p;
    // A spark travels 0.6 to 0.9 of a length between 40 and 60, the range of the bolts, so 24 to
    // 54 units.
    EXPECT_LT(D3DXVec3Length(&out), 0.9f * 60.0f);
    EXPECT_GE(D3DXVec3Length(&out), 0.6f * 40.0f - 1e-3f);
  }
}

TEST_F(LightningColumn, ASizeOfZeroFromTheSpawnersAndIdsBecomesSix) {
  for (int32_t id : {546, 611, 612}) EXPECT_TRUE(EffectIdLive(id)) << id;
  const struct {
    int32_t id;
    float size;
    float built;
  } cases[] = {{611, 0.0f, 6.0f}, {611, 2.5f, 2.5f}, {546, 2.5f, 6.0f}};
  // 611 keeps 2.5 and turns 0 into 6, while 546 builds 6 even when asked for 2.5. The beam's uv[3]
  // is 10 / size, so it is 4 at 2.5 and about 1.67 at 6; a 0 left in place would be a division by
  // zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.size = c.size;
    const auto made = create<CHoumeizan>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->size, c.built);
    size_t beams = 0;
    for (const auto& item : trace.items())
      if (picture(item) == "beam_00") {
        ++beams;
        EXPECT_FLOAT_EQ(item.params.uv[3], 10.0f / c.built);
      }
    EXPECT_EQ(beams, 1u);
  }
  for (float size : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(size);
    ClearEffects();
    trace.clear();
    SpawnHoumeizan(D3DXVECTOR3(0, 0, 0), size);
    const auto made = in_table<CHoumeizan>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->size, 6.0f);
    ASSERT_FALSE(trace.items().empty());
    EXPECT_EQ(picture(trace.items()[0]), "circle_11");
    EXPECT_EQ(trace.items()[0].size.a[0], 18.0f);
  }
}

TEST_F(LightningColumn, TheRingOfOrangePillarsWaitsAFifthOfASecondRoundALargerOne) {
  const D3DXVECTOR3 p(1, 0, 1);
  SpawnHoumeizanRing(p, 0.0f);
  const auto pillars = in_table<COlwynSkill7>();
  ASSERT_EQ(pillars.size(), 6u);
  int outer = 0;
  // The pillars are told apart by distance: five stand 6 from p with size 6, and one stands on p
  // with size 9, half as large again. All their clocks start at 0, so the wait of 0.2 s shows in
  // the beams' start_delay and not in elapsed.
  for (const COlwynSkill7* pillar : pillars) {
    EXPECT_EQ(pillar->colour_flag, 0);
    EXPECT_DOUBLE_EQ(pillar->elapsed, 0.0);
    const D3DXVECTOR3 off = pillar->position - p;
    if (std::fabs(D3DXVec3Length(&off) - 6.0f) < 1e-4f) {
      ++outer;
      EXPECT_EQ(pillar->size, 6.0f);
    } else {
      EXPECT_LT(D3DXVec3Length(&off), 1e-6f);
      EXPECT_EQ(pillar->size, 9.0f);
    }
  }
  EXPECT_EQ(outer, 5);
  size_t delayed_beams = 0;
  for (const auto& item : trace.items())
    delayed_beams += picture(item) == "beam_02" && std::fabs(item.start_delay - 0.2) < 1e-9;
  EXPECT_EQ(delayed_beams, 5u);
  EXPECT_EQ(in_table<CLightningVolt>().size(), 24u);
}

}  // namespace lightning_column_test
