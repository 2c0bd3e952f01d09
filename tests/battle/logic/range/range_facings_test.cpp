// The facings of a range entry (turned, mirrored, for larger users), the
// straight-line subset and the union over all facings.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/geometry/area_geometry.h"
#include "range_document_fixture.h"

namespace range_test {

using namespace plovik::battle::logic;

// Puts an expected list into the order that range_cells returns, by y and then by x. Duplicates
// stay, so a cell that comes back twice still fails the comparison.
point_list_t sorted(point_list_t list) {
  std::sort(list.begin(), list.end(), plovik::battle::point_less);
  return list;
}

// Facings count clockwise in steps of 45 degrees from 0, north, with y growing downwards. Even
// facings come from the north list and odd ones from the north-east list. A quarter turn takes (x,
// y) to (size - 1 - y, x): at size 1 (0, -1) becomes (1, 0), at size 2 it becomes (2, 0). With
// kRangeMirrored, facing 3 flips only y, so (2, -1) becomes (2, 1) where a turn gives (1, 2).
TEST_F(RangeTableTest, FacingsTurnOrMirrorTheStoredPatterns) {
  serve(range_document_t()
            .pattern(1, 1, 0, {{0, -1, 0, -2}, {1, -1, 2, -1}})
            .pattern(2, 1, kRangeMirrored, {{0, -1, 0, -2}, {1, -1, 2, -1}})
            .pattern(3, 2, 0, {{0, -1, 1, -1}, {2, -1}})
            .pattern(4, 1, 0, {{0, -1, 1, -1, -1, -1, 0, 0}}));
  struct case_t {
    int32_t id, direction;
    point_list_t cells;
  } cases[] = {
      {1, 0, points({0, -2, 0, -1})},
      {1, 1, points({1, -1, 2, -1})},
      {1, 2, points({1, 0, 2, 0})},
      {1, 3, points({1, 1, 1, 2})},
      {1, 4, points({0, 1, 0, 2})},
      {1, 5, points({-1, 1, -2, 1})},
      {1, 6, points({-2, 0, -1, 0})},
      {1, 7, points({-1, -2, -1, -1})},
      // Bit 17: odd facings mirror the north-east list; even ones still turn.
      {2, 3, points({1, 1, 2, 1})},
      {2, 5, points({-2, 1, -1, 1})},
      {2, 7, points({-2, -1, -1, -1})},
      {2, 6, points({-2, 0, -1, 0})},
      // A 2x2 user turns about its own square.
      {3, 2, points({2, 0, 2, 1})},
      {3, 4, points({0, 2, 1, 2})},
      {3, 6, points({-1, 0, -1, 1})},
      {3, 3, points({2, 2})},
      {3, 5, points({-1, 2})},
      {3, 7, points({-1, -1})},
      // Two elements: the same cells for every facing, none without one.
      {4, 0, points({-1, -1, 0, -1, 1, -1, 0, 0})},
      {4, 5, points({-1, -1, 0, -1, 1, -1, 0, 0})},
      {4, -1, {}},
      {4, 8, {}},
      {1, -1, {}},
  };
  for (const case_t& c : cases) {
    // Size 2 is asked for throughout, and entries of size 1 are found by falling back. They still
    // turn about one cell, because the size of the entry counts and not the size asked for.
    const rangeinf_t* entry = find(c.id, 2);
    ASSERT_TRUE(entry);
    EXPECT_EQ(range_cells(*entry, 0, c.direction), sorted(c.cells)) << c.id << " facing " << c.direction;
  }
  // range_offsets adds to what the caller's list already holds and does not sort, unlike
  // range_cells.
  point_list_t appended{{9, 9}};
  range_offsets(appended, *find(4, 1), 0, 3);
  EXPECT_EQ(appended, points({9, 9, 0, -1, 1, -1, -1, -1, 0, 0})) << "appended as stored";
}

// A facing is derived when first asked for and written into the pattern set, even through a const
// entry. A reference with option 0 points to the same set, so it gets the result without deriving
// it.
TEST_F(RangeTableTest, DerivedFacingsAreKeptInTheSharedPatternSet) {
  serve(range_document_t().pattern(1, 1, 0, {{0, -1}, {}}).reference(2, 1, 1));
  const rangeinf_t& own = *find(1, 1);
  EXPECT_EQ(range_cells(own, 0, 4), points({0, 1}));
  EXPECT_EQ((*own.offsets->dirs)[4], points({0, 1}));
  EXPECT_EQ((*find(2, 1)->offsets->dirs)[4], points({0, 1})) << "the reference sees it";
  // The empty second list still makes this a direction table, so facing 3 has an empty source and
  // does not borrow from the north list.
  EXPECT_TRUE(range_cells(own, 0, 3).empty()) << "an empty north-east list derives nothing";
}

TEST_F(RangeTableTest, StraightLinesKeepTheRaysOfASquare) {
  std::vector<int32_t> square;
  for (int32_t y = -2; y <= 2; ++y)
    for (int32_t x = -2; x <= 2; ++x) square.insert(square.end(), {x, y});
  // The writer lambda holds square by reference, which works because serve() builds the bytes
  // before it returns.
  serve(range_document_t()
            .raw("1",
                 [&square](pdlWriter& w) {
                   auto a = w.open_keyed_array("1");
                   a.put_uint(0);
                   auto l = a.open_array();
                   for (int32_t v : square) l.put_int(v);
                 })
            .pattern(2, 1, 0, {{0, -1, 1, -2, 0, -2}, {1, -1, 2, -1}})
            .pattern(3, 1, 0, {{1, 2, 2, 1}}));
  const rangeinf_t& full = *find(1, 1);
  // Built row by row, so the list is already in the order of range_cells and needs no sorting.
  point_list_t rays;
  for (int32_t y = -2; y <= 2; ++y)
    for (int32_t x = -2; x <= 2; ++x)
      if (x == 0 || y == 0 || std::abs(x) == std::abs(y)) rays.push_back({x, y});
  ASSERT_EQ(rays.size(), 17u) << "eight rays of two cells and the user's cell";
  for (int32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(range_cells(full, 1, d), rays) << d;
    EXPECT_EQ(range_cells(full, 0, d).size(), 25u) << d;
  }
  // The filtered cells live in a set of their own, so asking for straight lines leaves the full
  // pattern as it was.
  ASSERT_TRUE(full.straight);
  EXPECT_NE(full.straight, full.offsets);
  EXPECT_EQ(full.offsets->base[1].size(), 25u) << "the entry's own set is untouched";
  EXPECT_EQ(range_union(full, 1).size(), 25u) << "without facings the union is the stored pattern";

  // A cell is on a straight line if x or y is 0 or both have the same magnitude. So (1, -2) drops
  // out of the north list and (2, -1) out of the north-east one, and the turned facing 4 lacks
  // (-1, 2) in the same way.
  const rangeinf_t& turned = *find(2, 1);
  EXPECT_EQ(range_cells(turned, 1, 0), points({0, -2, 0, -1}));
  EXPECT_EQ(range_cells(turned, 1, 1), points({1, -1}));
  EXPECT_EQ(range_cells(turned, 1, 4), points({0, 1, 0, 2}));
  EXPECT_EQ(range_cells(turned, 0, 4), points({0, 1, -1, 2, 0, 2}));

  // Neither (1, 2) nor (2, 1) lies on a ray, so the filter leaves nothing. The computed_empty mark
  // tells such a finished empty list from one not derived yet.
  const rangeinf_t& knight = *find(3, 1);
  EXPECT_TRUE(range_cells(knight, 1, 0).empty());
  EXPECT_TRUE(knight.straight->computed_empty[1]) << "emptied by the filter";
  EXPECT_EQ(range_union(knight, 1), points({1, 2, 2, 1})) << "without facings: the stored pattern";
  EXPECT_EQ(range_cells(knight, 0, 0), points({2, 1, 1, 2}));
}

TEST_F(RangeTableTest, UnionCoversEveryFacingOnceAndIsCached) {
  serve(range_document_t()
            .pattern(1, 1, 0, {{0, -1, 0, -2}, {1, -1}})
            .pattern(2, 1, 0, {{}, {}})
            .pattern(3, 1, 0, {{0, -1, 0, -1, 5, 5}}));
  // Two north cells and one north-east cell, each in four turns, make 4 * 2 + 4 * 1 = 12 cells.
  // The second argument also picks the base list that caches the union.
  const rangeinf_t& star = *find(1, 1);
  const point_list_t all = range_union(star, 0);
  EXPECT_EQ(all,
            sorted(points({0, -1, 0, -2, 1, -1, 1, 0, 2, 0, 1, 1, 0, 1, 0, 2, -1, 1, -1, 0, -2, 0, -1, -1})));
  EXPECT_EQ(star.offsets->base[0], all) << "cached in base list 0";
  EXPECT_EQ(range_union(star, 1),
            sorted(points({0, -1, 0, -2, 1, -1, 1, 0, 2, 0, 1, 1, 0, 1, 0, 2, -1, 1, -1, 0, -2, 0, -1, -1})));
  EXPECT_EQ(star.offsets->base[1].size(), 12u);

  // An empty union cannot be told from an unfilled cache by its length, so the mark records that
  // it has been worked out.
  const rangeinf_t& none = *find(2, 1);
  EXPECT_TRUE(range_union(none, 0).empty());
  EXPECT_TRUE(none.offsets->computed_empty[0]);
  EXPECT_TRUE(range_union(none, 0).empty());

  // For a single pattern the base list is the stored pattern itself and is returned unchanged, so
  // the repeated (0, -1) stays.
  EXPECT_EQ(range_union(*find(3, 1), 0), points({0, -1, 0, -1, 5, 5})) << "a single pattern as stored";
}

}  // namespace range_test
