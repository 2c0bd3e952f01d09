// The world-space items: the quad's orientation cases (flat, along an axis,
// spun, turned to the camera), its vertex format in a batch, and the free
// triangle's projection, colours, texture offsets and behind-camera rule.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/render/primitive.h"
#include "effect/render/triangle.h"
#include "render_fixture.h"

namespace world_items_test {

using effect_render_test::kCentreX;
using effect_render_test::kCentreY;
using effect_render_test::kUnitPixels;
using effect_render_test::params_at;

constexpr float kPi = 3.14159265f;

class WorldItemsTest : public effect_render_test::render_fixture_t {
 protected:
  static BillboardParams quad(float w, float h, float x = 0, float y = 0, float z = 0) {
    BillboardParams p = params_at(x, y, z);
    p.size[0] = w;
    p.size[1] = h;
    return p;
  }
  static std::array<D3DXVECTOR3, 4> corners(CPrimitive& item) {
    PrimitiveVertex v[4];
    EXPECT_EQ(item.BuildVertices(v), 4);
    return {D3DXVECTOR3(v[0].x, v[0].y, v[0].z), D3DXVECTOR3(v[1].x, v[1].y, v[1].z),
            D3DXVECTOR3(v[2].x, v[2].y, v[2].z), D3DXVECTOR3(v[3].x, v[3].y, v[3].z)};
  }
};

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(WorldItemsTest, AFlatQuadLiesInTheGroundPlaneWithItsFarEdgeTowardPlusZ) {
  CPrimitive item(1.0, quad(2, 1, 1, 2, 3), 0);
  const auto c = corners(item);
  expect_near(c[0], {-1, 2, 4}, "top-left: far edge, left");
  expect_near(c[1], {3, 2, 4}, "top-right");
  expect_near(c[2], {-1, 2, 2}, "bottom-left: near edge");
  expect_near(c[3], {3, 2, 2}, "bottom-right");
  PrimitiveVertex v[4];
  item.BuildVertices(v);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[0].v, 0.0f);
  EXPECT_EQ(v[3].u, 1.0f);
  EXPECT_EQ(v[3].v, 1.0f);
  EXPECT_EQ(v[0].specular, 0u);
  EXPECT_EQ(item.GetFVF(), 0x1C2u);
  EXPECT_EQ(item.GetStride(), 28u);

  // The pivot (−1, −1) puts the far-left corner on the position.
  item.current.pivot[0] = item.current.pivot[1] = -1;
  expect_near(corners(item)[0], {1, 2, 3}, "pivot (−1, −1)");
}

TEST_F(WorldItemsTest, AxisAndRotationOrientTheQuad) {
  const struct {
    const char* name;
    D3DXVECTOR3 axis;
    bool align;
    float rotation;
    D3DXVECTOR3 far_left, near_right;  // size (1, 1) at the origin
  } cases[] = {
      {"align onto +z: the normal turns to +z, the far edge to −y", {0, 0, 1}, true, 0, {-1, -1, 0}, {1, 1, 0}},
      {"an axis that is not unit length turns the same", {0, 0, 5}, true, 0, {-1, -1, 0}, {1, 1, 0}},
      {"align onto −y flips the quad", {0, -1, 0}, true, 0, {-1, 0, -1}, {1, 0, 1}},
      {"rotation about +y without align spins the far edge to +x", {0, 1, 0}, false, kPi / 2, {1, 0, 1},
       {-1, 0, -1}},
      {"an axis without align is ignored at rotation 0", {0, 0, 1}, false, 0, {-1, 0, 1}, {1, 0, -1}},
      {"with align, the spin is about local +y before the turn", {0, 0, 1}, true, kPi / 2, {1, -1, 0},
       {-1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPrimitive item(1.0, quad(1, 1), 0, c.axis);
    item.align_to_axis = c.align;
    item.current.rotation = c.rotation;
    const auto k = corners(item);
    expect_near(k[0], c.far_left, "far left");
    expect_near(k[3], c.near_right, "near right");
  }
}

TEST_F(WorldItemsTest, AFaceCameraQuadTurnsAboutItsAxisTowardTheEye) {
  CPrimitive item(1.0, quad(1, 2, 0, 0, 5), 0);
  item.face_camera = 1;
  item.current.rotation = 1.0f;  // not used when facing the camera
  // Eye at (0, 0, −10): the quad stands in the plane z = 5, its far edge up
  // the axis (+y).
  auto k = corners(item);
  for (const auto& p : k) EXPECT_NEAR(p.z, 5.0f, 1e-4f);
  EXPECT_NEAR(k[0].y, 2.0f, 1e-4f);
  EXPECT_NEAR(k[3].y, -2.0f, 1e-4f);
  // The eye to the side: it turns to face +x.
  D3D_SetLookAt(D3DXVECTOR3(10, 0, 5), D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(0, 1, 0));
  k = corners(item);
  for (const auto& p : k) EXPECT_NEAR(p.x, 0.0f, 1e-4f);
  EXPECT_NEAR(k[0].y, 2.0f, 1e-4f);
  EXPECT_NEAR(k[0].z, 4.0f, 1e-4f);  // its left on the viewer's left
  // The eye behind: it turns half round about the axis, far edge still up.
  D3D_SetLookAt(D3DXVECTOR3(0, 0, 20), D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(0, 1, 0));
  k = corners(item);
  for (const auto& p : k) EXPECT_NEAR(p.z, 5.0f, 1e-4f);
  EXPECT_NEAR(k[0].y, 2.0f, 1e-4f);
  EXPECT_NEAR(k[0].x, 1.0f, 1e-4f);  // seen from behind, its left is at +x
  // The eye straight up the axis: another perpendicular, still a finite quad.
  D3D_SetLookAt(D3DXVECTOR3(0, 10, 5), D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(0, 0, 1));
  k = corners(item);
  for (const auto& p : k) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  const D3DXVECTOR3 diagonal = k[0] - k[3];  // 2 wide, 4 long
  EXPECT_NEAR(D3DXVec3Length(&diagonal), std::sqrt(20.0f), 1e-3f);
}

TEST_F(WorldItemsTest, WorldQuadsAndScreenQuadsDrawInSeparateBatches) {
  BillboardParams red = quad(1, 1);
  red.colour = 0x80FF0000;
  CPrimitive* primitive = static_cast<CPrimitive*>(AddBillboardToManager(new CPrimitive(1.0, red, 6)));
  ASSERT_NE(primitive, nullptr);
  AddBillboardToManager(new CBillboard(1.0, params_at(), 6));
  UpdateEffects(0);
  platform::d3d9::clear_recorded_calls(device_);
  DrawEffects(6, 0xFFFFFFFFu);
  std::vector<DWORD> formats;
  for (const auto& c : platform::d3d9::recorded_calls(device_))
    if (c.call == platform::d3d9::call_t::set_fvf) formats.push_back(c.a);
  EXPECT_EQ(formats, (std::vector<DWORD>{0x1C2, 0x1C4}));
  PrimitiveVertex v[4];
  primitive->BuildVertices(v);
  EXPECT_EQ(v[0].diffuse, 0x80800000u);  // premultiplied in pass 6
}

class TriangleTest : public WorldItemsTest {
 protected:
  // A triangle at the origin with vertices (0, 0, 0), (1, 0, 0), (0, 1, 0).
  static CTriangle make(int32_t pass = 0, uint32_t colour = 0xFFFFFFFF) {
    CTriangle t(1.0, params_at(0, 0, 0, colour), pass);
    const float v[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::memcpy(t.vertices, v, sizeof v);
    t.colours[0] = 0xFFFF0000;
    t.colours[1] = 0x8000FF00;
    t.colours[2] = 0x400000FF;
    return t;
  }
};

TEST_F(TriangleTest, VerticesAreProjectedWithTheirOwnColoursAndOffsets) {
  CTriangle t = make(0, 0x80FFFFFF);
  t.uv_offsets[1][0] = 0.5f;
  t.uv_offsets[2][1] = 0.25f;
  BillboardVertex v[4];
  ASSERT_EQ(t.BuildVertices(v), 4);
  EXPECT_NEAR(v[0].x, kCentreX, 1e-3f);
  EXPECT_NEAR(v[0].y, kCentreY, 1e-3f);
  EXPECT_NEAR(v[1].x, kCentreX + kUnitPixels, 1e-3f);
  EXPECT_NEAR(v[2].y, kCentreY - kUnitPixels, 1e-3f);
  EXPECT_NEAR(v[0].rhw, 0.1f, 1e-6f);
  // Each alpha times the item's alpha byte / 255, in integers.
  EXPECT_EQ(v[0].diffuse, 0x80FF0000u);
  EXPECT_EQ(v[1].diffuse, 0x4000FF00u);
  EXPECT_EQ(v[2].diffuse, 0x200000FFu);
  EXPECT_EQ(v[1].u, 0.5f);
  EXPECT_EQ(v[2].v, 0.25f);
  EXPECT_EQ(std::memcmp(&v[3], &v[2], sizeof v[2]), 0);

  CTriangle premultiplied = make(kPremultipliedPass);
  ASSERT_EQ(premultiplied.BuildVertices(v), 4);
  EXPECT_EQ(v[1].diffuse, 0x80008000u);

  // Turned about +y by a quarter: (1, 0, 0) goes to (0, 0, −1), nearer the eye.
  CTriangle turned = make();
  turned.current.rotation = kPi / 2;
  ASSERT_EQ(turned.BuildVertices(v), 4);
  EXPECT_NEAR(v[1].x, kCentreX, 1e-3f);
  EXPECT_NEAR(v[1].rhw, 1.0f / 9.0f, 1e-5f);
}

TEST_F(TriangleTest, OneVertexBehindTheCameraDrawsNothing) {
  auto* t = static_cast<CTriangle*>(AddBillboardToManager(new CTriangle(make())));
  ASSERT_NE(t, nullptr);
  t->vertices[2][2] = -20;  // behind the eye at z = −10
  BillboardVertex v[4];
  EXPECT_EQ(t->BuildVertices(v), 0);
  EXPECT_FALSE(t->Draw());
  EXPECT_EQ(frame(0.0), std::vector<DWORD>{});
  t->vertices[2][2] = 0;
  EXPECT_TRUE(t->Draw());
  bool triangle_list = false;
  for (const auto& c : platform::d3d9::recorded_calls(device_))
    if (c.call == platform::d3d9::call_t::draw_primitive_up)
      triangle_list = c.a == D3DPT_TRIANGLELIST && c.b == 1;
  EXPECT_TRUE(triangle_list);
  EXPECT_EQ(frame(0.0), std::vector<DWORD>{2});  // a quad slot: the triangle and a degenerate one
}

class WorldItemsGLTest : public effect_render_test::render_fixture_t {
 protected:
  void SetUp() override { open_device(true); }
  // The pixel `x, y` world units from the origin's pixel (depth 10).
  static D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, float x, float y) {
    const auto px = static_cast<size_t>(kCentreX + x * kUnitPixels);
    const auto py = static_cast<size_t>(kCentreY - y * kUnitPixels);
    return pixels.at(py * effect_render_test::kWidth + px) & 0xFFFFFF;
  }
};

TEST_F(WorldItemsGLTest, WorldQuadsAndTrianglesLandOnTheirPixelsBesideBillboards) {
  // A red quad turned to face the eye, a green triangle and a blue
  // billboard, all in one pass.
  auto* quad = new CPrimitive(10.0, params_at(-4, 0, 0, 0xFFFF0000), 0, D3DXVECTOR3(0, 0, -1));
  quad->align_to_axis = 1;
  ASSERT_NE(AddBillboardToManager(quad), nullptr);
  auto* triangle = new CTriangle(10.0, params_at(4, 0, 0), 0);
  // Clockwise on the screen, as the quads' triangles are: the device culls
  // the other winding by default.
  const float v[3][3] = {{0, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
  std::memcpy(triangle->vertices, v, sizeof v);
  triangle->colours[0] = triangle->colours[1] = triangle->colours[2] = 0xFF00FF00;
  ASSERT_NE(AddBillboardToManager(triangle), nullptr);
  ASSERT_NE(AddBillboardToManager(new CBillboard(10.0, params_at(0, 4, 0, 0xFF0000FF), 0)), nullptr);
  // A flat white quad below the eye is seen aslant: from 4.44 to 3.64 units
  // down at the origin's depth, where a billboard would span 3 to 5.
  ASSERT_NE(AddBillboardToManager(new CPrimitive(10.0, params_at(0, -4, 0, 0xFFFFFFFF), 0)), nullptr);

  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  UpdateEffects(0);
  DrawEffects(0, 0xFFFFFFFF);
  device_->EndScene();
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -4, 0), 0xFF0000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -4.5f, 0.5f), 0xFF0000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -4, 1.5f), 0x000000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 4, -0.5f), 0x00FF00));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 4.8f, 0.8f), 0x000000));  // beside the slanted edge
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0, 4), 0x0000FF));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0, -4), 0xFFFFFF));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0, -3.4f), 0x000000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0, -4.7f), 0x000000));
}

}  // namespace world_items_test
