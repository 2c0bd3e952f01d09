// The knock-back part: a subject's flight, the chain of units it crashes
// into with their crash times, and the time the chain adds to the strike
// and the end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "parts_fixture.h"

namespace blow_test {

using namespace parts_fixture;

// Checks the knock-back part in its two phases: prepare works out the crash times of a pile-up and
// moves strike and end back, then compose turns the same subjects into slide, bump, turn, wait and
// sound calls. The user stands at (1, 5), off the subjects' paths, and each test fills in end
// areas, results and pile-ups before the part runs. The chain test must prepare first and hand the
// changed times on to compose, as the waits it expects equal the crash times prepare wrote.
class BlowPart : public PartsTest {
 protected:
  void SetUp() override {
    PartsTest::SetUp();
    act_by(unit_recipe_t{}.at({1, 5}));
  }

  // A set crash makes a segment end in a bump, seen as a step call, where a plain result gives a
  // move2 slide. Each call makes a fresh record because the subject or pile-up that takes it is
  // its sole owner.
  static std::unique_ptr<act::result_record_t> crash_record() {
    auto record = std::make_unique<act::result_record_t>();
    record->crash = 1;
    return record;
  }

  // Prepares the part with the times (strike 0.4, end 1.0); answers them.
  act::timing_t prepared(act::part_t& part) {
    // The part changes this local through the reference, while the crash times go into the
    // action's pile-ups and so outlast this call.
    act::timing_t times = times_of(0.4, 0.5, 0.6, 1.0, 1.0);
    act::context_t context(&screen);
    part.prepare(context, *action_, 0.0, times);
    return times;
  }
};

// The subject S slides from (1 1) to (4 1) and meets P1, which stood at
// (3 1), 0.8 of its way along; P1 crashes on to (5 1) and bumps P2, which
// stays on (5 1) and bumps in place.
TEST_F(BlowPart, AChainOfTwoPileUpsTimesEachCrashAndAddsItsTotal) {
  act::subject_t& s = add_subject(unit_recipe_t{}.at({1, 1}), 2);
  // An area is left, top, right, bottom with the far edges one past the last cell, so this is the
  // single cell (4, 1).
  s.area_after = {4, 1, 5, 2};
  auto p1_unit = bystander(unit_recipe_t{}.at({3, 1}));
  auto p2_unit = bystander(unit_recipe_t{}.at({5, 1}));
  s.pileup = act::pileup_t::make_shared(*p1_unit, 2, {3, 1, 4, 2}, {5, 1, 6, 2}, 0);
  s.pileup->main_result = crash_record();
  s.pileup->next = act::pileup_t::make_shared(*p2_unit, 2, {5, 1, 6, 2}, {5, 1, 6, 2}, 0);
  s.pileup->next->main_result = crash_record();
  act::subject_t& t = add_subject(unit_recipe_t{}.at({6, 4}), 2);
  t.turned = 6;

  const auto part = make_part(16, {0.1, true});
  // P1 is hit at 0.3 x 0.8 = 0.24. The bump hold of 0.15 and P1's flight of 0.245 bring P2's crash
  // to 0.635, and P2's own hold makes the 0.785 that strike and end gain.
  const act::timing_t times = prepared(*part);
  const act::pileup_t& p1 = *s.pileup;
  const act::pileup_t& p2 = *s.pileup->next;
  // P1: 3 cells x 0.1 s x 0.8.
  EXPECT_NEAR(p1.flight_time, 0.24, 1e-6);
  EXPECT_NEAR(p1.path_share, 0.8, 1e-6);
  EXPECT_NEAR(p1.crash_time, 0.24, 1e-6);
  EXPECT_NEAR(p1.second_time, 0.24 + 0.15 - 0.05 * 0.24, 1e-6);
  // P2: after P1's crash pause, P1's flight of 2 cells east (0.045 + 0.2).
  EXPECT_NEAR(p2.flight_time, 0.245, 1e-6);
  EXPECT_NEAR(p2.path_share, 1.0, 1e-6);
  EXPECT_NEAR(p2.crash_time, 0.635, 1e-6);
  EXPECT_NEAR(p2.second_time, 0.635 + 0.15 - 0.05 * 0.245, 1e-6);
  EXPECT_NEAR(times.strike, 0.4 + 0.785, 1e-6);
  EXPECT_NEAR(times.end, 1.0 + 0.785, 1e-6);
  EXPECT_EQ(times.react, 0.5) << "only strike and end move";

  compose(*part, 0.0, times);
  const std::string p1_id = std::to_string(p1.unit_id);
  const std::string p2_id = std::to_string(p2.unit_id);
  // S slides for 3 x 0.1 + 0.045 = 0.345 and, having no result of its own, does not bump. In each
  // step call the later time is the earlier one plus the 0.15 hold. T neither moves nor has a
  // result, so its set direction gives just a turn.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "move2(" + id(s) + ", (4 1), 2, false, 0.345)",
                         "wait_time(0.24)",
                         "play_se(\"sb005\", 1)",
                         "turn_actor(" + p1_id + ", 2, false, false)",
                         "step(" + p1_id + ", (5 1), 2, 2, 0.9, 0.245, 0.395, 0.1)",
                         "wait_time(0.635)",
                         "play_se(\"sb005\", 1)",
                         // Equal cells keep the direction P1 was pushed in.
                         "turn_actor(" + p2_id + ", 2, false, false)",
                         "step(" + p2_id + ", (5 1), 2, 2, 0.9, 0.045, 0.195, 0.1)",
                         "turn_actor(" + id(t) + ", 6, false, false)",
                     }));
}

TEST_F(BlowPart, ALoneSubjectTakesOneSegmentAndTheBumpHold) {
  struct row_t {
    const char* what;
    std::vector<arg_t> args;
    act::area4_t after;
    bool record;
    int32_t turned;
    double added;
  };
  const double root2 = std::sqrt(2.0);
  // A direction costs 0.045 s, times root 2 on a diagonal, then comes the way at 0.1 s a cell and
  // the 0.15 hold. The third argument swaps the way for its cube root, so 8 cells cost as much as
  // 2.
  const std::vector<row_t> rows{
      {"two cells east", {0.1}, {3, 2, 4, 3}, true, -1, 0.045 + 0.2 + 0.15},
      {"one diagonal", {0.1}, {2, 3, 3, 4}, true, -1, root2 * 0.045 + 0.1 * root2 + 0.15},
      {"cube root of 8 cells", {0.1, false, true}, {9, 2, 10, 3}, true, -1, 0.045 + 0.2 + 0.15},
      {"in place, turned east", {0.1}, {1, 2, 2, 3}, true, 2, 0.045 + 0.15},
      {"in place, no direction", {0.1}, {1, 2, 2, 3}, true, -1, 0.15},
      {"moved without a result", {0.1}, {3, 2, 4, 3}, false, -1, 0.0},
  };
  for (const row_t& row : rows) {
    // A new action for each row keeps the subjects of earlier rows out of the sum.
    act_by(unit_recipe_t{}.at({1, 5}));
    act::subject_t& s = add_subject(unit_recipe_t{}.at({1, 2}), 2);
    s.area_after = row.after;
    s.turned = row.turned;
    if (row.record) s.main_result = std::make_unique<act::result_record_t>();
    // An initializer list cannot be built from a vector at run time, so both argument counts are
    // spelled out; a row without exactly one argument must have three.
    const auto part = [&] {
      if (row.args.size() == 1) return make_part(16, {row.args[0]});
      return make_part(16, {row.args[0], row.args[1], row.args[2]});
    }();
    const act::timing_t times = prepared(*part);
    EXPECT_NEAR(times.strike - 0.4, row.added, 1e-6) << row.what;
    EXPECT_NEAR(times.end - 1.0, row.added, 1e-6) << row.what;
  }
}

TEST_F(BlowPart, ASegmentWithoutCrashSlidesAndACrashBumps) {
  act::subject_t& slid = add_subject(unit_recipe_t{}.at({1, 1}), 2);
  slid.area_after = {1, 3, 2, 4};  // two cells south
  slid.main_result = std::make_unique<act::result_record_t>();
  act::subject_t& crashed = add_subject(unit_recipe_t{}.at({4, 1}), 2);
  crashed.area_after = {5, 1, 6, 2};
  crashed.main_result = crash_record();
  // No pile-up needs crash times, so compose runs without prepare: two cells at 0.2 s plus 0.045
  // give 0.445, one cell gives 0.245.
  compose(*make_part(16, {0.2}), 0.0, times_of(0.4, 0.5, 0.6, 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "move2(" + id(slid) + ", (1 3), -1, false, 0.445)",
                         "step(" + id(crashed) + ", (5 1), 2, 2, 0.9, 0.245, 0.395, 0.1)",
                     }))
      << "without face-the-push no turn and no end facing";
}

}  // namespace blow_test
