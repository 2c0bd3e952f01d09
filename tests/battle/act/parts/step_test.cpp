// The step part: which figures step by the row code's bits, how far and how
// high, for how long, and that the user's main motion loses its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/warp.h"
#include "parts_fixture.h"

namespace step_test {

using namespace parts_fixture;

// Checks the step part by reading the step calls that compose leaves on the recording screen. The
// user at (3, 3) has one subject of grade 1 and one of grade 2 beside it, so the flag bits can
// pick each group apart. Row arguments then vary hop, times, end base and distance, and the last
// number of each step call shows the resulting hold. Preparing only marks the timing; it makes no
// calls.
class StepPart : public PartsTest {
 protected:
  void SetUp() override {
    PartsTest::SetUp();
    act_by(unit_recipe_t{}.at({3, 3}).facing(2));
    weak_ = &add_subject(unit_recipe_t{}.at({4, 3}), 1);
    strong_ = &add_subject(unit_recipe_t{}.at({4, 4}), 2);
  }

  // The unit ids that stepped, in order.
  std::vector<std::string> steppers() const {
    std::vector<std::string> out;
    // The search starts at position 0, so it matches only a call that begins with the name; the id
    // runs from there to the first comma.
    for (const std::string& call : calls())
      if (call.rfind("step(", 0) == 0) out.push_back(call.substr(5, call.find(',') - 5));
    return out;
  }

  act::subject_t* weak_ = nullptr;
  act::subject_t* strong_ = nullptr;
};

TEST_F(StepPart, FlagBitsChooseTheUserAndTheSubjectGroups) {
  // Bit 0x400000 brings in the weak subject, and 0x10000 adds the strong one only together with
  // it: 0x10000 alone still gives just the user. With 0x400000 set, the user needs its own bit
  // 0x200000.
  struct row_t {
    int32_t flags;
    bool user, weak, strong;
  };
  // The user also steps whenever the subject bit is clear.
  const std::vector<row_t> rows{{0, true, false, false},       {0x200000, true, false, false},
                                {0x10000, true, false, false}, {0x400000, false, true, false},
                                {0x410000, false, true, true}, {0x600000, true, true, false},
                                {0x610000, true, true, true}};
  for (const row_t& row : rows) {
    std::vector<std::string> expected;
    if (row.user) expected.push_back(user_id());
    if (row.weak) expected.push_back(id(*weak_));
    if (row.strong) expected.push_back(id(*strong_));
    const auto part = make_part(1, {}, row.flags);
    compose(*part, 0.0, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
    EXPECT_EQ(steppers(), expected) << std::hex << row.flags;
  }
}

TEST_F(StepPart, UserStepsForwardWithTheWarpAndSubjectsBackHoldingUntilTheEndBase) {
  // hop 0.5, out 0.2, time 0.1, end base 2 (late), distance 0.6.
  const auto part = make_part(1, {0.5, 0.2, 0.1, 2, 0.6}, 0x600000);
  // Without a warp the fifth value of the user's step would read null, as it does for the subject.
  action_->user.warp = std::make_shared<plovik::Interface::warp_t>();
  // late 0.5 + 0.1 = 0.6, before the end: the hold is 0.6 - part time 0.2.
  compose(*part, 0.2, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "step(" + user_id() + ", (3 3), 2, 0.5, set, 0.6, 0.2, 0.4)",
                         "wait_time(0.1)",
                         "step(" + id(*weak_) + ", (4 3), 6, 0.5, null, 0.6, 0.2, 0.4)",
                     }));
  // A record's queue stays 0 until its command starts. Once the base nodes end, both steps are
  // running while the pause still waits, so the subject's step does not wait for the pause.
  screen.finish_started();
  screen.advance();
  EXPECT_EQ(record(0).queue, 'a');
  EXPECT_EQ(record(1).queue, 0) << "the pause follows the user's step";
  EXPECT_EQ(record(2).queue, 'a');
}

// The hold is the base time plus the offset, capped at the end, less the part time, and not below
// 0. Base 3 with 0.1 ends at 0.8 and holds 0.7; base 9 with 0.5 would pass the end, so it stops at
// 0.9 and holds 0.8. Base 0 counts from the end: 0.9 - 0.2 - 0.1 = 0.6.
TEST_F(StepPart, EndBasesAndTheEndCapGiveTheHold) {
  struct row_t {
    int32_t base;
    double time;
    std::string hold;
  };
  // strike 0.3, react 0.4, recover 0.7 (late 0.7, late gap 0.3), end 0.9;
  // the part runs at 0.1.
  const std::vector<row_t> rows{{1, 0.0, "0.6"},  {2, 0.0, "0.6"}, {3, 0.1, "0.7"}, {4, 0.0, "0.8"},
                                {0, -0.2, "0.6"}, {9, 0.5, "0.8"}, {1, -1.0, "0"}};
  for (const row_t& row : rows) {
    const auto part = make_part(1, {0.0, 0.1, row.time, row.base}, 0x200000);
    compose(*part, 0.1, times_of(0.3, 0.4, 0.7, 0.9, 0.9));
    const std::vector<std::string> made = calls();
    ASSERT_FALSE(made.empty());
    const std::string& call = made.front();
    // The hold is the last argument, so the text after the final separator is compared, closing
    // bracket included.
    EXPECT_EQ(call.substr(call.rfind(", ") + 2), row.hold + ")")
        << "base " << row.base << " time " << row.time;
  }
}

// The plain weak subject is the measure: size 2 doubles the hop and adds 0.5 to the distance,
// while the sides value 0x04 makes the hop 1.5 times as high and leaves the distance at 0.45.
TEST_F(StepPart, LargeUnitsAndWideTypesStrideFurther) {
  act::subject_t& large = add_subject(unit_recipe_t{}.size(2).at({6, 1}), 1);
  act::subject_t& wide = add_subject(unit_recipe_t{}.at({6, 5}).sides(0, 0x04), 1);
  const auto part = make_part(1, {1.0, 0.1, 0.25, 1, 0.45}, 0x400000);
  compose(*part, 0.0, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "step(" + id(*weak_) + ", (4 3), 6, 1, null, 0.45, 0.1, 0.75)",
                         "step(" + id(large) + ", (6 1), 6, 2, null, 0.95, 0.1, 0.75)",
                         "step(" + id(wide) + ", (6 5), 6, 1.5, null, 0.45, 0.1, 0.75)",
                     }));
}

TEST_F(StepPart, PrepareTakesTheMainMotionsLengthAndAProjectileComposesNothing) {
  const auto part = make_part(1, {});
  act::timing_t times = times_of(0.3, 0.4, 0.5, 1.0, 1.0);
  act::context_t context(&screen);
  part->prepare(context, *action_, 0.0, times);
  EXPECT_EQ(times.no_length, 1);
  EXPECT_EQ(times.strike, 0.3) << "no time moves";
  // The last argument marks a projectile, which silences even the user's step that flags of 0
  // would give.
  compose(*part, 0.0, times, true);
  EXPECT_TRUE(calls().empty());
}

TEST_F(StepPart, MissingArgumentsTakeTheirDefaults) {
  // hop 0, out 0.1, time 0.25 after end base 1 (react + late gap = 0.5),
  // distance 0.45.
  compose(*make_part(1, {}), 0.0, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
  EXPECT_EQ(calls().front(), "step(" + user_id() + ", (3 3), 2, 0, null, 0.45, 0.1, 0.75)");
}

}  // namespace step_test
