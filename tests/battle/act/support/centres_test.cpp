// The cached centre of a start area and the collectors that gather centres,
// points and spots of presentation units for the effect commands.
#include "battle/act/support/centres.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/battle_fixture.h"

namespace centres_test {

namespace act = plovik::battle::act;
using act::area4_t;
using act::float_point_t;

// What the collectors read of a presentation unit.
struct unit_t {
  // Spots carry this id as int32_t, so the tests cast it before comparing.
  act::unit_id unit_id = 0;
  // flagged_centres takes the unit with 0x02 and passes over those with 0x01 and 0.
  int32_t flags = 0;
  // The centre collectors work from this area; spots_after takes the other one, so the two must
  // differ for a mix-up to show.
  area4_t start_area{};
  area4_t area{};
  // Collected centres are pointers into this cache, so a unit has to stay in place for as long as
  // they are used.
  act::centre_cache_t centre;
};

constexpr int kUnset = INT_MIN;     // 0x80000000
constexpr int kOpen = INT_MIN + 1;  // 0x80000001, an open end
// A NaN is unequal even to itself, so the tests compare its bit pattern instead of its value.
constexpr uint32_t kQuietNaN = 0x7FC00000u;

// The expected value of one axis: a number, or NaN.
struct axis_t {
  // When true, value is not looked at.
  bool nan;
  float value;
};
constexpr axis_t nan_axis{true, 0};
constexpr axis_t at(float value) { return {false, value}; }

void expect_axis(float actual, axis_t expected, const char* what) {
  if (expected.nan) {
    EXPECT_EQ(std::bit_cast<uint32_t>(actual), kQuietNaN) << what;
  } else {
    EXPECT_EQ(actual, expected.value) << what;
  }
}

// An area lists x0, z0, x1, z1 with the ends one past the last cell, so the middle is (start + end
// - 1) / 2: x from 3 to 6 gives (3 + 6 - 1) / 2 = 4, and x from 3 to 5 gives 3.5. An unset or open
// end spoils its own axis and leaves the other one a number.
TEST(AreaCentre, OneCellAreasTakeTheStartLongerOnesTheMiddleUnsetOrOpenEndsNaN) {
  const struct {
    const char* name;
    area4_t area;
    axis_t x, z;
  } cases[] = {
      {"one cell wide", {3, 5, 4, 6}, at(3), at(5)},    {"three cells", {3, 5, 6, 8}, at(4.0f), at(6.0f)},
      {"two cells", {3, 5, 5, 7}, at(3.5f), at(5.5f)},  {"negative", {-4, -2, -2, -1}, at(-3.5f), at(-2)},
      {"x0 unset", {kUnset, 5, 4, 6}, nan_axis, at(5)}, {"x1 open", {3, 5, kOpen, 6}, nan_axis, at(5)},
      {"x1 unset", {3, 5, kUnset, 6}, nan_axis, at(5)}, {"z0 unset", {3, kUnset, 4, 6}, at(3), nan_axis},
      {"z1 open", {3, 5, 4, kOpen}, at(3), nan_axis},   {"wholly unset", area4_t{}, nan_axis, nan_axis},
  };
  for (const auto& c : cases) {
    // A new cache for each case, since a used one would keep the centre of the case before.
    act::centre_cache_t cache;
    const float_point_t* centre = cache.of(c.area);
    ASSERT_EQ(centre, &cache.point) << c.name;
    expect_axis(centre->x, c.x, c.name);
    // The point's y holds the centre along z.
    expect_axis(centre->y, c.z, c.name);
  }
}

TEST(AreaCentre, IsWorkedOutOnceAndStartsAtZero) {
  act::centre_cache_t cache;
  EXPECT_EQ(cache.point.x, 0.0f);
  EXPECT_EQ(cache.point.y, 0.0f);
  EXPECT_EQ(cache.ready, 0);
  cache.of({3, 5, 6, 8});
  EXPECT_EQ(cache.ready, 1);
  // Worked out afresh, this one-cell area would give 10 and 10, so 4 and 6 can come only from the
  // first call.
  const float_point_t* again = cache.of({10, 10, 11, 11});
  EXPECT_EQ(again->x, 4.0f) << "a snapshot's area never changes: the first centre stays";
  EXPECT_EQ(again->y, 6.0f);
}

class Collectors : public ::testing::Test {
 protected:
  // The start areas have their centres at (1, 1), (4, 6) and (7, 7), and each area after lies one
  // cell away, so the numbers tell which area was read.
  unit_t player{11, 0x01, {1, 1, 2, 2}, {2, 1, 3, 2}, {}};
  unit_t valet{12, 0x02, {3, 5, 6, 8}, {4, 5, 7, 8}, {}};
  unit_t other{13, 0x00, {7, 7, 8, 8}, {7, 6, 8, 7}, {}};
  std::vector<unit_t*> units{&player, &valet, &other};
};

TEST_F(Collectors, CentresPointIntoEachUnitsCacheTheFlaggedOnesOnlyValets) {
  act::centres_t out{nullptr};  // appended to, not replaced
  act::flagged_centres(out, units);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], &valet.centre.point);
  EXPECT_EQ(out[1]->x, 4.0f);
  EXPECT_EQ(player.centre.ready, 0) << "an unflagged unit's centre is not worked out";

  out.clear();
  EXPECT_EQ(&act::centres(out, units), &out);
  // Compares addresses, so a centre that was copied elsewhere would fail even with the right
  // numbers.
  EXPECT_EQ(out, (act::centres_t{&player.centre.point, &valet.centre.point, &other.centre.point}));
  EXPECT_EQ(out[0]->x, 1.0f);
  // The area after would give 6 here.
  EXPECT_EQ(out[2]->y, 7.0f) << "from the start area, not the area after";

  // The collector also takes a span of units held by value; the pointers then lead into the array
  // itself, which must not be resized while they are in use.
  std::vector<unit_t> array(2);
  array[0].start_area = {0, 0, 3, 1};
  out.clear();
  act::centres(out, std::span<unit_t>(array));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], &array[0].centre.point);
  EXPECT_EQ(out[0]->x, 1.0f);
}

TEST_F(Collectors, SpotsTakeEachUnitAtTheGivenAreaOrItsAreaAfter) {
  std::vector<act::spot_t> spots;
  act::spots_in_area(spots, units, {9, 9, 10, 10});
  // Appends behind the three spots already there, hence six in all, with the same unit three
  // places further on.
  act::spots_after(spots, units);
  ASSERT_EQ(spots.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spots[i].unit, static_cast<int32_t>(units[i]->unit_id));
    EXPECT_EQ(spots[i].area, (area4_t{9, 9, 10, 10}));
    EXPECT_EQ(spots[i + 3].unit, static_cast<int32_t>(units[i]->unit_id));
    EXPECT_EQ(spots[i + 3].area, units[i]->area);
  }
}

TEST(PointCollectors, CellsBecomeFloatPointsWithNaNForUnsetAndPointersKeepTheirPoints) {
  const std::vector<plovik::horizontal_t<int>> cells{{2, 3}, {kUnset, 4}, {-1, kUnset}};
  std::vector<float_point_t> points;
  act::cell_points(points, cells);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, 2.0f);
  EXPECT_EQ(points[0].y, 3.0f);
  EXPECT_TRUE(std::isnan(points[1].x));
  EXPECT_EQ(points[1].y, 4.0f);
  EXPECT_EQ(points[2].x, -1.0f);
  EXPECT_TRUE(std::isnan(points[2].y));

  act::centres_t pointers;
  // The pointers lead into points, so that vector must not grow or go away before they are
  // compared.
  act::point_pointers(pointers, points);
  EXPECT_EQ(pointers, (act::centres_t{&points[0], &points[1], &points[2]}));
}

class StrongSubjects : public battle_fixture::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"####", "#11#", "####"}));
  }
};

TEST_F(StrongSubjects, AreTheSubjectsOfResultGradeTwoOrMoreInSubjectOrder) {
  // One unit serves all five subjects, so nothing but the grade can decide which are taken.
  auto unit = put_unit(battle_fixture::unit_recipe_t{}.at({1, 1}));
  act::subjects_t subjects;
  for (const int32_t grade : {2, 0, 3, 1, 2}) {
    subjects.emplace_back(*unit);
    subjects.back().hit = grade;
  }
  // Addresses are taken once the subjects are complete, as adding more could move them.
  std::vector<act::subject_t*> out;
  act::strong_subjects(out, subjects);
  EXPECT_EQ(out, (std::vector<act::subject_t*>{&subjects[0], &subjects[2], &subjects[4]}));
}

}  // namespace centres_test
