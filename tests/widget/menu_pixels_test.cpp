// The list menu drawn on a real GL device with the game's own fonts: every
// line of text, the header's caption and the last row included, stands whole
// inside its strip of the menu; a glyph cut by the menu's clipping would
// reach the strip's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../menu2/toolkit_fixture.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "framework/graphics/font/d3d_font.h"
#include "platform/base/text_codec.h"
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
    open(kWidth, kHeight, true);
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
    return *menus.back();
  }

  // Refreshes and draws the menu alone over black; the text's pixels (near
  // white) by row of the back buffer.
  std::vector<size_t> draw_text_rows(menu_t& menu) {
    plovik::draw::state_t state(plovik::draw::root);
    state.transform = plovik::graphic::identity_matrix();
    menu.predraw(state);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    device_->BeginScene();
    menu.draw(state);
    device_->EndScene();
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(device_, &width);
    std::vector<size_t> rows(pixels.size() / std::max<UINT>(width, 1), 0);
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < width; ++x) {
        const D3DCOLOR c = pixels[y * width + x];
        rows[y] += ((c >> 16 & 0xFF) > 160 && (c >> 8 & 0xFF) > 160 && (c & 0xFF) > 160) ? 1 : 0;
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
    EXPECT_EQ(ink(rows, last.top, last.bottom), first_ink) << font_height;
    EXPECT_EQ(rows[static_cast<size_t>(last.bottom) - 1], 0u) << font_height << ": cut at the menu's bottom";
    EXPECT_EQ(ink(rows, bottom, static_cast<float>(kHeight)), 0u) << font_height;
    menus.clear();
  }
}

// A title with a caption under it: both lines stand in the header, above the
// first row, none of it cut by the header's strip.
TEST_F(MenuPixels, ATwoLineHeaderStandsWholeAboveTheFirstRow) {
  menu_t& menu = make(20, 3);
  menu.set_header(5, sjis("持ち物\n品物　　所持　値段"));
  for (int i = 0; i < 3; ++i) menu.add_item(sjis("薬草"), any::CAny(i));
  const std::vector<size_t> rows = draw_text_rows(menu);
  menu2::CMenu2& list = menu.toolkit();
  const float top = list.y;
  const menu2::SRectF first = list.GetCellRect({0, 0});
  ASSERT_GT(first.top, top);
  // Two bands of text in the header, each with clear rows around it.
  int bands = 0;
  bool in_text = false;
  for (int y = static_cast<int>(top); y < static_cast<int>(first.top); ++y) {
    const bool text = rows[static_cast<size_t>(y)] != 0;
    if (text && !in_text) ++bands;
    in_text = text;
  }
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(rows[static_cast<size_t>(top)], 0u) << "the title is cut at the top";
  EXPECT_EQ(rows[static_cast<size_t>(first.top) - 1], 0u) << "the caption runs into the first row";
  EXPECT_EQ(ink(rows, 0, top), 0u);
}

}  // namespace menu_pixels_test
