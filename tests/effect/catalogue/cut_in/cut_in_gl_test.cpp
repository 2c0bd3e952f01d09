// One offscreen GL frame: a cut-in of picture 7 (red left half, green right)
// at size 0.25 fills 128 pixels about the centre of the 1280 × 720 viewport
// each way, mirrored for a negative mirror sign.
#include <gtest/gtest.h>

#include "cut_in_fixture.h"
#include "framework/graphics/d3d_application.h"

namespace cut_in_gl_test {

class CutInGLTest : public cut_in_test::cut_in_fixture_t {
 protected:
  bool use_gl() const override { return true; }
  // One frame with the cut-in of mirror sign `m`: the back buffer.
  std::vector<D3DCOLOR> frame_with(int32_t m) {
    ClearEffects();
    SpawnCutInVariant(7, 0, 0.25f, m, 0);
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    const float depth = ScreenDepth;
    frames.step(0.0);
    EXPECT_EQ(ScreenDepth, depth) << "the 2-D drawing depth is put back";
    device_->EndScene();
    return back_buffer_pixels();
  }
  static D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, int x, int y) {
    return pixels.at(static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) & 0xFFFFFF;
  }
};

TEST_F(CutInGLTest, ThePictureLandsCentredAndMirrorsForANegativeSign) {
  ASSERT_EQ(SceneScale, 1.0);
  struct case_t {
    int32_t mirror_sign;
    D3DCOLOR left, right;
  } cases[] = {{0, 0xFF0000, 0x00FF00}, {1, 0xFF0000, 0x00FF00}, {-1, 0x00FF00, 0xFF0000}};
  for (const case_t& c : cases) {
    const std::vector<D3DCOLOR> pixels = frame_with(c.mirror_sign);
    SCOPED_TRACE(c.mirror_sign);
    EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 640 - 64, 360), c.left));
    EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 640 + 64, 360 - 100), c.right));
    EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 640 - 124, 360 + 124), c.left));
    // Outside the 256-pixel square the background stays.
    for (const auto& [x, y] :
         {std::pair{640 - 134, 360}, {640 + 134, 360}, {640, 360 - 134}, {640, 360 + 134}})
      EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, x, y), 0x000000)) << x << ", " << y;
  }
}

}  // namespace cut_in_gl_test
