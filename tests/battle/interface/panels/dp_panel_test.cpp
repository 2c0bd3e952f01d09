/*
 * Checks the DP gauge panel: how a threshold table becomes an overlay picture, a row of segments
 * and a maximum, and how a value then fills the segments and turns into a number. Each test gives
 * the panel a table through rebuild first, since the maximum comes from it, then sends values
 * through the counter and reads back picture ids, ranges and alphas. A parameterised suite varies
 * the one configuration entry that scales the number.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/panels_fixture.h"
#include "core/core.h"
#include "data/queries.h"
#include "plib/pre_shared.h"
#include "widget/image_box.h"

namespace dp_panel_test {

using namespace plovik::Interface;
using namespace panels_fixture;
using plovik::pre_shared::make_pre_shared;

// Each call makes a new object, so a rebuild that reports no change for an equal list has compared
// contents, not addresses.
std::shared_ptr<const plovik::info::devilinf_t> table_of(std::vector<std::pair<int32_t, int32_t>> levels) {
  auto table = std::make_shared<plovik::info::devilinf_t>();
  table->levels = std::move(levels);
  return table;
}

class DpPanelTest : public PanelsTest {
 protected:
  std::shared_ptr<dp_drawer_t> panel(double loss = 1.0) { return make_pre_shared<dp_drawer_t>(core(), loss); }
  // What the cockpit does with a DP value: the panel's shown value, jumped to.
  static void show(dp_drawer_t& dp, int32_t value) {
    // No frame is run here, so redraw has to carry the jumped value on to the segments and the
    // number.
    dp.counter.set(dp.shown_value(value), true);
    dp.redraw();
  }
};

TEST_F(DpPanelTest, ThresholdsMakeUpToThreeSegments) {
  struct segment_t {
    int32_t image;
    double from, to;
  };
  struct case_t {
    std::vector<std::pair<int32_t, int32_t>> levels;
    int32_t overlay;
    std::vector<segment_t> segments;
    int32_t maximum;
  };
  // The first row has four levels but stops at three segments, so 40 is dropped and the maximum is
  // 30. The overlay id is 1199 plus the segment count, and the segment ids run on from count to
  // count: 1203, then 1204 and 1205, then 1206 to 1208.
  const std::vector<case_t> cases = {
      {{{10, 1}, {20, 2}, {30, 3}, {40, 4}}, 1202, {{1206, 0, 10}, {1207, 10, 20}, {1208, 20, 30}}, 30},
      {{{25, 1}}, 1200, {{1203, 0, 25}}, 25},
      // Unordered and repeated entries count once each, in threshold order.
      {{{20, 2}, {10, 1}, {20, 2}}, 1201, {{1204, 0, 10}, {1205, 10, 20}}, 20},
  };
  for (const case_t& c : cases) {
    auto dp = panel();
    EXPECT_TRUE(dp->rebuild(table_of(c.levels)));
    EXPECT_EQ(dp->mode, 1);
    EXPECT_EQ(image_of(*dp->base), 1107);
    EXPECT_EQ(image_of(*dp->overlay), c.overlay);
    // Fatal, because the loop indexes the panel's segments by the expected count.
    ASSERT_EQ(dp->segments.size(), c.segments.size());
    for (size_t i = 0; i < c.segments.size(); ++i) {
      EXPECT_EQ(image_of(*dp->segments[i]), c.segments[i].image);
      EXPECT_EQ(dp->segments[i]->range.minimum, c.segments[i].from);
      EXPECT_EQ(dp->segments[i]->range.maximum, c.segments[i].to);
      EXPECT_EQ(dp->segments[i]->position, D3DXVECTOR2(65, 16));
    }
    EXPECT_EQ(dp->maximum, c.maximum);
    ASSERT_TRUE(dp->number);
    // The same table again changes nothing.
    EXPECT_FALSE(dp->rebuild(table_of(c.levels)));
  }
}

TEST_F(DpPanelTest, NewThresholdsOfTheSameCountRebuildTheSegments) {
  auto dp = panel();
  dp->rebuild(table_of({{10, 1}, {20, 2}}));
  // Both tables hold two levels, so a comparison of counts alone would miss this change.
  EXPECT_TRUE(dp->rebuild(table_of({{15, 1}, {50, 2}})));
  ASSERT_EQ(dp->segments.size(), 2u);
  EXPECT_EQ(dp->segments[1]->range.maximum, 50.0);
  EXPECT_EQ(dp->maximum, 50);
}

TEST_F(DpPanelTest, AnEmptyTableShowsTheBareBaseAndZero) {
  auto dp = panel();
  // Starting from a filled table makes the empty one remove a segment and the number, not merely
  // never create them.
  dp->rebuild(table_of({{10, 1}}));
  EXPECT_TRUE(dp->rebuild(table_of({})));
  EXPECT_EQ(dp->mode, -1);
  EXPECT_EQ(image_of(*dp->base), 1108);
  EXPECT_TRUE(dp->segments.empty());
  EXPECT_FALSE(dp->number);
  EXPECT_EQ(dp->maximum, 0);
  show(*dp, 70);
  EXPECT_EQ(dp->counter.shown(), 0);
  EXPECT_EQ(dp->base->alpha, 1.0);
}

TEST_F(DpPanelTest, AValueAboveTheMaximumShowsTheMaximum) {
  auto dp = panel(0.5);
  dp->rebuild(table_of({{10, 1}, {20, 2}, {30, 3}}));
  show(*dp, 95);
  for (const auto& segment : dp->segments) {
    // Each segment is handed the whole clamped value, not its share of it. For the 0 to 10 segment
    // 30 lies past the end, so the fill is only required to be at least 1.
    EXPECT_EQ(segment->value, 30.0);
    EXPECT_GE(segment->fill(), 1.0);
    EXPECT_EQ(segment->alpha, 0.5);
  }
  EXPECT_EQ(number_of(*dp->number), 30);  // 30 x 100 / 100
  EXPECT_EQ(dp->number->alpha, 0.5);
  show(*dp, -8);
  EXPECT_EQ(dp->segments[0]->fill(), 0.0);
}

TEST_F(DpPanelTest, ARunningValueRedrawsAsItCounts) {
  auto dp = panel();
  dp->rebuild(table_of({{100, 1}}));
  show(*dp, 0);
  dp->counter.set(dp->shown_value(80), false);
  frames(1);
  const double early = dp->segments[0]->value;
  EXPECT_GT(early, 0.0);
  EXPECT_LT(early, 80.0);
  frames(120);
  EXPECT_EQ(dp->segments[0]->value, 80.0);
  EXPECT_EQ(number_of(*dp->number), 80);
}

// The divisor comes from the configuration.
class DpDivisorTest : public DpPanelTest, public ::testing::WithParamInterface<std::pair<int, int32_t>> {
 protected:
  void configure() override {
    // configure runs before the harness is built. For kAbsent no file is written at all, which is
    // a different case from an entry 40 that holds 0.
    if (GetParam().first != kAbsent) file("btConfig", config_document({{40, GetParam().first}}));
  }

 public:
  static constexpr int kAbsent = -1000;
};

TEST_P(DpDivisorTest, TheNumberIsAPercentOfTheDivisor) {
  auto dp = panel();
  // A threshold of 500 keeps 300 below the maximum, so only the divisor shapes the number.
  dp->rebuild(table_of({{500, 1}}));
  show(*dp, 300);
  EXPECT_EQ(number_of(*dp->number), GetParam().second);
}

// 300 DP: a divisor of 50 shows 600; none, 0 or a negative one count as 100.
INSTANTIATE_TEST_SUITE_P(Divisors, DpDivisorTest,
                         ::testing::Values(std::pair{50, 600}, std::pair{100, 300}, std::pair{0, 300},
                                           std::pair{-5, 300}, std::pair{DpDivisorTest::kAbsent, 300}));

}  // namespace dp_panel_test
