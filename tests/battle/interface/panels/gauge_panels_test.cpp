/*
 * Covers the easing counter by itself, then the player, MP, TP and floor panels that show values
 * as numbers or pips. The counter is stepped by hand with chosen times; the panels are built on
 * the fixture's core, changed through their setters and advanced by whole frames. Setters return
 * whether anything changed, and several tests repeat a call to hold them to that. Results are read
 * from the widgets themselves, and a panel's drawn place from its matrix, where _41 is x and _42
 * is y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/interface/panels/eased_counter.h"
#include "battle/interface/panels/floor_drawer.h"
#include "battle/interface/panels/mp_drawer.h"
#include "battle/interface/panels/panel_widgets.h"
#include "battle/interface/panels/panels_fixture.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/panels/tp_drawer.h"
#include "core/core.h"
#include "plib/pre_shared.h"

namespace gauge_panels_test {

using namespace plovik::Interface;
using namespace panels_fixture;
using plovik::pre_shared::make_pre_shared;

// ---------------------------------------------------------------- counter

TEST(EasedCounter, RunsFastWhenFarAndSnapsWithinOne) {
  eased_counter_t counter;
  EXPECT_TRUE(counter.set(0, false));  // the first value jumps
  EXPECT_FALSE(counter.set(100, false));
  // A tenth of a game frame. At 474.34 units a second the first step covers about 0.79 of the 100
  // units.
  const double dt = 1.0 / 600;
  double elapsed = 0, last_move = INFINITY;
  std::vector<double> moves;
  while (counter.running) {
    const double before = counter.current;
    counter.step(dt);
    elapsed += dt;
    moves.push_back(counter.current - before);
    // Bounds the loop: a counter that never stopped running would otherwise hang the test.
    ASSERT_LT(elapsed, 2.0) << "never arrived";
  }
  // 15 x 100^0.75 units a second at first.
  EXPECT_NEAR(moves.front() / dt, 474.34, 0.01);
  // Slower as it closes in, until the last step snaps across the final
  // distance below 1.
  for (size_t i = 1; i + 1 < moves.size(); ++i) {
    EXPECT_LT(moves[i], last_move) << "step " << i;
    last_move = moves[i];
  }
  // The snap covers whatever is left, so it can be far longer than the step before it: near
  // distance 1 the speed is about 15, or 0.025 a step. That is why the loop above leaves out the
  // last move.
  EXPECT_LT(moves.back(), 1.0);
  // Following that speed from distance 100 down to 1 takes 4 x (100^0.25 - 1) / 15 = 0.5766 s. The
  // tolerance is a little more than one step.
  EXPECT_NEAR(elapsed, 0.5767, 0.002);
  EXPECT_EQ(counter.current, 100.0);
  EXPECT_EQ(counter.shown(), 100);
}

TEST(EasedCounter, AnImmediateValueIsReportedByTheNextStep) {
  eased_counter_t counter;
  counter.set(40, false);
  EXPECT_TRUE(counter.set(10, true));
  EXPECT_EQ(counter.shown(), 10);
  // The jump is reported once, even by a step of no time; the step after it has nothing to report
  // although a second passes.
  EXPECT_TRUE(counter.step(0.0));
  EXPECT_FALSE(counter.step(1.0));
  // Setting the value it shows starts nothing.
  EXPECT_FALSE(counter.set(10, false));
  EXPECT_FALSE(counter.running);
}

// ---------------------------------------------------------------- player

class PlayerPanelTest : public PanelsTest {};

TEST_F(PlayerPanelTest, BuiltPanelShowsPortraitLevelAndHp) {
  auto panel = make_pre_shared<pc_drawer_t>(core(), kHeroActor, 3, 50.0, 80.0, true);
  EXPECT_EQ(image_of(*panel->base), 1100);
  EXPECT_EQ(panel->base->alpha, 1.0);
  ASSERT_TRUE(panel->portrait);
  // Actor 7's row holds character number 12, padded to three digits in the picture name.
  EXPECT_EQ(panel->portrait->name, "battle\\ch012");
  EXPECT_EQ(number_of(*panel->level_number), 3);
  EXPECT_EQ(number_of(*panel->current_number), 50);
  EXPECT_EQ(number_of(*panel->maximum_number), 80);
  EXPECT_EQ(panel->current_number->position, D3DXVECTOR2(193, 24));
  EXPECT_EQ(panel->matrix->_42, 10.0f);
}

TEST_F(PlayerPanelTest, UnbuiltPanelIsInvisibleAndAnUnknownActorHasNoPortrait) {
  // 999 has no actor row. The widgets exist from the start at alpha 0, and build_portrait raises
  // the base to 1 even though it finds no portrait to add.
  auto panel = make_pre_shared<pc_drawer_t>(core(), 999, 3, 50.0, 80.0, false);
  EXPECT_EQ(panel->base->alpha, 0.0);
  EXPECT_EQ(panel->level_image->alpha, 0.0);
  EXPECT_EQ(panel->current_number->alpha, 0.0);
  panel->build_portrait();
  EXPECT_FALSE(panel->portrait);
  EXPECT_EQ(panel->base->alpha, 1.0);
}

TEST_F(PlayerPanelTest, NegativeHpOfNoMaximumShowsZeroOfOne) {
  auto panel = make_pre_shared<pc_drawer_t>(core(), kHeroActor, 3, 50.0, 80.0, true);
  EXPECT_TRUE(panel->set_hp(-5, 0, false));
  panel->redraw_hp();
  EXPECT_EQ(number_of(*panel->maximum_number), 1);
  // The maximum is right after one redraw, but the HP counts down from 50 to the clamped 0 and
  // needs frames to get there.
  frames(60);
  EXPECT_EQ(number_of(*panel->current_number), 0);
  // The same pair again changes nothing.
  EXPECT_FALSE(panel->set_hp(-5, 0, false));
}

TEST_F(PlayerPanelTest, LossFactorDimsTheHpNumbers) {
  auto panel = make_pre_shared<pc_drawer_t>(core(), kHeroActor, 3, 50.0, 80.0, true);
  panel->loss_factor = 0.25;
  panel->update_loss();
  EXPECT_EQ(panel->current_number->alpha, 0.25);
  EXPECT_EQ(panel->maximum_number->alpha, 0.25);
  // The factor reaches the two HP numbers only; the level keeps full opacity.
  EXPECT_EQ(panel->level_number->alpha, 1.0);
}

// ---------------------------------------------------------------- moving

TEST_F(PlayerPanelTest, ASlideCoversItsFirstHundredPixelsFasterThanItsLast) {
  auto panel = make_pre_shared<pc_drawer_t>(core(), kHeroActor, 3, 50.0, 80.0, true);
  panel->move_to({300, 10}, false, false);
  EXPECT_EQ(panel->position.x, 300.0f);  // the logical position is the target
  int frame = 0, first_hundred = -1, last_hundred_from = -1;
  // move is set only while a slide runs. The loop notes the frames at which x reaches 100 and 200,
  // so the last leg lasts frame - last_hundred_from frames.
  while (panel->move) {
    frames(1);
    ++frame;
    const float x = panel->matrix->_41;
    if (first_hundred < 0 && x >= 100) first_hundred = frame;
    if (last_hundred_from < 0 && x >= 200) last_hundred_from = frame;
    ASSERT_LT(frame, 600) << "never arrived";
  }
  EXPECT_EQ(panel->matrix->_41, 300.0f);
  EXPECT_LT(first_hundred, frame - last_hundred_from);
  // A paused frame moves nothing.
  panel->move_to({0, 10}, false, false);
  // The second argument marks the frame as stopped. The drawn x stays at 300 although the slide's
  // target is already 0.
  harness().step(kFrame, false);
  EXPECT_EQ(panel->matrix->_41, 300.0f);
}

TEST_F(PlayerPanelTest, AnImmediateMoveJumps) {
  auto panel = make_pre_shared<pc_drawer_t>(core(), kHeroActor, 3, 50.0, 80.0, true);
  panel->move_to({120, 40}, false, false);
  // One frame puts a slide in flight, so the jump below has to cancel it as well as set the place.
  frames(1);
  panel->move_to({-300, 60}, true, false);
  EXPECT_FALSE(panel->move);
  EXPECT_EQ(panel->matrix->_41, -300.0f);
  EXPECT_EQ(panel->matrix->_42, 60.0f);
}

// ---------------------------------------------------------------- MP

class MpPanelTest : public PanelsTest {};

TEST_F(MpPanelTest, PipsRunInAZigzagFilledUpToTheValue) {
  auto panel = make_pre_shared<mp_drawer_t>(core(), 2, 5, true);
  ASSERT_EQ(panel->pips.size(), 5u);
  // Pip i stands at x = 76 + 12 x i, with y 9 for even i and 21 for odd. Picture 1004 is a filled
  // pip and 1003 an empty one.
  const float xs[] = {76, 88, 100, 112, 124};
  const float ys[] = {9, 21, 9, 21, 9};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(panel->pips[i]->position, D3DXVECTOR2(xs[i], ys[i])) << i;
    EXPECT_EQ(image_of(*panel->pips[i]), i < 2 ? 1004 : 1003) << i;
  }
  EXPECT_EQ(panel->matrix->_41, 280.0f);
  EXPECT_EQ(panel->base->alpha, 1.0);
}

TEST_F(MpPanelTest, ValuesAreClampedToTheMaximum) {
  struct case_t {
    int32_t value, maximum, shown_value, shown_maximum;
  };
  // 9 of 4 becomes 4 of 4, and -3 of 4 becomes 0 of 4. A maximum of -1 becomes 0, which pulls the
  // value down to 0 and leaves no pips.
  const case_t cases[] = {{9, 4, 4, 4}, {-3, 4, 0, 4}, {2, -1, 0, 0}};
  for (const case_t& c : cases) {
    auto panel = make_pre_shared<mp_drawer_t>(core(), 1, 1, true);
    EXPECT_TRUE(panel->set_mp(c.value, c.maximum));
    EXPECT_FALSE(panel->set_mp(c.value, c.maximum));
    panel->build_pips();
    ASSERT_EQ(panel->pips.size(), static_cast<size_t>(c.shown_maximum)) << c.value << "/" << c.maximum;
    for (int32_t i = 0; i < c.shown_maximum; ++i)
      EXPECT_EQ(image_of(*panel->pips[static_cast<size_t>(i)]), i < c.shown_value ? 1004 : 1003);
  }
}

TEST_F(MpPanelTest, AFlashSwellsAndFadesForThreeQuartersOfASecond) {
  auto panel = make_pre_shared<mp_drawer_t>(core(), 2, 5, true);
  // The core's owned list holds the flash while it lives, so its size shows both the start and the
  // end.
  const size_t owned = core()->owned->size();
  panel->mp_flash(3, core());
  ASSERT_EQ(core()->owned->size(), owned + 1);
  // The flash is the panel's newest child: find it by its position.
  std::shared_ptr<plovik::widget::image_box_t> flash;
  panel->children.walk([&](const std::shared_ptr<plovik::draw::node_t>& node) {
    auto box = std::dynamic_pointer_cast<plovik::widget::image_box_t>(node);
    // Pip 3 stands at the very same spot, so it is ruled out by identity.
    if (box && box != panel->pips[3] && box->position == D3DXVECTOR2(112, 21)) flash = box;
  });
  ASSERT_TRUE(flash);
  EXPECT_EQ(image_of(*flash), 1004);
  harness().step(0.1875);  // t / 0.75 = 1/4: c = 1/2
  EXPECT_FLOAT_EQ(flash->scale.x, 2.5f);
  EXPECT_DOUBLE_EQ(flash->alpha, 0.5);
  // 0.1875 and 0.5625 are exact in binary, so the two steps sum to exactly 0.75 and the flash is
  // gone within this one.
  harness().step(0.5625);  // 0.75 s
  EXPECT_EQ(core()->owned->size(), owned);
}

// ---------------------------------------------------------------- TP and floor

class TpPanelTest : public PanelsTest {};

TEST_F(TpPanelTest, PercentOnlyShowsEmptyAndFullAtTheEnds) {
  struct case_t {
    int32_t value, maximum, percent;
  };
  // The ends are not plain ratios: 1 of 10 shows 1, not 10, and 9 of 10 shows 99, not 90. 1 of 2
  // is both the first and the last step, and 99 wins. 5 of 10 is the plain 50, values outside the
  // range are clamped, and a maximum of 0 shows 100.
  const case_t cases[] = {{1, 10, 1},  {9, 10, 99},   {10, 10, 100}, {1, 2, 99}, {0, 10, 0},
                          {5, 10, 50}, {12, 10, 100}, {-4, 10, 0},   {3, 0, 100}};
  for (const case_t& c : cases) {
    auto panel = make_pre_shared<tp_drawer_t>(core(), c.value, c.maximum, 0, true);
    EXPECT_EQ(number_of(*panel->number), c.percent) << c.value << "/" << c.maximum;
  }
}

TEST_F(TpPanelTest, ANewPercentCountsAndTheLossDimsIt) {
  auto panel = make_pre_shared<tp_drawer_t>(core(), 0, 10, 0, true);
  EXPECT_EQ(panel->base->alpha, 1.0);
  EXPECT_EQ(panel->matrix->_41, 1280.0f);
  EXPECT_TRUE(panel->set_tp(10, 10));
  EXPECT_FALSE(panel->set_tp(10, 10));
  frames(1);
  // A missing number reads as -1 and so fails the check for a value above 0.
  const int32_t early = number_of(*panel->number).value_or(-1);
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 100);
  frames(120);
  EXPECT_EQ(number_of(*panel->number), 100);
  panel->loss_factor = 0.5;
  panel->update_loss();
  EXPECT_EQ(panel->number->alpha, 0.5);
}

TEST_F(TpPanelTest, FloorPanelShowsAtLeastFloorOne) {
  auto panel = make_pre_shared<floor_drawer_t>(core(), -2, true);
  EXPECT_EQ(number_of(*panel->number), 1);
  EXPECT_EQ(image_of(*panel->base), 1105);
  EXPECT_EQ(panel->matrix->_42, 50.0f);
  // An unbuilt panel is made invisible, and build can be called on it later to show the floor it
  // was given.
  auto unbuilt = make_pre_shared<floor_drawer_t>(core(), 4, false);
  EXPECT_EQ(unbuilt->base->alpha, 0.0);
  unbuilt->build();
  EXPECT_EQ(number_of(*unbuilt->number), 4);
}

}  // namespace gauge_panels_test
