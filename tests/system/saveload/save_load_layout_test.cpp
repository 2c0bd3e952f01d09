// The save and load menus' layout at a few back buffers: sizes in menu units,
// the panel and its parts, the bars and images beside it.
#include "system/saveload/save_load_layout.h"

#include <gtest/gtest.h>

namespace save_load_layout_test {

struct layout_case_t {
  float width, height;
  int32_t pages;
  float cell_w, cell_h, grid_w, grid_h, tab_w;
  float panel_left, panel_top, grid_top;
  float thumb_w, thumb_h, margin;
};

// 1280 x 720: u = 1.25. 1920 x 1080: u = 1.875. 1280 x 800 and 1600 x 720 are
// letter-boxed: the scene rectangle moves the panel by its top or left.
const layout_case_t kCases[] = {
    {1280, 720, 10, 450, 110, 900, 550, 82, 255, 85, 115, 166, 94, 8},
    {1280, 720, 12, 450, 110, 900, 550, 68, 255, 85, 115, 166, 94, 8},
    {1920, 1080, 10, 675, 165, 1350, 825, 123, 382, 128, 173, 249, 140, 12.5f},
    {1280, 800, 10, 450, 110, 900, 550, 82, 255, 125, 155, 166, 94, 8},
    {1600, 720, 10, 450, 110, 900, 550, 82, 415, 85, 115, 166, 94, 8},
};

TEST(SaveLoadLayout, TableAtSeveralBackBuffers) {
  for (const layout_case_t& c : kCases) {
    save_load_layout_input_t in;
    in.width = c.width;
    in.height = c.height;
    in.page_count = c.pages;
    const save_load_layout_t l = MakeSaveLoadLayout(in);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pages " << c.pages);
    EXPECT_EQ(l.cell_width, c.cell_w);
    EXPECT_EQ(l.cell_height, c.cell_h);
    EXPECT_EQ(l.grid_width, c.grid_w);
    EXPECT_EQ(l.grid_height, c.grid_h);
    EXPECT_EQ(l.tab_width, c.tab_w);
    EXPECT_EQ(l.panel.left, c.panel_left);
    EXPECT_EQ(l.panel.top, c.panel_top);
    EXPECT_EQ(l.panel.width, c.grid_w);
    EXPECT_EQ(l.panel.height, c.grid_h + l.tab_height);
    EXPECT_EQ(l.grid.left, c.panel_left);
    EXPECT_EQ(l.grid.top, c.grid_top);
    EXPECT_EQ(l.thumbnail_width, c.thumb_w);
    EXPECT_EQ(l.thumbnail_height, c.thumb_h);
    EXPECT_EQ(l.thumbnail_margin, c.margin);
  }
}

TEST(SaveLoadLayout, FontsBarsPromptAndTabBarAtUnitOneAndAQuarter) {
  const save_load_layout_t l = MakeSaveLoadLayout({});
  EXPECT_DOUBLE_EQ(l.unit, 1.25);
  EXPECT_EQ(l.font15, 19);
  EXPECT_EQ(l.font12, 15);
  EXPECT_EQ(l.prompt_font, 28);
  EXPECT_EQ(l.tab_font, 20);
  EXPECT_EQ(l.bar_font, 23);
  EXPECT_EQ(l.tab_bar.left, 330.0f);
  EXPECT_EQ(l.tab_bar.top, 80.0f);
  EXPECT_EQ(l.tab_bar.width, 825.0f);
  EXPECT_EQ(l.tab_bar.height, 30.0f);
  // G = 23 x 6: int(255 - 69 - 67.2 - 12 + 0.5).
  EXPECT_EQ(l.bar_x, 107.0f);
  EXPECT_EQ(l.bar_top, l.panel.top) << "without a title image the bar starts at the panel";
  EXPECT_EQ(l.operation_bar.left, 107.0f);
  EXPECT_EQ(l.operation_bar.height, 83.0f);
  EXPECT_EQ(l.operation_bar.bottom(), l.panel.bottom());
  EXPECT_FLOAT_EQ(l.prompt_center_x, 704.0f);
  EXPECT_FLOAT_EQ(l.prompt_top, 85.0f - 28.0f - 40.5f);
  EXPECT_EQ(l.title.width, 0.0f);
  EXPECT_EQ(l.bin.width, 0.0f);
}

TEST(SaveLoadLayout, TitleAndBinImagesPlaceTheBarAndTheDropArea) {
  save_load_layout_input_t in;
  in.title_width = 200;
  in.title_height = 50;
  in.bin_width = 64;
  in.bin_height = 64;
  in.frame_left_inset = 10;
  const save_load_layout_t l = MakeSaveLoadLayout(in);
  // Centred on 255 / 2, moved left by half the inset.
  EXPECT_EQ(l.title.left, 23.0f);
  EXPECT_EQ(l.title.top, 20.0f);
  EXPECT_EQ(l.title.width, 200.0f);
  // 50 + 20 + (0.25 x 2.5 + 1) x 32.
  EXPECT_FLOAT_EQ(l.bar_top, 122.0f);
  EXPECT_EQ(l.bin.left, 1203.0f);
  EXPECT_EQ(l.bin.top, 625.0f);
  EXPECT_EQ(l.bin.width, 64.0f);

  in.width = 2560;
  in.height = 1440;  // scene scale 2: images grow with it
  const save_load_layout_t big = MakeSaveLoadLayout(in);
  EXPECT_EQ(big.title.width, 400.0f);
  EXPECT_EQ(big.bin.height, 128.0f);
}

}  // namespace
