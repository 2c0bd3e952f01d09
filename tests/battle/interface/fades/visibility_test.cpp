// Showing and hiding a figure: fades that overlap, at-once requests and a
// figure that may not be hidden, played as scripts of requests and frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "fades_fixture.h"

namespace fades_test {

namespace {

// Plays scripts of show and hide requests mixed with frames and opacity checks, then looks closer
// at the factor behind them. A hidden or fading figure has a hide factor which the actor owns; a
// running fade, owned by the core, shares it and moves it between 1 and 0. The puppet multiplies
// it with the other alpha factors but does not keep it alive. Opacity therefore depends on who
// still holds the factor as well as on its value.
enum class op_t { hide, hide_now, show, show_now, live, paused, inactive, expect };

// The show and hide requests take no value, so theirs stays 0 and is not read.
struct step_t {
  op_t op;
  double value = 0;  // seconds of a frame, or the expected opacity
};

struct scenario_t {
  const char* name;
  bool hideable;
  std::vector<step_t> steps;
  // Alpha factors still on the figure at the end.
  size_t factors_left;
};

// These builders let a scenario read as a line of requests, frames and checks.
step_t hide() { return {op_t::hide}; }
step_t hide_now() { return {op_t::hide_now}; }
step_t show() { return {op_t::show}; }
step_t show_now() { return {op_t::show_now}; }
step_t live_for(double seconds) { return {op_t::live, seconds}; }
step_t paused_for(double seconds) { return {op_t::paused, seconds}; }
step_t inactive_for(double seconds) { return {op_t::inactive, seconds}; }
step_t expect(double opacity) { return {op_t::expect, opacity}; }

}  // namespace

using Visibility = FadesFixture;

TEST_F(Visibility, FadeScenarios) {
  // Frames of 1/8 s: the fades' 2.0 per second moves a factor by exactly
  // 0.25 per frame.
  const double f = 0.125;
  // A show during a fade-out carries on from where it stands, 0.5 and then 0.75. A hide during a
  // fade-in does not: opacity jumps from 0.25 back to 1 and the next frame gives 0.75. Scripts
  // that end hidden or fading out leave one factor, and those that end shown leave none.
  const std::vector<scenario_t> scenarios = {
      {"a hide fades out over half a second and stays out",
       true,
       {hide(), expect(1), live_for(f), expect(0.75), live_for(f), live_for(f), expect(0.25), live_for(f),
        expect(0), live_for(f), live_for(1), expect(0)},
       1},
      {"hide then show within 0.25 s: the fade-in starts where the fade-out stood",
       true,
       {hide(), live_for(f), live_for(f), expect(0.5), show(), expect(0.5), live_for(f), expect(0.75),
        live_for(f), expect(1), live_for(f), expect(1)},
       0},
      {"a show at once while the fade-out runs gives full opacity for good",
       true,
       {hide(), live_for(f), expect(0.75), show_now(), expect(1), live_for(f), live_for(f), live_for(1),
        expect(1)},
       0},
      {"hide at once, then show at once",
       true,
       {hide_now(), expect(0), live_for(1), expect(0), show_now(), expect(1), live_for(f), expect(1)},
       0},
      {"hide at once, then a fading show",
       true,
       {hide_now(), show(), expect(0), live_for(f), expect(0.25), live_for(1), expect(1)},
       0},
      {"a second hide takes the running fade over instead of doubling its speed",
       true,
       {hide(), live_for(f), hide(), expect(0.75), live_for(f), expect(0.5), live_for(f), expect(0.25)},
       1},
      {"a hide during a fade-in starts again from full opacity",
       true,
       {hide_now(), show(), live_for(f), expect(0.25), hide(), expect(1), live_for(f), expect(0.75)},
       1},
      {"paused and inactive frames move nothing",
       true,
       {hide(), paused_for(1), inactive_for(1), expect(1), live_for(f), expect(0.75), paused_for(1),
        expect(0.75)},
       1},
      {"a figure that may not be hidden ignores hides",
       false,
       {hide(), live_for(1), expect(1), hide_now(), expect(1), show(), show_now(), live_for(1), expect(1)},
       0},
      {"a show of a shown figure leaves nothing behind",
       true,
       {show(), show_now(), live_for(1), expect(1)},
       0},
  };
  for (const scenario_t& s : scenarios) {
    SCOPED_TRACE(s.name);
    // A new figure for each script, under another id than the fixture's own, so that no factor or
    // fade carries over.
    auto figure = make_figure(*body, 11, s.hideable);
    int index = 0;
    // Not called `step`, which would hide the fixture's method used in the switch.
    for (const step_t& step_now : s.steps) {
      SCOPED_TRACE("step " + std::to_string(index++));
      switch (step_now.op) {
        case op_t::hide:
          figure->set_visible(false, false);
          break;
        case op_t::hide_now:
          figure->set_visible(false, true);
          break;
        case op_t::show:
          figure->set_visible(true, false);
          break;
        case op_t::show_now:
          figure->set_visible(true, true);
          break;
        case op_t::live:
          step(live(step_now.value));
          break;
        case op_t::paused:
          step(paused(step_now.value));
          break;
        case op_t::inactive:
          step(inactive(step_now.value));
          break;
        case op_t::expect:
          // Reading the opacity works the factors out anew, so a request shows its effect here
          // without a frame between.
          EXPECT_FLOAT_EQ(opacity(*figure), static_cast<float>(step_now.value));
          break;
      }
    }
    EXPECT_EQ(live_alpha_factors(*figure), s.factors_left);
    // With the map's entry erased too, the figure is gone while a fade may still be running, as
    // after the second hide, which stops at 0.25. Such a fade has to end without its figure.
    figure.reset();
    body->actors.erase(11);
    // Every fade has ended or ends within the next second.
    step(live(1));
    EXPECT_EQ(nodes_running(), 0u);
  }
}

TEST_F(Visibility, AFinishedFadeOutKeepsTheFigureHiddenOnlyWhileTheActorHoldsItsFactor) {
  actor->set_visible(false, false);
  // Four frames of 0.25 each take the factor from 1 to exactly 0.
  frames(4, 0.125);
  EXPECT_EQ(nodes_running(), 0u) << "the fade-out ended at 0";
  ASSERT_TRUE(actor->hide_factor);
  EXPECT_EQ(*actor->hide_factor, 0.0);
  // The fade has ended, so this was the last owner; the puppet drops the factor and the figure is
  // fully visible again, although nobody asked for a show.
  actor->hide_factor.reset();
  EXPECT_FLOAT_EQ(opacity(*actor), 1.0f);
  EXPECT_EQ(live_alpha_factors(*actor), 0u);
}

TEST_F(Visibility, OtherAlphaFactorsMultiplyWithTheFade) {
  auto half = actor->add_alpha_factor(0.5);
  actor->set_visible(false, false);
  // One frame brings the fade to 0.75, and 0.5 * 0.75 = 0.375. Releasing the other factor leaves
  // the fade's own 0.75.
  step(live(0.125));
  EXPECT_FLOAT_EQ(opacity(*actor), 0.375f);
  half.reset();
  EXPECT_FLOAT_EQ(opacity(*actor), 0.75f);
}

TEST_F(Visibility, AHiddenFigureHoldsItsMarkerAndAtOnceRequestsResetIt) {
  // Counts the marker's holds that refer to the current hide factor. Expired holds are skipped
  // because they lock to null, which would equal a hide factor that is not set.
  auto holds = [this] {
    size_t count = 0;
    for (const auto& hold : actor->marker.holds)
      if (!hold.expired() && hold.lock() == actor->hide_factor) ++count;
    return count;
  };
  for (const bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "at once" : "fading");
    // Both flags are raised before each request, so that a reset by that request can be seen.
    actor->marker.visible = actor->marker.revealed = true;
    actor->set_visible(false, at_once);
    EXPECT_EQ(holds(), 1u) << "the hide factor holds the marker";
    EXPECT_EQ(actor->marker.revealed, !at_once) << "only an at-once request resets the marker";
    actor->marker.visible = actor->marker.revealed = true;
    actor->set_visible(true, at_once);
    EXPECT_EQ(actor->marker.revealed, !at_once);
    // Claims something only for at-once requests, which must clear `visible`; a fading show may
    // leave it set.
    EXPECT_FALSE(actor->marker.visible && at_once);
    // Longer than the half second a full fade takes, so the hide factor is gone and the next pass
    // starts from a shown figure.
    step(live(1));
    EXPECT_FALSE(actor->hide_factor);
  }
  // A figure that may not be hidden takes no hold, but an at-once request
  // still resets its marker.
  actor->hideable = false;
  // Emptied first, so that an empty list afterwards proves the refused hide added no hold.
  actor->marker.holds.clear();
  actor->marker.revealed = true;
  actor->set_visible(false, true);
  EXPECT_TRUE(actor->marker.holds.empty());
  EXPECT_FALSE(actor->marker.revealed);
}

TEST_F(Visibility, AFadeTheCoreDropsLetsItsCopyOfTheFactorGo) {
  actor->set_visible(false, false);
  step(live(0.125));
  // The count also shows that the puppet's list takes no share of the factor.
  ASSERT_EQ(actor->hide_factor.use_count(), 2) << "the actor's and the fade's";
  // Destroys the running fade halfway. The actor only watches it, so `fade` expires, while the
  // factor lives on in the actor at its last value, 0.75.
  core->owned->clear();
  EXPECT_EQ(actor->hide_factor.use_count(), 1);
  EXPECT_TRUE(actor->fade.expired());
  EXPECT_FLOAT_EQ(opacity(*actor), 0.75f) << "stays where the fade left it";
}

}  // namespace fades_test
