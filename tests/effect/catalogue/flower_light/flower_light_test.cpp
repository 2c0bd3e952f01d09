// The flower light: when its emitters first fire, several ticks in a step,
// a pause that resumes on the next multiple, the draws of a streak and a
// mote, and its end by a holder: kept through the keep flag and the 3-D
// layer's handle, it is deleted once, by the holder (ASan sees any second
// delete or later use).
#include "effect/catalogue/flower_light/flower_light.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../combo/glow_fixture.h"
#include "core/layer3d/scene_services.h"
#include "effect/factory/effect_factory.h"

void register_effect();

namespace flower_light_test {

using efEffect::CFlowerLight;
namespace layer3d = plovik::core::layer3d;

class FlowerLight : public glow_test::glow_fixture_t {
 protected:
  // Items per picture since the last clear: discs, rings, streaks, motes.
  struct counts_t {
    size_t discs, rings, streaks, motes;
    bool operator==(const counts_t&) const = default;
  };
  counts_t counts() {
    return {traced("circle_02"), traced("circle_11"), traced("ball_03"), traced("ball_02")};
  }
  CFlowerLight* light(float size = 1.0f) { return new CFlowerLight(D3DXVECTOR3(1, 0, 2), size); }
};

TEST_F(FlowerLight, GlowsStreaksAndMotesStartAtATenthAndTheRingAtNineTenths) {
  auto* flower = light();
  frames.step(0.0);
  EXPECT_EQ(counts(), (counts_t{0, 0, 0, 0}));
  frames.step(0.1);
  // A disc is a flat primitive and a facing billboard.
  EXPECT_EQ(counts(), (counts_t{2, 0, 1, 1}));
  const auto discs = items_of("circle_02");
  EXPECT_EQ(discs[0].class_name, "CPrimitive");
  EXPECT_EQ(discs[1].class_name, "CBillboard");
  EXPECT_EQ(discs[0].params.colour, 0x28969632u);
  EXPECT_EQ(discs[1].lifetime, 0.5);
  trace.clear();
  flower->elapsed = 0.85;
  flower->Update(0.75);
  EXPECT_EQ(traced("circle_11"), 0u);
  flower->elapsed = 0.9;
  flower->Update(0.05);
  const auto rings = items_of("circle_11");
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].params.size[0], 0.0f);
  EXPECT_FLOAT_EQ(rings[1].size.a[0], 1.2f);
  EXPECT_EQ(rings[1].params.colour, 0x3C969632u);
  EXPECT_TRUE(live(flower));
  EXPECT_TRUE(flower->endless);
}

TEST_F(FlowerLight, AStepOverSeveralMultiplesEmitsASetForEach) {
  auto* flower = light();
  flower->elapsed = 0.95;
  EXPECT_TRUE(flower->Update(0.95));
  EXPECT_EQ(counts(), (counts_t{18, 2, 9, 9}));
}

TEST_F(FlowerLight, APausedLightRunsOnAndResumesAtTheNextMultiple) {
  auto* flower = light();
  frames.step(0.0);
  frames.step(0.15);
  flower->SetSwitch(0, 0);
  trace.clear();
  frames.run(4, 0.05);  // to 0.35: passes 0.2 and 0.3 without a sound
  EXPECT_EQ(counts(), (counts_t{0, 0, 0, 0}));
  EXPECT_TRUE(live(flower));
  flower->SetSwitch(1, 0);
  frames.step(0.03);  // 0.38: no multiple yet
  EXPECT_EQ(counts(), (counts_t{0, 0, 0, 0}));
  frames.step(0.04);  // 0.42
  EXPECT_EQ(counts(), (counts_t{2, 0, 1, 1}));
}

TEST_F(FlowerLight, AStreakAndAMoteRiseWithTheirDraws) {
  const float s = 2.0f;
  auto* flower = light(s);
  auto e = replay();
  flower->elapsed = 0.1;
  flower->Update(0.05);
  const auto streaks = items_of("ball_03");
  const auto motes = items_of("ball_02");
  ASSERT_EQ(streaks.size(), 1u);
  ASSERT_EQ(motes.size(), 1u);
  const float w = (0.2f + 0.2f * e.r()) * s;
  const float r = 0.9f * (0.9f + 0.1f * e.r()) * s;
  const float a = 6.2831855f * e.r();
  const float rise = 0.5f * (1.8f + 0.9f * e.r()) * s;
  EXPECT_EQ(streaks[0].class_name, "CPrimitive");
  EXPECT_FLOAT_EQ(streaks[0].params.size[0], 0.1f * w);
  EXPECT_FLOAT_EQ(streaks[0].params.size[1], 2.0f * w);
  EXPECT_FLOAT_EQ(streaks[0].params.position[0], 1.0f + r * std::cos(a));
  EXPECT_FLOAT_EQ(streaks[0].params.position[2], 2.0f + r * std::sin(a));
  EXPECT_FLOAT_EQ(streaks[0].position.a[0], 1.0f + 1.125f * r * std::cos(a));
  EXPECT_FLOAT_EQ(streaks[0].position.a[1], rise);
  EXPECT_EQ(streaks[0].params.colour, 0x78969632u);
  EXPECT_DOUBLE_EQ(streaks[0].lifetime, 1.2);
  const float mr = e.r() * s;
  const float ma = 6.2831855f * e.r();
  const float mw = (0.2f + 0.2f * e.r()) * s;
  const float mrise = (2.0f + 0.5f * e.r()) * s;
  EXPECT_FLOAT_EQ(motes[0].params.position[0], 1.0f + mr * std::cos(ma));
  EXPECT_FLOAT_EQ(motes[0].params.size[0], mw);
  EXPECT_FLOAT_EQ(motes[0].params.size[1], 2.0f * mw);
  EXPECT_FLOAT_EQ(motes[0].position.a[1], mrise);
  EXPECT_EQ(motes[0].params.colour, 0x5D969632u);
}

TEST_F(FlowerLight, AShowBeforeTheNextUpdateTakesAnEndBack) {
  auto* flower = light();
  frames.step(0.0);
  flower->SetVisible(0);
  flower->SetVisible(255);
  frames.step(0.1);
  EXPECT_TRUE(live(flower));
  flower->SetVisible(0);
  trace.clear();
  frames.step(0.1);
  EXPECT_FALSE(live(flower));  // deleted by the table: nobody kept it
  EXPECT_TRUE(trace.items().empty());
}

// The 3-D layer's holders (the battle screen's resident aura) keep the light
// through the handle with the keep flag, fade it to 0, see it leave the table
// and delete it themselves.
class FlowerLightHolder : public FlowerLight {
 protected:
  void SetUp() override {
    FlowerLight::SetUp();
    saved_ = layer3d::services();
    register_effect();
  }
  void TearDown() override {
    layer3d::services() = saved_;
    FlowerLight::TearDown();
  }
  layer3d::effect_t* hold() {
    const layer3d::services_t& s = layer3d::services();
    layer3d::effect_request_t request;
    request.id = 402;
    request.size = 1.5f;
    layer3d::effect_t* handle = s.create_effect(request);
    if (handle) s.register_effect(handle, kRegisterFreeSlot, layer3d::kEffectKeep);
    return handle;
  }

 private:
  layer3d::services_t saved_;
};

TEST_F(FlowerLightHolder, AHeldLightEndedByItsHolderIsDeletedOnceByTheHolder) {
  const layer3d::services_t& s = layer3d::services();
  ASSERT_TRUE(EffectIdLive(402));
  layer3d::effect_t* handle = hold();
  ASSERT_NE(handle, nullptr);
  const auto lights = in_table<CFlowerLight>();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_FLOAT_EQ(lights[0]->scale, 1.5f);
  EXPECT_EQ(s.effect_flags(handle), layer3d::kEffectRegistered | layer3d::kEffectKeep);
  s.update_effects(0.0);
  s.update_effects(0.1);
  s.set_effect_alpha(handle, 0);
  s.update_effects(0.1);
  // Out of the table, still the holder's.
  EXPECT_TRUE(in_table<CFlowerLight>().empty());
  EXPECT_FALSE(s.is_registered_effect(handle));
  EXPECT_EQ(s.effect_flags(handle), layer3d::kEffectKeep);
  s.set_effect_position(handle, 0, 0, 0);
  s.update_effects(0.1);
  s.delete_effect(handle);
  s.update_effects(0.1);
}

TEST_F(FlowerLightHolder, AHeldLightClearedWithTheSceneLeavesTheHandleToItsHolder) {
  const layer3d::services_t& s = layer3d::services();
  layer3d::effect_t* handle = hold();
  ASSERT_NE(handle, nullptr);
  s.update_effects(0.1);
  s.reset_effects();
  EXPECT_EQ(s.effect_flags(handle), 0u);
  s.set_effect_alpha(handle, 0);
  s.delete_effect(handle);
}

TEST_F(FlowerLightHolder, ACallerThatKeepsNothingDropsIt) {
  const layer3d::services_t& s = layer3d::services();
  layer3d::effect_request_t request;
  request.id = 402;
  s.drop_effect_result(s.create_effect(request));
  EXPECT_TRUE(in_table<CFlowerLight>().empty());
  s.update_effects(0.1);
}

}  // namespace flower_light_test
