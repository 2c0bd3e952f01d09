#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/interface/panels/panel_widgets.h"
#include "battle/interface/panels/panels_fixture.h"
#include "battle/interface/panels/vl_drawer.h"
#include "core/core.h"
#include "plib/pre_shared.h"

namespace valet_panels_test {

using namespace plovik::Interface;
using namespace panels_fixture;
using plovik::pre_shared::make_pre_shared;

class ValetPanelTest : public PanelsTest {
 protected:
  std::shared_ptr<vl_drawer_t> valet(int32_t turn = 0, int32_t turns = 400, bool build = true) {
    return make_pre_shared<vl_drawer_t>(core(), kValetActor, 6, build, turn, turns, 30.0, 40.0);
  }
  // The pixels of the fill picture the turn gauge shows.
  static double fill_pixels(const vl_drawer_t& panel) { return panel.turn_gauge->fill() * kFillWidth; }
};

TEST_F(ValetPanelTest, TheTurnBarGrowsWithTheMaximumAndFillsWithTheTurns) {
  struct case_t {
    int32_t turn, maximum;
    double length;  // bar pixels: w x M / 400 with w the narrower picture (200)
    double filled;  // of them, the turns shown
  };
  const case_t cases[] = {
      {5, 400, 200, 2.5}, {5, 200, 100, 2.5}, {9, 4, 2, 2}, {3, -7, 0, 0}, {0, 1000, 200, 0}, {3, 6, 3, 1.5},
  };
  for (const case_t& c : cases) {
    auto panel = valet(c.turn, c.maximum);
    frames(1);
    ASSERT_TRUE(panel->turn_bar);
    EXPECT_EQ(panel->bar_length(), c.length) << c.turn << "/" << c.maximum;
    // The back cut to the bar, the end cap at its end.
    EXPECT_NEAR(panel->bar_back->fill() * kBackWidth, c.length, 1e-9);
    EXPECT_EQ(panel->bar_end->position.x, 68.0f + static_cast<float>(c.length));
    EXPECT_EQ(panel->bar_start->position, D3DXVECTOR2(68, 13));
    EXPECT_NEAR(fill_pixels(*panel), c.filled, 1e-9) << c.turn << "/" << c.maximum;
  }
}

TEST_F(ValetPanelTest, TurnsRunTowardANewValueAndANewMaximumRebuildsTheBar) {
  auto panel = valet(0, 400);
  frames(1);
  EXPECT_EQ(fill_pixels(*panel), 0.0);
  EXPECT_TRUE(panel->set_turns(400, 400, false));
  EXPECT_FALSE(panel->set_turns(400, 400, false));
  frames(1);
  EXPECT_GT(fill_pixels(*panel), 0.0);
  EXPECT_LT(fill_pixels(*panel), 200.0);
  frames(240);
  EXPECT_NEAR(fill_pixels(*panel), 200.0, 1e-9);
  EXPECT_TRUE(panel->set_turns(400, 200, false));
  frames(1);
  EXPECT_EQ(panel->bar_length(), 100.0);
  EXPECT_NEAR(fill_pixels(*panel), 100.0, 1e-9);
}

TEST_F(ValetPanelTest, TheTwoLooksSwapBaseLevelHpAndBar) {
  auto panel = valet(4, 40);
  // Made in the own-display look: no level or HP numbers, the bar shown.
  EXPECT_TRUE(panel->own_display);
  EXPECT_EQ(image_of(*panel->base), 1110);
  EXPECT_FALSE(panel->level_number);
  EXPECT_FALSE(panel->current_number);
  EXPECT_EQ(panel->turn_bar->alpha, 1.0);
  ASSERT_TRUE(panel->portrait);
  // No "m" picture exists: the plain portrait stands in.
  EXPECT_EQ(panel->portrait->name, "battle\\ch045");

  frames(120);
  EXPECT_EQ(panel->turns.shown(), 4);

  EXPECT_TRUE(panel->set_own_display(false, false));
  EXPECT_EQ(image_of(*panel->base), 1109);
  ASSERT_TRUE(panel->level_number && panel->level_image);
  EXPECT_EQ(number_of(*panel->level_number), 6);
  EXPECT_EQ(panel->level_number->position, D3DXVECTOR2(38, 22));
  EXPECT_EQ(image_of(*panel->level_image), 1000);
  ASSERT_TRUE(panel->current_number && panel->maximum_number);
  EXPECT_EQ(number_of(*panel->current_number), 30);
  EXPECT_EQ(number_of(*panel->maximum_number), 40);
  EXPECT_EQ(panel->current_number->position, D3DXVECTOR2(114, 19));
  EXPECT_EQ(panel->turn_bar->alpha, 0.0);
  // Leaving the own-display look zeroed the turns it showed.
  EXPECT_EQ(panel->turns.shown(), 0);
  EXPECT_FALSE(panel->set_own_display(false, false));

  // Entering it zeroes the HP instead: shown again, it counts up from 0.
  EXPECT_TRUE(panel->set_own_display(true, false));
  EXPECT_FALSE(panel->current_number);
  EXPECT_FALSE(panel->level_number);
  EXPECT_EQ(panel->turn_bar->alpha, 1.0);
  panel->set_own_display(false, false);
  EXPECT_EQ(number_of(*panel->current_number), 0);
  panel->set_hp(30, 40, false);
  frames(1);
  EXPECT_LT(number_of(*panel->current_number).value_or(-1), 30);
  frames(120);
  EXPECT_EQ(number_of(*panel->current_number), 30);
}

TEST_F(ValetPanelTest, HpIsClampedAndDimmedByTheLoss) {
  auto panel = valet();
  panel->set_own_display(false, false);
  EXPECT_TRUE(panel->set_hp(90, 0, true));
  panel->loss_factor = 0.5;
  panel->update_loss();
  frames(1);
  EXPECT_EQ(number_of(*panel->maximum_number), 1);
  EXPECT_EQ(number_of(*panel->current_number), 1);
  EXPECT_EQ(panel->current_number->alpha, 0.5);
  EXPECT_EQ(panel->maximum_number->alpha, 0.5);
}

TEST_F(ValetPanelTest, PlacesStackBelowTheDpPanelAndSlideInFromTheLeft) {
  auto panel = valet();
  panel->place(2, false);
  // It jumped to the left of its slot and slides in from there.
  ASSERT_TRUE(panel->move);
  EXPECT_EQ(panel->matrix->_41, -300.0f);
  EXPECT_EQ(panel->matrix->_42, 104.0f);
  frames(300);
  EXPECT_EQ(panel->matrix->_41, 0.0f);
  EXPECT_EQ(panel->matrix->_42, 104.0f);
  panel->place(3, true);
  EXPECT_EQ(panel->matrix->_42, 130.0f);
}

TEST_F(ValetPanelTest, ARemovedPanelSlidesOutAndEndsItself) {
  auto made = valet();
  made->place(1, true);
  std::weak_ptr<vl_drawer_t> panel = made;
  made.reset();
  ASSERT_FALSE(panel.expired()) << "the core's self-ending list owns it";
  auto live = panel.lock();
  live->shown = false;
  live->move_to({-300, live->position.y}, false, true);
  live->place(1, true);  // a panel not shown is not placed again
  EXPECT_EQ(live->position.x, -300.0f);
  live.reset();
  frames(600);
  EXPECT_TRUE(panel.expired());
}

TEST_F(ValetPanelTest, WithoutBarPicturesTheTurnsAreKeptButNothingIsDrawn) {
  // Without the image table no bar picture exists.
  remove_file("btImage");
  mount();
  drop_widget_tables();
  auto panel = valet(3, 10);
  EXPECT_FALSE(panel->turn_bar);
  EXPECT_TRUE(panel->set_turns(5, 20, false));
  frames(120);
  EXPECT_EQ(panel->turn_maximum, 20);
  EXPECT_EQ(panel->turns.shown(), 5);
}

}  // namespace valet_panels_test
