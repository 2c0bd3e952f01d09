/*
 * Drives a TweenRecord by hand with chosen time steps and checks the progress it returns. A step
 * is set up, its first Progress call only starts the clock, and later calls add their time and
 * return the elapsed share of the duration, bent by the curve. The scenario's skip mode and the
 * running StepTimeTotal are shared state, so both are reset before each test.
 */
#include "script/scene/tween_record.h"

#include <gtest/gtest.h>

#include "script/scenario_state.h"

namespace tween_record_test {

class TweenRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scenario() = ScenarioRunState{};
    StepTimeTotal() = 0;
  }
  void TearDown() override { Scenario() = ScenarioRunState{}; }
};

TEST_F(TweenRecordTest, EasingShapesTheProgress) {
  struct row_t {
    int32_t curve;
    float t;
    float expected;
  };
  // The rows fit t / (t + (1 - t) * (1 + curve)): curve 3 at 0.5 gives 0.5 / 2.5 = 0.2. A negative
  // curve mirrors it, so -1 at 0.25 is 1 - 0.6 = 0.4.
  const row_t rows[] = {
      {0, 0.5f, 0.5f},  {1, 0.5f, 1.0f / 3.0f}, {-1, 0.5f, 2.0f / 3.0f}, {1, 0.0f, 0.0f},  {1, 1.0f, 1.0f},
      {-1, 0.0f, 0.0f}, {-1, 1.0f, 1.0f},       {3, 0.5f, 0.2f},         {-3, 0.5f, 0.8f}, {-1, 0.25f, 0.4f},
  };
  for (const row_t& row : rows) {
    EXPECT_NEAR(EaseProgress(row.curve, row.t), row.expected, 1e-5f)
        << "curve " << row.curve << " t " << row.t;
  }
}

TEST_F(TweenRecordTest, FirstCallOnlyStartsTheClock) {
  TweenRecord step;
  step.Setup(2, 0, 1.0, 0.0f, 0.0f);
  // The first 0.25 is swallowed, so 1.0 is reached on the fifth call; the final 5.0 must not push
  // elapsed past the duration.
  const double dts[] = {0.25, 0.25, 0.25, 0.25, 0.25, 5.0};
  const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
  for (size_t i = 0; i < std::size(dts); ++i) EXPECT_FLOAT_EQ(step.Progress(dts[i]), expected[i]) << i;
  EXPECT_DOUBLE_EQ(step.elapsed, 1.0);
  // A restart begins again from nothing.
  EXPECT_FLOAT_EQ(step.Progress(-1), 0.0f);
  // After the negative step this 0.5 only starts the clock again; the next one counts.
  EXPECT_FLOAT_EQ(step.Progress(0.5), 0.0f);
  EXPECT_FLOAT_EQ(step.Progress(0.5), 0.5f);
}

TEST_F(TweenRecordTest, CurvedStepAtItsMiddle) {
  struct row_t {
    int32_t curve;
    float expected;
  };
  for (const row_t row : {row_t{1, 1.0f / 3.0f}, row_t{-1, 2.0f / 3.0f}}) {
    TweenRecord step;
    step.Setup(4, row.curve, 2.0, 0.0f, 0.0f);
    step.Progress(0);
    EXPECT_NEAR(step.Progress(1.0), row.expected, 1e-5f) << row.curve;
  }
}

TEST_F(TweenRecordTest, SetUpStatesDurationsAndTheTotal) {
  struct row_t {
    double duration;
    int32_t state;
    double stored;
  };
  // The sign picks the state: a positive duration also waits, a negative one is stored as its
  // magnitude without waiting. The total grows 2, 4, 4.
  const row_t rows[] = {
      {2.0, kStepActive | kStepWait, 2.0}, {-2.0, kStepActive, 2.0}, {0.0, kStepActive, 0.0}};
  double total = 0;
  for (const row_t& row : rows) {
    TweenRecord step;
    step.name = "old";
    step.SetupValue(4, 3.0f, row.duration);
    EXPECT_EQ(step.state, row.state) << row.duration;
    EXPECT_DOUBLE_EQ(step.duration, row.stored);
    EXPECT_EQ(step.curve, 0);
    EXPECT_EQ(step.second, 0.0f);
    EXPECT_TRUE(step.name.empty());
    total += row.stored;
    EXPECT_DOUBLE_EQ(StepTimeTotal(), total);
  }
}

TEST_F(TweenRecordTest, ZeroDurationAndSkippingCompleteAtOnce) {
  TweenRecord instant;
  instant.SetupValue(4, 0.0f, 0.0);
  EXPECT_FLOAT_EQ(instant.Progress(0.0), 1.0f);

  TweenRecord step;
  step.Setup(2, 0, 4.0, 0.0f, 0.0f);
  step.Progress(0);
  step.Progress(1.0);
  Scenario().skip_mode = true;
  // Skipping reports completion but leaves elapsed at 1.0, so the next second gives 2 of 4.
  EXPECT_FLOAT_EQ(step.Progress(1.0), 1.0f);
  EXPECT_DOUBLE_EQ(step.elapsed, 1.0);  // the clock does not move while skipping
  Scenario().skip_mode = false;
  EXPECT_FLOAT_EQ(step.Progress(1.0), 0.5f);
}

TEST_F(TweenRecordTest, InitClearsEverything) {
  TweenRecord step;
  step.Setup(9, 3, 2.0, 1.0f, 2.0f);
  step.name = "x";
  step.extra = 7;
  step.Progress(0);
  step.Init();
  EXPECT_EQ(step.state, 0);
  EXPECT_EQ(step.kind, 0u);
  EXPECT_EQ(step.extra, 0u);
  EXPECT_EQ(step.started, 0);
  EXPECT_DOUBLE_EQ(step.duration, 0.0);
  EXPECT_TRUE(step.name.empty());
}

}  // namespace
