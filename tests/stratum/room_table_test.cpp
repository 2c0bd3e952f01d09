// The room table's lookups and the two grid sources: which row an id finds,
// which draws each choice takes from the floor's engine, the rectangle's
// cells, and the errors a fill raises.
#include "stratum/source/room_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "plib/uniform_word.h"
#include "rogue_checks.h"
#include "stratum/source/map_fill.h"

namespace stratum_test {
namespace {

using data_test::record_t;
using plovik::data::room_layout;
using plovik::stratum::cell_t;
using plovik::stratum::engine128_t;

// A row whose rectangle width tells it apart.
record_t row(int32_t id, int32_t mark, std::vector<int32_t> params = {}) {
  // The height is the mark plus 100, so a mark of 9 gives 9 x 109 and swapped sides would show. A
  // mark must not be 0, which find returns for no row.
  record_t r(room_layout{}, id);
  for (size_t n = 0; n < params.size(); ++n) r.set(room_layout::params, params[n], n);
  r.set(room_layout::rect_width, mark);
  r.set(room_layout::rect_height, mark + 100);
  return r;
}

// Puts a room table in place for each test. A test calls rows before its first lookup, and may
// call it again to replace the table.
class RoomTableTest : public data_test::DataTest {
 protected:
  void rows(const std::vector<record_t>& records) {
    file("btRoom", data_test::fld1(records, room_layout::size));
    mount();
  }
  // Which row an id finds (its mark, 0 for none) and how many words it took.
  std::pair<int32_t, int> find(int32_t id, engine128_t engine) {
    // The engine came in by value, so the caller's state stays as it was and one engine can serve
    // many lookups.
    const engine128_t before = engine;
    const auto found = plovik::stratum::find_room_row(id, engine);
    int words = 0;
    // Steps the old state forward until it meets the state the lookup left, which counts the words
    // taken: 0 if the lookup drew nothing. It ends only if the lookup moved the engine by whole
    // steps.
    for (engine128_t e = before; e.w != engine.w || e.x != engine.x; e.next()) ++words;
    return {found ? found.rect_width() : 0, words};
  }
};

TEST_F(RoomTableTest, IdsFindTheirRowsTheNextRowOrNone) {
  // Out of order in the file: equal ids keep their file order.
  rows({row(7, 70), row(3, 31), row(1005, 105), row(3, 32), row(1000, 100)});
  struct case_t {
    int32_t id;
    int32_t mark;
  };
  // Below 1000 an id without a row takes the next one up (5 finds 7), or the last low row when
  // none follows (9 and 999 find 7). From 1000 on only an exact id counts, so 1003 finds nothing
  // although 1005 exists. Id 1 lands on the doubled id 3 and still gets its first row without a
  // draw.
  const case_t cases[] = {{1, 31},  {5, 70},     {7, 70},     {9, 70},   {999, 70},
                          {-4, 31}, {1000, 100}, {1005, 105}, {1003, 0}, {2000, 0}};
  const engine128_t engine{1, 2, 3, 4};
  for (const case_t& c : cases) EXPECT_EQ(find(c.id, engine), std::make_pair(c.mark, 0)) << c.id;
  // Id 3 has two rows: one word picks one, the first row for an even word.
  std::set<int32_t> seen;
  for (uint32_t s = 1; s <= 16; ++s) {
    engine128_t e{s, 7, 11, 13};
    engine128_t copy = e;
    // The copy makes the same draw ahead of the lookup, so the expected row is known for each
    // seed.
    const int32_t expected = copy.next() % 2 == 0 ? 31 : 32;
    EXPECT_EQ(find(3, e), std::make_pair(expected, 1)) << s;
    seen.insert(expected);
  }
  // Both rows must have come up among the 16 seeds, or one side of the choice would go untested.
  EXPECT_EQ(seen.size(), 2u);
}

// The two ranges do not mix: a low id does not move up to row 1000, even when that is the only
// row.
TEST_F(RoomTableTest, WithoutRowsBelow1000EveryLowIdFindsNothing) {
  rows({row(1000, 100)});
  const engine128_t engine{1, 2, 3, 4};
  EXPECT_EQ(find(5, engine).first, 0);
  EXPECT_EQ(find(1000, engine).first, 100);
  rows({});
  EXPECT_EQ(find(5, engine).first, 0);
}

TEST_F(RoomTableTest, ParametersComeFromTheRowWithOneRoomCountDrawn) {
  // The seventh and eighth parameters are the room counts: 3 to 6, an equal 7 and 7, and 8 to 5
  // the wrong way round.
  rows({row(2, 1, {6, 4, 1, 1, 2, 2, 3, 6, 8, 8, 12, 12, 5, 5}),
        row(4, 2, {6, 4, 1, 1, 2, 2, 7, 7, 8, 8, 12, 12, 5, 5}),
        row(6, 3, {6, 4, 1, 1, 2, 2, 8, 5, 8, 8, 12, 12, 5, 5})});
  const engine128_t start{9, 8, 7, 6};
  // Unequal counts: both become lo + U(hi - lo + 1), the ends ordered.
  for (const int32_t id : {2, 6}) {
    engine128_t e = start, copy = start;
    const ROGUE::RogueParam p = plovik::stratum::generator_parameters(id, e);
    // Row 6 holds 8 and 5, which must act as 5 to 8: one of four values, 5 + 0..3.
    const int32_t lo = id == 2 ? 3 : 5, hi = id == 2 ? 6 : 8;
    const int32_t count =
        lo + static_cast<int32_t>(plovik::Xorshift::word_below(copy, static_cast<uint32_t>(hi - lo + 1)));
    EXPECT_EQ(p.min_rooms, count);
    EXPECT_EQ(p.max_rooms, count);
    EXPECT_EQ(p.cols, 6);
    EXPECT_EQ(p.min_room_cells_h, 5);
    // Equal states show that the count cost the same single draw as the copy made.
    EXPECT_EQ(e.w, copy.w);
  }
  // Equal counts and ids without a row take no draw.
  engine128_t e = start;
  const ROGUE::RogueParam equal = plovik::stratum::generator_parameters(4, e);
  EXPECT_EQ(equal.min_rooms, 7);
  const ROGUE::RogueParam missing = plovik::stratum::generator_parameters(1003, e);
  EXPECT_EQ(std::memcmp(&missing, &plovik::stratum::kDefaultRogueParam, sizeof missing), 0);
  // Checked after both calls, so neither the equal counts nor the default record moved the engine.
  EXPECT_EQ(e.w, start.w);
}

TEST_F(RoomTableTest, RectangleSizesByKind) {
  rows({row(2, 9)});
  const engine128_t start{3, 1, 4, 1};
  engine128_t e = start;
  using size_pair = std::pair<int32_t, int32_t>;
  EXPECT_EQ(plovik::stratum::rectangle_size(1, 2, e), size_pair(9, 109));
  // Kind 0 ignores the row it could have found, and kinds 1 and 2 without a row end at the same 21
  // x 15.
  EXPECT_EQ(plovik::stratum::rectangle_size(0, 2, e), size_pair(21, 15));
  EXPECT_EQ(plovik::stratum::rectangle_size(1, 1003, e), size_pair(21, 15));
  EXPECT_EQ(plovik::stratum::rectangle_size(2, 1003, e), size_pair(21, 15));
  EXPECT_EQ(e.w, start.w);
  // Kind 2: height first, then width, each 10..20 by the configuration's defaults.
  engine128_t copy = start;
  // A draw below 11 gives 0..10, hence 10..20. These two lines must keep their order, since the
  // second draw depends on the first, while the pair compared below holds the width first.
  const int32_t h = 10 + static_cast<int32_t>(plovik::Xorshift::word_below(copy, 11));
  const int32_t w = 10 + static_cast<int32_t>(plovik::Xorshift::word_below(copy, 11));
  EXPECT_EQ(plovik::stratum::rectangle_size(2, 2, e), size_pair(w, h));
  EXPECT_EQ(e.w, copy.w);
}

TEST_F(RoomTableTest, AGeneratedFloorOfARoomIdReplaysFromTheEngine) {
  rows({row(2, 1, {4, 4, 1, 1, 2, 2, 3, 6, 8, 8, 12, 12, 5, 5})});
  // Two engines in the same state, since a fill moves the one it is given.
  engine128_t first{5, 6, 7, 8}, second{5, 6, 7, 8};
  ROGUE::CRogueMap a, b, direct;
  plovik::stratum::rogue_fill(2, first)(a);
  plovik::stratum::rogue_fill(2, second)(b);
  EXPECT_EQ(a.cells, b.cells);
  expect_sane_map(a, "room 2");
  // The same as the parameters drawn first, then the engine's state as the seed.
  engine128_t e{5, 6, 7, 8};
  const ROGUE::RogueParam p = plovik::stratum::generator_parameters(2, e);
  // The fill leaves its engine where the parameter draw did: generating the map takes nothing more
  // from it.
  EXPECT_EQ(first.w, e.w);
  // The seed words go in the order x, y, z, w; any other order would grow a different map.
  const uint32_t seed[4] = {e.x, e.y, e.z, e.w};
  ASSERT_TRUE(direct.CreateRogueMap(p, seed));
  EXPECT_EQ(direct.cells, a.cells);
  EXPECT_EQ(direct.blocks, a.blocks);
}

TEST_F(RoomTableTest, TheFloorFillChoosesItsSourceByRectangleKind) {
  rows({row(2, 7, {3, 3, 1, 1, 1, 1, 2, 2, 7, 7, 9, 9, 3, 3})});
  // Starts at -1 so that the 0 x 0 reported for a generated floor is seen to be written.
  std::pair<int32_t, int32_t> size{-1, -1};
  engine128_t e{1, 2, 3, 4};
  ROGUE::CRogueMap generated, rectangle, drawn;
  plovik::stratum::floor_fill(0, 2, e, &size)(generated);
  EXPECT_EQ(size, std::make_pair(0, 0));
  EXPECT_EQ(generated.cols, 3);
  plovik::stratum::floor_fill(1, 2, e, &size)(rectangle);
  EXPECT_EQ(size, std::make_pair(7, 107));
  // The map is larger than its floor by the wall margin: 7 + 4 and 107 + 5.
  EXPECT_EQ(rectangle.width, 11);
  EXPECT_EQ(rectangle.height, 112);
  plovik::stratum::floor_fill(2, 2, e, &size)(drawn);
  EXPECT_TRUE(size.first >= 10 && size.first <= 20 && size.second >= 10 && size.second <= 20);
  EXPECT_EQ(drawn.width, size.first + 4);
}

TEST(MapFill, AFailedGenerationThrowsTheMapError) {
  log_text_t log;
  ROGUE::CRogueMap map;
  // At least 4 rooms but at most 3. Given directly, the record skips the ordering that
  // generator_parameters does for a table row.
  const ROGUE::RogueParam bad{3, 3, 1, 1, 1, 1, 4, 3, 10, 10, 13, 13, 6, 6};
  try {
    plovik::stratum::rogue_fill(bad, {1, 2, 3, 4})(map);
    ADD_FAILURE() << "no error";
  } catch (const std::domain_error& e) {
    // The exception's text is fixed; what went wrong is found in the log.
    EXPECT_STREQ(e.what(), "rouge map error.");
  }
  EXPECT_NE(log.take().find("CreateRogueMap: SplitRect error.\n"), std::string::npos);
}

TEST(MapFill, ARectangleIsRoomFloorInsideItsWallMargin) {
  struct case_t {
    int32_t w, h;
  };
  for (const case_t c : {case_t{1, 1}, case_t{3, 2}, case_t{21, 15}}) {
    ROGUE::CRogueMap map;
    plovik::stratum::rectangle_fill(c.w, c.h)(map);
    // Two wall cells lie left, right and above, and three below, so a 1 x 1 floor makes a 5 x 6
    // map with its floor at 2,2.
    ASSERT_EQ(map.width, c.w + 4);
    ASSERT_EQ(map.height, c.h + 5);
    const cell_t floor{1, 3, 1, 1, 0, {0, 0}};
    for (int y = 0; y < map.height; ++y)
      for (int x = 0; x < map.width; ++x) {
        const bool inside = x >= 2 && x <= c.w + 1 && y >= 2 && y <= c.h + 1;
        EXPECT_EQ(map.cells[static_cast<size_t>(x + y * map.width)], inside ? floor : cell_t{})
            << x << "," << y;
      }
    EXPECT_EQ(map.rooms, (std::vector<ROGUE::Rect>{{0, 0, 1, 1}}));
    EXPECT_EQ(map.room_cells, (std::vector<ROGUE::Rect>{{0, 0, c.w + 4, c.h + 5}}));
    int x0, y0, x1, y1;
    ASSERT_TRUE(map.GetRoomBounds(1, &x0, &y0, &x1, &y1));
    // The bounds are those of the floor, both ends included, and not of the room rectangle, which
    // spans the whole map: 3 x 2 gives 2,2 to 4,3.
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({2, 2, c.w + 1, c.h + 1}));
    std::vector<plovik::horizontal_t<int>> doors;
    EXPECT_FALSE(map.GetRoomDoors(1, doors));  // no doors: no passages lead out
  }
}

TEST(MapFill, ARectangleOfNoOrHugeSizeIsRefused) {
  // An empty side, a negative one, an area of 10^10 that does not fit 32 bits, and a width that
  // overflows as soon as the margin is added.
  for (const auto& [w, h] :
       {std::pair{0, 5}, std::pair{5, -1}, std::pair{100000, 100000}, std::pair{INT32_MAX, 1}}) {
    log_text_t log;
    ROGUE::CRogueMap map;
    // A map with something in it, so that the checks at the end can tell a refusal from a cleared
    // or resized map.
    ASSERT_TRUE(map.CreateFromCells(1, 1, std::vector<cell_t>(1)));
    try {
      plovik::stratum::rectangle_fill(w, h)(map);
      ADD_FAILURE() << w << " x " << h << " was made";
    } catch (const std::domain_error& e) {
      EXPECT_STREQ(e.what(), "rouge map error.");
    }
    EXPECT_NE(
        log.take().find("rectangle_fill: a room floor of " + std::to_string(w) + " x " + std::to_string(h)),
        std::string::npos);
    EXPECT_EQ(map.width, 1);
    EXPECT_EQ(map.cells.size(), 1u);
  }
}

}  // namespace
}  // namespace stratum_test
