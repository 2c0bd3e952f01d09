// Procedural meshes: the ring and dome grids, row colours and alphas, shapes
// the 16-bit indices cannot reach, and the pool that lets meshes of one shape
// reuse their device buffers.
#include "effect/meshes/mesh_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/meshes/mesh_pool.h"
#include "effect/tween/easing.h"
#include "mesh_test_support.h"
#include "support/effect_harness.h"

namespace mesh_model_test {

using mesh_test_support::indices_of;
using mesh_test_support::row_alphas;
using mesh_test_support::vertices_of;

class MeshModelTest : public effect_test::effect_fixture_t {};

TEST_F(MeshModelTest, ARingOf32SegmentsIsABandFromHalfToWholeRadius) {
  C3DModel ring;
  ASSERT_TRUE(ring.BuildRing(32, 0.5f, 1.0f));
  EXPECT_EQ(ring.vertex_count(), 66u);
  EXPECT_EQ(ring.index_count(), 192u);
  const std::vector<MeshVertex> v = vertices_of(ring);
  ASSERT_EQ(v.size(), 66u);
  for (uint32_t i = 0; i <= 32; ++i) {
    const MeshVertex& inner = v[i];
    const MeshVertex& outer = v[33 + i];
    EXPECT_NEAR(std::hypot(inner.x, inner.z), 0.5f, 1e-5f) << i;
    EXPECT_NEAR(std::hypot(outer.x, outer.z), 1.0f, 1e-5f) << i;
    EXPECT_FLOAT_EQ(inner.y, 1.0f);
    EXPECT_FLOAT_EQ(outer.y, 0.0f);
    EXPECT_FLOAT_EQ(inner.u, i / 32.0f);
    EXPECT_FLOAT_EQ(inner.v, 0.0f);
    EXPECT_FLOAT_EQ(outer.v, 1.0f);
  }
  // Segment 0 starts at −π/2 (−z), a quarter turn later +x.
  EXPECT_NEAR(v[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(v[0].z, -0.5f, 1e-6f);
  EXPECT_NEAR(v[8].x, 0.5f, 1e-6f);
  // The seam closes: the last segment's vertex lies on the first.
  EXPECT_NEAR(v[32].x, v[0].x, 1e-5f);
  EXPECT_NEAR(v[32].z, v[0].z, 1e-5f);
  // Every vertex starts in the model colour.
  for (const MeshVertex& vertex : v) EXPECT_EQ(vertex.diffuse, ring.colour());
}

TEST_F(MeshModelTest, ADomeGridRunsFromThePoleDownRowByRow) {
  C3DModel dome;
  // Two segments, two rows: a whole sphere from the top pole (start 0, end π).
  ASSERT_TRUE(dome.BuildDome(2, 2, D3DX_PI, 0.0f));
  const std::vector<uint16_t> expected = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4,
                                          3, 4, 6, 4, 7, 6, 4, 5, 7, 5, 8, 7};
  EXPECT_EQ(indices_of(dome), expected);
  const std::vector<MeshVertex> v = vertices_of(dome);
  ASSERT_EQ(v.size(), 9u);
  struct point_t {
    int index;
    float x, y, z, u, v;
  };
  const point_t points[] = {
      {0, 0, 1, 0, 0, 0},         // the top pole
      {3, 0, 0, 1, 0, 0.5f},      // the equator, row angle π: segment 0 at +z
      {4, 0, 0, -1, 0.5f, 0.5f},  // half a turn on
      {8, 0, -1, 0, 1, 1},        // the bottom pole
  };
  for (const point_t& p : points) {
    EXPECT_NEAR(v[p.index].x, p.x, 1e-5f) << p.index;
    EXPECT_NEAR(v[p.index].y, p.y, 1e-5f) << p.index;
    EXPECT_NEAR(v[p.index].z, p.z, 1e-5f) << p.index;
    EXPECT_FLOAT_EQ(v[p.index].u, p.u) << p.index;
    EXPECT_FLOAT_EQ(v[p.index].v, p.v) << p.index;
  }
}

TEST_F(MeshModelTest, RowAlphasFollowTheEasingAndClamp) {
  struct case_t {
    int32_t first, last;
    std::vector<uint32_t> alphas;
  };
  const case_t cases[] = {
      {0, 255, {0, 127, 255}},     // trunc(0.5 × 255)
      {-100, 400, {0, 150, 255}},  // −100 + 250, both ends clamped
      {200, 100, {200, 150, 100}},
  };
  C3DModel model;
  ASSERT_TRUE(model.BuildDome(4, 2, D3DX_PI, 0.0f));
  for (const case_t& c : cases) {
    ASSERT_TRUE(model.SetRowAlpha(c.first, c.last, EaseLinear));
    EXPECT_EQ(row_alphas(model), c.alphas) << c.first << " to " << c.last;
  }
  // Two rows of a ring: the edges alone.
  C3DModel ring;
  ASSERT_TRUE(ring.BuildRing(8, 0.5f, 1.0f));
  ASSERT_TRUE(ring.SetRowAlpha(0, 255, EaseLinear));
  EXPECT_EQ(row_alphas(ring), (std::vector<uint32_t>{0, 255}));
}

TEST_F(MeshModelTest, RowColoursRoundToTheNearestByteWithinZeroToOne) {
  C3DModel model;
  ASSERT_TRUE(model.BuildDome(3, 2, D3DX_PI, 0.0f));
  // r from 0.5 to 1.5 (the last row clamps), g from −0.5 to 0.5, b 0.8 of
  // a step (rounds up), a from 1 to 0 (half rounds up).
  const float first[4] = {0.5f, -0.5f, 0.8f / 255.0f, 1.0f};
  const float last[4] = {1.5f, 0.5f, 0.8f / 255.0f, 0.0f};
  ASSERT_TRUE(model.SetRowColor(EaseLinear, first, last));
  std::vector<MeshVertex> v = vertices_of(model);
  ASSERT_EQ(v.size(), 12u);
  const uint32_t expected[3] = {0xFF800001u, 0x80FF0001u, 0x00FF8001u};
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(v[r * 4 + i].diffuse, expected[r]) << r << ", " << i;
  // Colours that are not numbers give 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float odd[4] = {nan, nan, nan, nan};
  ASSERT_TRUE(model.SetRowColor(EaseLinear, odd, first));
  v = vertices_of(model);
  for (const MeshVertex& vertex : v) EXPECT_EQ(vertex.diffuse, 0u);
}

TEST_F(MeshModelTest, UniformColourAndAlphaAreStored) {
  C3DModel model;
  ASSERT_TRUE(model.BuildRing(4, 0.5f, 1.0f));
  ASSERT_TRUE(model.SetColor(0x80102030u));
  EXPECT_EQ(model.colour(), 0x80102030u);
  ASSERT_TRUE(model.SetAlpha(300));
  EXPECT_EQ(model.colour(), 0xFF102030u);
  ASSERT_TRUE(model.SetAlpha(-4));
  EXPECT_EQ(model.colour(), 0x00102030u);
  for (const MeshVertex& v : vertices_of(model)) EXPECT_EQ(v.diffuse, 0x00102030u);
}

TEST_F(MeshModelTest, ShapesTheIndicesCannotReachAreRefused) {
  struct case_t {
    uint32_t segments, rows;
  };
  const case_t refused[] = {{0, 1}, {1, 0}, {65535, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {255, 256}};
  for (const case_t& c : refused) {
    C3DModel model;
    EXPECT_FALSE(model.Allocate(c.segments, c.rows)) << c.segments << " × " << c.rows;
    EXPECT_EQ(model.vertex_count(), 0u);
    EXPECT_FALSE(model.SetAlpha(10));
    EXPECT_FALSE(model.Draw());
  }
  C3DModel largest;
  EXPECT_TRUE(largest.Allocate(255, 255));  // 65536 vertices: index 65535 is the last
  EXPECT_EQ(largest.vertex_count(), 65536u);
  // Radii and angles that are not numbers still build without trouble.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  C3DModel odd;
  EXPECT_TRUE(odd.BuildRing(8, nan, std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(odd.BuildDome(8, 3, nan, -nan));
}

TEST_F(MeshModelTest, MeshesOfOneShapeReuseTheirBuffers) {
  auto build = [](int count) {
    std::vector<std::unique_ptr<C3DModel>> rings;
    for (int i = 0; i < count; ++i) {
      rings.push_back(std::make_unique<C3DModel>());
      EXPECT_TRUE(rings.back()->BuildRing(32, 0.5f, 1.0f));
    }
    return rings;
  };
  build(300);  // warm-up: made, then all back on the free list
  EXPECT_EQ(PooledMeshBuffers(), 300u);
  const uint64_t made = CBuffer::created;
  {
    auto rings = build(300);
    EXPECT_EQ(CBuffer::created, made) << "no new device buffer once warm";
    EXPECT_EQ(PooledMeshBuffers(), 0u);
    // A reused record keeps the indices of its shape.
    EXPECT_EQ(indices_of(*rings[299]), indices_of(*rings[0]));
  }
  // Another shape has a list of its own.
  C3DModel dome;
  ASSERT_TRUE(dome.BuildDome(32, 4, D3DX_PI, 0.0f));
  EXPECT_EQ(CBuffer::created, made + 2) << "a vertex and an index buffer";
  EXPECT_EQ(dome.index_count(), 6u * 32 * 4);
  // Rebuilding in place as another shape gives the old record back.
  ASSERT_TRUE(dome.BuildRing(32, 0.5f, 1.0f));
  EXPECT_EQ(CBuffer::created, made + 2);
  EXPECT_EQ(dome.vertex_count(), 66u);
}

TEST_F(MeshModelTest, WithoutADeviceNothingIsBuiltOrPooled) {
  IDirect3DDevice9* device = g_D3DApp->device;
  g_D3DApp->device = nullptr;
  C3DModel model;
  EXPECT_FALSE(model.BuildRing(32, 0.5f, 1.0f));
  EXPECT_EQ(model.vertex_count(), 0u);
  g_D3DApp->device = device;
  EXPECT_TRUE(model.BuildRing(32, 0.5f, 1.0f));
}

TEST_F(MeshModelTest, DrawingIsOneIndexedListWithLightingOff) {
  C3DModel ring;
  ASSERT_TRUE(ring.BuildRing(32, 0.5f, 1.0f));
  IDirect3DDevice9* device = g_D3DApp->device;
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  platform::d3d9::clear_recorded_calls(device);
  ASSERT_TRUE(ring.Draw());
  int draws = 0;
  bool lighting_off_while_drawn = false, lighting_seen_off = false;
  for (const auto& c : platform::d3d9::recorded_calls(device)) {
    if (c.call == platform::d3d9::call_t::set_render_state && c.a == D3DRS_LIGHTING)
      lighting_seen_off = c.b == FALSE;
    if (c.call == platform::d3d9::call_t::draw_indexed_primitive) {
      ++draws;
      EXPECT_EQ(c.a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
      EXPECT_EQ(c.c, 64u) << "triangles";
      lighting_off_while_drawn = lighting_seen_off;
    }
    if (c.call == platform::d3d9::call_t::set_fvf) {
      EXPECT_EQ(c.a, kMeshFvf);
    }
  }
  EXPECT_EQ(draws, 1);
  EXPECT_TRUE(lighting_off_while_drawn);
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE)) << "put back";
}

}  // namespace mesh_model_test
