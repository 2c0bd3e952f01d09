// Blend presets on the GL backend: real pixels under the offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "core/graphic/blend.h"
#include "core/graphic/state_scope.h"
#include "support/back_buffer.h"

namespace blend_pixels_test {

using namespace plovik::graphic;

// The position is in screen pixels with rhw 1, followed by the diffuse colour. The order of the
// members is the memory layout that DrawPrimitiveUP reads.
struct color_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
};

class BlendPixelsTest : public graphics_test::app_fixture_t {
 protected:
  static constexpr UINT kSize = 64;
  void SetUp() override { open(false, kSize, kSize); }

  D3DCOLOR centre_pixel() { return test_support::BackBufferRgb(device_, kSize / 2, kSize / 2); }
};

// Allows a difference of 2 in each of blue, green and red to absorb rounding. The alpha byte is
// not compared.
bool near(D3DCOLOR a, D3DCOLOR b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

TEST_F(BlendPixelsTest, PresetsBlendAHalfTransparentQuadOverTheBackground) {
  struct case_t {
    int preset;
    D3DCOLOR background, source, expected;
  };
  // The source alpha 0x80 is about 0.502. For preset 1, blue keeps 255 × 0.498 ≈ 0x7F; for preset
  // 5, green is 0xC0 × 0x80 / 255 ≈ 0x60; for preset 6, red is 0xC8 − 0x80 = 0x48.
  const case_t cases[] = {
      // src × srcα + dest × (1 − srcα)
      {1, 0x0000FF, 0x80FF0000, 0x80007F},
      // additive: src × srcα + dest
      {2, 0x0000FF, 0x80FF0000, 0x8000FF},
      // multiply: dest × src
      {5, 0x80C0FF, 0x80FF8000, 0x806000},
      // subtractive: dest − src × srcα
      {6, 0xC8C8C8, 0x80FF0000, 0x48C8C8},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.preset);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | c.background, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      state_scope_t scope;
      blend_preset_keeper_t blend(c.preset);
      const float s = static_cast<float>(kSize);
      // Direct3D 9 puts pixel centres at whole coordinates, so running from -0.5 to 63.5 covers
      // the 64 pixels exactly. The corners go in strip order, left before right and top before
      // bottom.
      const color_vertex_t quad[4] = {{-0.5f, -0.5f, 0, 1, c.source},
                                      {s - 0.5f, -0.5f, 0, 1, c.source},
                                      {-0.5f, s - 0.5f, 0, 1, c.source},
                                      {s - 0.5f, s - 0.5f, 0, 1, c.source}};
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(color_vertex_t)), D3D_OK);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const D3DCOLOR pixel = centre_pixel();
    EXPECT_TRUE(near(pixel, c.expected)) << std::hex << pixel << " expected " << c.expected;
  }
}

}  // namespace
