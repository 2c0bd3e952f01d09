// Moves in height: the launch straight up, the tossed arc with its solve, and
// the scale that follows the height while its watched object lives.
#include "battle/interface/moves/vertical.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "battle/interface/moves/arc.h"
#include "moves_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace vertical_test {

using moves_test::kUnit;
using plovik::Interface::hiscale_t;
using plovik::Interface::launch_t;
using plovik::Interface::toss_t;

// The matrix is indexed by column, then row, and column 3 holds the right-hand sides. The solve
// works in place: the solution replaces column 3.
TEST(GaussJordan, SolvesAGeneralSystemStoredByColumns) {
  // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: (2, 3, -1).
  plovik::Interface::augmented_3x4_t m{{{2, -3, -2}, {1, -1, 1}, {-1, 2, 2}, {8, -11, -3}}};
  plovik::Interface::gauss_jordan(m);
  EXPECT_NEAR(m[3][0], 2, 1e-12);
  EXPECT_NEAR(m[3][1], 3, 1e-12);
  EXPECT_NEAR(m[3][2], -1, 1e-12);
  // The first three columns must end as the identity, which shows the elimination ran both below
  // and above the diagonal.
  for (size_t column = 0; column < 3; ++column)
    for (size_t row = 0; row < 3; ++row) EXPECT_NEAR(m[column][row], column == row ? 1 : 0, 1e-12);
}

TEST(GaussJordan, TheArcStartsAtOneAndPeaksHalfWay) {
  // The coefficients fit a parabola a * x * x + b * x + c that runs from x = 1 to x = 2. At x =
  // 1.5 it gives -90 + 180 - 80 = 10, the peak, and at both ends it gives 0.
  const plovik::Interface::arc_t arc = plovik::Interface::make_arc(10);
  EXPECT_EQ(arc.origin, 1);
  EXPECT_NEAR(arc.a, -40, 1e-9);
  EXPECT_NEAR(arc.b, 120, 1e-9);
  EXPECT_NEAR(arc.c, -80, 1e-9);
  EXPECT_NEAR(arc.at_fraction(0), 0, 1e-9);
  EXPECT_NEAR(arc.at_fraction(0.5), 10, 1e-9);
  EXPECT_NEAR(arc.at_fraction(1), 0, 1e-9);
}

using Vertical = moves_test::MovesFixture;

TEST_F(Vertical, ALaunchShootsStraightUpToSixty) {
  figure->set_base_position(D3DXVECTOR3(-15, 0, 5));
  auto launch = start<launch_t>(view.launch(kUnit));
  ASSERT_TRUE(launch);
  // sqrt(60) is about 7.746, and a tenth of it over 5 gives about 0.1549 s.
  EXPECT_DOUBLE_EQ(launch->duration, 0.1 * std::sqrt(60.0) / std::sqrt(25.0));
  // The literal is the duration from above. Its two halves add up to it exactly, so the launch
  // ends on the second frame, and the height of 30 half-way shows an even climb.
  frame(0.15491933384829668 / 2);
  EXPECT_NEAR(height(), 30, 1e-4);
  frame(0.15491933384829668 / 2);
  EXPECT_TRUE(launch->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 60, 5)) << "x and z stay";
}

TEST_F(Vertical, ATossFollowsItsArc) {
  struct case_t {
    double span;
    float quarter, half, end;
  };
  // A full span comes back down; half a span ends at the peak.
  const case_t cases[] = {{1.0, 7.5f, 10.0f, 0.0f}, {0.5, 4.375f, 7.5f, 10.0f}};
  // The span scales the time share before the arc is read. With a span of 0.5, 0.25 s reads the
  // arc at 0.125, and 40 * 0.125 * 0.875 = 4.375; with a full span the same frame reads it at 0.25
  // and gives 7.5.
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.span);
    auto toss = start<toss_t>(view.toss(kUnit, 10.0f, 1.0, c.span));
    frame(0.25);
    EXPECT_NEAR(height(), c.quarter, 1e-4);
    frame(0.25);
    EXPECT_NEAR(height(), c.half, 1e-4);
    frame(0.25);
    EXPECT_FALSE(toss->is_finished());
    frame(0.25);
    EXPECT_NEAR(height(), c.end, 1e-4);
    EXPECT_TRUE(toss->is_finished());
    EXPECT_EQ(ground().x, -15.0f);
  }
}

TEST_F(Vertical, ATossOfNoTimeOrNoneGivenEndsAtTheEndOfItsSpanOnItsFirstFrame) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN time ends the toss at once, but the span still counts: half of it leaves the figure at
  // the peak, not on the ground.
  auto toss = start<toss_t>(view.toss(kUnit, 10.0f, nan, 0.5));
  frame(1.0 / 60);
  EXPECT_TRUE(toss->is_finished());
  EXPECT_NEAR(height(), 10, 1e-4);
}

TEST_F(Vertical, TheScaleFollowsTheHeightWhileTheWatchedObjectLives) {
  auto token = std::make_shared<int>(0);
  auto scaler = start<hiscale_t>(view.hiscale(kUnit, token, 60.0f, 2.0f));
  const float heights[] = {15.0f, 60.0f, 0.0f, -5.0f};
  // The scale grows with the square root of the height share: at 15 of 60 it is 1 + (2 - 1) *
  // sqrt(0.25) = 1.5. Heights below the ground count as 0.
  const float scales[] = {1.5f, 2.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < 4; ++i) {
    figure->set_base_position(D3DXVECTOR3(-15, heights[i], 0));
    frame(1.0 / 60);
    EXPECT_EQ(figure->own_scale, scales[i]) << "at height " << heights[i];
    EXPECT_EQ(figure->puppet->body->scale_y, scales[i]);
  }
  figure->set_base_position(D3DXVECTOR3(-15, 15, 0));
  // At height 15 an active frame would set 1.5, so the 1.0 left from the last pass shows that this
  // one was skipped.
  frame(1.0 / 60, false);
  EXPECT_EQ(figure->own_scale, 1.0f) << "an inactive frame changes nothing";
  frame(1.0 / 60);
  EXPECT_FALSE(scaler->is_finished());
  // The scale stands at 1.5 now, so the end of the watched object must also put both scales back
  // to 1, not just stop the move.
  token.reset();
  frame(1.0 / 60);
  EXPECT_TRUE(scaler->is_finished());
  EXPECT_EQ(figure->own_scale, 1.0f);
  EXPECT_EQ(figure->puppet->body->scale_y, 1.0f);
}

TEST_F(Vertical, AScaleWithoutAWatchedObjectEndsOnItsFirstFrame) {
  auto scaler = start<hiscale_t>(view.hiscale(kUnit, {}, 60.0f, 2.0f));
  EXPECT_FALSE(scaler->is_finished());
  frame(1.0 / 60);
  EXPECT_TRUE(scaler->is_finished());
}

TEST_F(Vertical, WithoutAReferenceHeightTheScaleHoldsAtEveryHeight) {
  auto token = std::make_shared<int>(0);
  // A reference height of 0 leaves no share to compute, so the full scale applies even at height
  // 7.
  start<hiscale_t>(view.hiscale(kUnit, token, 0.0f, 1.25f));
  figure->set_base_position(D3DXVECTOR3(-15, 7, 0));
  frame(1.0 / 60);
  EXPECT_EQ(figure->own_scale, 1.25f);
}

}  // namespace vertical_test
