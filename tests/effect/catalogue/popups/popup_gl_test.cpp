// A pop-up drawn on the offscreen GL backend: over a digit sheet whose cells
// have colours of their own, each digit of "42" shows its own cell where the
// layout puts it, and nothing lies beyond the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effect/camera/effect_camera.h"
#include "popup_fixture.h"
#include "support/backend/picture_files.h"
#include "support/pak_mount.h"

namespace popup_gl_test {

constexpr uint32_t kFour = 0xFFFF0000u;   // row 1, column 4
constexpr uint32_t kTwo = 0xFF00FF00u;    // row 1, column 2
constexpr uint32_t kOther = 0xFF404040u;  // every other cell

class PopupGL : public popup_test::popup_fixture_t {
 protected:
  bool use_gl() const override { return true; }
  bool mount_plain_sheet() const override { return false; }
  void SetUp() override {
    popup_fixture_t::SetUp();
    std::vector<uint32_t> sheet(320 * 192, kOther);
    for (int y = 40; y < 80; ++y)
      for (int x = 0; x < 32; ++x) {
        sheet[static_cast<size_t>(y * 320 + 4 * 32 + x)] = kFour;
        sheet[static_cast<size_t>(y * 320 + 2 * 32 + x)] = kTwo;
      }
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(sheet.data(), 320, 192, &png));
    ASSERT_TRUE(test_support::mount_pak(
        home_.path() / "digits.pak", {{"bmp\\effect\\bt_number.png", std::string(png.begin(), png.end())}}));
  }
  // The back buffer's colour where the world point lands.
  static uint32_t at(const std::vector<D3DCOLOR>& pixels, float x, float y) {
    const D3DXVECTOR3 world(x, y, 0);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &world, &effect_camera.view_projection);
    float screen[4];
    effect_camera.ScreenPoint(clip, screen);
    return pixels.at(static_cast<size_t>(screen[1]) * 1280 + static_cast<size_t>(screen[0])) & 0xFFFFFF;
  }
};

TEST_F(PopupGL, EachDigitShowsItsCellWhereTheLayoutPutsIt) {
  ASSERT_NE(SpawnNumberPopupRow<1>(D3DXVECTOR3(0, 0, 0), 42, false), nullptr);
  frames.step(0.0);  // the pop-up lays its digits out; their manager starts next frame
  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  frames.step(0.0);
  device_->EndScene();
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  // Camera 10 units away along +z: digits 1.12 apart about the position,
  // each 0.78 wide and 0.98 high a side; the tens on the left.
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -0.56f, 0), kFour & 0xFFFFFF));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, -1.2f, 0.8f), kFour & 0xFFFFFF));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 0.56f, 0), kTwo & 0xFFFFFF));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 1.2f, -0.8f), kTwo & 0xFFFFFF));
  for (const auto& [x, y] : {std::pair{-1.5f, 0.0f}, {1.5f, 0.0f}, {0.0f, 1.15f}, {0.0f, -1.15f}})
    EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, x, y), 0)) << x << ", " << y;
}

}  // namespace popup_gl_test
