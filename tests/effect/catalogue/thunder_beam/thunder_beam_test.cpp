// The thunder beam: its two trails owned, kept out of the table and freed
// with it; the bolts of a tick on the spiral (the first tick reaching across
// the centre) with their draws in order; plain bolts without a picture; the
// emission ending where the sparks reach the spiral's end, then the drain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "beam_fixture.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/render/billboard.h"
#include "effect/tween/easing.h"

namespace thunder_beam_test {

using efEffect::CThunderBeam;

class ThunderBeam : public beam_test::beam_fixture_t {
 protected:
  static std::vector<CLightningVolt*> volts() { return in_table<CLightningVolt>(); }
  static bool near(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
  }
};

TEST_F(ThunderBeam, OwnsTwoTrailsOutOfTheTableWithTheirGlows) {
  const struct {
    bool variant;
    uint32_t glow;
    float ua;
  } cases[] = {{false, 0xFF969632u, 0.75f}, {true, 0xFF6464C8u, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    effect_test::draw_counter_t draws;
    auto* beam = new CThunderBeam(D3DXVECTOR3(1, 0, 2), 0.0f, c.variant, false, 1.0, 0.5f, 10.0f);
    EXPECT_EQ(draws.draws(), 0);
    EXPECT_TRUE(live(beam));
    EXPECT_TRUE(in_table<CEffectBeam>().empty());
    ASSERT_EQ(beam->trail_count, 2);
    for (CEffectBeam* trail : {beam->trails[0], beam->trails[1]}) {
      ASSERT_NE(trail, nullptr);
      EXPECT_TRUE(trail->kept());
      EXPECT_FALSE(trail->registered());
      EXPECT_EQ(trail->colour, 0x96FFFFFFu);
      EXPECT_EQ(trail->fade_mode, 1);
      EXPECT_DOUBLE_EQ(trail->point_lifetime, 0.7);
      EXPECT_FLOAT_EQ(trail->scroll_speed, -20.0f);
      EXPECT_FLOAT_EQ(trail->ua, c.ua);
      EXPECT_FLOAT_EQ(trail->ub, c.ua + 0.25f);
      EXPECT_EQ(trail->depth_test, 0);
      EXPECT_NE(trail->texture, nullptr);
      ASSERT_EQ(trail->items.size(), 2u);
      for (CBillboard* glow : trail->items) {
        EXPECT_EQ(glow->base.colour, c.glow);
        EXPECT_FLOAT_EQ(glow->base.size[0], 4.0f);
        EXPECT_DOUBLE_EQ(glow->lifetime, 1.5);
      }
    }
    ClearEffects();  // frees the trails with it (the sanitiser watches)
  }
}

TEST_F(ThunderBeam, TheFirstTickReachesFromTheCentreToTheFarSideWithItsDrawsInOrder) {
  const D3DXVECTOR3 c(1, 0, 2);
  const float s = 0.4f;
  auto* beam = new CThunderBeam(c, 0.3f, false, false, 1.2, s, 20.0f);
  reseed();
  auto replay = smoke_test::smoke_fixture_t::replay();
  ASSERT_TRUE(advance(beam, 0.06));  // one tick of 0.06 s at τ = 0
  const float alpha = 6.2831855f * replay.r();
  const float beta = 6.2831855f * replay.r();
  const float width = (0.3f + 0.9f * replay.r()) * s / 0.4f;
  const float jag = 2.0f + 2.0f * replay.r();
  const int32_t segments = 4 + static_cast<int32_t>(std::floor(4.0f * replay.r()));
  const D3DXVECTOR3 v = 6.0f * s * D3DXVECTOR3(std::cos(alpha) * std::cos(beta), std::sin(alpha),
                                                std::cos(alpha) * std::sin(beta));
  const auto bolts = volts();
  ASSERT_EQ(bolts.size(), 4u);
  const D3DXVECTOR3 o0 = beam->Offset(-0.05f), o2 = beam->Offset(-0.1f);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const float side = i < 2 ? 1.0f : -1.0f;
    EXPECT_TRUE(near(bolts[i]->start, c)) << "from the centre";
    EXPECT_TRUE(near(bolts[i]->middle, c + side * o0 + v)) << "the displacement on both sides alike";
    EXPECT_TRUE(near(bolts[i]->end, c + side * o2));
    EXPECT_FLOAT_EQ(bolts[i]->half_width, width);
    EXPECT_FLOAT_EQ(bolts[i]->jag_amplitude, jag);
    EXPECT_EQ(bolts[i]->segment_count, segments);
    EXPECT_EQ(bolts[i]->last_visible, segments);
    EXPECT_DOUBLE_EQ(bolts[i]->lifetime, 0.7);
    EXPECT_EQ(bolts[i]->pointed_ends, 1);
    EXPECT_EQ(bolts[i]->depth_test, 0);
    EXPECT_NE(bolts[i]->texture, nullptr);
  }
  // The bolt's end lies across the centre from where the spiral heads.
  const D3DXVECTOR3 ahead = beam->Offset(0.05f), back = bolts[0]->end - c;
  EXPECT_LT(D3DXVec3Dot(&ahead, &back), 0.0f);
  // Five pairs of blinking sparks, mirrored through the centre.
  const auto sparks = showing("ball_02");
  ASSERT_EQ(sparks.size(), 10u);
  for (size_t i = 0; i < sparks.size(); i += 2) {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(sparks[i].params.position[k] - c[k], -(sparks[i + 1].params.position[k] - c[k]), 1e-4f);
    EXPECT_DOUBLE_EQ(sparks[i].lifetime, sparks[i + 1].lifetime);
    EXPECT_GE(sparks[i].lifetime, 0.2);
    EXPECT_LT(sparks[i].lifetime, 0.3);
    EXPECT_EQ(sparks[i].opacity.ease, EaseFlicker);
    EXPECT_EQ(sparks[i].params.colour, 0xFF969632u);
  }
}

TEST_F(ThunderBeam, PlainBoltsCarryNoPictureUntilTheVoltTakesItsOwn) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain);
    auto* beam = new CThunderBeam(D3DXVECTOR3(0, 0, 0), 0.0f, true, plain, 1.0, 0.5f, 10.0f);
    advance(beam, 0.06);
    const auto bolts = volts();
    ASSERT_EQ(bolts.size(), 4u);
    for (CLightningVolt* bolt : bolts) EXPECT_EQ(bolt->texture == nullptr, plain);
    frames.step(0.01);
    for (CLightningVolt* bolt : bolts) EXPECT_NE(bolt->texture, nullptr) << "a default picture once it runs";
    ClearEffects();
  }
}

TEST_F(ThunderBeam, EmissionStopsAtTheSpiralsEndThenTheTrailsDrain) {
  auto* beam = new CThunderBeam(D3DXVECTOR3(0, 0, 0), 0.0f, false, false, 0.3, 0.5f, 10.0f);
  frames.step(0.0);
  int steps = 0;
  while (!beam->emission_done && steps < 100) {
    frames.step(0.05);
    ++steps;
  }
  ASSERT_TRUE(beam->emission_done);
  // The sparks draw up to 0.6 s back, so the end comes between T and T + 0.6 s.
  EXPECT_GE(steps * 0.05, 0.3 - 1e-9);
  EXPECT_LE(steps * 0.05, 0.9 + 1e-9);
  const D3DXVECTOR3 end = beam->Offset(1.0f);
  EXPECT_TRUE(near(beam->trails[0]->points[beam->trails[0]->newest], end));
  EXPECT_TRUE(near(beam->trails[1]->points[beam->trails[1]->newest], -end));
  const size_t sparks = traced("ball_02");
  const int points = beam->trails[0]->point_count();
  int drained = 0;
  while (live(beam) && drained < 200) {
    frames.step(0.05);
    ++drained;
    if (live(beam)) {
      EXPECT_EQ(beam->trails[0]->point_count(), points);
    }
  }
  EXPECT_FALSE(live(beam));
  EXPECT_EQ(traced("ball_02"), sparks) << "no spark after the end";
  // The glows live 1.5 T = 0.45 s, the points 0.7 s: the points end it.
  EXPECT_GE(drained * 0.05, 0.7 - 0.05 - 1e-9);
  EXPECT_LE(drained * 0.05, 0.7 + 0.1 + 1e-9);
}

TEST_F(ThunderBeam, BadDurationsEndTheSpiralAtOnceWithoutEndlessTicks) {
  for (double t : {0.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(t);
    auto* beam = new CThunderBeam(D3DXVECTOR3(0, 0, 0), 0.0f, false, false, t, 0.5f, 10.0f);
    EXPECT_TRUE(advance(beam, 0.06));
    EXPECT_TRUE(beam->emission_done);
    EXPECT_TRUE(advance(beam, 1e9));  // a huge step: trails run out of points
    ClearEffects();
  }
}

}  // namespace thunder_beam_test
