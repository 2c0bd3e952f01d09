// The step out and back: the eased way out with its hop, the hold that
// counts from the first frame, the way back with its own hop, and the
// defaults of times and hops not given.
#include "battle/interface/moves/step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "moves_fixture.h"

namespace step_test {

using moves_test::kHome;
using moves_test::kUnit;
using plovik::Interface::step_t;

constexpr int32_t kEast = 2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The hop curve: 0 at both ends, `hop` half-way.
double hop_at(double hop, double u) { return 4 * hop * u * (1 - u); }

using Step = moves_test::MovesFixture;

TEST_F(Step, OutWithItsHopThenBackInTheDefaultTimeWithThreeQuartersOfIt) {
  // Out one cell east in 0.25 s, hopping 4; back from 0.4375 s on.
  auto step = start<step_t>(view.step(kUnit, kHome, kEast, 4.0f, nullptr, 1.0f, 0.25, 0.4375));
  ASSERT_TRUE(step);
  frame(0.125);
  const double p = std::sqrt(0.5);  // the way out eases by the square root of the time share
  EXPECT_NEAR(ground().x, -15 + 5 * p, 1e-4);
  EXPECT_NEAR(height(), hop_at(4, p), 1e-4);
  frame(0.125);
  EXPECT_EQ(ground(), D3DXVECTOR3(-10, 0, 0)) << "at the step point";
  frame(0.125);
  EXPECT_EQ(ground(), D3DXVECTOR3(-10, 0, 0)) << "held";

  frame(0.0625);
  // The hold is over: 0.0625 s of the 0.1 s way back.
  const double u = 0.0625 / 0.1;
  EXPECT_NEAR(ground().x, -10 - 5 * std::sqrt(u), 1e-4);
  EXPECT_NEAR(height(), hop_at(3, u), 1e-4) << "the hop back follows the time share";
  frame(0.03125);
  EXPECT_FALSE(step->is_finished());
  frame(0.0078125);
  EXPECT_TRUE(step->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 0, 0));
}

TEST_F(Step, TheSecondFormHopsOnlyOnTheWayBack) {
  auto step = start<step_t>(view.step(kUnit, kHome, kEast, 2.0f, 1.0f, 0.25, 0.25, 0.5));
  frame(0.125);
  EXPECT_EQ(height(), 0.0f);
  frame(0.125);  // the hold runs out: a quarter of the way back
  frame(0.125);
  EXPECT_NEAR(ground().x, -10 - 5 * std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(height(), 2.0f, 1e-4);
  frame(0.25);
  EXPECT_TRUE(step->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 0, 0));
}

TEST_F(Step, TheWayBackStartsWhenTheHoldRunsOutEvenHalfWayOut) {
  auto step = start<step_t>(view.step(kUnit, kHome, kEast, 0.0f, 1.0f, 1.0, 0.25, 0.25));
  frame(0.125);
  EXPECT_NEAR(ground().x, -15 + 5 * std::sqrt(0.125), 1e-4);
  frame(0.125);
  EXPECT_NEAR(ground().x, -10 - 5 * std::sqrt(0.5), 1e-4) << "from the step point";
  frame(0.125);
  EXPECT_TRUE(step->is_finished());
}

TEST_F(Step, AFigureAboveTheGroundStepsOutAtHalfItsHeightAndLandsAtHome) {
  figure->set_base_position(D3DXVECTOR3(-15, 8, 0));
  auto step = start<step_t>(view.step(kUnit, kHome, 4, 0.0f, 2.0f, 0.25, 0.5, 0.25));
  frame(0.25);
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 4, -10)) << "two cells south";
  frame(0.25);
  EXPECT_TRUE(step->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 0, 0));
}

TEST_F(Step, TimesNotGivenOrTooSmallTakeTheLeastTime) {
  const double least = 2.2250738585072014e-308;
  const auto nan_step =
      std::dynamic_pointer_cast<step_t>(view.step(kUnit, kHome, kEast, kNaN, nullptr, 1.0f, kNaN, kNaN));
  EXPECT_EQ(nan_step->out_time, least);
  EXPECT_EQ(nan_step->hold_time, least);
  EXPECT_EQ(nan_step->back_time, 0.1);
  EXPECT_EQ(nan_step->out_hop, 0.0f);
  const auto negative =
      std::dynamic_pointer_cast<step_t>(view.step(kUnit, kHome, kEast, -1.0f, 1.0f, -1.0, 0.0, -2.0));
  EXPECT_EQ(negative->out_time, least);
  EXPECT_EQ(negative->hold_time, least);
  EXPECT_EQ(negative->back_time, least);
  EXPECT_EQ(negative->back_hop, 0.0f);

  // Such a step is back home on its first frame.
  start<step_t>(nan_step);
  frame(0.25);
  EXPECT_TRUE(nan_step->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 0, 0));
}

}  // namespace step_test
