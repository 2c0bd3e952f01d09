// The glow spawners: what each sets (item class, pass, easing, depth test,
// axis), the swell and the fade over a life, and the refused item.
#include "effect/spawn/glow_spawners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "effect/frame/effect_frame.h"
#include "effect/render/vertex_mgr.h"
#include "effect/tween/tweens.h"
#include "support/effect_harness.h"

namespace glow_spawners_test {

// Single glow items are spawned, then read both as set up and after the frame clock has eased
// their size and opacity. A table runs all the spawners through the same checks, so a difference
// in item class, pass, depth test or growth curve shows as a differing row. Item pointers are read
// only within the item's life of 1.0 s; after that its manager is examined instead.
class GlowSpawnersTest : public effect_test::effect_fixture_t {};

constexpr float kAt[3] = {1, 2, 3};

TEST_F(GlowSpawnersTest, ABillboardSwellsByTheSquareRootAndFadesFromSeventyPercent) {
  CBillboard* item = SpawnBillboard("no such picture", kAt, 10, 0xFF204080, 4, 1.0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->texture, nullptr);  // a missing picture: untextured, still made
  frames.step(0);
  EXPECT_EQ(item->current.size[0], 0.0f);
  frames.step(0.25);
  // Size follows the square root of the life spent: 10 × √0.25 = 5.
  EXPECT_FLOAT_EQ(item->current.size[0], 5.0f);
  EXPECT_FLOAT_EQ(item->current.size[1], 5.0f);
  EXPECT_EQ(item->current.colour, 0xFF204080u);
  frames.step(0.4);  // 0.65 s: still full
  EXPECT_EQ(item->current.colour >> 24, 255u);
  frames.step(0.2);  // 0.85 s: half way down
  // The fade runs over the last 0.3 of the life, so at 0.85 the opacity is 0.15 / 0.3 = 0.5, about
  // 127 of 255.
  EXPECT_NEAR(static_cast<double>(item->current.colour >> 24), 127.0, 1.0);
  EXPECT_EQ(item->current.colour & 0xFFFFFFu, 0x204080u);
  frames.step(0.15);  // the end of its life: gone from its manager
  // The manager goes with its last item, so its table entry is null again and the item is not
  // touched.
  EXPECT_EQ(vertex_mgr_table[4], nullptr);
}

TEST_F(GlowSpawnersTest, EachSpawnerSetsItsOwnItemEasingPassAndDepthTest) {
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain pointer. Those that spawn a primitive must
    // name CBillboard* as their return type, since a function returning CPrimitive* would not
    // convert.
    CBillboard* (*spawn)();
    const std::type_info& type;
    int32_t pass;
    // A quarter of the way through life the square root gives 8 × 0.5 = 4, and the fourth root 8 ×
    // √0.5, about 5.66.
    float size_at_quarter;  // size 8
    uint8_t depth_test;
    bool aligned;
    float axis_z;
  } cases[] = {
      {"billboard", [] { return SpawnBillboard("x", kAt, 8, 0xFFFFFFFF, 3, 1.0); }, typeid(CBillboard), 3, 4.0f,
       0, false, 0},
      {"billboard, fourth root", [] { return SpawnBillboardRoot4("x", kAt, 8, 0xFFFFFFFF, 6, 1.0); },
       typeid(CBillboard), 6, 8.0f * std::sqrt(0.5f), 0, false, 0},
      {"flat primitive", []() -> CBillboard* { return SpawnPrimitiveRoot4("x", kAt, 8, 0xFFFFFFFF, 2, 1.0); },
       typeid(CPrimitive), 2, 8.0f * std::sqrt(0.5f), 1, false, 0},
      {"moving primitive, no normal",
       []() -> CBillboard* { return SpawnMovingPrimitive("x", kAt, 8, 0xFFFFFFFF, nullptr, 1.0); },
       typeid(CPrimitive), 5, 4.0f, 1, false, 0},
      {"moving primitive along a normal",
       []() -> CBillboard* {
         static constexpr float normal[3] = {0, 0, 2};
         return SpawnMovingPrimitive("x", kAt, 8, 0xFFFFFFFF, normal, 1.0);
       },
       typeid(CPrimitive), 5, 4.0f, 1, true, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    CBillboard* item = c.spawn();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(typeid(*item), c.type);
    EXPECT_EQ(item->pass, c.pass);
    EXPECT_TRUE(item->held());
    EXPECT_EQ(item->depth_test, c.depth_test);
    EXPECT_EQ(item->opacity_channel.func, TweenEnvelope);
    EXPECT_EQ(item->opacity_channel.a[0], 0.0f);
    EXPECT_FLOAT_EQ(item->opacity_channel.b[0], 0.7f);
    EXPECT_EQ(item->base.size[0], 0.0f);
    EXPECT_EQ(item->base.position[2], 3.0f);
    // Billboards have no axis, so the last two columns of their rows are not checked.
    if (auto* primitive = dynamic_cast<CPrimitive*>(item)) {
      EXPECT_EQ(primitive->align_to_axis != 0, c.aligned);
      EXPECT_EQ(primitive->face_camera, 0);
      EXPECT_EQ(primitive->axis[1], c.aligned ? 0.0f : 1.0f);
      // The normal's length is kept: (0, 0, 2) comes back as 2, not scaled to 1. Without a normal
      // the axis is (0, 1, 0).
      EXPECT_EQ(primitive->axis[2], c.axis_z);
    }
    frames.step(0);
    frames.step(0.25);
    EXPECT_NEAR(item->current.size[0], c.size_at_quarter, 1e-5f);
  }
}

TEST_F(GlowSpawnersTest, AGlowWithoutAlphaStaysInvisibleForItsWholeLife) {
  CBillboard* item = SpawnBillboard("x", kAt, 1, 0x00FFFFFF, 0, 1.0);
  ASSERT_NE(item, nullptr);
  // Nine steps end at 0.9 s, inside the life; a tenth would remove the item being read.
  for (int i = 0; i < 9; ++i) {
    frames.step(0.1);
    EXPECT_EQ(item->current.colour >> 24, 0u) << i;
  }
}

TEST_F(GlowSpawnersTest, AGlowWithoutAManagerIsNullAndLeavesNothing) {
  // Passes too high, negative and huge are all refused with null.
  EXPECT_EQ(SpawnBillboard("x", kAt, 1, 0xFFFFFFFF, 16, 1.0), nullptr);
  EXPECT_EQ(SpawnBillboardRoot4("x", kAt, 1, 0xFFFFFFFF, -3, 1.0), nullptr);
  EXPECT_EQ(SpawnPrimitiveRoot4("x", kAt, 1, 0xFFFFFFFF, 1 << 30, 1.0), nullptr);
  // A refusal must not create a manager on the way, so the whole table stays empty.
  for (CVertexMgr* manager : vertex_mgr_table) EXPECT_EQ(manager, nullptr);
}

}  // namespace glow_spawners_test
