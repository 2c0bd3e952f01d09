// The floor marks the controller keeps: the diagonal guide and the turn
// mode's facing marks (made once while their mode holds, released after),
// and the preview of the player's attack reach.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "keys_fixture.h"

namespace floor_marks_test {

using namespace keys_fixture;

constexpr uint8_t kLeftShift = 0x2A;  // the diagonal binding
constexpr int kTurnButton = 3;
constexpr D3DCOLOR kReachColor = 0xFFFFD680u;

class FloorMarksTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    make_controller();
  }
};

TEST_F(FloorMarksTest, DiagonalGuideWhileTheDiagonalBindingIsHeld) {
  step(poll_t::of_keys({kLeftShift}));
  ASSERT_NE(main().diagonal_overlay, nullptr);
  EXPECT_EQ(main().diagonal_overlay->first, floor().grid_lines());
  EXPECT_EQ(main().diagonal_overlay->second, floor().diagonal_marks(player_->cells));
  const std::weak_ptr<void> lines = main().diagonal_overlay->first;

  // Made once: a held binding keeps the record as it is.
  main().diagonal_overlay->second.reset();
  step(poll_t::of_keys({kLeftShift}));
  ASSERT_NE(main().diagonal_overlay, nullptr);
  EXPECT_EQ(main().diagonal_overlay->second, nullptr);

  step();
  EXPECT_EQ(main().diagonal_overlay, nullptr);
  EXPECT_TRUE(lines.expired()) << "the grid lines go with the record";

  // Not while the player may not act.
  hold_screen();
  step(poll_t::of_keys({kLeftShift}));
  EXPECT_FALSE(main().can_act);
  EXPECT_EQ(main().diagonal_overlay, nullptr);
}

TEST_F(FloorMarksTest, TurnMarksFollowTheFacingWhileTheTurnModeHolds) {
  const poll_t held = poll_t{}.button(kTurnButton);
  step(held);
  ASSERT_TRUE(main().turn_mode);
  ASSERT_NE(main().turn_overlay, nullptr);
  EXPECT_EQ(main().turn_overlay->first, floor().grid_lines());
  EXPECT_EQ(main().turn_overlay->second, floor().facing_marks(player_->cells, player_->dir));
  const std::weak_ptr<void> marks = main().turn_overlay->second;

  control_t control = control_of(devices_script_.frame());
  main().turn_player(control, {(player_->dir + 2) % 8, false});
  EXPECT_EQ(main().turn_overlay->second, floor().facing_marks(player_->cells, player_->dir));
  EXPECT_TRUE(marks.expired()) << "the old facing's marks are let go";

  // While the figure turns the player may not act: the marks go, and come
  // back once the turn has been shown.
  step(held);
  EXPECT_EQ(main().turn_overlay, nullptr);
  screen_->finish_all();
  step(held);
  ASSERT_NE(main().turn_overlay, nullptr);
  EXPECT_EQ(main().turn_overlay->second, floor().facing_marks(player_->cells, player_->dir));
  step();
  EXPECT_FALSE(main().turn_mode);
  EXPECT_EQ(main().turn_overlay, nullptr);
}

// The preview appears 0.1 s after the player may act, with a target in the
// facing direction; it is rebuilt only when the facing changes and goes when
// a command was handled or the player may no longer act.
TEST_F(FloorMarksTest, RangePreviewWaitsFollowsTheFacingAndGoes) {
  target_direction_ = player_->dir;
  battle::range_preview_t& preview = main().range_preview;
  step();
  EXPECT_EQ(preview.overlay, nullptr);
  EXPECT_EQ(preview.timer, clock_now() + 0.1);
  // The first preview of a floor is built for no facing yet: it shows at once.
  step();
  ASSERT_NE(preview.overlay, nullptr);
  EXPECT_EQ(preview.overlay, floor().cell_marks(reach_cells(player_->dir), kReachColor));
  EXPECT_EQ(probes_.back(), (probe_t{8, player_->dir}));
  EXPECT_EQ(preview.timer, DBL_MAX);

  wait(5.0);
  step();
  EXPECT_EQ(layouts_.size(), 1u) << "not rebuilt while the facing stays";

  player_->dir = (player_->dir + 2) % 8;
  target_direction_ = player_->dir;
  step();
  EXPECT_EQ(layouts_, (std::vector<int32_t>{(player_->dir + 6) % 8, player_->dir}));
  EXPECT_EQ(preview.overlay, floor().cell_marks(reach_cells(player_->dir), kReachColor));

  // A handled command drops it; it comes back 0.1 s later.
  main().update_range_preview(true);
  EXPECT_EQ(preview.overlay, nullptr);
  EXPECT_EQ(preview.timer, 0.0);
  step();
  wait(0.05);
  step();
  EXPECT_EQ(preview.overlay, nullptr) << "before 0.1 s";
  wait(0.06);
  step();
  EXPECT_NE(preview.overlay, nullptr);

  hold_screen();
  step();
  EXPECT_FALSE(main().can_act);
  EXPECT_EQ(preview.overlay, nullptr);
  EXPECT_EQ(preview.timer, 0.0);
}

TEST_F(FloorMarksTest, NoPreviewWithoutATargetInTheFacing) {
  target_direction_ = (player_->dir + 4) % 8;
  step();
  wait(0.2);
  step();
  EXPECT_EQ(main().range_preview.overlay, nullptr);
  EXPECT_EQ(probes_.back(), (probe_t{8, player_->dir}));
  EXPECT_TRUE(layouts_.empty());
  EXPECT_EQ(main().range_preview.timer, DBL_MAX) << "asked once, until the facing changes";
}

}  // namespace floor_marks_test
