// The camera following its focus figure: snapping to a figure it sits on,
// closing in on one it does not, leading a watched figure's movement,
// standing still under a camera hold; and the scope figure the spotlight
// asks about.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/interface/focus/figures_fixture.h"

namespace focus_test {

using figures_test::FiguresFixture;

void expect_near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

using Focus = FiguresFixture;

TEST_F(Focus, AFigureUnderTheGoalIsFollowedAtOnceEvenWhileItWalks) {
  auto walker = figure(1, {0, 0, 0});
  walker->watches.push_back(walker);  // a lead would show if mode 1 used it
  run(screen().follow_actor(1));
  EXPECT_EQ(body().follow.state, 1);
  for (const D3DXVECTOR3 at : {D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(4, 0, 1), D3DXVECTOR3(4, 1, 9)}) {
    move(*walker, at);
    harness.step();
    EXPECT_EQ(goal(), at);
    EXPECT_EQ(rates(), D3DXVECTOR3(0, 0, 0));
  }
}

TEST_F(Focus, AFarFigureIsApproachedAtTheDefaultRateThenAShareOfItThenAtOnce) {
  auto far = figure(1, {20, 0, 0});
  run(screen().follow_actor(1));
  EXPECT_EQ(body().follow.state, -1);
  harness.step();
  EXPECT_EQ(goal(), D3DXVECTOR3(20, 0, 0));
  EXPECT_EQ(rates(), D3DXVECTOR3(4, 6, 8));

  // The goal is put back at a distance from the figure before each frame.
  const struct {
    float distance;
    float share;  // of the default rates; 0 for a jump
  } cases[] = {
      {7.0f, 1.0f},     // still far
      {3.2f, 0.8f},     // sqrt(3.2 / 5)
      {0.45f, 0.3f},    // sqrt(0.45 / 5)
      {0.2f, 0.25f},    // sqrt would be 0.2: never below a quarter
      {0.0005f, 0.0f},  // under 0.001: snaps
  };
  for (const auto& c : cases) {
    set_goal(D3DXVECTOR3(20 - c.distance, 0, 0));
    harness.step();
    EXPECT_EQ(goal(), D3DXVECTOR3(20, 0, 0)) << c.distance;
    expect_near(rates(), D3DXVECTOR3(4, 6, 8) * c.share, "rates");
    EXPECT_EQ(body().follow.state, -1) << "approaching stays approaching";
  }
}

TEST_F(Focus, ALiveHoldFreezesTheCameraAndTheModeIsWorkedOutAgainAfter) {
  auto walker = figure(1, {0, 0, 0});
  run(screen().follow_actor(1));
  ASSERT_EQ(body().follow.state, 1);
  EXPECT_TRUE(body().camera_free());

  auto hold = std::make_shared<int>(0);
  auto expired = std::make_shared<int>(0);
  body().holds.push_back(hold);
  body().holds.push_back(expired);
  expired.reset();
  move(*walker, {3, 0, 0});
  harness.steps(3);
  EXPECT_EQ(goal(), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(body().follow.state, 0);
  EXPECT_FALSE(body().camera_free());

  // Released 3 units away: worked out as approaching, at a share of the rate.
  hold.reset();
  harness.step();
  EXPECT_TRUE(body().camera_free());
  EXPECT_EQ(body().follow.state, -1);
  EXPECT_EQ(goal(), D3DXVECTOR3(3, 0, 0));
  expect_near(rates(), D3DXVECTOR3(4, 6, 8) * std::sqrt(0.6f), "rates");
  EXPECT_TRUE(body().holds.empty());

  // Held again and released with the goal on the figure: on target.
  hold = std::make_shared<int>(0);
  body().holds.push_back(hold);
  harness.step();
  hold.reset();
  harness.step();
  EXPECT_EQ(body().follow.state, 1);
}

TEST_F(Focus, AWatchedMovingFigureIsLedTwoAndAHalfUnitsAheadOfItsMovement) {
  auto walker = figure(1, {10, 0, 10});
  auto watch = std::make_shared<int>(0);
  walker->watches.push_back(watch);
  run(screen().follow_actor(1));
  ASSERT_EQ(body().follow.state, -1);
  harness.step();
  EXPECT_EQ(goal(), D3DXVECTOR3(10, 0, 10)) << "not moved yet: no lead";
  EXPECT_FALSE(body().follow.leading);

  const struct {
    const char* name;
    D3DXVECTOR3 step;
    D3DXVECTOR3 lead;
  } cases[] = {
      {"+x", {1, 0, 0}, {2.5f, 0, 0}},
      {"-z", {0, 0, -1}, {0, 0, -2.5f}},
      {"-x", {-2, 0, 0}, {-2.5f, 0, 0}},
      {"+z", {0, 0, 3}, {0, 0, 2.5f}},
  };
  for (const auto& c : cases) {
    const D3DXVECTOR3 at = walker->base_position + c.step;
    move(*walker, at);
    harness.step();
    expect_near(goal(), at + c.lead, c.name);
    // Standing still keeps the last lead.
    harness.step();
    expect_near(goal(), at + c.lead, c.name);
  }

  // No live watch left: the lead goes.
  watch.reset();
  harness.step();
  EXPECT_FALSE(body().follow.leading);
  EXPECT_EQ(goal(), walker->position);
}

TEST_F(Focus, FocusChangesAndClears) {
  auto first = figure(1, {0, 0, 0});
  auto second = figure(2, {8, 0, 0});
  run(screen().follow_actor(1));
  EXPECT_EQ(body().follow.focus.lock(), first);
  run(screen().follow_actor(2));
  EXPECT_EQ(body().follow.focus.lock(), second);
  EXPECT_EQ(body().follow.state, -1);
  EXPECT_EQ(body().follow.last, D3DXVECTOR3(8, 0, 0));

  // A unit without a figure: nothing is followed and the goal stays.
  run(screen().follow_actor(9));
  EXPECT_TRUE(body().follow.focus.expired());
  EXPECT_FALSE(body().camera_free());
  harness.step();
  EXPECT_EQ(goal(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(Focus, ScopeTargetIsKeptForAUnitWithoutFigureAndMeasuredOnScreen) {
  test_support::place_snapshot_camera(D3DXVECTOR3(0, 20, -40), D3DXVECTOR3(0, 0, 0));
  auto target = figure(3, {6, 0, 0});
  EXPECT_EQ(body().scope_offset(), D3DXVECTOR2(0, 0)) << "no scope target yet";
  run(screen().set_scope_actor(3));
  run(screen().set_scope_actor(4));
  EXPECT_EQ(body().follow.scope.lock(), target);

  // Right of the goal on screen, on the same screen row.
  const D3DXVECTOR2 right = body().scope_offset();
  EXPECT_GT(right.x, 50.0f);
  EXPECT_NEAR(right.y, 0.0f, 0.01f);

  // Nearer the camera and below: lower on screen (y grows downwards).
  move(*target, {0, -3, -10});
  const D3DXVECTOR2 below = body().scope_offset();
  EXPECT_NEAR(below.x, 0.0f, 0.01f);
  EXPECT_GT(below.y, 10.0f);

  move(*target, {0, 0, 0});
  EXPECT_EQ(body().scope_offset(), D3DXVECTOR2(0, 0)) << "on the goal";
  move(*target, {6, 0, 0});
  body().actors.erase(3);
  target.reset();
  EXPECT_EQ(body().scope_offset(), D3DXVECTOR2(0, 0)) << "gone";
}

}  // namespace focus_test
