// The facade's show and hide requests and its busy question, and the death
// command that fades a figure out and removes it.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "../actor/actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace death_and_requests_test {

using plovik::driver::node_ptr;
using plovik::Interface::actor_t;

// Each test starts with unit 5 as a sprite figure. The shared pointer held here keeps the figure
// object readable even after the screen has removed it.
class DeathAndRequests : public ::testing::Test {
 protected:
  void SetUp() override { actor = screen_.add(5, actor_rows::kSprite); }
  plovik::Interface::screen_t& screen() { return screen_.screen(); }
  plovik::Interface::implement_t& body() { return screen_.body(); }
  // Returns the node it pushed so that a test can follow it. It does not expect the command to be
  // finished, since a death can take several frames.
  node_ptr run(node_ptr command) {
    plovik::driver::push(screen().driver_a(), command);
    return command;
  }
  static float opacity(actor_t& figure) {
    // The factors are evaluated first so that the fade read next reflects requests made since the
    // last frame.
    figure.puppet->body->evaluate_factors();
    return figure.puppet->body->fade;
  }

  actor_rows::actor_screen_t screen_;
  std::shared_ptr<actor_t> actor;
};

TEST_F(DeathAndRequests, HideAndShowCommandsCarryTheirValues) {
  // The request lives as long as this handle does; the number it points to plays no part.
  auto hidden = std::make_shared<int>(0);
  const node_ptr hide = screen().hide_actor(5, hidden, true, false, -1);
  ASSERT_TRUE(hide);
  EXPECT_FALSE(screen().is_actor_busy(5)) << "nothing before the command runs";
  run(hide);
  EXPECT_EQ(opacity(*actor), 0.0f) << "at once";
  // Busy here means held hidden, so the answer changes with the request in force and not with the
  // opacity.
  EXPECT_TRUE(screen().is_actor_busy(5));

  // A show with a lower key takes over: the figure is no longer held hidden.
  auto shown = std::make_shared<int>(0);
  run(screen().show_actor(5, shown, false, true, -2));
  EXPECT_FALSE(screen().is_actor_busy(5));
  screen_.harness().step(0.125);
  EXPECT_NEAR(opacity(*actor), 0.5f, 1e-6) << "a negative key fades in 0.25 s";
  screen_.harness().step(0.125);
  EXPECT_EQ(opacity(*actor), 1.0f);

  // Its next-at-once value hides the figure at once when it goes.
  shown.reset();
  // The hide is back in force as soon as the show's handle goes, before any frame; the opacity
  // follows on the next one.
  EXPECT_TRUE(screen().is_actor_busy(5));
  screen_.harness().step(1.0 / 60);
  EXPECT_EQ(opacity(*actor), 0.0f);

  hidden.reset();
  EXPECT_FALSE(screen().is_actor_busy(5));
  // Sixteen frames of 1/60 s are about 0.267 s, just over the 0.25 s it takes to fade back in.
  screen_.harness().steps(16, 1.0 / 60);
  EXPECT_EQ(opacity(*actor), 1.0f);
  EXPECT_EQ(actor->fader, nullptr);
}

TEST_F(DeathAndRequests, ABusyQuestionWithoutAFigureIsNo) {
  // The handle stays alive through the test, so the answer is no for want of a figure and not
  // because the request expired.
  auto hidden = std::make_shared<int>(0);
  run(screen().hide_actor(6, hidden, true, false, -1));
  EXPECT_FALSE(screen().is_actor_busy(6));
  EXPECT_FALSE(screen().is_actor_busy(0));
}

TEST_F(DeathAndRequests, DeathFadesOutAndRemovesTheFigure) {
  struct case_t {
    const char* name;
    bool at_once;
    double frame;
    std::vector<double> opacities;  // after each frame while the figure stays
  };
  const std::vector<case_t> cases = {
      {"in half a second", false, 0.125, {0.75, 0.5, 0.25}},
      {"at once: on the first live frame", true, 1.0 / 60, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Adds the figure anew, because the first case ends with it removed.
    actor = screen_.add(5, actor_rows::kSprite);
    const node_ptr death = run(screen().dead(5, c.at_once));
    ASSERT_TRUE(death);
    // A paused frame moves nothing, not even an at-once death.
    screen_.harness().step(0.0);
    EXPECT_EQ(body().find_actor(5), actor);
    for (double expected : c.opacities) {
      // A frame of 0.125 s is a quarter of the half second, so each one takes 0.25 off. The
      // fourth, after this loop, reaches 0 and removes the figure.
      screen_.harness().step(c.frame);
      EXPECT_EQ(body().find_actor(5), actor);
      EXPECT_NEAR(opacity(*actor), expected, 1e-6);
      EXPECT_FALSE(death->is_finished());
    }
    screen_.harness().step(c.frame);
    EXPECT_EQ(body().find_actor(5), nullptr);
    EXPECT_TRUE(death->is_finished());
    EXPECT_EQ(opacity(*actor), 0.0f) << "the figure a command may still hold stays unseen";
  }
}

TEST_F(DeathAndRequests, DeathWithoutAFigureCompletesAtOnce) {
  const node_ptr death = run(screen().dead(9, false));
  ASSERT_TRUE(death);
  EXPECT_TRUE(death->is_finished());
  // The figure of unit 5 is untouched by a death meant for unit 9.
  EXPECT_EQ(body().find_actor(5), actor);
}

}  // namespace death_and_requests_test
