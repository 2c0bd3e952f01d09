/*
 * Drives a body's advance with hand-made input states and reads what reached the recording holder.
 * One test looks at how a frame's time is split into steps, the other at frames whose running flag
 * is off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "body_fixture.h"
#include "core/nodes.h"
#include "puppet/body/puppet.h"

namespace advance_test {

using body_fixture::BodyFixture;

class BodyAdvance : public BodyFixture {};

TEST_F(BodyAdvance, ModelsAdvanceInStepsOfAtMostTwoHundredthsOfASecond) {
  struct case_t {
    int32_t kind;
    double dt;
    std::vector<double> steps;
  };
  // 0.05 over 0.02 is 2.5, rounded up to three equal steps; 0.021 gives two of 0.0105, and 0 still
  // gives one. Kinds 'S' and 'A' get the frame's time whole.
  const case_t cases[] = {
      {'M', 0.05, {0.05 / 3, 0.05 / 3, 0.05 / 3}},
      {'M', 0.02, {0.02}},
      {'M', 0.021, {0.0105, 0.0105}},
      {'M', 0.0, {0.0}},
      {'S', 0.05, {0.05}},
      {'A', 0.2, {0.2}},
  };
  for (const case_t& c : cases) {
    auto puppet = figure("UNIT\\STEPS", c.kind);
    plovik::inputter::state_t state;
    state.running = true;
    state.step = c.dt;
    state.elapsed = c.dt;
    puppet->body->advance(state);
    EXPECT_EQ(holder_of(*puppet).steps, c.steps) << static_cast<char>(c.kind) << " " << c.dt;
  }
}

TEST_F(BodyAdvance, FramesThatAreNotRunningAreIgnored) {
  auto puppet = figure("UNIT\\IDLE", 'M');
  auto pull = puppet->add_bias_factor(2.0f);
  plovik::inputter::state_t state;
  state.running = false;
  state.step = 0.05;
  *pull = 3.0f;
  puppet->body->advance(state);
  EXPECT_TRUE(holder_of(*puppet).steps.empty());
  EXPECT_EQ(puppet->body->depth_bias, 2.0f);

  // A running frame refreshes the depth bias first.
  state.running = true;
  puppet->body->advance(state);
  EXPECT_EQ(puppet->body->depth_bias, 3.0f);
}

}  // namespace advance_test
