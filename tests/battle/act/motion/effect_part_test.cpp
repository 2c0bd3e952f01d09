// The effect part: with its timing flag it times the action by the effect's
// phases from where it aims; it composes one travelling effect from the user
// towards the points its range names (the aim's centre, the targets, every
// subject, or a range's cells), only when no projectile hides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/logic/range/range_table.h"
#include "motion_fixture.h"

namespace effect_part_test {

using namespace motion_test;

constexpr int32_t kEffect = 5;
constexpr int32_t kFromOrigin = 0x40000;

using EffectTiming = MotionStage;

TEST_F(EffectTiming, ThePhasesSetReactRecoverFinishAndEnd) {
  struct case_t {
    const char* what;
    element_t at;  // the selector element before the part
    double g;
    double react, recover, finish;
  };
  // The part's offset is added to the effect's second and fourth figures: at 0.5, react is 0.5 +
  // 0.2 = 0.7 and finish is 0.5 + 1.5 = 2.0. At -1.0 the sum for finish would be 0.5, yet it stays
  // at the 1.0 that the stage set.
  const case_t cases[] = {
      {"at the start", {0x100, 0.0}, 0.3, 0.2, 0.8, 1.5},
      {"later: the negated second phase", {0x100, 0.5}, 0.3, 0.7, -0.3, 2.0},
      {"a negative phase at the start", {0x100, 0.0}, -0.2, 0.2, 0.2, 1.5},
      {"a negative phase a second early", {0x100, -1.0}, -0.2, -0.8, 0.3, 1.0},
  };
  for (const case_t& c : cases) {
    screen.effect_timings[7] = {0.9, 0.2, c.g, 1.5};
    // prepare() writes into the fixture's shared times, so they are put back after each row;
    // otherwise a row would start from the results of the one before.
    act::timing_t before = times;
    prepare({c.at, {kEffect, 7}});
    EXPECT_DOUBLE_EQ(times.react, c.react) << c.what;
    EXPECT_DOUBLE_EQ(times.recover, c.recover) << c.what;
    EXPECT_DOUBLE_EQ(times.finish, c.finish) << c.what;
    // The end starts at 1.0 and moves only when finish passes it.
    EXPECT_DOUBLE_EQ(times.end, std::max(1.0, c.finish)) << c.what;
    times = before;
  }
  EXPECT_EQ(screen.calls("effect_timing").front(), "7, (2 2 3 3), (2 2)")
      << "aimed from the user's start area";
}

TEST_F(EffectTiming, AimsFromTheOriginWithItsFlagAndNeedsTheTimingFlag) {
  action->origin_area = {4, 1, 6, 3};
  screen.effect_timings[7] = {0.0, 0.1, 0.1, 0.1};
  prepare({{kFromOrigin | kEffect, 7}});
  // The flag moves the aim and leaves the user's area as it was. The aim is the middle of the
  // cells covered: for x from 4 to 6 that is (4 + 6 - 1) / 2 = 4.5, and for y from 1 to 3 it is
  // 1.5.
  EXPECT_EQ(screen.calls("effect_timing"), std::vector<std::string>{"7, (2 2 3 3), (4.5 1.5)"});

  screen.records.clear();
  const act::timing_t before = times;
  // The fourth value is the timing flag. With false the effect's timing is not even asked for, and
  // the times keep the values they had.
  prepare({{kEffect, 7, 0x220000f1, false}});
  EXPECT_TRUE(screen.calls("effect_timing").empty());
  EXPECT_EQ(times.react, before.react);
  EXPECT_EQ(times.finish, before.finish);
}

// Adds a range table of its own to the stage, so that a range can name cells as well as the aim or
// the units.
class EffectCompose : public MotionStage {
 protected:
  // A range of two cells east of the aim, the same for every facing.
  void set_up_tables() override {
    pdlWriter w(pdlWriter::object_root);
    {
      auto range = w.open_keyed_object(std::to_string(kRowRange));
      auto pattern = range.open_keyed_array("1");
      pattern.put_uint(0);
      auto cells = pattern.open_array();
      // Two pairs of x and y steps, (1, 0) and (2, 0): from the aim (2 2) they give the cells (3
      // 2) and (4 2).
      for (int32_t v : {1, 0, 2, 0}) cells.put_int(v);
    }
    const std::vector<uint8_t> bytes = w.finish();
    file("btRange", std::string(bytes.begin(), bytes.end()));
    set_tables({});
    // Drops a table loaded earlier so that the next lookup reads the file just written. TearDown
    // does the same to keep this table out of later tests.
    plovik::battle::logic::free_range_table();
  }
  void TearDown() override {
    plovik::battle::logic::free_range_table();
    MotionStage::TearDown();
  }
  static constexpr int32_t kRowRange = 0x22000071;
};

TEST_F(EffectCompose, TheRangeChoosesTheEffectsFirstPoints) {
  action->system = mode_.get();
  action->origin_area = {4, 1, 6, 3};
  // Only the second subject is a target, which tells the ranges apart: one that takes every
  // subject gives (3 2) and (4 3), one that takes the targets gives just (4 3).
  target({1});
  struct case_t {
    int32_t flags;
    int32_t range;
    // With the origin flag the row range counts from the whole cell (4 1), giving (5 1) and (6 1),
    // although the aim itself is (4.5 1.5).
    std::string first;
  };
  // The user faces east (2) from (2 2); the subjects stand on (3 2) and (4 3).
  const case_t cases[] = {
      {0, 0x220000f1, "[(2 2)]"},
      {0, 0, "[(2 2)]"},
      {kFromOrigin, 0x220000f1, "[(4.5 1.5)]"},
      {0, 0x220000f4, "[]"},
      {0, 0x220000f6, "[]"},
      {0, 0x220000f7, "[]"},
      {0, 0x220000f3, "[(3 2) (4 3)]"},
      {0, 0x220000f8, "[(4 3)]"},
      {0, kRowRange, "[(3 2) (4 2)]"},
      {kFromOrigin, kRowRange, "[(5 1) (6 1)]"},
      {0, 0x22000072, "[]"},  // a range the table lacks
  };
  for (const case_t& c : cases) {
    screen.records.clear();
    compose({{c.flags | kEffect, 7, c.range}});
    // A range that gives no points still makes its one call, with an empty first list.
    EXPECT_EQ(screen.calls("effect_between"),
              std::vector<std::string>{"7, (2 2 3 3), 2, " + c.first + ", [(4 3)], []"})
        << std::hex << c.range << " flags " << c.flags;
  }
}

TEST_F(EffectCompose, TheTargetsCentresAreTakenAnewAndTheActionsPointsPassAsCells) {
  target({0, 1});
  // Points become whole cells: 1.5 is cut to 1, and NaN, which has no whole value, comes out as
  // the lowest 32-bit integer.
  action->effect_points = {{1.5f, 2.0f}, {std::numeric_limits<float>::quiet_NaN(), 3.0f}};
  compose({{kEffect, 9}});
  // Moving the area between two calls shows that the centre is not kept from the first: it becomes
  // (5 + 7 - 1) / 2 = 5.5 and (3 + 5 - 1) / 2 = 3.5.
  subject(0).area_before = {5, 3, 7, 5};
  compose({{kEffect, 9}});
  EXPECT_EQ(
      screen.calls("effect_between"),
      (std::vector<std::string>{"9, (2 2 3 3), 2, [(2 2)], [(3 2) (4 3)], [(1 2) (-2147483648 3)]",
                                "9, (2 2 3 3), 2, [(2 2)], [(5.5 3.5) (4 3)], [(1 2) (-2147483648 3)]"}));
}

TEST_F(EffectCompose, AProjectileShowsTheEffectOnlyWhenItVanishedOnAUnit) {
  target({0});
  action->projectile = std::make_shared<act::flight_t>();
  compose({{kEffect, 9}}, true);
  EXPECT_TRUE(screen.calls("effect_between").empty()) << "the figure lands: no effect";
  action->projectile->gone = act::flight_t::kHitUnit;
  compose({{kEffect, 9}}, true);
  action->projectile->gone = act::flight_t::kNoCell;
  compose({{kEffect, 9}}, true);
  // The flight still says kNoCell here, but without the flag it is not considered and the effect
  // shows. The records add up over the test, so the count goes 0, 1, 1, 2.
  compose({{kEffect, 9}}, false);
  EXPECT_EQ(screen.calls("effect_between").size(), 2u) << "hit a unit, and without the projectile flag";
}

}  // namespace effect_part_test
