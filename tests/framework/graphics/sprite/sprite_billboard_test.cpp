// Sprite billboards: where each cell's quad lands on screen, its depths, the
// ground form, the blend passes, the lit normal, and the device states the
// drawing changes and restores on the recording device.
#include "framework/graphics/sprite/sprite_billboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../app_fixture.h"
#include "sprite_fixture.h"

namespace sprite_billboard_test {

using platform::d3d9::call_t;
using sprite_test::ParseDefinition;

struct SpriteBillboard : d3dapp_test::app_fixture_t {
  void SetUp() override {
    open(1280, 720);
    D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
    D3D_SetViewport(viewport);
    look_from(D3DXVECTOR3(0.0f, 0.0f, -10.0f));
  }
  void look_from(const D3DXVECTOR3& eye) {
    D3D_SetLookAt(eye, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    D3D_SetPerspective(D3DX_PI / 4, 1280.0f / 720.0f, 1.0f, 100.0f);
    D3D_UpdateViewMatrices();
  }
  // A 3-D sprite at the origin showing frame 1.
  std::unique_ptr<ISprite> sprite(const sprite_file_desc_t& desc) {
    auto s = std::make_unique<ISprite>();
    s->definition = ParseDefinition(desc);
    EXPECT_NE(s->definition, nullptr);
    s->scale_x = s->scale_y = 1.0f;
    s->scale_z = 0.0f;
    s->color = 0xFFFFFFFF;
    s->current_frame = 1;
    return s;
  }
  std::vector<billboard_strip_t> strips(const ISprite& s, int32_t pass) {
    std::vector<billboard_strip_t> out;
    BuildBillboardStrips(s, pass, CurrentBillboardView(), out);
    return out;
  }
  // Screen point of a world point, through the device's own transforms.
  D3DXVECTOR3 project(const D3DXVECTOR3& p) {
    D3DXVECTOR3 out;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    D3DXVec3Project(&out, &p, &g_D3DApp->viewport, &g_D3DApp->projection, &g_D3DApp->view, &world);
    return out;
  }
  size_t count(call_t kind) {
    size_t n = 0;
    for (const auto& c : platform::d3d9::recorded_calls(device_)) n += c.call == kind;
    return n;
  }
};

sprite_file_desc_t one_cell(int16_t offset_x, int16_t offset_y, int16_t w, int16_t h) {
  sprite_file_desc_t desc;
  desc.magic = "SPX4";
  desc.textures = {{"t.png", 0}, {"add.png", 2}};
  desc.cells = {{0, 1, 0, 0, w, h, offset_x, offset_y}};
  return desc;
}

TEST_F(SpriteBillboard, TheQuadIsSizedByTheDepthAtItsAnchor) {
  auto s = sprite(one_cell(-32, -64, 64, 64));
  s->x3 = 1.0f;
  s->y = 0.5f;  // the 2-D position adds to the world position
  const auto out = strips(*s, 0);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].vertex_count, 4);
  const D3DXVECTOR3 anchor = project(D3DXVECTOR3(1.0f, 0.5f, 0.0f));
  // 64 texels at 64 texels per world unit span one world unit there.
  const D3DXVECTOR3 one_right = project(D3DXVECTOR3(2.0f, 0.5f, 0.0f));
  const float unit = one_right.x - anchor.x;
  const d3d_tl_vertex_t* v = out[0].vertices;
  EXPECT_NEAR(v[0].x, anchor.x - unit / 2, 0.01f);
  EXPECT_NEAR(v[1].x, anchor.x + unit / 2, 0.01f);
  EXPECT_NEAR(v[0].y, anchor.y - unit, 0.01f);  // the cell stands above its anchor
  EXPECT_NEAR(v[2].y, anchor.y, 0.01f);
  EXPECT_EQ(v[2].x, v[0].x);
  EXPECT_EQ(v[3].y, v[2].y);
  // The quad takes the rhw of its top depth point: the eye is 10 units away
  // and that point, 2 units high (its edge height plus the anchor's), sits
  // 0.15 per unit further back.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i].rhw, 1.0f / 10.3f, 1e-5f);
  EXPECT_NEAR(out[0].anchor_depth, anchor.z, 1e-6f);
  // Higher points get a larger depth offset, so the top lies behind the bottom.
  EXPECT_GT(v[0].z, v[2].z);
  EXPECT_EQ(v[0].z, v[1].z);
  EXPECT_EQ(v[0].color, 0xFFFFFFFFu);

  // Twice the scale doubles the quad about the anchor.
  s->scale_x = s->scale_y = 2.0f;
  const auto scaled = strips(*s, 0);
  EXPECT_NEAR(scaled[0].vertices[1].x - scaled[0].vertices[0].x, 2 * unit, 0.02f);
}

TEST_F(SpriteBillboard, MirroringSwapsTheEdgesAndTheTextureColumns) {
  auto s = sprite(one_cell(-10, -64, 64, 64));
  const auto plain = strips(*s, 0);
  s->flags = kSpriteMirrorX;
  const auto mirrored = strips(*s, 0);
  const D3DXVECTOR3 anchor = project(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  // Left edge at -10 texels becomes the right edge at +10.
  EXPECT_NEAR(mirrored[0].vertices[1].x - anchor.x, anchor.x - plain[0].vertices[0].x, 0.01f);
  EXPECT_EQ(plain[0].vertices[0].u, mirrored[0].vertices[1].u);
  EXPECT_EQ(plain[0].vertices[1].u, mirrored[0].vertices[0].u);
}

TEST_F(SpriteBillboard, LaterCellsOfAFrameDrawNearerTheEye) {
  sprite_file_desc_t desc = one_cell(-8, -8, 16, 16);
  desc.cells.push_back({0, 1, 0, 0, 16, 16, -8, -8});
  desc.cells.push_back({0, 2, 0, 0, 16, 16, -8, -8});  // another frame: not drawn
  auto s = sprite(desc);
  const auto out = strips(*s, 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_LT(out[1].vertices[0].z, out[0].vertices[0].z);
  EXPECT_LT(out[1].vertices[2].z, out[0].vertices[2].z);
}

TEST_F(SpriteBillboard, AnchorsOutsideTheDepthRangeAreSkippedUnlessClippingIsOff) {
  auto s = sprite(one_cell(-8, -8, 16, 16));
  s->z3 = 200.0f;  // beyond the far plane
  EXPECT_TRUE(strips(*s, 0).empty());
  s->flags = kSpriteNoDepthClip;
  const auto out = strips(*s, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_GT(out[0].anchor_depth, 1.0f);
}

TEST_F(SpriteBillboard, BlendPassesPickCellsByTheirMode) {
  sprite_file_desc_t desc = one_cell(0, 0, 8, 8);
  desc.cells.push_back({1, 1, 0, 0, 8, 8, 0, 0});  // the additive texture
  auto s = sprite(desc);
  s->blend_override = 4;
  struct pass_case_t {
    int32_t pass;
    size_t cells;
  } cases[] = {{5, 2}, {2, 1}, {4, 1}, {0, 0}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pass);
    EXPECT_EQ(strips(*s, c.pass).size(), c.cells);
  }
  // A cell skipped by the pass still counts for the depth order of the next.
  const auto additive = strips(*s, 2);
  s->blend_override = kSpriteBlendFromTexture;
  const auto both = strips(*s, 5);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(additive[0].vertices[0].z, both[1].vertices[0].z);
}

TEST_F(SpriteBillboard, TheGroundFormLaysTheLowerPartDown) {
  // The cell spans 32 texels above and below its anchor line.
  auto s = sprite(one_cell(-16, -32, 32, 64));
  look_from(D3DXVECTOR3(0.0f, 5.0f, -10.0f));
  const auto upright = strips(*s, 0);
  s->flags = kSpriteGroundDepth;
  const auto ground = strips(*s, 0);
  ASSERT_EQ(ground.size(), 1u);
  ASSERT_EQ(ground[0].vertex_count, 6);
  const d3d_tl_vertex_t* v = ground[0].vertices;
  const D3DXVECTOR3 anchor = project(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(v[2].y, anchor.y, 0.01f);  // the middle pair on the anchor line
  EXPECT_FLOAT_EQ(v[2].v, (v[0].v + v[4].v) / 2);
  EXPECT_EQ(v[0].x, upright[0].vertices[0].x);
  EXPECT_EQ(v[4].y, upright[0].vertices[2].y);
  EXPECT_NEAR(v[2].z, anchor.z, 1e-4f);
  // The part below the line lies toward the eye.
  EXPECT_LT(v[4].z, v[2].z);

  // With the eye-ray correction the bottom may only come nearer.
  s->flags = kSpriteGroundDepthEyeRay;
  const auto corrected = strips(*s, 0);
  ASSERT_EQ(corrected[0].vertex_count, 6);
  EXPECT_LE(corrected[0].vertices[4].z, v[4].z);
  EXPECT_EQ(corrected[0].vertices[0].z, v[0].z);

  // Wholly above the line, rotated, or turned: the four-vertex quad.
  auto above = sprite(one_cell(-16, -64, 32, 64));
  above->flags = kSpriteGroundDepth;
  EXPECT_EQ(strips(*above, 0)[0].vertex_count, 4);
  s->flags = kSpriteGroundDepth;
  s->rotation = 0.3f;
  EXPECT_EQ(strips(*s, 0)[0].vertex_count, 4);
  sprite_file_desc_t turned = one_cell(-16, -32, 32, 64);
  turned.magic = "SPX5";
  turned.transforms = {{1, 0, {0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}}};
  auto t = sprite(turned);
  t->flags = kSpriteGroundDepth;
  EXPECT_EQ(strips(*t, 0)[0].vertex_count, 4);
}

TEST_F(SpriteBillboard, ASpriteRotationTurnsTheCornersAboutTheCellCentre) {
  auto s = sprite(one_cell(-16, -16, 32, 32));
  const auto still = strips(*s, 0);
  s->rotation = static_cast<float>(D3DX_PI / 2);
  const auto turned = strips(*s, 0);
  const float cx = (still[0].vertices[0].x + still[0].vertices[1].x) / 2;
  const float cy = (still[0].vertices[0].y + still[0].vertices[2].y) / 2;
  // A quarter turn keeps a square on itself, corners moved one place on.
  for (int i = 0; i < 4; ++i) {
    const float dx = turned[0].vertices[i].x - cx, dy = turned[0].vertices[i].y - cy;
    const float sx = still[0].vertices[i].x - cx, sy = still[0].vertices[i].y - cy;
    EXPECT_NEAR(std::hypot(dx, dy), std::hypot(sx, sy), 0.01f);
    EXPECT_GT(std::fabs(dx - sx) + std::fabs(dy - sy), 1.0f);
  }
}

TEST_F(SpriteBillboard, LitNormalsFaceTheEyeOrTheLightsHalfway) {
  const D3DXVECTOR3 anchor(0.0f, 0.0f, 0.0f), eye(0.0f, 0.0f, -10.0f);
  D3DXVECTOR3 n = BillboardLightNormal(device_, anchor, eye);
  EXPECT_NEAR(n.x, 0.0f, 1e-6f);
  EXPECT_NEAR(n.z, -1.0f, 1e-6f);

  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  sun.Direction = {1.0f, 0.0f, 0.0f};
  device_->SetLight(0, &sun);
  device_->LightEnable(0, TRUE);
  n = BillboardLightNormal(device_, anchor, eye);
  // Halfway between the light's direction (+x) and the eye-to-sprite one (+z).
  const float h = 1.0f / std::sqrt(2.0f);
  EXPECT_NEAR(n.x, -h, 1e-5f);
  EXPECT_NEAR(n.y, 0.0f, 1e-5f);
  EXPECT_NEAR(n.z, -h, 1e-5f);

  // A dark light and a point light out of reach change nothing.
  D3DLIGHT9 dark = sun;
  dark.Diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
  dark.Direction = {0.0f, -1.0f, 0.0f};
  D3DLIGHT9 far_lamp{};
  far_lamp.Type = D3DLIGHT_POINT;
  far_lamp.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  far_lamp.Position = {0.0f, 100.0f, 0.0f};
  far_lamp.Range = 10.0f;
  far_lamp.Attenuation0 = 1.0f;
  device_->SetLight(1, &dark);
  device_->LightEnable(1, TRUE);
  device_->SetLight(2, &far_lamp);
  device_->LightEnable(2, TRUE);
  const D3DXVECTOR3 same = BillboardLightNormal(device_, anchor, eye);
  EXPECT_NEAR(same.x, n.x, 1e-6f);
  EXPECT_NEAR(same.z, n.z, 1e-6f);

  // A lamp in reach pulls the normal part of the way toward its own halfway.
  D3DLIGHT9 lamp = far_lamp;
  lamp.Position = {0.0f, 5.0f, 0.0f};
  device_->SetLight(3, &lamp);
  device_->LightEnable(3, TRUE);
  const D3DXVECTOR3 pulled = BillboardLightNormal(device_, anchor, eye);
  EXPECT_GT(pulled.y, 0.01f);
  EXPECT_NEAR(D3DXVec3Length(&pulled), 1.0f, 1e-5f);
}

TEST_F(SpriteBillboard, DrawingRestoresTheStatesItChanges) {
  sprite_file_desc_t desc = one_cell(-8, -8, 16, 16);
  desc.cells.push_back({0, 1, 0, 0, 16, 16, 0, 0});
  auto s = sprite(desc);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  D3DMATERIAL9 material{};
  material.Power = 7.0f;
  device_->SetMaterial(&material);

  platform::d3d9::clear_recorded_calls(device_);
  s->DrawTransformed(0);
  EXPECT_EQ(s->drawn, 1);
  EXPECT_EQ(count(call_t::draw_primitive_up), 2u);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
  device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
  device_->GetFVF(&value);
  EXPECT_EQ(value, kD3DTlVertexFvf);

  // Lit: world-space vertices with normals, and the material put back.
  s->flags = kSpriteLit;
  s->color = 0x80FF8040;
  s->drawn = 0;
  platform::d3d9::clear_recorded_calls(device_);
  s->DrawTransformed(0);
  EXPECT_EQ(count(call_t::draw_primitive_up), 2u);
  EXPECT_EQ(count(call_t::set_material), 2u);
  device_->GetFVF(&value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  D3DMATERIAL9 after{};
  device_->GetMaterial(&after);
  EXPECT_EQ(after.Power, 7.0f);

  // A colour of alpha 0 draws nothing but still marks the sprite drawn.
  s->flags = 0;
  s->color = 0x00FFFFFF;
  s->drawn = 0;
  platform::d3d9::clear_recorded_calls(device_);
  s->DrawTransformed(0);
  EXPECT_EQ(count(call_t::draw_primitive_up), 0u);
  EXPECT_EQ(s->drawn, 1);
}

}  // namespace sprite_billboard_test
