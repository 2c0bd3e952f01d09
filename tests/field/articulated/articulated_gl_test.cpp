// Articulated figures drawn on the offscreen GL device: a silhouette paints
// every covered pixel once in its colour, overlaps included.
#include <gtest/gtest.h>

#include <string>

#include "articulated_fixture.h"
#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"

namespace articulated_gl_test {

using namespace articulated_test;
using articulated::CArticulated;

// Draws figures on the GL device and reads the back buffer, to check which pixels the stencil mask
// lets through. Each test opens a 256 x 256 target, resets it with a depth-stencil surface, loads
// a freshly written project, places the figure and calls Update once. Draw then runs between
// BeginScene and EndScene, and the pixels are read after the scene has ended. One player serves
// both rows of a test, so the clear of colour, depth and stencil is what keeps the rows apart.
class ArticulatedGlTest : public d3dapp_test::app_fixture_t {};

TEST_F(ArticulatedGlTest, SilhouetteCoversTheFigureOnceInOneColour) {
  open(256, 256, true);
  D3DPRESENT_PARAMETERS p = g_D3DApp->presentation;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  // The mask lives in the stencil bits that D24S8 provides. The reset comes before the project
  // loads its texture on the device.
  ASSERT_EQ(g_D3DApp->Reset(&p), D3D_OK);
  // Two 16 x 16 parts overlapping by half, over a red and blue picture.
  const std::string parts = part("a", 0, -1) + part("b", 1, -1);
  // With the figure at x 100, part a spans 92 to 108 and part b, moved by 8, spans 100 to 116, so
  // they share 100 to 108.
  const std::string animes =
      part_anime("a", shown()) + part_anime("b", shown() + attribute("POSX", key(0, "8")));
  auto player = CArticulated::Create(
      write_project(home_.path() / "arti", {pack("hero", parts, anime("a", 4, animes))}).c_str());
  ASSERT_NE(player, nullptr);
  player->SetScreenPosition(100, 100, 0.5f);
  player->Update(0);

  struct row_t {
    D3DCOLOR silhouette, expected;
  };
  // An opaque colour looks the same painted once or twice, so the second row uses alpha 0x80.
  // Green over black then gives 0x80, while a second layer in the overlap would raise it to about
  // 0xC0.
  for (const row_t& r : {row_t{0xFF00FF00, 0xFF00FF00}, row_t{0x8000FF00, 0xFF008000}}) {
    player->parts.silhouette = r.silhouette;
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                             1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      articulated::detail::CRenderPreprocess3D pre(nullptr, 0);
      player->Draw(pre, 0, 0);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    UINT width = 0;
    const auto pixels = back_buffer_pixels(&width);
    ASSERT_EQ(width, 256u);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
    // Part a alone, the overlap, part b alone: one colour; outside untouched.
    for (int x : {95, 104, 113}) EXPECT_TRUE(d3dapp_test::near_rgb(at(x, 100), r.expected)) << x;
    EXPECT_TRUE(d3dapp_test::near_rgb(at(130, 100), 0xFF000000));
    EXPECT_TRUE(d3dapp_test::near_rgb(at(100, 120), 0xFF000000));
  }
  player.reset();
}

TEST_F(ArticulatedGlTest, PointFilteringSnapsTheMaskToPixelCentres) {
  open(256, 256, true);
  D3DPRESENT_PARAMETERS p = g_D3DApp->presentation;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(g_D3DApp->Reset(&p), D3D_OK);
  auto player = CArticulated::Create(
      write_project(home_.path() / "arti",
                    {pack("hero", part("a", 0, -1), anime("a", 4, part_anime("a", shown())))})
          .c_str());
  ASSERT_NE(player, nullptr);
  // The 16-pixel quad spans x 92.3 to 108.3: snapped, 91.5 to 107.5. The
  // snapped stencil mask then stops the unsnapped colour pass at pixel 107.
  player->SetScreenPosition(100.3f, 100.3f, 0.5f);
  player->Update(0);
  struct row_t {
    DWORD filter;
    bool last_column_drawn;  // pixel 108
  };
  for (const row_t& r : {row_t{D3DTEXF_POINT, false}, row_t{D3DTEXF_LINEAR, true}}) {
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, r.filter);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, r.filter);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                             1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    {
      articulated::detail::CRenderPreprocess3D pre(nullptr, 0);
      player->Draw(pre, 0, 0);
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    UINT width = 0;
    const auto pixels = back_buffer_pixels(&width);
    // Column 108 lies inside the unsnapped edge at 108.3 but outside the snapped one at 107.5, so
    // it shows which mask was used.
    const D3DCOLOR last = pixels[static_cast<size_t>(100) * width + 108];
    EXPECT_EQ(!d3dapp_test::near_rgb(last, 0xFF000000), r.last_column_drawn) << r.filter;
    // Column 104 is about 12 pixels into the quad, in the blue right half of the picture, and
    // stays drawn under both filters.
    EXPECT_TRUE(d3dapp_test::near_rgb(pixels[static_cast<size_t>(100) * width + 104], 0xFF0000FF))
        << r.filter;
  }
  player.reset();
}

}  // namespace
