// Shattering a mesh: one flying triangle per face, shaped and coloured like
// it, thrown outward, with its draws from the program-wide engine; and the end
// handler that does it when a mesh effect's life is over.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/render/triangle.h"
#include "effect/render/vertex_mgr.h"
#include "effect/tween/easing.h"
#include "mesh_test_support.h"
#include "support/effect_harness.h"

namespace mesh_shatter_test {

using mesh_test_support::vertices_of;

// Collects the triangles held by one pass's manager, in slot order, without taking ownership. A
// pass whose table entry is null gives an empty list, and empty slots or items of another kind
// drop out because the cast yields null for them. The tests rely on the slot order: shards[0] is
// taken to be the mesh's first face.
std::vector<CTriangle*> shards_of(int32_t pass) {
  std::vector<CTriangle*> out;
  if (const CVertexMgr* m = vertex_mgr_table[pass])
    for (CBillboard* item : m->slots)
      if (auto* t = dynamic_cast<CTriangle*>(item)) out.push_back(t);
  return out;
}

class MeshShatterTest : public effect_test::effect_fixture_t {};

TEST_F(MeshShatterTest, EveryFaceFliesOffAsATriangle) {
  C3DModel ring;
  // Eight segments give nine vertices a row, since the seam is stored twice, so vertex 9 is the
  // first of the outer row.
  ASSERT_TRUE(ring.BuildRing(8, 1.0f, 2.0f));
  const float inner[4] = {1, 0, 0, 1}, outer[4] = {0, 0, 1, 0.5f};
  ASSERT_TRUE(ring.SetRowColor(EaseLinear, inner, outer));
  // Moved up by 10: the shards sit where the drawn mesh was.
  D3DXMATRIX lift;
  D3DXMatrixTranslation(&lift, 0, 10, 0);
  effect_test::seed_engine(1, 2, 3, 4);
  // Created right before the call, so the count covers the draws of Shatter alone: 16 faces at 5
  // each make 80.
  effect_test::draw_counter_t draws;
  ASSERT_TRUE(ring.Shatter(nullptr, 3, &lift, nullptr, 4.0f, 2.0));
  const std::vector<CTriangle*> shards = shards_of(3);
  ASSERT_EQ(shards.size(), 16u) << "8 segments × 1 row × 2 triangles";
  EXPECT_EQ(draws.draws(), 16 * 5) << "lifetime, two axis angles, speed, spin";

  const std::vector<MeshVertex> mesh = vertices_of(ring);
  // The first face is (0, 1, 9): two inner vertices and one outer.
  const CTriangle& first = *shards[0];
  // The expected position is the face's centroid. Its corners have y 1, 1 and 0, so g.y is 2/3 and
  // the lifted shard sits at about 10.67.
  const D3DXVECTOR3 g =
      (D3DXVECTOR3(mesh[0].x, mesh[0].y, mesh[0].z) + D3DXVECTOR3(mesh[1].x, mesh[1].y, mesh[1].z) +
       D3DXVECTOR3(mesh[9].x, mesh[9].y, mesh[9].z)) /
      3.0f;
  EXPECT_NEAR(first.base.position[0], g.x, 1e-5f);
  EXPECT_NEAR(first.base.position[1], g.y + 10.0f, 1e-5f);
  EXPECT_NEAR(first.base.position[2], g.z, 1e-5f);
  EXPECT_NEAR(first.vertices[2][0], mesh[9].x - g.x, 1e-5f);
  EXPECT_EQ(first.colours[0], 0xFFFF0000u);
  // The outer alpha of 0.5 becomes 127.5 and rounds up to 128, hence 0x80.
  EXPECT_EQ(first.colours[2], 0x800000FFu);
  EXPECT_FLOAT_EQ(first.uv_offsets[1][0], 1.0f / 8);
  EXPECT_FLOAT_EQ(first.uv_offsets[2][1], 1.0f);

  for (const CTriangle* shard : shards) {
    EXPECT_GE(shard->lifetime, 2.0 * 0.7);
    EXPECT_LT(shard->lifetime, 2.0 * 1.3);
    EXPECT_EQ(shard->base.colour, 0xFFFFFFFFu);
    // The local corners are around the centroid.
    float sum = 0;
    // Offsets from a centroid cancel out, so all nine coordinates add up to zero but for rounding.
    for (const auto& v : shard->vertices) sum += v[0] + v[1] + v[2];
    EXPECT_NEAR(sum, 0.0f, 1e-4f);
    // Outward from the ring's centre (0, 10.5, 0), at 0.7 to 1.3 × the speed.
    const D3DXVECTOR3 from_centre(shard->base.position[0], shard->base.position[1] - 10.5f,
                                  shard->base.position[2]);
    const D3DXVECTOR3 velocity(shard->position_channel.a[0], shard->position_channel.a[1],
                               shard->position_channel.a[2]);
    EXPECT_GT(D3DXVec3Dot(&velocity, &from_centre), 0.0f);
    // The requested speed of 4 allows 2.8 to 5.2; the small margin absorbs the rounding of the
    // length.
    const float speed = D3DXVec3Length(&velocity);
    EXPECT_GE(speed, 4.0f * 0.7f - 1e-4f);
    EXPECT_LT(speed, 4.0f * 1.3f + 1e-4f);
    const D3DXVECTOR3 axis(shard->axis[0], shard->axis[1], shard->axis[2]);
    EXPECT_NEAR(D3DXVec3Length(&axis), 1.0f, 1e-5f);
    EXPECT_LE(std::fabs(shard->rotation_channel.a[0]), D3DX_PI + 1e-5f);
    EXPECT_FLOAT_EQ(shard->opacity_channel.b[0], 0.7f);
  }
}

TEST_F(MeshShatterTest, AShatterEndHandlerLeavesShardsBehind) {
  // The recipe carries only this record's address, as an integer, so the record must still exist
  // when the life ends. Static storage ensures that.
  static const ShatterRecipe kShards{nullptr, 4, 2.0f, 0.5};
  const MeshRecipe recipe{MeshKind::dome,
                          4,
                          2,
                          D3DX_PI,
                          0.0f,
                          nullptr,
                          5,
                          nullptr,
                          0,
                          1,
                          0,
                          ShatterAtEnd,
                          reinterpret_cast<uintptr_t>(&kShards)};
  const EffectModelParams params{{0, 0, 0}, {1, 1, 1}, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, {0, 0, 1, 1}};
  ASSERT_NE(SpawnMeshEffect(recipe, params, 0.5, MeshChannels{}), nullptr);
  // The zero step leaves the mesh whole; the next one reaches the 0.5 lifetime and runs the
  // handler. Mesh and shards use passes 5 and 4, so each can be counted alone.
  UpdateEffects(0);
  EXPECT_TRUE(shards_of(4).empty());
  UpdateEffects(0.5);
  EXPECT_EQ(effect_table.live_count(5), 0);
  // The count includes the faces at the poles, where two corners coincide: a face without area
  // still yields a shard.
  EXPECT_EQ(shards_of(4).size(), 4u * 2 * 2) << "4 segments × 2 rows × 2 triangles";
  // A model without buffers has nothing to break.
  C3DModel empty;
  EXPECT_FALSE(empty.Shatter(nullptr, 4, nullptr, nullptr, 1.0f, 1.0));
}

}  // namespace mesh_shatter_test
