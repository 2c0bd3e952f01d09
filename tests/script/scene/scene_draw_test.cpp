// The scene drawn on an offscreen GL device, read back pixel by pixel.
#include <gtest/gtest.h>

#include "framework/graphics/d3d_effect.h"
#include "scene_fixture.h"

namespace scene_draw_test {

using d3dapp_test::near_rgb;

class SceneDrawTest : public scene_test::SceneFixture {
 protected:
  void SetUp() override { open_scene(true); }

  std::vector<D3DCOLOR> draw() {
    device_->BeginScene();
    DrawScene(1.0f);
    device_->EndScene();
    return back_buffer_pixels();
  }
  static D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)];
  }

  // A rule picture: alpha (and red) 0x40 on the left half, 0xC0 on the right,
  // or all `flat`.
  D3DTexture* rule_texture(uint32_t flat = 0) {
    D3DTexture* texture = nullptr;
    EXPECT_EQ(CreateD3DTexture(&texture, 64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->texture2d()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 64; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 64; ++x) row[x] = flat ? flat : x < 32 ? 0x40400000u : 0xC0C00000u;
    }
    texture->texture2d()->UnlockRect(0);
    return texture;
  }
};

TEST_F(SceneDrawTest, BackgroundColourWithoutLayers) {
  Scenario().background_colour = 0xFF336699u;
  const auto pixels = draw();
  EXPECT_TRUE(near_rgb(at(pixels, 10, 10), 0xFF336699u));
  EXPECT_TRUE(near_rgb(at(pixels, 1270, 710), 0xFF336699u));
}

TEST_F(SceneDrawTest, LayersDrawInPriorityOrder) {
  colour_layer("green", 0xFF00FF00u, 5, 640, 720);
  colour_layer("blue", 0xFF0000FFu, 3);
  colour_layer("red", 0xFFFF0000u, 0);
  colour_layer("half", 0x80FFFFFFu, 9, 1280, 100);
  const auto pixels = draw();
  EXPECT_TRUE(near_rgb(at(pixels, 300, 360), 0xFF00FF00u));
  EXPECT_TRUE(near_rgb(at(pixels, 900, 360), 0xFF0000FFu));
  EXPECT_TRUE(near_rgb(at(pixels, 900, 50), 0xFF8080FFu));  // half white over blue
}

TEST_F(SceneDrawTest, HardRuleTransitionAtItsMiddle) {
  colour_layer("BG", 0xFF000000u, 0);
  colour_layer("new", 0xFFFFFFFFu, 1);
  SceneEntry* entry = FindSceneObject("new");
  entry->rule_texture = rule_texture();
  entry->rule_smooth = 0;
  entry->layer->rule_uv_pending = true;
  struct row_t {
    uint32_t alpha;
    D3DCOLOR left, right;
  };
  // The reference is (1 - alpha) x 256: the right half (rule 0xC0) shows first.
  const row_t rows[] = {
      {0x00, 0xFF000000u, 0xFF000000u}, {0x80, 0xFF000000u, 0xFFFFFFFFu}, {0xFF, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const row_t& row : rows) {
    entry->layer->color = row.alpha << 24 | 0xFFFFFF;
    entry->layer->flags |= kPlaneColorChanged;
    const auto pixels = draw();
    EXPECT_TRUE(near_rgb(at(pixels, 320, 360), row.left)) << row.alpha;
    EXPECT_TRUE(near_rgb(at(pixels, 960, 360), row.right)) << row.alpha;
    // The object keeps its own colour.
    EXPECT_EQ(entry->layer->color >> 24, row.alpha);
  }
}

TEST_F(SceneDrawTest, ShaderRuleTransitionTwoHalves) {
  D3DEffect* effect = nullptr;
  const std::string path = std::string(OSTRAWEN_SHADER_FOLDER) + "/transition.fx";
  ASSERT_EQ(LoadD3DEffect(&effect, path.c_str()), S_OK);
  colour_layer("BG", 0xFF000000u, 0);
  const std::string white =
      write_file("white.bmp", d3dapp_test::bmp32(64, 64, d3dapp_test::solid(64, 64, 0xFFFFFFFFu)));
  ASSERT_EQ(LoadLayerImage(white.c_str(), 1, 20.0f, 12.0f, kSceneLayer, "new"), S_OK);
  SceneEntry* entry = FindSceneObject("new");
  entry->rule_effect = effect;
  entry->rule_technique = effect->effect->GetTechniqueByName("universal");
  ASSERT_NE(entry->rule_technique, nullptr);
  entry->rule_texture = rule_texture();
  entry->rule_smooth = 0.01f;
  entry->layer->rule_uv_pending = true;
  entry->layer->color = 0x80FFFFFFu;
  entry->layer->flags |= kPlaneColorChanged;
  const auto pixels = draw();
  // Half way, the brighter half of the rule has turned, the darker has not.
  EXPECT_TRUE(near_rgb(at(pixels, 320, 360), 0xFF000000u));
  EXPECT_TRUE(near_rgb(at(pixels, 960, 360), 0xFFFFFFFFu));
}

TEST_F(SceneDrawTest, CaptureOfTheBackBuffer) {
  colour_layer("left", 0xFFFF0000u, 0, 640, 720);
  const auto before = draw();
  ASSERT_EQ(CaptureLayer("shot", nullptr, 0.5f, 10), S_OK);
  RemoveSceneObjects("left");
  Scenario().background_colour = 0xFF0000FFu;
  const auto pixels = draw();
  // The half-size capture sits at the centre: its left half red, right half black.
  EXPECT_TRUE(near_rgb(at(pixels, 400, 360), 0xFFFF0000u));
  EXPECT_TRUE(near_rgb(at(pixels, 800, 360), 0xFF000000u));
  EXPECT_TRUE(near_rgb(at(pixels, 100, 100), 0xFF0000FFu));
  EXPECT_TRUE(near_rgb(at(before, 100, 100), 0xFFFF0000u));
}

TEST_F(SceneDrawTest, LayerRefreshedFromTheScreen) {
  Scenario().background_colour = 0xFFFF0000u;
  draw();
  ASSERT_EQ(CaptureLayer("shot", nullptr, 0.5f, 10), S_OK);
  CLayer* shot = FindLayer("shot");
  shot->color = 0x00FFFFFFu;  // unseen while the screen changes
  shot->flags |= kPlaneColorChanged;
  Scenario().background_colour = 0xFF00FF00u;
  draw();
  ASSERT_EQ(RefreshLayerFromScreen(shot), S_OK);
  shot->color = 0xFFFFFFFFu;
  shot->flags |= kPlaneColorChanged;
  Scenario().background_colour = 0xFF0000FFu;
  const auto pixels = draw();
  EXPECT_TRUE(near_rgb(at(pixels, 640, 360), 0xFF00FF00u));  // the whole screen, shrunk into the layer
  EXPECT_TRUE(near_rgb(at(pixels, 330, 190), 0xFF00FF00u));
  EXPECT_TRUE(near_rgb(at(pixels, 100, 100), 0xFF0000FFu));
}

TEST_F(SceneDrawTest, MosaicPixelatesWhatLiesBelow) {
  // Stripes two pixels wide below a mosaic of blocks of 8.
  for (int x = 0; x < 64; x += 4) {
    char name[16];
    std::snprintf(name, sizeof name, "s%02d", x);
    CLayer* stripe = colour_layer(name, 0xFFFFFFFFu, 1, 2, 64);
    stripe->x = static_cast<float>(x);
    stripe->flags |= kPlaneMoved;
  }
  colour_layer("mosaic", 0xFFFFFFFFu, 5, 64, 64)->mosaic = 8;
  SceneEntry* entry = FindSceneObject("mosaic");
  entry->rule_texture = rule_texture(0xFFFFFFFFu);
  entry->rule_smooth = -1;  // a plain mask
  entry->layer->rule_uv_pending = true;
  const auto pixels = draw();
  // Each block of 8 shows one colour all across.
  for (int block = 0; block < 8; ++block) {
    const D3DCOLOR first = at(pixels, block * 8, 4);
    for (int x = block * 8; x < block * 8 + 8; ++x)
      EXPECT_EQ(at(pixels, x, 4) & 0xFFFFFF, first & 0xFFFFFF) << x;
  }

  // The same layer without a rule image shows a white rectangle.
  ReleaseSceneRule(*entry);
  const auto white = draw();
  EXPECT_TRUE(near_rgb(at(white, 2, 4), 0xFFFFFFFFu));
  EXPECT_TRUE(near_rgb(at(white, 6, 4), 0xFFFFFFFFu));
}

TEST_F(SceneDrawTest, CurtainBarsCloseFromTheEdges) {
  SceneRect = {160, 0, 1120, 720};
  Scenario().background_colour = 0xFFFFFFFFu;
  Scenario().curtain_time = 0.5;  // fully drawn
  const auto pixels = draw();
  EXPECT_TRUE(near_rgb(at(pixels, 80, 360), 0xFF000000u));
  EXPECT_TRUE(near_rgb(at(pixels, 1200, 360), 0xFF000000u));
  EXPECT_TRUE(near_rgb(at(pixels, 640, 360), 0xFFFFFFFFu));
}

}  // namespace
