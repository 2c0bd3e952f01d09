// Falls in fixed steps of 1/120 s: landing on the ground whatever the frame
// rate, the time scale, and the drop through a hole with its depth change.
#include "battle/interface/moves/fall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "moves_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace fall_test {

using moves_test::kUnit;
using plovik::Interface::drop_t;
using plovik::Interface::subside_t;

using Fall = moves_test::MovesFixture;

// From 60 the summed fall of n steps, 9.80665 / 120 x n (n + 1) / 2, first
// passes 60 at step 38.
constexpr int kStepsFromSixty = 38;

TEST_F(Fall, ASubsideLandsOnTheGroundInTheSameStepWhateverTheFrames) {
  struct case_t {
    double frame;
    int frames_to_land;
  };
  const case_t cases[] = {{1.0 / 120, kStepsFromSixty}, {1.0 / 60, kStepsFromSixty / 2}, {0.5, 1}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.frame);
    figure->set_base_position(D3DXVECTOR3(-15, 60, 0));
    auto fall = start<subside_t>(view.subside(kUnit, 1.0));
    ASSERT_TRUE(fall);
    for (int i = 1; i < c.frames_to_land; ++i) frame(c.frame);
    EXPECT_GT(height(), 0.0f);
    EXPECT_FALSE(fall->is_finished());
    frame(c.frame);
    EXPECT_EQ(height(), 0.0f) << "never below the ground";
    EXPECT_TRUE(fall->is_finished());
    EXPECT_EQ(ground().x, -15.0f);
  }
}

TEST_F(Fall, TheTimeScaleScalesTheFallNotItsSteps) {
  // Four times the scale: the same steps over a quarter of the time, each
  // step's fall four times longer.
  figure->set_base_position(D3DXVECTOR3(-15, 60, 0));
  auto fast = start<subside_t>(view.subside(kUnit, 4.0));
  frame(1.0 / 120);
  const double step = 4.0 / 120;
  EXPECT_FLOAT_EQ(height(), static_cast<float>(60 - 9.80665 * step));
  frame(1.0 / 120);
  EXPECT_FLOAT_EQ(height(), static_cast<float>(60 - 9.80665 * step * 3));
  EXPECT_FALSE(fast->is_finished());
  frame(1.0);
  EXPECT_TRUE(fast->is_finished());
}

TEST_F(Fall, ATimeShorterThanAStepWaitsForTheNextFrame) {
  figure->set_base_position(D3DXVECTOR3(-15, 60, 0));
  auto fall = start<subside_t>(view.subside(kUnit, 1.0));
  frame(1.0 / 240);
  EXPECT_EQ(height(), 60.0f);
  frame(1.0 / 240);
  EXPECT_LT(height(), 60.0f);
  EXPECT_FALSE(fall->is_finished());
}

TEST_F(Fall, ADropPassesTheGroundOnceAndStopsAtTheBottomOfTheHole) {
  plovik::puppet::implement_t& body = *figure->puppet->body;
  ASSERT_EQ(body.lean, 0.01f);
  figure->set_base_position(D3DXVECTOR3(-15, 1, 0));
  auto drop = start<drop_t>(view.drop(kUnit, 1.0));
  frame(1.0 / 120);
  ASSERT_GT(height(), 0.0f);
  EXPECT_EQ(body.lean, 0.01f);
  EXPECT_FALSE(drop->held);
  int frames_below = 0;
  while (!drop->is_finished() && frames_below < 1000) {
    frame(1.0 / 120);
    if (height() > 0 || drop->is_finished()) continue;
    ++frames_below;
    EXPECT_TRUE(std::isnan(body.lean));
    EXPECT_EQ(body.depth_bias, 0.0f) << "not pulled toward the camera under the ground";
    EXPECT_EQ(body.bias_factors.size(), 1u) << "one factor, however many frames";
  }
  EXPECT_GT(frames_below, 1);
  EXPECT_EQ(height(), -52.5f);
  EXPECT_FALSE(drop->held) << "let go when the fall ends";
  body.refresh_depth_bias();
  EXPECT_NE(body.depth_bias, 0.0f);
}

}  // namespace fall_test
