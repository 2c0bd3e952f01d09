// A figure's scale: its own multiplier set at once or over a time, and the
// shared factors others place on it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "fades_fixture.h"

namespace fades_test {

namespace {

// Reads back the scale a figure's puppet body was given, which is the figure's own multiplier
// times the shared factors still held by someone. The tests change the own multiplier at once or
// through a node that the core owns and steps, and place and release factors around it. The values
// are exact binary fractions, so they are compared without a tolerance.
std::pair<float, float> body_scale(const actor_t& actor) {
  return {actor.puppet->body->scale_x, actor.puppet->body->scale_y};
}

}  // namespace

using Scale = FadesFixture;

TEST_F(Scale, WithoutATimeTheTargetAppliesAtOnce) {
  actor->scale(0.5f, 0);
  EXPECT_EQ(body_scale(*actor), std::make_pair(0.5f, 0.5f));
  EXPECT_EQ(nodes_running(), 0u);
  // Further factors multiply the own scale.
  auto factor = actor->add_scale_factor(3.0f);
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.5f, 1.5f));
  // A negative time acts like zero. The new target replaces the own scale of 0.5 instead of
  // multiplying it, so the body gets 2 * 3 = 6, not 3.
  actor->scale(2.0f, -1);
  EXPECT_EQ(body_scale(*actor), std::make_pair(6.0f, 6.0f));
  actor->scale(std::nanf(""), 0);
  EXPECT_EQ(actor->own_scale, 2.0f) << "a target not given changes nothing";
}

// From 1 to 2 in one second, a live frame of 0.25 s adds 0.25. The paused and inactive frames
// between them must add nothing, or the next value would be too high.
TEST_F(Scale, OverATimeTheScaleMovesFromWhereTheFigureStands) {
  actor->scale(2.0f, 1.0);
  ASSERT_EQ(nodes_running(), 1u);
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.0f, 1.0f)) << "nothing before the first frame";
  const float expected[] = {1.25f, 1.5f, 1.75f};
  for (float scale : expected) {
    step(live(0.25));
    EXPECT_EQ(body_scale(*actor), std::make_pair(scale, scale));
    step(paused(0.25));
    step(inactive(0.25));
  }
  step(live(0.25));
  EXPECT_EQ(body_scale(*actor), std::make_pair(2.0f, 2.0f));
  EXPECT_EQ(nodes_running(), 0u);

  // From the figure's current scale, not from 1.
  actor->scale(1.0f, 0.5);
  // Half of the 0.5 s has passed, so the figure is halfway from 2 to 1.
  step(live(0.25));
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.5f, 1.5f));
  step(live(1));
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.0f, 1.0f)) << "an overshooting frame lands on the target";
  EXPECT_EQ(nodes_running(), 0u);
}

TEST_F(Scale, AScalerWhoseFigureIsGoneEnds) {
  actor->scale(2.0f, 1.0);
  step(live(0.25));
  // The body's map and the fixture both own the figure; it is gone only when both let go.
  body->actors.clear();
  actor.reset();
  // A paused frame of no length is enough for the scaler to notice and end.
  step(paused(0));
  EXPECT_EQ(nodes_running(), 0u);
}

TEST_F(Scale, FactorsMultiplyWhileTheirHoldersKeepThem) {
  auto half = actor->add_scale_factor(0.5f);
  auto twice = actor->add_scale_factor(2.0f);
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.0f, 1.0f));
  // Releasing a factor does not touch the body by itself: the product stays 0.5 * 2 = 1 until
  // update_scale works it out again.
  twice.reset();
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.0f, 1.0f)) << "until the next update";
  actor->update_scale();
  EXPECT_EQ(body_scale(*actor), std::make_pair(0.5f, 0.5f));
  EXPECT_EQ(actor->scale_factors.size(), 1u) << "the dropped factor leaves the list";
  // A holder that changes its value asks for the update.
  *half = 0.25f;
  actor->update_scale();
  EXPECT_EQ(body_scale(*actor), std::make_pair(0.25f, 0.25f));
  half.reset();
  actor->update_scale();
  EXPECT_EQ(body_scale(*actor), std::make_pair(1.0f, 1.0f));
  EXPECT_TRUE(actor->scale_factors.empty());
}

}  // namespace fades_test
