// The spawn trace: channels and a delay set right after the hand-over are
// seen, also for an item that ends in its first update or is aged in the
// frame it was made, and the hook is gone with the trace.
#include "support/effect_spawn_trace.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace effect_spawn_trace_test {

using effect_render_test::params_at;
using test_support::effect_spawn_trace_t;

class EffectSpawnTraceTest : public effect_render_test::render_fixture_t {};

float ease_half(double) { return 0.5f; }
bool tween_stay(float*, const float*, double, double, EaseFunc, const float*, const float*) { return true; }

class sheet_item_t : public CBillboard {
 public:
  using CBillboard::CBillboard;
};

TEST_F(EffectSpawnTraceTest, WhatIsSetRightAfterTheHandOverIsRecorded) {
  effect_spawn_trace_t trace;
  D3DTexture* t = texture();
  SetResourceName(t, "spark_00");
  CBillboard* item = AddBillboardToManager(new CBillboard(0.75, params_at(1, 2, 3, 0x80FF0000), 5));
  ASSERT_NE(item, nullptr);
  bind(item, t);
  item->elapsed = -0.25;
  item->opacity_channel.set(tween_stay, ease_half);
  item->opacity_channel.a[0] = 1.0f;
  item->opacity_channel.b[0] = 0.0f;
  item->overtime = kOvertimeOpacity;
  // A second item of a class of its own, whose lifetime 0 ends it in the
  // first update, before the trace is read.
  AddBillboardToManager(new sheet_item_t(0.0, params_at(), 5))->uv_channel.set(tween_stay, nullptr);
  UpdateEffects(0.0);

  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 2u);
  const auto& first = items[0];
  EXPECT_EQ(first.class_name, "CBillboard");
  EXPECT_EQ(first.texture, "spark_00");
  EXPECT_EQ(first.pass, 5);
  EXPECT_EQ(first.lifetime, 0.75);
  EXPECT_EQ(first.start_delay, 0.25);
  EXPECT_EQ(first.params.colour, 0x80FF0000u);
  EXPECT_EQ(first.params.position[2], 3.0f);
  EXPECT_EQ(first.overtime, kOvertimeOpacity);
  EXPECT_EQ(first.opacity.func, &tween_stay);
  EXPECT_EQ(first.opacity.ease, &ease_half);
  EXPECT_EQ(first.opacity.width, 1);
  EXPECT_EQ(first.opacity.a[0], 1.0f);
  EXPECT_TRUE(first.position.empty());
  EXPECT_TRUE(first.colour.empty());
  // Ended in its first update, but copied as that update began.
  EXPECT_EQ(items[1].class_name, "effect_spawn_trace_test::sheet_item_t");
  EXPECT_EQ(items[1].uv.func, &tween_stay);
}

// An effect that, in its second update, hands over an item and then delays it.
class delaying_spawner_t : public CEffect {
 public:
  delaying_spawner_t() : CEffect(16) { Register(kRegisterFreeSlot); }
  bool Update(double) override {
    if (++updates_ == 2) {
      spawned = AddBillboardToManager(new CBillboard(1.0, params_at(), 0));
      spawned->elapsed = -0.5;
    }
    return true;
  }
  CBillboard* spawned = nullptr;

 private:
  int updates_ = 0;
};

TEST_F(EffectSpawnTraceTest, ADelaySetAfterTheHandOverIsReadBeforeTheManagerAgesIt) {
  effect_spawn_trace_t trace;
  auto* spawner = new delaying_spawner_t;  // slot 0: runs before the manager
  AddBillboardToManager(new CBillboard(10.0, params_at(), 0));
  UpdateEffects(0.1);
  UpdateEffects(0.1);  // spawns; the manager, after it, ages the new item
  ASSERT_NE(spawner->spawned, nullptr);
  EXPECT_NEAR(spawner->spawned->elapsed, -0.4, 1e-12);
  ASSERT_EQ(trace.items().size(), 2u);
  EXPECT_EQ(trace.items()[1].start_delay, 0.5);
}

TEST_F(EffectSpawnTraceTest, TheHookLivesWithTheTrace) {
  {
    effect_spawn_trace_t trace;
    EXPECT_NE(billboard_hand_over_hook, nullptr);
    AddBillboardToManager(new CBillboard(1.0, params_at(), 0));
    trace.clear();
    EXPECT_TRUE(trace.items().empty());
  }
  EXPECT_EQ(billboard_hand_over_hook, nullptr);
  EXPECT_NE(AddBillboardToManager(new CBillboard(1.0, params_at(), 0)), nullptr);
}

}  // namespace effect_spawn_trace_test
