// Item records made into title items: cell layouts, page conditions, name
// ties, pictures and animation copies.
#include <gtest/gtest.h>

#include "title_fixture.h"

namespace title_items_test {

using L = title_item_layout;
using title_test::animation_record_t;
using title_test::item_record_t;
using title_test::TitleTest;

// Checks how item records become title items: where grid cells land, which cells exist for a page
// or a name flag, and which pictures and animations they receive. Records from the shared builders
// are turned into bytes and added to the current state, and the tests then inspect the items in
// it. Page and name conditions read the global Title() data, so that is set before a record is
// added. The last test covers name formatting alone and needs no state.
struct cell_t {
  int32_t left, top, source_left, source_top, result;
  bool operator==(const cell_t&) const = default;
};

std::vector<cell_t> cells(const TitleState& state) {
  std::vector<cell_t> out;
  // Takes the normal look's source, sources[0], and casts the coordinates to integers so they
  // compare exactly.
  for (const auto& item : state.items)
    out.push_back({int32_t(item->destination.left), int32_t(item->destination.top),
                   int32_t(item->sources[0].left), int32_t(item->sources[0].top), item->result});
  return out;
}

// A 2 × 2 grid of 10 × 20 cells, steps 100 and 200, from (1000, 2000); the
// picture is 256 × 128, so sources past it wrap.
item_record_t grid(int32_t layout_kind, int32_t max_cells) {
  // The base result is 5, and each further cell counts up from it, so the expected results also
  // show the order in which cells were made.
  item_record_t r(7, 1000, 2000, 5);
  r.set(L::columns, 2).set(L::rows, 2).set(L::max_cells, max_cells).set(L::layout, layout_kind);
  r.set(L::cell_width, 10).set(L::cell_height, 20).set(L::step_x, 100).set(L::step_y, 200);
  return r;
}

TEST_F(TitleTest, CellLayoutsPlaceTheirItems) {
  struct case_t {
    int32_t layout;
    int32_t max_cells;
    std::vector<cell_t> expected;
  };
  // Layout 1 goes along the rows: the second cell is at 1000 + 100 with source 0 + 10. Layout 2
  // goes down the columns first. Layout 3 steps right and down together and stays on the last
  // cell, (1100, 2200), once it reaches it. Layout 0 puts each cell on the first position. The
  // result still rises by one per cell in all four.
  const case_t cases[] = {
      {1,
       4,
       {{1000, 2000, 0, 0, 5}, {1100, 2000, 10, 0, 6}, {1000, 2200, 0, 20, 7}, {1100, 2200, 10, 20, 8}}},
      {2,
       4,
       {{1000, 2000, 0, 0, 5}, {1000, 2200, 0, 20, 6}, {1100, 2000, 10, 0, 7}, {1100, 2200, 10, 20, 8}}},
      {3,
       4,
       {{1000, 2000, 0, 0, 5}, {1100, 2200, 10, 20, 6}, {1100, 2200, 10, 20, 7}, {1100, 2200, 10, 20, 8}}},
      {0, 3, {{1000, 2000, 0, 0, 5}, {1000, 2000, 0, 0, 6}, {1000, 2000, 0, 0, 7}}},
  };
  for (const case_t& c : cases) {
    // Adding appends to the list, so items of the previous layout must be removed first.
    state().items.clear();
    ASSERT_TRUE(add({grid(c.layout, c.max_cells)}));
    EXPECT_EQ(cells(state()), c.expected) << "layout " << c.layout;
  }
}

TEST_F(TitleTest, ItemFieldsAndWrappedSources) {
  item_record_t r(3, 10, 20, -1);
  r.set(L::picture[1], "hover").set(L::layer, 9).set(L::flags, 5).set(L::right_value, 40);
  // Elements 2 and 3 of source are the hovered look's left and top. They wrap to 300 - 256 = 44
  // and 130 - 128 = 2, and the right edge is 44 + 100 = 144.
  r.set(L::source, 300, 2).set(L::source, 130, 3).set(L::label, "go");
  // Two records may share an id; both items are made. The animation for id 4 matches no item and
  // is left out, while the two for id 3 keep their order.
  ASSERT_TRUE(add({r, item_record_t(3, 0, 0, 1)},
                  {animation_record_t(3, 1, 0, 1, 1, 0, 5), animation_record_t(4, 1, 0, 1, 1, 0, 5),
                   animation_record_t(3, 2, 0, 1, 1, 0, 2)}));
  ASSERT_EQ(state().items.size(), 2u);
  const TitleItem& item = *state().items[0];
  EXPECT_EQ(item.layer, 9);
  EXPECT_EQ(item.flags, 5);
  EXPECT_EQ(item.script, "title") << "\"*\" is the title script";
  EXPECT_EQ(item.label, "go");
  EXPECT_EQ(item.result, -1);
  EXPECT_EQ(item.right_value, 40);
  EXPECT_EQ(item.name_index, -1);
  EXPECT_NE(item.pictures[1], nullptr);
  EXPECT_EQ(item.pictures[2], nullptr);
  EXPECT_EQ(item.destination.right - item.destination.left, 100);
  // The hovered look's source (300, 130) wraps into the 256 × 128 picture.
  EXPECT_EQ(item.sources[1].left, 44);
  EXPECT_EQ(item.sources[1].top, 2);
  EXPECT_EQ(item.sources[1].right, 144);
  ASSERT_EQ(item.animations.size(), 2u) << "only its own id's, in file order";
  EXPECT_EQ(item.animations[0].kind, 1);
  EXPECT_EQ(item.animations[1].kind, 2);
}

TEST_F(TitleTest, PageConditions) {
  struct case_t {
    int32_t page;  // current page, −1 none
    int32_t condition;
    bool made;
  };
  // Condition 0 holds on each page, a positive one only on that page, and a negative one on pages
  // other than its number. With no page set, 2 fails and -2 holds.
  const case_t cases[] = {{-1, 0, true},  {2, 0, true},   {2, 2, true},  {3, 2, false},
                          {-1, 2, false}, {2, -2, false}, {3, -2, true}, {-1, -2, true}};
  for (const case_t& c : cases) {
    Title().pages = TitlePageTable{};
    state().items.clear();
    // For -1 neither mode nor page is set, which leaves the fresh table without a current page.
    if (c.page != -1) {
      SetTitleMode(0);
      SetTitlePage(c.page);
    }
    ASSERT_TRUE(add({item_record_t(1, 0, 0, 1).set(L::page, c.condition)}));
    EXPECT_EQ(state().items.size(), c.made ? 1u : 0u) << "page " << c.page << " condition " << c.condition;
  }
}

class NameTies : public TitleTest {
 protected:
  void SetUp() override {
    // The base set-up clears Title(), so the names and flags have to come after it.
    TitleTest::SetUp();
    Title().names = {"seen", "unseen", "*hidden", "beyond-flags"};
    Title().flag_bits = {1, 0, 1};  // the fourth entry has no flag byte
  }
  item_record_t row(int32_t tie) {
    item_record_t r = grid(1, 4);
    // Four cells in one row visit the four names in turn. Cell k has result k and right value 10 +
    // k, which shows whether skipped cells were counted.
    r.set(L::rows, 1).set(L::columns, 4).set(L::result, 0).set(L::right_value, 10).set(L::name_tie, tie);
    return r;
  }
  std::vector<int32_t> names() const {
    std::vector<int32_t> out;
    for (const auto& item : CurrentTitleState()->items) out.push_back(item->name_index);
    return out;
  }
};

TEST_F(NameTies, SeenCellsAreMadeWithTheirResults) {
  // Entry 2 has its flag set too, but its name begins with "*", so only entry 0 gets an item.
  ASSERT_TRUE(add({row(2)}));
  EXPECT_EQ(names(), std::vector<int32_t>{0});
  EXPECT_EQ(state().items[0]->result, 0);
}

TEST_F(NameTies, UnseenCellsIncludeEntriesWithoutAFlagByteAndCannotBeChosen) {
  ASSERT_TRUE(add({row(0x101)}));
  EXPECT_EQ(names(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(state().items[0]->result, -1);
  // The second item comes from cell 3, so its right value is 10 + 3 = 13 although two cells before
  // it made no item.
  EXPECT_EQ(state().items[1]->right_value, 13) << "results and right values count every visited cell";
}

TEST_F(NameTies, NoCellOnPageZero) {
  // Page 0 is a set page, unlike -1, and on it neither kind of tie makes a cell.
  SetTitleMode(0);
  SetTitlePage(0);
  ASSERT_TRUE(add({row(1), row(2)}));
  EXPECT_TRUE(state().items.empty());
}

TEST_F(TitleTest, AFailingPictureEndsTheCallAndKeepsEarlierItems) {
  item_record_t bad(2, 0, 0, 2);
  // The normal picture loads and only the third look fails, which is enough to reject the whole
  // record. The record after it is not reached, and the item made before it stays.
  bad.set(L::picture[2], "bad");
  EXPECT_FALSE(add({item_record_t(1, 0, 0, 1), bad, item_record_t(3, 0, 0, 3)}));
  ASSERT_EQ(state().items.size(), 1u);
  EXPECT_EQ(state().items[0]->id, 1);
}

TEST(TitleNames, OnlyOneIntegerConversionFormatsAName) {
  struct case_t {
    const char* name;
    int32_t number;
    const char* expected;
  };
  // A name is formatted only when it holds one plain integer conversion and the number is not
  // negative; otherwise it comes back unchanged. "%s", "%n", "%ld", two conversions and a lone "%"
  // are left as text. "%%" does not count as a conversion, so "x%%%d" with 3 gives "x%3".
  const case_t cases[] = {
      {"item%02d", 7, "item07"}, {"item%d", -1, "item%d"}, {"item%s", 7, "item%s"}, {"a%db%d", 7, "a%db%d"},
      {"plain", 7, "plain"},     {"%n", 7, "%n"},          {"x%%%d", 3, "x%3"},     {"%5.2d", 4, "   04"},
      {"%ld", 4, "%ld"},         {"trail%", 7, "trail%"},
  };
  for (const case_t& c : cases) EXPECT_EQ(FormatTitleName(c.name, c.number), c.expected) << c.name;
  // The width asks for 300 characters, but the result stops at 263.
  EXPECT_EQ(FormatTitleName("%0300d", 1).size(), 263u) << "bounded to the buffer";
}

}  // namespace
