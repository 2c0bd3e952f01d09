// On a real GL device: a window of a back order group is hidden wherever a
// front window drew, also under the front window's half-transparent pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "framework/graphics/d3d_texture.h"
#include "menu2/appearance.h"
#include "menu2/image_appearance.h"
#include "platform/d3d9/device_extras.h"
#include "support/back_buffer.h"
#include "toolkit_fixture.h"

namespace stencil_pixels_test {

using toolkit_test::test_widget_t;

class StencilPixels : public toolkit_test::toolkit_fixture_t {
 protected:
  void open_gl() {
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 64;
    PresentParameters.BackBufferHeight = 64;
    PresentParameters.EnableAutoDepthStencil = TRUE;
    PresentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    window_.reset(platform::win32::CreateGLWindow("toolkit stencil", 64, 64));
    ASSERT_NE(window_.get(), nullptr);
    g_D3DApp->main_window = window_.get();
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL), D3D_OK);
    device_ = g_D3DApp->device;
  }

  // A flat quad over [l, r) x [t, b) in the vertex colour.
  void fill(float l, float t, float r, float b, D3DCOLOR color) {
    const menu2::colored_vertex_t v[4] = {{l - 0.5f, t - 0.5f, 0, 1, color},
                                          {r - 0.5f, t - 0.5f, 0, 1, color},
                                          {r - 0.5f, b - 0.5f, 0, 1, color},
                                          {l - 0.5f, b - 0.5f, 0, 1, color}};
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device_->SetFVF(menu2::kColoredFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]);
  }

  D3DCOLOR pixel(int x, int y) { return test_support::BackBufferRgb(device_, x, y); }
  // One frame of the root widgets over a black target.
  void draw_frame() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    device_->BeginScene();
    menu2::CWidgets::DrawAll(menu2::GetRootWidgets());
    menu2::GetRootWidgets().AdvanceFrameNumbers();
    device_->EndScene();
  }
  // Half blue over black: nothing of a group behind shows through.
  static bool front_only(D3DCOLOR c) {
    return ((c >> 16) & 0xFF) <= 2 && ((c >> 8) & 0xFF) <= 2 &&
           std::abs(static_cast<int>(c & 0xFF) - 128) <= 3;
  }
};

TEST_F(StencilPixels, TheBackWindowIsHiddenUnderTheFrontOne) {
  open_gl();
  auto back = add("back");
  auto front = add("front");
  menu2::GetRootWidgets().BringToFront(front.get());
  back->on_draw = [this](bool) { fill(0, 0, 64, 64, 0xFFFF0000u); };
  front->on_draw = [this](bool) { fill(0, 0, 32, 32, 0x8000FF00u); };
  ASSERT_EQ(
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
      D3D_OK);
  device_->BeginScene();
  menu2::CWidgets::DrawAll(menu2::GetRootWidgets());
  device_->EndScene();
  ASSERT_EQ(menu2::GetRootWidgets().stencil_state, 1);
  // Under the half-transparent front: green over black, no red.
  const D3DCOLOR under = pixel(10, 10);
  EXPECT_LE((under >> 16) & 0xFF, 2u) << std::hex << under;
  EXPECT_NEAR(static_cast<int>((under >> 8) & 0xFF), 128, 3) << std::hex << under;
  // Elsewhere the back window shows.
  EXPECT_EQ(pixel(48, 48), 0xFF0000u);
}

// Three order groups over two frames: each group is hidden under the ones in
// front of it, also where a front window leaves the screen, and what hid a
// group in one frame hides nothing in the next once the window moved away.
TEST_F(StencilPixels, NestedGroupsFollowTheirWindowsFromFrameToFrame) {
  open_gl();
  auto back = add("back");
  auto middle = add("middle");
  auto front = add("front");
  menu2::GetRootWidgets().BringToFront(middle.get());
  menu2::GetRootWidgets().BringToFront(front.get());
  float middle_x = 8, front_x = -12;
  back->on_draw = [this](bool) { fill(0, 0, 64, 64, 0xFFFF0000u); };
  middle->on_draw = [this, &middle_x](bool) { fill(middle_x, 16, middle_x + 24, 48, 0xFF00FF00u); };
  front->on_draw = [this, &front_x](bool) { fill(front_x, 0, front_x + 24, 24, 0x800000FFu); };
  auto frame = [&] { draw_frame(); };
  ASSERT_EQ(
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
      D3D_OK);
  frame();
  ASSERT_EQ(menu2::GetRootWidgets().stencil_state, 1);
  EXPECT_TRUE(front_only(pixel(4, 4))) << std::hex << pixel(4, 4);      // front over the edge
  EXPECT_TRUE(front_only(pixel(10, 20))) << std::hex << pixel(10, 20);  // front over middle
  EXPECT_EQ(pixel(20, 32), 0x00FF00u);                                  // middle over back
  EXPECT_EQ(pixel(48, 32), 0xFF0000u);

  middle_x = 32;
  front_x = 52;
  frame();
  EXPECT_EQ(pixel(4, 4), 0xFF0000u);
  EXPECT_EQ(pixel(10, 20), 0xFF0000u);
  EXPECT_EQ(pixel(20, 32), 0xFF0000u);
  EXPECT_EQ(pixel(40, 32), 0x00FF00u);
  EXPECT_TRUE(front_only(pixel(60, 4))) << std::hex << pixel(60, 4);
  EXPECT_TRUE(front_only(pixel(54, 20))) << std::hex << pixel(54, 20);
  EXPECT_EQ(pixel(60, 40), 0xFF0000u);
}

// Windows that declare their bounds: a front window over the back one still
// hides it, one beside it draws no shape, and a frame without shapes leaves
// the stencil test off, so what other drawing left in the stencil hides
// nothing; moving the front window back over the back one hides it again.
TEST_F(StencilPixels, DeclaredBoundsHideWhereWindowsMeetAcrossFrames) {
  open_gl();
  auto back = add("back");
  auto front = add("front");
  auto beside = add("beside");
  menu2::GetRootWidgets().BringToFront(front.get());
  menu2::GetRootWidgets().SetSameOrder(beside.get(), front.get());
  float front_x = 16;
  back->bounds = std::array<float, 4>{0, 0, 32, 64};
  back->on_draw = [this](bool) { fill(0, 0, 32, 64, 0xFFFF0000u); };
  front->on_draw = [this, &front_x](bool) { fill(front_x, 0, front_x + 16, 16, 0x800000FFu); };
  beside->bounds = std::array<float, 4>{40, 40, 64, 64};
  beside->on_draw = [this](bool) { fill(40, 40, 64, 64, 0xFF00FF00u); };
  auto frame = [&] {
    front->bounds = std::array<float, 4>{front_x, 0, front_x + 16, 16};
    draw_frame();
  };
  ASSERT_EQ(
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
      D3D_OK);
  frame();
  ASSERT_EQ(menu2::GetRootWidgets().stencil_state, 1);
  EXPECT_TRUE(front_only(pixel(20, 8))) << std::hex << pixel(20, 8);  // over the back window
  EXPECT_TRUE(front_only(pixel(28, 4))) << std::hex << pixel(28, 4);
  EXPECT_EQ(pixel(8, 40), 0xFF0000u);
  EXPECT_EQ(pixel(50, 50), 0x00FF00u);

  // Apart: no shape, and a stencil full of what other drawing left behind.
  front_x = 40;
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 255), D3D_OK);
  frame();
  EXPECT_EQ(pixel(20, 8), 0xFF0000u);
  EXPECT_EQ(pixel(8, 40), 0xFF0000u);
  EXPECT_TRUE(front_only(pixel(44, 8))) << std::hex << pixel(44, 8);
  EXPECT_EQ(pixel(50, 50), 0x00FF00u);

  front_x = 8;
  frame();
  EXPECT_TRUE(front_only(pixel(12, 8))) << std::hex << pixel(12, 8);
  EXPECT_EQ(pixel(28, 8), 0xFF0000u);
  EXPECT_EQ(pixel(8, 40), 0xFF0000u);
  EXPECT_EQ(pixel(50, 50), 0x00FF00u);
}

// Widgets drawing one picture one after another reach GL together: each
// group's widgets join one draw in each pass, and the texture bound before
// the pass is bound after it.
TEST_F(StencilPixels, WidgetsOfOnePictureShareDrawsAndKeepTheClipping) {
  open_gl();
  D3DTexture* made = nullptr;
  ASSERT_EQ(CreateD3DTexture(&made, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  menu2::texture_ptr_t picture(made, [](D3DTexture* t) { t->Release(); });
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(made->texture2d()->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] = y < 4 ? 0xFF0000FFu : 0xFFFF0000u;
  made->texture2d()->UnlockRect(0);

  std::vector<std::shared_ptr<test_widget_t>> group;
  std::vector<std::unique_ptr<menu2::CImageAppearance>> looks;
  for (int i = 0; i < 16; ++i) {
    std::string name = "w";
    name += std::to_string(i);
    auto w = add(name);
    looks.push_back(std::make_unique<menu2::CImageAppearance>());
    looks.back()->SetImage(picture, nullptr);
    menu2::CImageAppearance* look = looks.back().get();
    const float x = static_cast<float>(i % 4 * 8), y = static_cast<float>(i / 4 * 8);
    w->on_draw = [look, x, y](bool) { menu2::DrawAppearance(*look, menu2::SDrawContext(x, y)); };
    // The last four form the front group.
    if (i == 12) menu2::GetRootWidgets().BringToFront(w.get());
    if (i > 12) menu2::GetRootWidgets().SetSameOrder(w.get(), group[12].get());
    group.push_back(w);
  }
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  ASSERT_EQ(
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
      D3D_OK);
  device_->BeginScene();
  const uint64_t draws_before = platform::d3d9::gl_draw_count(device_);
  menu2::CWidgets::DrawAll(menu2::GetRootWidgets());
  const uint64_t draws = platform::d3d9::gl_draw_count(device_) - draws_before;
  device_->EndScene();
  ASSERT_EQ(menu2::GetRootWidgets().stencil_state, 1);
  // Two groups, two passes: a draw per group and pass, not one per widget.
  EXPECT_LE(draws, 6u);
  IDirect3DBaseTexture9* bound = made->texture;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  if (bound) bound->Release();
  // Every widget drew its picture: blue top halves, red bottom halves.
  EXPECT_EQ(pixel(2, 1), 0x0000FFu);
  EXPECT_EQ(pixel(2, 6), 0xFF0000u);
  EXPECT_EQ(pixel(26, 25), 0x0000FFu);
  EXPECT_EQ(pixel(26, 30), 0xFF0000u);
}

}  // namespace stencil_pixels_test
