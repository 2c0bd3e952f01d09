// The timed opacity pulse: its rise, hold and fall, its clamp between 1 and
// the level, and its end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "fades_fixture.h"

namespace fades_test {

namespace {

// Plays timed opacity pulses on one figure, frame by frame, and compares its combined opacity with
// a table. The pulses run one after another on the same figure, so each has to drop its alpha
// factor and its core node before the next begins. A second test runs two pulses together to show
// that their factors multiply.
struct frame_t {
  double seconds;
  double expected;  // opacity after the frame
  // When false, the seconds go to a paused and then an inactive frame, and the opacity has to stay
  // as it was.
  bool live = true;
};

// The four numbers go to time_alpha in this order. The fall finishes at `end`, so with end 1.0 and
// fall 0.2 it starts at 0.8 s.
struct pulse_t {
  const char* name;
  double level, end, rise, fall;
  std::vector<frame_t> frames;
};

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

}  // namespace

using Pulse = FadesFixture;

TEST_F(Pulse, RisesHoldsFallsAndEnds) {
  // In the first case 0.05 s is a quarter of the rise, so opacity goes a quarter of the way from 1
  // to 0.5: 0.875. The frame that crosses into the fall, at 0.85 s, is still expected at the
  // level; the next, at 0.9 s, is halfway down the fall: 0.75.
  const std::vector<pulse_t> pulses = {
      {"to half and back",
       0.5,
       1.0,
       0.2,
       0.2,
       {{0.05, 0.875},
        {0.05, 0.75},
        {0.05, 0.625},
        {0.05, 0.5},
        {0.3, 0.5},
        {0.35, 0.5},
        {0.05, 0.75},
        {0.05, 0.875},
        {0.05, 1.0}}},
      {"brightens above 1",
       2.0,
       1.0,
       0.2,
       0.2,
       {{0.1, 1.5}, {0.1, 2.0}, {0.65, 2.0}, {0.05, 1.5}, {0.1, 1.0}}},
      {"an overshooting frame stays between 1 and the level",
       2.0,
       1.0,
       0.2,
       0.2,
       {{0.15, 1.75}, {0.15, 2.0}, {0.55, 2.0}, {0.3, 1.0}}},
      {"the same below 1", 0.25, 1.0, 0.2, 0.2, {{0.15, 0.4375}, {0.15, 0.25}, {0.55, 0.25}, {0.3, 1.0}}},
      {"without rise or fall time the level holds from the first frame",
       0.5,
       0.5,
       0,
       0,
       {{0.1, 0.5}, {0.3, 0.5}}},
      {"a level of 1 changes nothing", 1.0, 0.4, 0.2, 0.2, {{0.1, 1.0}, {0.2, 1.0}, {0.1, 1.0}}},
      {"paused and inactive frames count no time",
       0.5,
       1.0,
       0.2,
       0.2,
       {{0.05, 0.875}, {1.0, 0.875, false}, {0.05, 0.75}}},
      {"a level not given changes nothing", kNotGiven, 0.4, 0.2, 0.2, {{0.1, 1.0}, {0.2, 1.0}}},
  };
  for (const pulse_t& p : pulses) {
    SCOPED_TRACE(p.name);
    actor->time_alpha(p.level, p.end, p.rise, p.fall);
    // The factor is there before the first frame, even for a level of 1 or one not given; a count
    // of one also shows that the previous pulse left nothing.
    ASSERT_EQ(live_alpha_factors(*actor), 1u);
    double now = 0;
    for (const frame_t& frame : p.frames) {
      if (frame.live) now += frame.seconds;
      SCOPED_TRACE("at " + std::to_string(now) + " s");
      if (frame.live) {
        step(live(frame.seconds));
      } else {
        step(paused(frame.seconds));
        step(inactive(frame.seconds));
      }
      EXPECT_NEAR(opacity(*actor), frame.expected, 1e-6);
    }
    // Past its end the pulse lets its factor go and ends.
    step(live(2));
    step(live(2));
    EXPECT_EQ(live_alpha_factors(*actor), 0u);
    EXPECT_FLOAT_EQ(opacity(*actor), 1.0f);
    EXPECT_EQ(nodes_running(), 0u);
  }
}

TEST_F(Pulse, OverlappingPulsesMultiply) {
  actor->time_alpha(0.5, 1.0, 0.0, 0.0);
  actor->time_alpha(0.5, 2.0, 0.0, 0.0);
  step(live(0.1));
  EXPECT_FLOAT_EQ(opacity(*actor), 0.25f);
  // Brings the time to 1.3 s, between the two ends of 1.0 and 2.0.
  frames(12, 0.1);
  EXPECT_FLOAT_EQ(opacity(*actor), 0.5f) << "the shorter one has ended";
}

}  // namespace fades_test
