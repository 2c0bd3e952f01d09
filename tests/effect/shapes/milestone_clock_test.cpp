// Milestones: a moment is reached in exactly the update that crosses it
// (e − dt < X ≤ e), on the plain clock and on a doubled one.
#include "effect/shapes/milestone_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/shapes/milestone_effect.h"

namespace milestone_clock_test {

struct milestone_case_t {
  const char* name;
  double rate;
  double x;
  std::vector<double> steps;
  // The index of the update in which x is reached, −1 for none.
  int reached_at;
};

TEST(MilestoneClock, AMomentIsReachedInTheOneUpdateThatCrossesIt) {
  const milestone_case_t cases[] = {
      {"inside a step", 1.0, 0.3, {0, 0.25, 0.25, 0.25}, 2},
      {"at the end of a step", 1.0, 0.5, {0, 0.25, 0.25, 0.25}, 2},
      {"at the start of a step belongs to the one before", 1.0, 0.25, {0, 0.25, 0.25}, 1},
      {"zero is never crossed by a first step of 0", 1.0, 0.0, {0, 0.25}, -1},
      {"past the last update", 1.0, 2.0, {0, 0.25, 0.25}, -1},
      {"doubled clock", 2.0, 0.5, {0, 0.125, 0.125, 0.125}, 2},
      {"doubled clock at 1 s is elapsed 0.5", 2.0, 1.0, {0, 0.25, 0.25, 0.25}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    milestone_clock_t clock(c.rate);
    double elapsed = 0;
    int reached = -1, times = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      elapsed += c.steps[i];
      clock.advance(elapsed, c.steps[i]);
      if (clock.reaches(c.x)) {
        reached = static_cast<int>(i);
        ++times;
      }
    }
    EXPECT_EQ(reached, c.reached_at);
    EXPECT_LE(times, 1);
  }
}

// Records which milestones each run saw on both clocks.
class probe_timeline_t : public CMilestoneEffect {
 public:
  probe_timeline_t() : CMilestoneEffect(16) {}
  bool step(double dt) {
    elapsed += dt;
    return Update(dt);
  }
  std::vector<int> seen;

 protected:
  bool Run(double) override {
    if (reaches(0.5)) seen.push_back(1);
    if (reaches_doubled(0.5)) seen.push_back(2);
    return elapsed < 0.5;
  }
};

TEST(MilestoneClock, TheTimelineAdvancesBothClocksBeforeItsRun) {
  probe_timeline_t timeline;
  EXPECT_TRUE(timeline.step(0.0));
  EXPECT_TRUE(timeline.step(0.25));   // doubled clock crosses 0.5
  EXPECT_FALSE(timeline.step(0.25));  // plain clock crosses 0.5
  EXPECT_EQ(timeline.seen, (std::vector<int>{2, 1}));
  EXPECT_EQ(timeline.doubled.now(), 1.0);
  EXPECT_EQ(timeline.doubled.step(), 0.5);
}

}  // namespace milestone_clock_test
