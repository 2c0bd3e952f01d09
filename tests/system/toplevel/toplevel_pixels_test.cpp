// On a real GL device: the layer's blurred, darkened still of the screen as
// it was when the first menu opened, drawn over black.
#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "framework/graphics/d3d_plane.h"
#include "support/back_buffer.h"
#include "toplevel_fixture.h"

namespace toplevel_pixels_test {

using namespace toplevel_test;

constexpr UINT kWidth = 128, kHeight = 64;

class ToplevelPixels : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    open(false, kWidth, kHeight);
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    SceneScale = 1.0;
  }
  void TearDown() override {
    close_all_toplevel_menus();
    toolkit_fixture_t::TearDown();
  }

  // Left half red, right half blue.
  void paint_halves() {
    const D3DRECT left{0, 0, kWidth / 2, kHeight}, right{kWidth / 2, 0, kWidth, kHeight};
    ASSERT_EQ(device_->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
  }
  std::shared_ptr<test_menu_t> menu() {
    auto made = std::make_shared<test_menu_t>(true, toplevel_kind_t::system_menu, "m", nullptr);
    register_toplevel_menu(made);
    return made;
  }
  void draw_layer() {
    // Whatever the frame drew since the menu opened does not show.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    device_->BeginScene();
    find_toplevel()->Draw();
    device_->EndScene();
  }
  static int red(D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); }
  static int green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
  static int blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }
};

// Five copies at alpha 32 over black: 1 - (1 - 32/255)^5 of the colour.
TEST_F(ToplevelPixels, TheStillIsDarkenedAndBlurredAcrossEdges) {
  paint_halves();
  const auto m = menu();
  D3DPlane* plane = find_toplevel()->background();
  ASSERT_NE(plane, nullptr);
  EXPECT_STREQ(plane->name.get(), "System menu BG");
  EXPECT_EQ(plane->width, static_cast<int32_t>(kWidth / 2));
  draw_layer();
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(device_, &width);
  ASSERT_EQ(width, kWidth);
  const auto at = [&](int x, int y) { return pixels[size_t(y) * width + size_t(x)]; };
  for (const auto& [x, y] : {std::pair{16, 32}, std::pair{40, 8}}) {
    EXPECT_NEAR(red(at(x, y)), 125, 5) << x << "," << y;
    EXPECT_EQ(blue(at(x, y)), 0);
  }
  EXPECT_NEAR(blue(at(100, 40)), 125, 5);
  EXPECT_EQ(red(at(100, 40)), 0);
  // Next to the edge the copies moved sideways bring the other half in.
  const D3DCOLOR edge = at(64, 32);
  EXPECT_GT(red(edge), 10) << std::hex << edge;
  EXPECT_GT(blue(edge), 10) << std::hex << edge;
  for (D3DCOLOR c : pixels) ASSERT_EQ(green(c), 0) << std::hex << c;
  // The plane is left as the layer found it for the next frame.
  EXPECT_EQ(plane->color >> 24, 0xFFu);
  EXPECT_EQ(plane->x, 0.0f);
}

TEST_F(ToplevelPixels, TheDrawLeavesTheDeviceStatesAsItFoundThem) {
  paint_halves();
  const auto m = menu();
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  draw_layer();
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, DWORD{D3DCMP_LESSEQUAL});
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, DWORD{FALSE});
  device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
  EXPECT_EQ(value, DWORD{D3DTEXF_POINT});
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD{D3DTOP_SELECTARG2});
}

TEST_F(ToplevelPixels, WithoutAStillTheLayerShowsBlack) {
  paint_halves();
  ScreenWidth = 0;  // no texture can be made for it
  const auto m = menu();
  EXPECT_EQ(find_toplevel()->background(), nullptr);
  draw_layer();
  for (const auto& [x, y] : {std::pair{16, 32}, std::pair{100, 40}})
    EXPECT_EQ(test_support::BackBufferRgb(device_, x, y), 0u) << x << "," << y;
}

}  // namespace
