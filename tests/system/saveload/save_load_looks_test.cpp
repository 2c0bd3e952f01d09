// The panel's grid lines and the cells' cursor outline, and their pixels on
// the offscreen device.
#include <gtest/gtest.h>

#include "system/saveload/save_load_menu.h"

namespace save_load_looks_test {

using frame_t = save_load_menu_t::frame_appearance_t;

TEST(SaveLoadLooks, GridLinesAtOneAndAQuarter) {
  const save_load_layout_t l = MakeSaveLoadLayout({});
  frame_t frame(l, 10, frame_t::kSaveLines);
  frame.Rebuild();
  const auto& v = frame.lines();
  // Two vertices a line, in a fixed order the indices below rely on: the divider, five row lines,
  // then one line for each tab.
  ASSERT_EQ(v.size(), 2u * (1 + 5 + 10));
  const auto line = [&](size_t i) {
    return std::array<float, 4>{v[2 * i].x, v[2 * i].y, v[2 * i + 1].x, v[2 * i + 1].y};
  };
  // The column divider, grid top 115, left 255, 900 x 550.
  EXPECT_EQ(line(0), (std::array<float, 4>{705, 115, 705, 665}));
  // Row lines start one pixel inside the panel's left edge and end at its right edge, 255 + 900 =
  // 1155; the last lies at 115 + 440 = 555.
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(line(1 + row), (std::array<float, 4>{256, 115.0f + 110 * row, 1155, 115.0f + 110 * row}))
        << row;
  // Tab bar at (330, 80), tabs 82 wide, 30 high.
  for (int tab = 0; tab < 10; ++tab)
    EXPECT_EQ(line(6 + tab), (std::array<float, 4>{330.0f + 82 * tab, 81, 330.0f + 82 * tab, 110})) << tab;
  for (const auto& p : v) EXPECT_EQ(p.color, 0xFF72869Eu);

  frame_t load(l, 12, frame_t::kLoadLines);
  load.Rebuild();
  // Two more pages add two tab lines: 18 lines, 36 vertices.
  EXPECT_EQ(load.lines().size(), 2u * (1 + 5 + 12));
  EXPECT_EQ(load.lines().front().color, 0xFF9B7979u);
}

TEST(SaveLoadLooks, CursorOutlineRunsThroughPixelCentres) {
  save_load_menu_t::cursor_appearance_t cursor(450.0f, 110.4f);
  cursor.Rebuild();
  // Pixel centres lie at halves, so the far edges are 450 - 0.5 and 110 - 0.5: the height 110.4
  // counts as 110 whole pixels.
  const float expected[4][2] = {{0.5f, 0.5f}, {449.5f, 0.5f}, {449.5f, 109.5f}, {0.5f, 109.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cursor.positions[i][0], expected[i][0]) << i;
    EXPECT_EQ(cursor.positions[i][1], expected[i][1]) << i;
  }
}

}  // namespace
