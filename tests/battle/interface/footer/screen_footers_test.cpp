/*
 * Runs the screen's footer and condition commands through a driver queue and checks that they
 * reach the right figure. A test makes the command, hands it to run(), which pushes it and steps
 * the harness once, and then reads the figure's footer or conditions. Making a command changes
 * nothing yet; its effect comes when the queue runs it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "battle/interface/footer/footer.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "footer_fixture.h"

namespace screen_footers_test {

using footer_fixture::FooterFixture;
using command_t = plovik::Interface::interface_t::command_t;

class ScreenFooters : public FooterFixture {
 public:
  plovik::Interface::screen_t& screen() { return harness.screen(); }
  // Runs the command on the first queue.
  void run(const command_t& command) {
    // A failed ASSERT leaves run() alone, not the calling test, so the checks after a call still
    // execute.
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->is_started()) << "made unstarted";
    plovik::driver::push(screen().driver_a(), command);
    harness.step();
    EXPECT_TRUE(command->is_finished());
  }
};

TEST_F(ScreenFooters, HpUpdatesShowTheGaugeHighlightedInAPinch) {
  auto unit = figure(4, 3);
  // 30 of 40 gives 75 percent and 8 of 40 gives 20. The highlight comes from the flag passed in,
  // not from the percentage. For the chest, whose row asks for texts, the same numbers and flag
  // still give just the label.
  run(screen().footer_update(4, "Hero", false, 30, 40));
  ASSERT_TRUE(unit->footer && unit->footer->gauge);
  EXPECT_EQ(unit->footer->gauge->counter.target, 75);
  EXPECT_FALSE(unit->footer->gauge->highlight);
  run(screen().actor_status(4, "Hero", true, 8, 40));
  EXPECT_EQ(unit->footer->gauge->counter.target, 20);
  EXPECT_TRUE(unit->footer->gauge->highlight);

  auto chest = figure(5, 3, kTextsFlag);
  run(screen().footer_update(5, "Chest", true, 8, 40));
  ASSERT_TRUE(chest->footer && chest->footer->text);
  EXPECT_EQ(*chest->footer->text->text, "Chest");
  EXPECT_FALSE(chest->footer->gauge);
}

TEST_F(ScreenFooters, GaugeTextAndConditionCommandsReachTheFigure) {
  auto unit = figure(4, 9);
  // The command takes the highlight before the value and maximum, whereas the figure's own
  // footer_gauge takes it last.
  run(screen().footer_gauge(4, 0, 37, 80));
  ASSERT_TRUE(unit->footer && unit->footer->text);
  EXPECT_EQ(*unit->footer->text->text, "37");
  run(screen().footer_gauge_or_text(4, "Slime", 1, 80, 80));
  EXPECT_EQ(unit->footer->gauge->counter.target, 100);
  EXPECT_EQ(unit->footer->text->colour, plovik::Interface::footer_kind::kHighlightColour);
  run(screen().footer_text(4, "Slime"));
  EXPECT_EQ(*unit->footer->text->text, "Slime");
  EXPECT_FALSE(unit->footer->gauge);

  run(screen().set_conditions(4, {8, 2}, {{1, 1.5f}, {5, 1.0f}}));
  ASSERT_TRUE(unit->conditions);
  EXPECT_EQ(unit->conditions->ids, (std::vector<int32_t>{2, 8}));
  EXPECT_EQ(unit->aura_strengths, (std::map<int32_t, float>{{1, 1.5f}, {5, 1.0f}}));
  run(screen().set_conditions(4, {}, {}));
  EXPECT_FALSE(unit->conditions);
  EXPECT_TRUE(unit->aura_strengths.empty());
}

TEST_F(ScreenFooters, CommandsForAUnitWithoutFigureDoNothing) {
  // run() also expects the command to finish, so a missing figure must not leave it waiting in the
  // queue.
  run(screen().footer_update(77, "Nobody", true, 1, 2));
  run(screen().set_conditions(77, {1}, {{1, 1.0f}}));
  EXPECT_TRUE(body().actors.empty());
}

TEST_F(ScreenFooters, HideFootersHoldsWhileTheNodeLives) {
  AppSettings.BtlTextVisible = 1;
  auto boss = figure(12, 12);
  boss->footer_gauge(5, 10, 0);
  frame();
  auto token = std::make_shared<int>(0);
  const command_t command = screen().hide_footers(token);
  EXPECT_FALSE(boss->footer->hidden) << "nothing before the command runs";
  run(command);
  EXPECT_TRUE(boss->footer->hidden);
  // The finished command is still in scope here, so it must not keep the token alive, or the
  // footer would stay hidden.
  token.reset();
  frame();
  EXPECT_FALSE(boss->footer->hidden);
  EXPECT_TRUE(boss->footer->gauge->has_content());
}

}  // namespace screen_footers_test
