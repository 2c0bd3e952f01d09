// The list menu drawn on a real GL device with the game's own fonts: every
// line of text, the last row included, stands whole
// inside its strip of the menu; a glyph cut by the menu's clipping would
// reach the strip's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../menu2/toolkit_fixture.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "framework/graphics/font/d3d_font.h"
#include "platform/base/text_codec.h"
#include "platform/d3d9/d3d9.h"
#include "platform/gdiplus/gdi.h"
#include "support/back_buffer.h"
#include "widget/menu/menu.h"

namespace menu_pixels_test {

using plovik::widget::menu::menu_t;

constexpr UINT kWidth = 400;
constexpr UINT kHeight = 400;

class MenuPixels : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    ASSERT_TRUE(GDIPLUS::Initialize());
    // The list clips its rows with the stencil: the device needs one.
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = kWidth;
    PresentParameters.BackBufferHeight = kHeight;
    PresentParameters.EnableAutoDepthStencil = TRUE;
    PresentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    window_.reset(platform::win32::CreateGLWindow("menu pixels", kWidth, kHeight));
    ASSERT_NE(window_.get(), nullptr);
    g_D3DApp->main_window = window_.get();
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL), D3D_OK);
    device_ = g_D3DApp->device;
  }
  void TearDown() override {
    menus.clear();
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    toolkit_fixture_t::TearDown();
  }

  menu_t& make(int32_t font_height, int32_t rows) {
    menus.push_back(std::make_shared<menu_t>(0, font_height, false, D3DXVECTOR2(20, 20), 300.0f, rows,
                                             plovik::widget::align_t{-1, -1}));
    menus.back()->show();
    return *menus.back();
  }

  // Refreshes and draws the menu alone over black; the text's pixels (near
  // white) by row of the back buffer.
  std::vector<size_t> draw_text_rows(menu_t& menu) {
    plovik::draw::state_t state(plovik::draw::root);
    state.transform = plovik::graphic::identity_matrix();
    // A second of frames: the glyph cache is filled and the menu has faded in.
    for (int pass = 0; pass < 60; ++pass) {
      menu.predraw(state);
      EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0), D3D_OK);
      device_->BeginScene();
      // The frame's blending, as the shell sets it before anything is drawn.
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      menu.draw(state);
      frame();
      device_->EndScene();
    }
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(device_, &width);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(pixels.size(), size_t{kWidth} * kHeight);
    if (width != kWidth || pixels.size() != size_t{kWidth} * kHeight) return std::vector<size_t>(kHeight, 0);
    std::vector<size_t> rows(kHeight, 0);
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < width; ++x) {
        const D3DCOLOR c = pixels[y * width + x];
        // The text is white; the menu's frame and cursor are tinted.
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        rows[y] += (r > 200 && g > 200 && b > 200 && std::abs(r - b) < 12 && std::abs(g - b) < 12) ? 1 : 0;
      }
    return rows;
  }

  // Text pixels on the rows [top, bottom).
  static size_t ink(const std::vector<size_t>& rows, float top, float bottom) {
    size_t n = 0;
    for (int y = std::max(0, static_cast<int>(top)); y < std::min<int>(static_cast<int>(rows.size()), static_cast<int>(bottom)); ++y)
      n += rows[static_cast<size_t>(y)];
    return n;
  }

  static std::string sjis(const char* utf8) { return platform::utf8_to_cp932(utf8); }

  std::vector<std::shared_ptr<menu_t>> menus;
};

// The same word on every row: the last row shows as much of it as the first,
// with clear pixel rows at the top and bottom of its strip.
TEST_F(MenuPixels, TheLastRowStandsWholeInsideTheMenu) {
  for (int32_t font_height : {20, 25}) {
    menu_t& menu = make(font_height, -1);
    for (int i = 0; i < 3; ++i) menu.add_item(sjis("戻る"), any::CAny(i));
    const std::vector<size_t> rows = draw_text_rows(menu);
    menu2::CMenu2& list = menu.toolkit();
    const menu2::SRectF first = list.GetCellRect({0, 0});
    const menu2::SRectF last = list.GetCellRect({0, 2});
    const float bottom = list.y + list.GetSize().y;
    EXPECT_LE(last.bottom, bottom) << font_height;
    const size_t first_ink = ink(rows, first.top, first.bottom);
    ASSERT_GT(first_ink, 20u) << font_height;
    // The same glyphs at another height may round a few edge pixels apart;
    // a line cut at the bottom loses whole rows of them.
    const size_t last_ink = ink(rows, last.top, last.bottom);
    EXPECT_GE(last_ink * 100, first_ink * 97) << font_height << ": " << last_ink << " of " << first_ink;
    EXPECT_LE(last_ink * 100, first_ink * 103) << font_height << ": " << last_ink << " of " << first_ink;
    EXPECT_EQ(rows[static_cast<size_t>(last.bottom) - 1], 0u) << font_height << ": cut at the menu's bottom";
    EXPECT_EQ(ink(rows, bottom, static_cast<float>(kHeight)), 0u) << font_height;
    menus.clear();
  }
}

}  // namespace menu_pixels_test
