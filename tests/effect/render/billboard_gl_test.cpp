// Render items through the pass draw on the offscreen GL backend: a
// textured billboard and untextured ones land on their pixels, and in pass 0
// an item below the alpha reference is tested away while a half-transparent
// one blends.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace billboard_gl_test {

using effect_render_test::kCentreX;
using effect_render_test::kCentreY;
using effect_render_test::kUnitPixels;
using effect_render_test::params_at;

class BillboardGLTest : public effect_render_test::render_fixture_t {
 protected:
  void SetUp() override { open_device(true); }
  void add(float x, float y, uint32_t colour, D3DTexture* t = nullptr) {
    auto* item = new CBillboard(10.0, params_at(x, y, 0, colour), 0);
    if (t) bind(item, t);
    ASSERT_EQ(AddBillboardToManager(item), item);
  }
  // The pixel `x, y` world units from the origin's pixel.
  D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, float x, float y) {
    const auto px = static_cast<size_t>(kCentreX + x * kUnitPixels);
    const auto py = static_cast<size_t>(kCentreY - y * kUnitPixels);
    return pixels.at(py * effect_render_test::kWidth + px) & 0xFFFFFF;
  }
};

TEST_F(BillboardGLTest, ItemsLandOnTheirPixelsAndPassZeroTestsAlpha) {
  D3DTexture* green = texture();
  ASSERT_EQ(green->ColorFill(nullptr, 0xFF00FF00), D3D_OK);
  add(-4, 0, 0xFFFF0000);        // red, untextured
  add(4, 0, 0xFFFFFFFF, green);  // the texture's green
  add(0, 4, 0x04FFFFFF);         // alpha 4, below the reference 8
  add(0, -4, 0x80FFFFFF);        // half over black
  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  UpdateEffects(0);
  DrawEffects(0, 0xFFFFFFFF);
  device_->EndScene();
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -4, 0), 0xFF0000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 4, 0), 0x00FF00));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0, 4), 0x000000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0, -4), 0x808080));
  // Outside the quads (each 2 units wide) the background stays.
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -4, 1.5f), 0x000000));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -2.5f, 0), 0x000000));
}

}  // namespace billboard_gl_test
