/*
 * Checks the widgets that wrap a frame or a balloon, and the lookups in the image table. The two
 * boxes turn a rectangle into a placement in predraw and apply their alpha in draw, so an alpha
 * set between the two still takes effect. The table lookups keep what they loaded until
 * drop_widget_tables is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/bt_image.h"
#include "widget/balloon_box.h"
#include "widget/frame_box.h"
#include "widget/table_icons.h"
#include "widget_fixture.h"

namespace looks_and_tables_test {

using namespace plovik::widget;
using platform::d3d9::call_t;
using widget_test::image_record;
using widget_test::kNaN;
using widget_test::pass_t;

class LooksAndTablesTest : public widget_test::widget_fixture_t {
 protected:
  // Counts indexed and plain draws together, so the tests don't depend on which of the two a look
  // uses.
  size_t draws() {
    return calls_of(call_t::draw_primitive_up).size() + calls_of(call_t::draw_indexed_primitive_up).size();
  }
};

TEST_F(LooksAndTablesTest, FrameBoxFollowsTheScaledRectangleAndItsOpacity) {
  // The rectangle is 100 by 50, so the doubling transform gives 200 by 100. Its top lands on 20 *
  // 2 + 7 = 47.
  frame_box_t box(1.0, {10.25f, 20, 110.25f, 70});
  pass_t pass;
  pass.transform(2, 2, 5, 7);
  box.predraw(pass.state);
  EXPECT_EQ(box.screen.width, 200.0f);
  EXPECT_EQ(box.screen.height, 100.0f);
  EXPECT_EQ(box.screen.x, 26.0f);  // round(20.5 + 5) with ties to even
  EXPECT_EQ(box.screen.y, 47.0f);
  EXPECT_EQ(box.look->width, 200.0f);

  // A moved pass transform alone rebuilds the placement.
  pass_t moved;
  moved.transform(2, 2, 15, 7);
  box.predraw(moved.state);
  EXPECT_EQ(box.screen.x, 36.0f);

  clear_calls();
  box.set_alpha(0.0).draw(moved.state);
  EXPECT_EQ(draws(), 0u) << "a transparent frame draws nothing";
  box.set_alpha(0.5).draw(moved.state);
  EXPECT_FLOAT_EQ(box.look->opacity_factor, 0.5f);
}

TEST_F(LooksAndTablesTest, BalloonBoxCentresItsTaillessBalloonOnTheRectangle) {
  picture(RESOURCE_FOLDER::PICTURE, "balloon", 64, 64);
  balloon_box_t box({100, 50, 300, 150});
  ASSERT_NE(box.balloon, nullptr);
  EXPECT_EQ(box.balloon->flags & balloon_box_t::kHiddenFlag, balloon_box_t::kHiddenFlag);
  box.set_blur(true);
  pass_t pass;
  box.predraw(pass.state);
  // The anchor is the middle of the rectangle: (100 + 300) / 2 and (50 + 150) / 2.
  EXPECT_EQ(box.balloon->anchor_x, 200);
  EXPECT_EQ(box.balloon->anchor_y, 100);
  EXPECT_EQ(box.balloon->content_width, 200);
  EXPECT_EQ(box.balloon->content_height, 100);
  EXPECT_EQ(box.balloon->no_tail, 1);
  // Half the content size plus a margin of 12 scaled units, cut to whole pixels, measured from the
  // anchor.
  const int32_t dx = static_cast<int32_t>(SceneScale * 12 + 100),
                dy = static_cast<int32_t>(SceneScale * 12 + 50);
  EXPECT_EQ(box.blur_rect.left, 200 - dx);
  EXPECT_EQ(box.blur_rect.bottom, 100 + dy);

  box.set_alpha(0.5);
  clear_calls();
  box.draw(pass.state);
  // The balloon stays hidden outside this call, yet the box's own draw must still put it on
  // screen.
  EXPECT_GT(draws(), 0u);
  EXPECT_EQ(box.balloon->frame_color, 0x7FFFFFFFu);
  EXPECT_EQ(box.balloon->flags & balloon_box_t::kHiddenFlag, balloon_box_t::kHiddenFlag)
      << "hidden again from the balloons' own drawing";
}

TEST_F(LooksAndTablesTest, ImageTableValuesAndTheIconSheet) {
  picture(RESOURCE_FOLDER::PICTURE, "icons", 64, 32);
  tables({image_record(5, 0, 0, 8, 8, "pic", kNaN, kNaN, 42),
          image_record(kTableIconRecord, 0, 0, 16, 16, "icons", kNaN, kNaN, 0)});
  EXPECT_EQ(GetImageTableValue(5), 42);
  EXPECT_EQ(GetImageTableValue(6), 0);
  const auto sheet = make_table_icon_sheet();
  ASSERT_NE(sheet, nullptr);
  // The record's 16 by 16 source is the cell, and the 64 by 32 picture holds 4 columns and 2 rows
  // of it.
  EXPECT_EQ(sheet->cell_size, 16);
  EXPECT_EQ(sheet->columns, 4);
  EXPECT_EQ(sheet->rows, 2);

  // Dropped tables load again: a replaced file is seen at the next lookup.
  tables({image_record(5, 0, 0, 8, 8, "pic", kNaN, kNaN, 7)});
  EXPECT_EQ(GetImageTableValue(5), 42) << "still the loaded table";
  drop_widget_tables();
  EXPECT_EQ(GetImageTableValue(5), 7);
  // The new table has no icon record, so no sheet can be made.
  EXPECT_EQ(make_table_icon_sheet(), nullptr);
}

}  // namespace
