// The paper charms: the arrival bursts fire once however the steps fall, the
// thunder charm's bolts every 0.02 s in flight and every 0.15 s in the spin
// (growing to 2.7 times), the facing rule, the ring and circle points, and
// the owned quad's unlit draw.
#include "effect/catalogue/paper_charms/paper_charms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "charms_fixture.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/render/primitive.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"

namespace paper_charms_test {

using efEffect::CTorvekAttack;
using efEffect::CTorvekGourai;
using efEffect::CTorvekHold;
using efEffect::CTorvekSexy;

class PaperCharms : public charms_test::charms_fixture_t {};

TEST_F(PaperCharms, TheirIdsAreLive) {
  for (int32_t id : {445, 446, 447, 450}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(PaperCharms, TheArrivalBurstFiresOnceEvenInTheStepThatEndsTheCharm) {
  struct case_t {
    bool thunder;  // else the binding charm
    double step;
  };
  // The thunder charm arrives at 0.15f × 2 s, just after 0.3; the binding
  // charm at 0.3 s; they end at 2.0 and 1.8 s. The longest steps cross the
  // arrival and the end at once.
  const case_t cases[] = {{true, 0.05},  {true, 0.1},  {true, 0.3},  {true, 2.5},
                          {false, 0.05}, {false, 0.1}, {false, 0.3}, {false, 5.0}};
  const D3DXVECTOR3 from(0, 1, 0), to(8, 12, 4);
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::string(c.thunder ? "thunder " : "binding ") + std::to_string(c.step));
    ClearEffects();
    trace.clear();
    sounds.clear();
    CEffect* charm = c.thunder ? static_cast<CEffect*>(new CTorvekGourai(from, to, 0.0f, 0.3, 1.7, 1.0f))
                               : new CTorvekHold(from, to, 0.0f, 0.3, 1.5, 1.0f);
    const int frames = frames_until_gone(charm, c.step);
    EXPECT_FALSE(live(charm));
    if (c.step > 2.0) {
      EXPECT_EQ(frames, 1);
    }
    if (c.thunder) {
      EXPECT_EQ(played("ef104"), 1u);
      // The strike's shadow: once, living the spin phase, at the end point.
      std::vector<test_support::traced_item_t> shadows;
      for (const auto& item : items_of("ball_02"))
        if (item.params.colour == 0x64000000u) shadows.push_back(item);
      ASSERT_EQ(shadows.size(), 1u);
      EXPECT_NEAR(shadows[0].lifetime, (1.0 - 0.15f) * 2.0, 1e-9);
      EXPECT_EQ(shadows[0].params.position[0], to.x);
    } else {
      EXPECT_EQ(played("ef075"), 1u);
      const auto seals = items_of("circle_02");
      ASSERT_EQ(seals.size(), 1u);
      EXPECT_EQ(seals[0].pass, 6);
      EXPECT_DOUBLE_EQ(seals[0].lifetime, 1.5);
      // Sixty smoke puffs 0.01 s apart from 0.8 of the hold (what the smoke
      // effects emit later starts at once).
      std::vector<test_support::traced_item_t> puffs;
      for (const auto& item : items_of("smoke_00"))
        if (item.start_delay > 1.0) puffs.push_back(item);
      ASSERT_EQ(puffs.size(), 60u);
      EXPECT_NEAR(puffs[0].start_delay, 1.2, 1e-9);
      EXPECT_NEAR(puffs[59].start_delay, 1.2 + 0.59, 1e-9);
    }
  }
}

// The bolts an update of the thunder charm makes, driven by hand so that
// nothing else runs: three per tick of the step before this one, out of
// where the charm was at each tick, the first as wide as the scale q and
// the others half as wide, each reaching 2q away.
TEST_F(PaperCharms, TheThunderCharmCracklesEveryTwoHundredthsInFlightAndEverySixAndTwoThirdsInTheSpin) {
  struct case_t {
    double before, step;
    unsigned ticks;
    double interval;
    float scale;
  };
  const float a = 0.15f;
  const case_t cases[] = {
      {0.15, 0.1, 5, 0.02, 1.0f / 3.0f},  // flying: 0.05 … 0.15 passed in (0.05, 0.15]
      {0.87, 0.5, 3, 0.15, (1.0f + 2.0f * (static_cast<float>(1.37 / 2.0) - a)) / 3.0f},
      {1.85, 0.15, 1, 0.15, 2.7f / 3.0f},  // at the end: 2.7 times
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.before);
    ClearEffects();
    auto* charm = new CTorvekGourai(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 12, -5), 0.0f, 0.3, 1.7, 1.0f);
    charm->elapsed = c.before + c.step;
    EXPECT_EQ(charm->Update(c.step), charm->elapsed < 2.0);
    const auto bolts = in_table<CLightningVolt>();
    ASSERT_EQ(bolts.size(), 3 * c.ticks);
    for (size_t n = 0; n < bolts.size(); ++n) {
      SCOPED_TRACE(n);
      const CLightningVolt& bolt = *bolts[n];
      const D3DXVECTOR3 p =
          charm->PositionAt(charm->elapsed - c.step + static_cast<double>(n / 3) * c.interval);
      EXPECT_NEAR(bolt.start.x, p.x, 1e-4f);
      EXPECT_NEAR(bolt.start.y, p.y, 1e-4f);
      EXPECT_NEAR(bolt.start.z, p.z, 1e-4f);
      const D3DXVECTOR3 reach = bolt.end - bolt.start;
      EXPECT_NEAR(D3DXVec3Length(&reach), 2.0f * c.scale, 1e-4f);
      EXPECT_NEAR(bolt.half_width, n % 3 == 0 ? c.scale : c.scale / 2.0f, 1e-6f);
      EXPECT_GE(bolt.segment_count, 4);
      EXPECT_LE(bolt.segment_count, 7);
      EXPECT_DOUBLE_EQ(bolt.lifetime, 0.4);
      EXPECT_EQ(bolt.pointed_ends, 1);
    }
  }
}

TEST_F(PaperCharms, TheFacingFollowsTheLongerGroundStepAndTiesGoToX) {
  const float half_pi = 0.5f * 3.1415927f;
  const struct {
    D3DXVECTOR3 to;
    float want;
  } cases[] = {{{5, 9, 1}, half_pi}, {{-5, 0, 1}, -half_pi},   {{2, 0, 2}, half_pi}, {{-2, 0, -2}, -half_pi},
               {{1, 0, 4}, 0.0f},    {{1, 0, -4}, 3.1415927f}, {{0, 7, 0}, half_pi}};
  for (const auto& c : cases)
    EXPECT_EQ(CharmFacing(D3DXVECTOR3(0, 0, 0), c.to), c.want) << c.to.x << "," << c.to.z;

  // The attack's charm faces its target and flies there in 0.3 s.
  DropEffectResult(CreateEffect(request_of(450, D3DXVECTOR3(3, 0, 3), D3DXVECTOR3(1, 0, -4), 0.0f)));
  const auto attacks = in_table<CTorvekAttack>();
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks[0]->rotation, 3.1415927f);
  EXPECT_EQ(attacks[0]->lifetime, 0.3);
  EXPECT_EQ(played("ef037"), 1u);
}

// Six ring charms (and the thunder ring's seventh on the middle) at the ring
// height whatever the target's; a radius of 0 puts them all on the target.
TEST_F(PaperCharms, TheRingChargesLandOnTheRingAtItsHeight) {
  const struct {
    int32_t id;
    float radius;
    float height;
  } cases[] = {{447, 2.0f, 12.0f}, {447, 0.0f, 12.0f}, {445, 2.0f, 3.0f}, {445, 0.0f, 3.0f}};
  const D3DXVECTOR3 caster(0, 0, 0), target(10, 1.5f, -4);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " radius " + std::to_string(c.radius));
    ClearEffects();
    DropEffectResult(CreateEffect(request_of(c.id, caster, target, c.radius)));
    std::vector<D3DXVECTOR3> ends;
    for (auto* charm : in_table<CTorvekGourai>()) ends.push_back(charm->end);
    for (auto* charm : in_table<CTorvekHold>()) ends.push_back(charm->end);
    ASSERT_EQ(ends.size(), c.id == 447 ? 7u : 6u);
    for (size_t i = 0; i < ends.size(); ++i) {
      const float angle = static_cast<float>(i) * 1.0471976f;
      const float r = i < 6 ? c.radius : 0.0f;
      EXPECT_NEAR(ends[i].x, target.x + r * std::cos(angle), 1e-5f) << i;
      EXPECT_NEAR(ends[i].y, c.height, 1e-5f) << i;
      EXPECT_NEAR(ends[i].z, target.z + r * std::sin(angle), 1e-5f) << i;
    }
  }
}

TEST_F(PaperCharms, TheHeartCircleSendsThreeCharmsToItsFirstPointAndHeartsAroundTwoTurns) {
  const D3DXVECTOR3 centre(1, 2, 3);
  const float radius = 4.0f;
  DropEffectResult(CreateEffect(request_of(446, centre, D3DXVECTOR3(0, 0, 0), radius)));
  const auto charms = in_table<CTorvekSexy>();
  ASSERT_EQ(charms.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(charms[k]->elapsed, -0.05 * static_cast<double>(k), 1e-12);
    EXPECT_NEAR(charms[k]->end.x, centre.x - radius, 1e-5f);
    EXPECT_NEAR(charms[k]->end.z, centre.z, 1e-5f);
  }
  const auto hearts = items_of("heart_01");
  ASSERT_EQ(hearts.size(), 480u);
  for (size_t n = 0; n < hearts.size(); n += 7) {
    SCOPED_TRACE(n);
    const size_t j = n / 6;
    const float angle = static_cast<float>(j) * 0.15707964f + 3.1415927f;
    EXPECT_NEAR(hearts[n].params.position[0], centre.x + radius * std::cos(angle), 1e-5f);
    EXPECT_NEAR(hearts[n].params.position[2], centre.z + radius * std::sin(angle), 1e-5f);
    EXPECT_NEAR(hearts[n].start_delay, 0.3 + 0.02 * static_cast<double>(j), 1e-9);
    const float h = hearts[n].params.size[0];
    EXPECT_GE(h, 0.4f);
    EXPECT_LT(h, 0.6f);
    EXPECT_EQ(hearts[n].size.a[0], 3.0f * h);
  }
  EXPECT_EQ(played("ef037"), 1u);
  EXPECT_EQ(played("ef044"), 1u);
}

TEST_F(PaperCharms, TheQuadIsDrawnAloneUnlitUnderTheIdentityWorldAndLightingComesBack) {
  IDirect3DDevice9* device = g_D3DApp->device;
  auto* charm = new CTorvekAttack(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(4, 0, 0), 0.0f, 0.3, 1.0f);
  ASSERT_NE(charm->quad, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 5, 6, 7);
  device->SetTransform(D3DTS_WORLD, &moved);
  g_D3DApp->world = moved;
  platform::d3d9::clear_recorded_calls(device);
  EXPECT_TRUE(charm->Draw());
  bool lighting_off = false, identity_world = false;
  int draws = 0;
  for (const auto& c : platform::d3d9::recorded_calls(device)) {
    if (c.call == platform::d3d9::call_t::set_render_state && c.a == D3DRS_LIGHTING)
      lighting_off = c.b == FALSE;
    if (c.call == platform::d3d9::call_t::set_transform && c.a == D3DTS_WORLD) identity_world = true;
    if (c.call == platform::d3d9::call_t::set_fvf) {
      EXPECT_EQ(c.a, kPrimitiveFvf);
    }
    if (c.call == platform::d3d9::call_t::draw_primitive_up) {
      ++draws;
      EXPECT_TRUE(lighting_off);
      EXPECT_TRUE(identity_world);
    }
  }
  EXPECT_EQ(draws, 1);
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  D3DMATRIX world{};
  device->GetTransform(D3DTS_WORLD, &world);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(world.m[r][k], identity.m[r][k]);
      EXPECT_EQ(g_D3DApp->world.m[r][k], identity.m[r][k]);
    }
}

}  // namespace paper_charms_test
