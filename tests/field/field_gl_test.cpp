// The field on the offscreen GL backend: the effects compile, and region
// centres of a small field show the reflection in the water, the shadow
// beside the raised block, the glare and the fading see-through pillar.
#include <gtest/gtest.h>

#include "field/field_shaders.h"
#include "field_fixture.h"
#include "framework/graphics/d3d_effect.h"

namespace field_gl_test {

using field_test::FieldFixture;

class FieldGLTest : public FieldFixture {
 protected:
  void open_device() override { open(320, 180, true); }
  void SetUp() override {
    FieldFixture::SetUp();
    set_stencil(false);  // the GL device's depth buffer is D16
  }
};

TEST_F(FieldGLTest, TheFieldEffectsCompileWithEveryTechnique) {
  const struct {
    const char* effect;
    std::vector<const char*> techniques;
  } cases[] = {
      {"ShadowMap", {"RenderShadowScene"}},
      {"NormalMap",
       {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap", "ReflectMap", "WaterMap", "UnderMap",
        "WaterUnderMap"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(device_, GetResourcePath(RESOURCE_FOLDER::SHADER, c.effect),
                                                 nullptr, nullptr, 0, nullptr, &effect, &errors);
    ASSERT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    for (const char* t : c.techniques) EXPECT_EQ(effect->ValidateTechnique(t), D3D_OK) << t;
    effect->Release();
  }
}

// A grey floor, a water pool, a raised block and a red see-through pillar
// between the camera and the point it looks at.
std::vector<field_test::quad_t> sample_field() {
  using field_test::flat;
  using field_test::quad;
  using field_test::wall;
  return {
      flat("Floor", -10, 10, -10, 10, 0),
      flat("Water", 2, 8, -2, 4, 0.02f),
      flat("Block", -4, -2, -1, 1, 2),
      wall("Block", -4, -2, 0, 2, -1),
      quad("Block", {-2, 2, 1}, {-4, 2, 1}, {-2, 0, 1}, {-4, 0, 1}, {0, 0, 1}),
      quad("Block", {-4, 2, 1}, {-4, 2, -1}, {-4, 0, 1}, {-4, 0, -1}, {-1, 0, 0}),
      quad("Block", {-2, 2, -1}, {-2, 2, 1}, {-2, 0, -1}, {-2, 0, 1}, {1, 0, 0}),
      wall("Pillar", -1, 1, 0, 4, -6),
  };
}

class FieldSceneTest : public FieldGLTest {
 protected:
  void SetUp() override {
    FieldGLTest::SetUp();
    const auto bmp = [&](const char* name, uint32_t colour) {
      write_file(name, d3dapp_test::bmp32(8, 8, d3dapp_test::solid(8, 8, colour)));
    };
    bmp("floor.bmp", 0xFF909090);
    bmp("water.bmp", 0xFF303030);
    bmp("flat.bmp", 0xFF8080FF);
    bmp("block.bmp", 0xFFA0A0A0);
    bmp("red.bmp", 0xFFE02020);
    map_ = load_field(write_field("sample", sample_field(),
                                  "@material water @water 0.05 0.03 @reflect @normalmap flat.bmp\n"
                                  "@material pillar @trans 4 64\n",
                                  {"floor.bmp", "water.bmp", "block.bmp", "red.bmp"}));
    directional_light(D3DXVECTOR3(-0.3f, -1.0f, -0.6f));
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF606060);
    env.bg_color = 0xFF3060FF;
    env.shadowmap1 = 0.8f;
    env.shadowmap2 = 0.002f;
    env.glare_count1 = 1;
    env.glare_count2 = 4;
    env.glare_a = 0.2f;
    env.glare_b = 0.8f;
  }
  // The frame's pixels after one draw into the back buffer.
  std::vector<D3DCOLOR> frame() {
    device_->BeginScene();
    CFieldMap::Draw(nullptr, &env, nullptr, map_);
    device_->EndScene();
    return back_buffer_pixels(&width_);
  }
  // The pixel where a world point lands.
  D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, const D3DXVECTOR3& world) {
    D3DXVECTOR3 screen;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &world, &g_D3DApp->viewport, &g_D3DApp->projection, &g_D3DApp->view, &identity);
    const size_t x = static_cast<size_t>(screen.x), y = static_cast<size_t>(screen.y);
    return pixels.at(y * width_ + x);
  }
  static int channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
  static int luminance(D3DCOLOR c) { return channel(c, 16) + channel(c, 8) + channel(c, 0); }

  CFieldMap* map_ = nullptr;
  UINT width_ = 0;
};

TEST_F(FieldSceneTest, TheReflectionShowsInTheWater) {
  const D3DXVECTOR3 water(5, 0.02f, 1);
  AppSettings.ReflectLevel = 0;
  const D3DCOLOR plain = at(frame(), water);
  AppSettings.ReflectLevel = 1;
  const D3DCOLOR reflecting = at(frame(), water);
  ASSERT_TRUE(FieldShared().reflect);
  // The mirrored background is blue.
  EXPECT_GT(channel(reflecting, 0), channel(plain, 0) + 20) << std::hex << plain << " " << reflecting;
}

TEST_F(FieldSceneTest, TheShadowDarkensTheGroundBesideTheBlock) {
  // Beside the block toward the light's fall, and clear ground in front.
  const D3DXVECTOR3 beside(-3.4f, 0, -1.8f), clear(-3.4f, 0, -4.5f);
  AppSettings.ShadowEnable = 0;
  const std::vector<D3DCOLOR> lit = frame();
  AppSettings.ShadowEnable = 1;
  const std::vector<D3DCOLOR> shadowed = frame();
  ASSERT_NE(FieldShared().shadow, nullptr);
  // The shadows switch the materials to the shader path as well: compare
  // how much each spot changes.
  const int drop_beside = luminance(at(lit, beside)) - luminance(at(shadowed, beside));
  const int drop_clear = luminance(at(lit, clear)) - luminance(at(shadowed, clear));
  EXPECT_GT(drop_beside, drop_clear + 60) << std::hex << at(lit, beside) << " " << at(shadowed, beside) << " "
                                          << at(lit, clear) << " " << at(shadowed, clear);
}

TEST_F(FieldSceneTest, TheGlareBrightensTheFrame) {
  const auto total = [](const std::vector<D3DCOLOR>& pixels) {
    long sum = 0;
    for (D3DCOLOR c : pixels) sum += luminance(c);
    return sum;
  };
  AppSettings.GlareEnable = 0;
  const long plain = total(frame());
  AppSettings.GlareEnable = 1;
  const long glaring = total(frame());
  ASSERT_TRUE(FieldShared().scene);
  EXPECT_GT(glaring, plain + plain / 20);
}

TEST_F(FieldSceneTest, TheSeeThroughPillarFadesWhenItHidesTheTarget) {
  const D3DXVECTOR3 pillar(0, 3, -6);
  const D3DCOLOR solid = at(frame(), pillar);
  AdvanceAllModels(1.0, map_);
  const D3DCOLOR faded = at(frame(), pillar);
  EXPECT_GT(channel(solid, 16), 2 * channel(solid, 8) + 10) << std::hex << solid;  // red
  EXPECT_LT(channel(faded, 16) - channel(faded, 8), (channel(solid, 16) - channel(solid, 8)) / 2)
      << std::hex << solid << " " << faded;
}

}  // namespace
