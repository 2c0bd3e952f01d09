// The screen's commands that show, hide, pulse and scale a unit's figure:
// nothing happens until a queue runs them, and a unit without a figure is
// left alone.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "fades_fixture.h"
#include "support/screen_harness.h"

namespace fades_test {

// Drives a figure through the commands the screen hands out instead of calling the figure
// directly. Making a command changes nothing; pushing it to the screen's driver makes it act, and
// the harness then steps the frames that fades and pulses need. The screen finds the figure by its
// unit id in the body's map, so figures are listed there before the commands run.
class ScreenFades : public ::testing::Test {
 protected:
  // An empty command fails here before it reaches the driver. Tests can read at-once results
  // straight after this call, without a frame.
  void run(plovik::Interface::interface_t::command_t command) {
    ASSERT_TRUE(command);
    plovik::driver::push(harness.screen().driver_a(), std::move(command));
  }

  screen_test::screen_harness_t harness;
};

TEST_F(ScreenFades, CommandsReachTheFigureWhenTheyRun) {
  auto figure = make_figure(harness.body(), 7);
  auto& screen = harness.screen();

  auto hide = screen.ignite_actor(7, false, false);
  auto scale = screen.scale_actor(7, 0.5f, 0);
  // Both commands exist but neither was pushed, so this frame must leave the figure at full
  // opacity and scale.
  harness.step(0.25);
  EXPECT_FLOAT_EQ(opacity(*figure), 1.0f);
  EXPECT_EQ(figure->puppet->body->scale_y, 1.0f);

  run(hide);
  run(scale);
  EXPECT_EQ(figure->puppet->body->scale_y, 0.5f);
  // The fade moves 2.0 per second, so 0.25 s takes opacity from 1 to 0.5.
  harness.step(0.25);
  EXPECT_FLOAT_EQ(opacity(*figure), 0.5f);

  run(screen.ignite_actor(7, true, true));
  EXPECT_FLOAT_EQ(opacity(*figure), 1.0f);
  run(screen.ignite_actor(7, false, true));
  EXPECT_FLOAT_EQ(opacity(*figure), 0.0f);
  run(screen.ignite_actor(7, true, false));
  harness.step(0.25);
  EXPECT_FLOAT_EQ(opacity(*figure), 0.5f);
  // Completes the fade-in, so that the pulse below is measured from full opacity: half of its 0.5
  // s rise towards 0.5 gives 0.75.
  harness.step(0.25);

  run(screen.time_alpha(7, 0.5, 1.0, 0.5, 0.5));
  harness.step(0.25);
  EXPECT_FLOAT_EQ(opacity(*figure), 0.75f);
}

TEST_F(ScreenFades, CommandsForAUnitWithoutAFigureDoNothing) {
  auto figure = make_figure(harness.body(), 7);
  auto& screen = harness.screen();
  run(screen.ignite_actor(8, false, true));
  run(screen.time_alpha(8, 0.5, 1.0, 0, 0));
  run(screen.scale_actor(8, 0.5f, 1.0));
  // One second in all, long enough for the pulse and the timed scale to have shown on figure 7 had
  // they reached it.
  harness.steps(4, 0.25);
  EXPECT_FLOAT_EQ(opacity(*figure), 1.0f);
  EXPECT_EQ(figure->puppet->body->scale_y, 1.0f);
  EXPECT_EQ(live_alpha_factors(*figure), 0u);
}

}  // namespace fades_test
