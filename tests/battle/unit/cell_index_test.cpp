// The floor-object index: objects off the floor, moves with and without
// `touch`, the order within one cell, null additions, the generation and its
// wrap, one sort per burst of changes, removal, and the cell, area and list
// queries (an area of extents -1 by -1 is no single cell).
#include "battle/unit/cell_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "battle/unit/lower.h"
#include "stratum/grid/grid_size.h"

namespace cell_index_test {

namespace unit = plovik::battle::unit;
using plovik::h_rect_t;
using plovik::battle::cell_index_t;
using object_ptr = std::shared_ptr<unit::lower_t>;

// The two sizes differ, so an index that mixed up x and z would file most objects elsewhere: (2,
// 3) is cell 26, but swapped it would be 19.
constexpr int32_t kWidth = 8;
constexpr int32_t kDepth = 6;

// Cells are numbered row by row from 0: (2, 3) gives 2 + 3 * 8 = 26 and the last one, (7, 5),
// gives 47. Nothing is checked here, so pass points on the floor; (8, 0) would give 8, the number
// of (0, 1).
int32_t cell(int32_t x, int32_t z) { return x + z * kWidth; }

// The grid size is global state, so the fixture swaps it in before a test and puts the old one
// back afterwards. googletest builds a new fixture for each test, which is why the index starts
// empty and the ids start over.
class CellIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before the new size is set; the other way round, TearDown would "restore" 8 by 6.
    previous_ = plovik::stratum::grid_size();
    plovik::stratum::set_grid_size(kWidth, kDepth);
  }
  void TearDown() override { plovik::stratum::set_grid_size(previous_.width, previous_.height); }

  // A floor object of no battle and no record; ids count from 0x20000001.
  object_ptr make(int32_t x, int32_t z) {
    unit::lower_base_init_t init;
    init.id = ++last_id_;
    init.x = x;
    init.z = z;
    return std::make_shared<unit::lower_t>(init);
  }
  // The pointer returned is shared with the index, so a test can move an object after adding it
  // and see what the index makes of that.
  object_ptr put(int32_t x, int32_t z) {
    object_ptr object = make(x, z);
    EXPECT_TRUE(index_.add(object));
    return object;
  }
  static std::vector<unit::unit_id_t> ids(const cell_index_t::objects_t& objects) {
    std::vector<unit::unit_id_t> out;
    for (const object_ptr& o : objects) out.push_back(o->id());
    return out;
  }

  cell_index_t index_;
  unit::unit_id_t last_id_ = 0x20000000u;

 private:
  plovik::stratum::grid_size_t previous_;
};

using ids_t = std::vector<unit::unit_id_t>;

TEST_F(CellIndexTest, ObjectsOffTheFloorShareCellMinusOne) {
  const object_ptr inside = put(2, 3);
  // The plain formula would hide two of these: (8, 0) comes to 8, a cell on the floor, and (0, 6)
  // to 48, one past the last. Each coordinate therefore has to be tested against the grid first.
  // INT_MIN times the width would overflow.
  const object_ptr off[] = {put(-1, 0), put(kWidth, 0), put(0, kDepth), put(INT_MIN, INT_MIN)};
  // `entries()` is read directly below, so the sort is asked for here; the cell and area queries
  // sort by themselves when something has changed.
  index_.sort();
  ASSERT_EQ(index_.entries().size(), 5u);
  for (size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(index_.entries()[n].cell, -1);
    EXPECT_EQ(index_.entries()[n].object, off[n]) << "off-floor entries in the order added";
  }
  EXPECT_EQ(index_.entries()[4].cell, cell(2, 3));
  // A single-cell query of any point off the floor finds all of them.
  const ids_t all_off = {off[0]->id(), off[1]->id(), off[2]->id(), off[3]->id()};
  // In the last rectangle INT_MIN - INT_MAX wraps round to 1, so it passes as one cell wide, at an
  // x far off the floor.
  for (const h_rect_t<int>& at :
       {h_rect_t<int>{-5, 2, -4, 3}, h_rect_t<int>{kWidth, kDepth, kWidth + 1, kDepth + 1}, h_rect_t<int>{},
        h_rect_t<int>{INT_MAX, 0, INT_MIN, 1}}) {
    EXPECT_EQ(ids(index_.objects_on(at)), all_off) << at.x0 << "," << at.y0;
    EXPECT_TRUE(index_.any_on(at));
  }
  EXPECT_EQ(ids(index_.objects_at(-1)), all_off);
  EXPECT_EQ(ids(index_.objects_on({2, 3, 3, 4})), ids_t{inside->id()});
  EXPECT_FALSE(index_.any_on({3, 3, 4, 4}));
}

TEST_F(CellIndexTest, AMoveCountsOnlyAfterTouch) {
  const object_ptr moved = put(1, 1);
  EXPECT_EQ(index_.objects_at(cell(1, 1)).size(), 1u);
  // This changes the object's own coordinates, while the index goes on using the cell it noted at
  // its last sort.
  moved->move_to(5, 4);
  EXPECT_EQ(index_.objects_at(cell(1, 1)).size(), 1u) << "not told yet: the old cell";
  EXPECT_TRUE(index_.objects_at(cell(5, 4)).empty());
  index_.touch();
  EXPECT_TRUE(index_.objects_at(cell(1, 1)).empty());
  EXPECT_EQ(ids(index_.objects_at(cell(5, 4))), ids_t{moved->id()});
  *moved->x = -2;  // off the floor, through the cell's pointer
  index_.touch();
  EXPECT_EQ(ids(index_.objects_at(-1)), ids_t{moved->id()});
}

TEST_F(CellIndexTest, OneCellKeepsTheOrderObjectsWereAddedIn) {
  // Interleaved with other cells so that the sort has to move them.
  const object_ptr a = put(3, 2);
  put(7, 5);
  const object_ptr b = put(3, 2);
  put(0, 0);
  put(6, 1);
  const object_ptr c = put(3, 2);
  put(3, 1);
  const ids_t expected = {a->id(), b->id(), c->id()};
  EXPECT_EQ(ids(index_.objects_at(cell(3, 2))), expected);
  // A later sort keeps them in that order too.
  put(3, 3)->move_to(3, 2);
  index_.touch();
  const ids_t after = ids(index_.objects_at(cell(3, 2)));
  // A fatal check, because `begin() + 3` below is undefined on a shorter list.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(ids_t(after.begin(), after.begin() + 3), expected);
}

TEST_F(CellIndexTest, ANullAddChangesNothing) {
  const int32_t before = index_.generation();
  EXPECT_FALSE(index_.add(nullptr));
  EXPECT_EQ(index_.generation(), before);
  EXPECT_TRUE(index_.empty());
  EXPECT_FALSE(index_.any_on({-100, -100, 100, 100}));
  EXPECT_EQ(index_.sorts(), 0u) << "nothing changed, nothing to sort";
}

TEST_F(CellIndexTest, TheGenerationSkipsZero) {
  struct case_t {
    int32_t from, to;
  };
  // Two edges matter: -1 steps to 1, passing over 0, and INT_MAX goes on to INT_MIN, which a plain
  // signed addition could not do without overflowing.
  for (const case_t c : {case_t{0, 1}, case_t{1, 2}, case_t{-2, -1}, case_t{-1, 1}, case_t{INT_MAX, INT_MIN}})
    EXPECT_EQ(cell_index_t::next_generation(c.from), c.to) << c.from;

  // An index about to wrap still sorts at each new generation.
  cell_index_t wrapping(-3);
  const object_ptr object = make(1, 0);
  // The add takes the generation from -3 to -2, and the two touches below to -1 and then 1. Each
  // change is followed by a query, so the three changes cost three sorts.
  ASSERT_TRUE(wrapping.add(object));
  EXPECT_EQ(wrapping.generation(), -2);
  EXPECT_EQ(wrapping.objects_at(cell(1, 0)).size(), 1u);
  object->move_to(2, 0);
  wrapping.touch();
  EXPECT_EQ(wrapping.generation(), -1);
  EXPECT_EQ(wrapping.objects_at(cell(2, 0)).size(), 1u);
  object->move_to(3, 0);
  wrapping.touch();
  EXPECT_EQ(wrapping.generation(), 1) << "never 0";
  EXPECT_EQ(wrapping.objects_at(cell(3, 0)).size(), 1u);
  EXPECT_EQ(wrapping.sorts(), 3u);
}

TEST_F(CellIndexTest, ABurstOfChangesCostsOneSort) {
  // The pair (n % 8, n % 6) repeats after 24 steps, so these 20 objects stand in 20 different
  // cells, and n = 1 is the one at (1, 1).
  for (int n = 0; n < 20; ++n) put(n % kWidth, n % kDepth);
  index_.touch();
  index_.touch();
  EXPECT_EQ(index_.sorts(), 0u) << "appends never sort";
  EXPECT_EQ(index_.objects_at(cell(1, 1)).size(), 1u);
  EXPECT_TRUE(index_.any_on({0, 0, 3, 3}));
  EXPECT_EQ(index_.objects_on({0, 0, kWidth, kDepth}).size(), 20u);
  EXPECT_EQ(index_.sorts(), 1u);
  const int32_t generation = index_.generation();
  // Taking an entry out of a sorted list leaves the others sorted, so the generation can stay and
  // the next query needs no new sort.
  EXPECT_EQ(index_.remove(index_.entries()[0].object->id()), 1u);
  EXPECT_EQ(index_.generation(), generation) << "removal keeps the order";
  EXPECT_EQ(index_.objects_on({0, 0, kWidth, kDepth}).size(), 19u);
  EXPECT_EQ(index_.sorts(), 1u);
}

TEST_F(CellIndexTest, RemoveTakesEveryEntryOfTheIdAndKeepsTheRest) {
  const object_ptr a = put(1, 1);
  const object_ptr twice = put(1, 1);
  const object_ptr b = put(1, 1);
  // The index does not refuse an object it already holds: this makes a second entry, and `remove`
  // returns the number of entries taken out, here 2.
  ASSERT_TRUE(index_.add(twice));
  EXPECT_EQ(index_.remove(twice->id()), 2u);
  EXPECT_EQ(index_.remove(twice->id()), 0u);
  EXPECT_EQ(index_.remove(0x20FFFFFFu), 0u);
  EXPECT_EQ(ids(index_.objects_at(cell(1, 1))), (ids_t{a->id(), b->id()}));
}

TEST_F(CellIndexTest, AreasAreSingleCellsOnlyWhenBothExtentsAreOne) {
  const object_ptr at_22 = put(2, 2);
  const object_ptr at_33 = put(3, 3);
  const object_ptr at_23 = put(2, 3);
  const object_ptr off = put(-1, 2);
  struct case_t {
    h_rect_t<int> area;
    ids_t expected;
  };
  // The objects were added as cells 18, 27, 26 and -1, so the expected lists show cell order, not
  // order of adding. An area takes in x0 and z0 but not x1 and z1. In the last case (7, 0) is
  // empty and (8, 0) is off the floor, which brings in every object of cell -1, even one standing
  // at (-1, 2).
  const case_t cases[] = {
      {{2, 2, 3, 3}, {at_22->id()}},
      {{3, 3, 4, 4}, {at_33->id()}},
      // (x1 - x0) × (z1 - z0) is 1 here too, but the area is empty.
      {{3, 3, 2, 2}, {}},
      {{4, 4, 3, 3}, {}},
      {{2, 2, 2, 4}, {}},
      {{2, 2, 4, 2}, {}},
      {{2, 2, 1, 4}, {}},
      // Row by row: (2, 2), then (2, 3) and (3, 3).
      {{2, 2, 4, 4}, {at_22->id(), at_23->id(), at_33->id()}},
      {{2, 2, 3, 4}, {at_22->id(), at_23->id()}},
      // Reaching past the floor: the objects off it come first.
      {{-1, 2, 3, 4}, {off->id(), at_22->id(), at_23->id()}},
      {{kWidth - 1, 0, kWidth + 1, 1}, {off->id()}},
  };
  for (const case_t& c : cases) {
    const h_rect_t<int>& a = c.area;
    EXPECT_EQ(ids(index_.objects_on(a)), c.expected) << a.x0 << "," << a.y0 << "," << a.x1 << "," << a.y1;
    EXPECT_EQ(index_.any_on(a), !c.expected.empty()) << a.x0 << "," << a.y0 << "," << a.x1 << "," << a.y1;
    EXPECT_EQ(index_.find_on(a, [](const unit::lower_t&) { return true; }), !c.expected.empty());
  }
}

TEST_F(CellIndexTest, WalksStopAtTheFirstTrueAndListEachObjectOnce) {
  const object_ptr a = put(1, 1);
  const object_ptr b = put(2, 1);
  const object_ptr c = put(1, 2);
  // In cell order the entries are now a, a, b, c. The listing and `for_each_on` pass over the
  // second a, while `find_on` tests it again.
  ASSERT_TRUE(index_.add(a));  // the same object twice
  const h_rect_t<int> area{0, 0, 3, 3};
  EXPECT_EQ(ids(index_.objects_on(area)), (ids_t{a->id(), b->id(), c->id()}));

  ids_t visited;
  index_.for_each_on(area, [&](const unit::lower_t& o) {
    visited.push_back(o.id());
    return o.id() == b->id();
  });
  EXPECT_EQ(visited, (ids_t{a->id(), b->id()}));

  ids_t tested;
  EXPECT_FALSE(index_.find_on(area, [&](const unit::lower_t& o) {
    tested.push_back(o.id());
    return false;
  }));
  EXPECT_EQ(tested.size(), 4u) << "find_on sees every entry, the repeated one too";
  EXPECT_TRUE(index_.find_on(area, [&](const unit::lower_t& o) { return o.id() == c->id(); }));
  EXPECT_FALSE(index_.find_on({1, 1, 2, 2}, [&](const unit::lower_t& o) { return o.id() == c->id(); }));

  EXPECT_EQ(ids(index_.objects_on_if(area, [&](const unit::lower_t& o) { return o.id() != a->id(); })),
            (ids_t{b->id(), c->id()}));
}

TEST_F(CellIndexTest, CellListQueriesFollowTheList) {
  const object_ptr a = put(1, 1);
  const object_ptr b = put(2, 1);
  const object_ptr c = put(-4, 9);
  // The answer follows this list, not the cell numbers: b from cell 10, c from -1, a from 9. The
  // second mention of cell 10 adds nothing, and (5, 5) is empty.
  const std::vector<int32_t> listed = {cell(2, 1), -1, cell(1, 1), cell(2, 1), cell(5, 5)};
  EXPECT_EQ(ids(index_.objects_at_cells(listed)), (ids_t{b->id(), c->id(), a->id()}));
  EXPECT_TRUE(index_.objects_at_cells({}).empty());

  // The walk may change the index: the objects were collected first.
  ids_t visited;
  // Each visit removes the object visited and adds a new one at (0, 0). A walk over the live
  // entries would be upset by that; this one sees just the three collected at its start and leaves
  // three new objects behind.
  index_.for_each_at(listed, [&](const unit::lower_t& o) {
    visited.push_back(o.id());
    index_.remove(o.id());
    put(0, 0);
    return false;
  });
  EXPECT_EQ(visited, (ids_t{b->id(), c->id(), a->id()}));
  visited.clear();
  const int32_t one[] = {cell(0, 0)};
  // Three objects stand here; the walk removes two and stops when the second visit returns true,
  // so one remains.
  index_.for_each_at(one, [&](const unit::lower_t& o) {
    visited.push_back(o.id());
    index_.remove(o.id());
    return visited.size() == 2;
  });
  EXPECT_EQ(visited.size(), 2u);
  EXPECT_EQ(index_.size(), 1u);
}

}  // namespace cell_index_test
