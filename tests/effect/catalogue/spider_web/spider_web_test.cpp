// The spider-web trap: its own three ground items growing and kept past
// their life, the echo flash a second later, the fade a hide starts (a second
// hide restarts nothing), a held time group freezing it, the shadow disc
// drawn with the multiplying blend put back afterwards, and its holder
// keeping it past its end through the 3-D layer's handle (ASan sees any use
// after the table is done with it) or letting it go to fade in the table;
// and the one-shot web.
#include "effect/catalogue/spider_web/spider_web.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../charm_seals/seals_fixture.h"
#include "core/layer3d/scene_services.h"
#include "effect/base/shared_values.h"
#include "effect/factory/effect_factory.h"
#include "effect/tween/easing.h"
#include "platform/d3d9/device_extras.h"

void register_effect();

namespace spider_web_test {

using efEffect::CSetTrap;
namespace layer3d = plovik::core::layer3d;

class SpiderWeb : public seals_test::seals_fixture_t {
 protected:
  CSetTrap* trap(float size = 2.0f) {
    EXPECT_TRUE(EffectIdLive(278));
    return dynamic_cast<CSetTrap*>(CreateEffect(request_of(278, D3DXVECTOR3(1, 0, 2), size)));
  }
  static uint32_t alpha(const CPrimitive& item) { return item.current.colour >> 24; }
};

TEST_F(SpiderWeb, TheTrapGrowsItsOwnGroundItemsAndFlashesAgainASecondLater) {
  const float s = 2.0f;
  CSetTrap* t = trap(s);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->registered());
  EXPECT_TRUE(t->endless);
  EXPECT_EQ(t->pass_id, 5);
  ASSERT_EQ(t->held.size(), 3u);
  const int32_t passes[] = {6, 5, 5};
  const uint32_t colours[] = {0x64FFFFFFu, 0xC86464C8u, 0xC86464C8u};
  const float ends[] = {s, 0.8f * s, 1.2f * s};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t->held[i]->pass, passes[i]);
    EXPECT_EQ(t->held[i]->base.colour, colours[i]);
    EXPECT_EQ(t->held[i]->size_channel.ease, EaseRiseSqrt15);
    EXPECT_FLOAT_EQ(t->held[i]->size_channel.a[1], ends[i]);
  }
  // Only the echo went to the managers.
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(picture(items[0]), "s_spiderweb");
  EXPECT_FLOAT_EQ(items[0].params.size[0], 0.8f * s);
  EXPECT_EQ(picture(items[1]), "circle_17");
  EXPECT_DOUBLE_EQ(items[1].start_delay, 1.0);
  EXPECT_FLOAT_EQ(items[1].opacity.a[0], 0.4f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef109b", "ef075"}));

  frames.step(0.0);
  frames.step(0.15);  // half of the rise (0.3 s of 2 s): √0.5 of the end size
  EXPECT_NEAR(t->held[2]->current.size[0], 1.2f * s * std::sqrt(0.5f), 1e-4);
  frames.run(3, 1.0);  // past the items' 2 s: they stay, at full size
  ASSERT_EQ(t->held.size(), 3u);
  EXPECT_FLOAT_EQ(t->held[2]->current.size[0], 1.2f * s);
  EXPECT_TRUE(live(t));
  EXPECT_EQ(sounds.names().back(), "ef107");
  DropEffectResult(t);
}

TEST_F(SpiderWeb, AHideFadesItOutOnceAndASecondHideRestartsNothing) {
  CSetTrap* t = trap();
  ASSERT_NE(t, nullptr);
  frames.step(0.0);
  frames.step(0.5);
  t->SetVisible(255);
  EXPECT_EQ(t->fade_time, 0.0);
  t->SetVisible(0);
  frames.step(0.25);
  EXPECT_EQ(alpha(*t->held[0]), 50u);  // trunc(100 × 0.5)
  EXPECT_EQ(alpha(*t->held[1]), 100u);
  EXPECT_EQ(t->held[1]->base.colour, 0x646464C8u);
  EXPECT_FLOAT_EQ(t->held[1]->start_opacity, 100.0f / 255.0f);
  t->SetVisible(0);
  EXPECT_EQ(t->fade_time, 0.5);
  EXPECT_EQ(t->fade_elapsed, 0.25);
  frames.step(0.125);
  EXPECT_EQ(alpha(*t->held[1]), 50u);
  EXPECT_TRUE(live(t));
  frames.step(0.125);
  EXPECT_FALSE(live(t));  // nobody kept it: the table deleted it
}

TEST_F(SpiderWeb, AHeldTimeGroupFreezesTheFadeAndTheItems) {
  CSetTrap* t = trap();
  ASSERT_NE(t, nullptr);
  t->SetVisible(0);
  const uint32_t saved = CurrentTimeMask;
  CurrentTimeMask = ~t->time_mask;
  t->elapsed += 0.3;
  EXPECT_TRUE(t->Update(0.3));
  CurrentTimeMask = saved;
  EXPECT_EQ(t->fade_elapsed, 0.0);
  for (const auto& item : t->held) EXPECT_EQ(item->elapsed, 0.0);
  EXPECT_EQ(alpha(*t->held[1]), 0xC8u);
  t->elapsed += 0.3;
  EXPECT_TRUE(t->Update(0.3));
  EXPECT_EQ(t->fade_elapsed, 0.3);
  EXPECT_EQ(t->held[0]->elapsed, 0.3);
  DropEffectResult(t);
}

TEST_F(SpiderWeb, TheShadowMultipliesTheSceneAndTheBlendIsPutBack) {
  using platform::d3d9::call_t;
  CSetTrap* t = trap();
  ASSERT_NE(t, nullptr);
  IDirect3DDevice9* device = g_D3DApp->device;
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  frames.step(0.0);
  frames.step(0.2);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 5, 6, 7);
  g_D3DApp->world = moved;
  device->SetTransform(D3DTS_WORLD, &moved);
  platform::d3d9::clear_recorded_calls(device);
  ASSERT_TRUE(t->Draw());
  DWORD source = D3DBLEND_SRCALPHA, destination = D3DBLEND_ONE;
  std::vector<std::pair<DWORD, DWORD>> at_draws;
  for (const auto& call : platform::d3d9::recorded_calls(device)) {
    if (call.call == call_t::set_render_state && call.a == D3DRS_SRCBLEND) source = call.b;
    if (call.call == call_t::set_render_state && call.a == D3DRS_DESTBLEND) destination = call.b;
    if (call.call == call_t::draw_primitive_up) at_draws.emplace_back(source, destination);
  }
  D3DXMATRIX world;
  device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._41, 0.0f);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(g_D3DApp->world._42, 0.0f);
  ASSERT_EQ(at_draws.size(), 3u);
  const std::pair<DWORD, DWORD> multiply{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
      before{D3DBLEND_SRCALPHA, D3DBLEND_ONE};
  EXPECT_EQ(at_draws[0], multiply);
  EXPECT_EQ(at_draws[1], before);
  EXPECT_EQ(at_draws[2], before);
  DWORD after = 0;
  device->GetRenderState(D3DRS_DESTBLEND, &after);
  EXPECT_EQ(after, static_cast<DWORD>(D3DBLEND_ONE));
  DropEffectResult(t);
}

TEST_F(SpiderWeb, TheOneShotWebFlashesSixTimesAtRandomTurns) {
  const float s = 2.0f;
  auto e = replay();
  ASSERT_TRUE(EffectIdLive(279));
  DropEffectResult(CreateEffect(request_of(279, D3DXVECTOR3(1, 0, 2), s)));
  const auto webs = items_of("s_spiderweb");
  ASSERT_EQ(webs.size(), 7u);
  EXPECT_DOUBLE_EQ(webs[0].lifetime, 1.2);
  EXPECT_FLOAT_EQ(webs[0].params.size[0], 0.8f * s);
  EXPECT_FLOAT_EQ(items_of("circle_17").at(0).params.size[0], 1.2f * s);
  for (size_t i = 1; i < 7; ++i) {
    EXPECT_FLOAT_EQ(webs[i].params.rotation, 6.2831855f * e.r());
    EXPECT_NEAR(webs[i].start_delay, 0.1 * static_cast<double>(i - 1), 1e-12);
    EXPECT_EQ(webs[i].params.colour, 0x646464C8u);
    EXPECT_FLOAT_EQ(webs[i].size.a[0], 1.5f * s);
  }
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef107", "ef075b", "ef098", "ef103"}));
}

// A holder keeps the trap through the 3-D layer's handle and the keep flag:
// the end of its fade takes it out of the table and the holder deletes it.
class SpiderWebHolder : public SpiderWeb {
 protected:
  void SetUp() override {
    SpiderWeb::SetUp();
    saved_ = layer3d::services();
    register_effect();
  }
  void TearDown() override {
    layer3d::services() = saved_;
    SpiderWeb::TearDown();
  }

 private:
  layer3d::services_t saved_;
};

TEST_F(SpiderWebHolder, AHeldTrapHiddenPastItsFadeIsReleasedOnceByItsHolder) {
  const layer3d::services_t& s = layer3d::services();
  layer3d::effect_request_t request;
  request.id = 278;
  request.size = 1.5f;
  layer3d::effect_t* handle = s.create_effect(request);
  ASSERT_NE(handle, nullptr);
  s.register_effect(handle, kRegisterFreeSlot, layer3d::kEffectKeep);
  EXPECT_EQ(s.effect_flags(handle), layer3d::kEffectRegistered | layer3d::kEffectKeep);
  s.update_effects(0.0);
  s.update_effects(0.5);
  s.set_effect_alpha(handle, 0);
  s.update_effects(0.3);
  EXPECT_TRUE(s.is_registered_effect(handle));
  s.update_effects(0.3);
  // Out of the table, still the holder's.
  EXPECT_TRUE(in_table<CSetTrap>().empty());
  EXPECT_EQ(s.effect_flags(handle), layer3d::kEffectKeep);
  s.set_effect_alpha(handle, 0);
  s.update_effects(0.1);
  s.delete_effect(handle);
  s.update_effects(0.1);
}

// A holder that lets go of the trap (its figure hidden or gone) hides it and
// leaves it to the table, which deletes it, and its handle, once the fade
// has run; an effect that does not fade when hidden stays the holder's.
TEST_F(SpiderWebHolder, AHolderLettingGoLeavesTheFadeToTheTableAndKeepsAnyOtherEffect) {
  const layer3d::services_t& s = layer3d::services();
  layer3d::effect_request_t request;
  request.id = 278;
  request.size = 1.5f;
  layer3d::effect_t* web = s.create_effect(request);
  ASSERT_NE(web, nullptr);
  s.register_effect(web, kRegisterFreeSlot, layer3d::kEffectKeep);
  s.update_effects(0.0);
  s.update_effects(0.5);
  ASSERT_TRUE(s.fade_out_effect(web));
  ASSERT_EQ(in_table<CSetTrap>().size(), 1u);
  const CSetTrap* fading = in_table<CSetTrap>()[0];
  EXPECT_FALSE(fading->kept());
  EXPECT_EQ(fading->fade_time, CSetTrap::kFade);
  s.update_effects(0.3);
  EXPECT_EQ(in_table<CSetTrap>().size(), 1u) << "deleted before its fade ran";
  s.update_effects(0.3);
  EXPECT_TRUE(in_table<CSetTrap>().empty());

  // A trap indicator never fades: refused, kept, and deleted by its holder.
  request.id = 469;
  layer3d::effect_t* indicator = s.create_effect(request);
  ASSERT_NE(indicator, nullptr);
  s.register_effect(indicator, kRegisterFreeSlot, layer3d::kEffectKeep);
  EXPECT_FALSE(s.fade_out_effect(indicator));
  EXPECT_EQ(s.effect_flags(indicator), layer3d::kEffectRegistered | layer3d::kEffectKeep);
  s.update_effects(5.0);
  EXPECT_TRUE(s.is_registered_effect(indicator));
  s.unregister_effect(indicator);
  s.delete_effect(indicator);
}

}  // namespace spider_web_test
