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

TEST(MilestoneClock, StepsOfSixtiethsReachEveryMomentOnceDespiteRounding) {
  // Sixteen sixtieths summed one by one end at 0.26666…, from which the
  // step back gives exactly 0.25 while fifteen summed gave 0.24999…: 0.5 on
  // the doubled clock lies between the two and must still be reached once.
  for (double rate : {1.0, 2.0}) {
    SCOPED_TRACE(rate);
    milestone_clock_t clock(rate);
    double elapsed = 0;
    std::vector<int> reached(8, 0);
    for (int n = 0; n < 300; ++n) {
      const double step = n == 0 ? 0.0 : 1.0 / 60.0;
      elapsed += step;
      clock.advance(elapsed, step);
      for (size_t k = 0; k < reached.size(); ++k) reached[k] += clock.reaches(0.25 * rate * (k + 1));
    }
    EXPECT_EQ(reached, std::vector<int>(8, 1));
  }
  // An elapsed time set from outside is not taken for the step before.
  milestone_clock_t clock(2.0);
  clock.advance(0.0, 0.0);
  clock.advance(1.95, 0.1);
  EXPECT_TRUE(clock.reaches(3.8));
  EXPECT_FALSE(clock.reaches(3.6));
  EXPECT_NEAR(clock.start(), 3.7, 1e-12);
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
