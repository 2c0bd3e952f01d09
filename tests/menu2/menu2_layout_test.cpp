// Grid menu model and geometry: automatic sizing, the derived fixed column and
// header, row counts, scroll bar visibility, snapping, the scrolled callback
// and placing the pointer on the cursor.
#include <gtest/gtest.h>

#include <array>

#include "menu2_fixture.h"

namespace menu2_layout_test {

using namespace menu2;
using menu2_test::menu2_fixture_t;

class Menu2Layout : public menu2_fixture_t {};

// The expected positions follow from a 1280 x 720 screen: a menu 80 wide and 48 high starts at
// (1280 - 80) / 2 = 600 and (720 - 48) / 2 = 336. Without items the size is 0 and the menu sits at
// the centre.
TEST_F(Menu2Layout, AutomaticMenuIsCentredAndFitsItsWidestText) {
  struct case_t {
    std::vector<std::string> items;
    std::string fixed;  // one fixed-column item, or none
    float width, height, x, y;
  };
  // Texts are 10 px a byte, lines 24 px; widths round up by 0.9.
  const case_t cases[] = {
      {{"abc", "abcdefgh"}, "", 80, 48, 600, 336},
      {{"abc", "abcdefgh", "x"}, "ab", 100, 72, 590, 324},
      {{}, "", 0, 0, 640, 360},
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(CMenu2::kAuto, CMenu2::kAuto, CMenu2::kAuto, CMenu2::kAuto);
    for (const std::string& text : c.items) menu->AddItem(CMenu2Item(0, text));
    if (!c.fixed.empty()) {
      // Column -1 is the fixed column. Its text adds its own width to the menu: 20 for "ab" and 80
      // for the widest item make 100.
      menu->SetCurrentColumn(-1);
      menu->AddItem(CMenu2Item(0, c.fixed));
      // AddItem works on the current column, so the selection goes back to the normal one.
      menu->SetCurrentColumn(0);
    }
    menu->AutoSize();
    EXPECT_EQ(menu->GetSize().x, c.width) << c.items.size();
    EXPECT_EQ(menu->GetSize().y, c.height) << c.items.size();
    EXPECT_EQ(menu->x, c.x) << c.items.size();
    EXPECT_EQ(menu->y, c.y) << c.items.size();
    menus.clear();
  }
}

// A header height set beforehand wins over the 24 pixels its text would need, and the automatic
// height adds it to the rows: 30 + 72 = 102.
TEST_F(Menu2Layout, AutoSizeKeepsAGivenHeaderHeight) {
  auto menu = make_menu(0, 0, CMenu2::kAuto, CMenu2::kAuto, 2);
  fill(*menu, 0, 3);
  menu->SetColumnHeader(1, CMenu2Item(0, "title"));
  menu->SetHeaderHeight(30);
  menu->AutoSize();
  EXPECT_EQ(menu->GetHeaderHeightSetting(), 30.0f);
  EXPECT_EQ(menu->GetFixedColumnWidthSetting(), 0.0f);  // no fixed-column text
  EXPECT_EQ(menu->GetSize().y, 30.0f + 3 * 24.0f);
}

// A fixed column with text takes an equal share of the width: 300 / 3 = 100 a cell instead of 300
// / 2 = 150. A header with text takes one row off the height, 240 - 24 = 216.
TEST_F(Menu2Layout, DerivedFixedColumnAndHeaderAreOneCellWhenTheyHaveText) {
  struct case_t {
    bool fixed_text, header_text;
    float cell_width, fixed_width, header_height, view_width, view_height;
  };
  const case_t cases[] = {
      {false, false, 150, 0, 0, 300, 240},
      {true, false, 100, 100, 0, 200, 240},
      {false, true, 150, 0, 24, 300, 216},
      {true, true, 100, 100, 24, 200, 216},
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(10, 20, 300, 240, 2);
    fill(*menu, 0, 3);
    fill(*menu, 1, 3);
    menu->SetCurrentColumn(-1);
    // The item is added in every case, so it is the text and not the mere presence of an item that
    // makes the column appear.
    menu->AddItem(CMenu2Item(0, c.fixed_text ? "label" : ""));
    menu->SetCurrentColumn(0);
    if (c.header_text) menu->SetColumnHeader(1, CMenu2Item(0, "title"));
    const CMenu2::SGeometry& g = menu->GetGeometry();
    SCOPED_TRACE(testing::Message() << c.fixed_text << c.header_text);
    EXPECT_EQ(g.cell_width, c.cell_width);
    EXPECT_EQ(g.cell_height, 24.0f);
    EXPECT_EQ(g.fixed_width, c.fixed_width);
    EXPECT_EQ(g.header_height, c.header_height);
    EXPECT_EQ(g.view.x, c.view_width);
    EXPECT_EQ(g.view.y, c.view_height);
    // The view rectangle is in screen coordinates: the menu's corner at 10, 20 moved past the
    // fixed column and the header.
    EXPECT_EQ(g.view_rect.left, 10 + c.fixed_width);
    EXPECT_EQ(g.view_rect.top, 20 + c.header_height);
    menus.clear();
  }
}

// The longest column has 5 rows, so the content is 120 high. At 119.5 half a pixel is missing and
// no bar appears; at 119 a whole pixel is missing and it does.
TEST_F(Menu2Layout, RowCountIsTheLongestColumnAndTheBarNeedsAWholePixel) {
  struct case_t {
    float height;
    bool bar;
  };
  const case_t cases[] = {{120, false}, {119.5f, false}, {119, true}, {60, true}};
  for (const case_t& c : cases) {
    auto menu = make_menu(0, 0, 300, c.height, 3);
    fill(*menu, 0, 2);
    fill(*menu, 1, 5);
    fill(*menu, 2, 1);
    EXPECT_EQ(menu->GetRowCount(), 5u);
    menu->UpdateChrome();
    EXPECT_EQ(menu->ScrollBar(0).visible, c.bar) << c.height;
    EXPECT_FALSE(menu->ScrollBar(1).visible);
    // The lambda is called on the spot and returns a copy of the options with one field changed.
    // Turning the bars off hides them even where the content does not fit.
    menu->SetOptions([&] {
      CMenu2::SOptions o = menu->options();
      o.scroll_bars_shown = false;
      return o;
    }());
    menu->UpdateChrome();
    EXPECT_FALSE(menu->ScrollBar(0).visible);
    menus.clear();
  }
}

// Content of 480 in a view of 96 can scroll by 384, so a request of 1000 ends at the bottom and
// leaves just the up arrow. With wrapping on, both vertical arrows show even at the top.
TEST_F(Menu2Layout, ArrowsShowWhereTheViewCanScrollAndOnlyInTheFrontGroup) {
  struct case_t {
    const char* name;
    float scroll;
    bool wrap;
    bool in_front;
    bool shown;
    std::array<bool, 4> visible;  // up, left, down, right
  };
  const case_t cases[] = {
      {"at the top", 0, false, true, true, {false, false, true, false}},
      {"in the middle", 48, false, true, true, {true, false, true, false}},
      {"at the bottom", 1000, false, true, true, {true, false, false, false}},
      {"wrap shows both", 0, true, true, true, {true, false, true, false}},
      {"behind the front group", 48, false, false, true, {false, false, false, false}},
      {"arrows switched off", 48, false, true, false, {false, false, false, false}},
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(0, 0, 100, 96);
    fill(*menu, 0, 20);
    CMenu2::SOptions o = menu->options();
    o.wrap_vertical = c.wrap;
    o.arrows_shown = c.shown;
    menu->SetOptions(o);
    menu->SetScroll({0, c.scroll});
    if (!c.in_front) {
      GetRootWidgets().BringToFront(make_menu(0, 0, 10, 10).get());
      // The widgets are sorted before in_front_order is checked, and the chrome is updated after
      // that, because the arrows depend on that order.
      GetRootWidgets().Sort();
      ASSERT_FALSE(menu->in_front_order);
    }
    menu->UpdateChrome();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->Arrow(i).visible, c.visible[i]) << c.name << " arrow " << i;
    menus.clear();
  }
}

// Snapping changes what is shown and not what is asked for: 1.4 rows are 33.6 pixels and show row
// 1 at 24, while 1.5 rows show row 2 at 48. Without snapping the view still goes to whole pixels,
// so 33.6 becomes 34.
TEST_F(Menu2Layout, SnappingRoundsHalfCellsAwayFromZero) {
  struct case_t {
    bool snap;
    float request_cells;
    float shown;
  };
  const case_t cases[] = {
      {true, 1.4f, 24}, {true, 1.5f, 48}, {true, 0.49f, 0}, {false, 1.4f, 34}, {false, 1.5f, 36},
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(0, 0, 100, 96);
    fill(*menu, 0, 20);
    CMenu2::SOptions o = menu->options();
    o.snap_vertical = c.snap;
    menu->SetOptions(o);
    menu->SetScroll({0, c.request_cells * 24});
    const CMenu2::SGeometry& g = menu->GetGeometry();
    // The request keeps its fraction, so small scroll steps can add up until the view snaps to the
    // next row.
    EXPECT_FLOAT_EQ(g.requested_scroll.y, c.request_cells * 24) << c.request_cells;
    EXPECT_EQ(g.shown_scroll.y, c.shown) << c.snap << " " << c.request_cells;
    // The first row is the nearest one even without snapping: 34 pixels give row 1 and 36 give row
    // 2.
    EXPECT_EQ(g.first_row, static_cast<int>(c.shown / 24 + 0.5f));
    menus.clear();
  }
}

// SetScroll compares clamped requests. A change from 5 to 6 is reported although both snap to row
// 0, while 500 after 1000 is not, since both are cut to 144.
TEST_F(Menu2Layout, ScrollRequestsAreClampedAndReportedEvenWhenTheViewStays) {
  auto menu = make_menu(0, 0, 100, 96);
  fill(*menu, 0, 10);  // content 240, view 96: at most 144
  std::vector<std::pair<float, float>> reports;
  menu->on_scrolled = [&](CMenu2&, const D3DXVECTOR2& requested, const D3DXVECTOR2& shown) {
    reports.push_back({requested.y, shown.y});
  };
  EXPECT_TRUE(menu->SetScroll({50, 5}));    // no horizontal scrolling: x is 0
  EXPECT_TRUE(menu->SetScroll({0, 6}));     // still shows row 0
  EXPECT_FALSE(menu->SetScroll({0, 6}));    // unchanged: nothing reported
  EXPECT_TRUE(menu->SetScroll({0, 1000}));  // clamped to the end
  EXPECT_FALSE(menu->SetScroll({0, 500}));
  const std::vector<std::pair<float, float>> expected = {{5, 0}, {6, 0}, {144, 144}};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(menu->GetGeometry().requested_scroll.x, 0.0f);

  // Fewer items: the request is clamped again at the next layout.
  menu->GetCurrentColumn().resize(6);  // content 144: at most 48
  // The column was changed directly, without a call to the menu, so asking for the geometry is
  // what brings the clamp: 6 x 24 - 96 = 48.
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 48.0f);
  EXPECT_EQ(menu->GetGeometry().shown_scroll.y, 48.0f);
}

// A row below the view is brought to its bottom edge and a row above to its top edge; a row
// already in view changes nothing. From 168 the view reaches 264, so row 8 at 192 to 216 is
// inside.
TEST_F(Menu2Layout, EnsureCursorVisibleScrollsJustEnough) {
  auto menu = make_menu(0, 0, 100, 96);
  fill(*menu, 0, 20);
  menu->EnsureCursorVisible({0, 10});  // rows 10 ends at 264: view 96 must start at 168
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 168.0f);
  menu->EnsureCursorVisible({0, 8});  // already visible
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 168.0f);
  // Row 2 lies above the view, so the view now starts at the top of that row, 2 x 24 = 48.
  menu->EnsureCursorVisible({0, 2});
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 48.0f);
}

// With "CursorAutoMove" on, now chooses between a jump and a glide. With it off, force is what
// moves the pointer, and then it jumps even without now.
TEST_F(Menu2Layout, PointerRestsNearTheCursorCellsLowerRightCorner) {
  struct case_t {
    bool auto_move;
    bool now, force;
    bool moved;   // the pointer jumps
    bool glides;  // the glide target is set
  };
  const case_t cases[] = {
      {false, false, false, false, false}, {true, false, false, false, true},
      {true, true, false, true, false},    {false, false, true, true, false},
      {true, false, true, false, true},
  };
  for (const case_t& c : cases) {
    AppSettings.CursorAutoMove = c.auto_move ? 1 : 0;
    pointer_moves.clear();
    PointerGlideTarget = {};
    auto menu = make_menu(100, 50, 200, 240);
    fill(*menu, 0, 5);
    // A pending request is set so the test can see that it is cleared when the pointer was moved
    // or sent gliding, and kept when nothing was done.
    menu->pointer_request = 1;
    const bool done = menu->MovePointerToCursor(c.now, c.force);
    SCOPED_TRACE(testing::Message() << c.auto_move << c.now << c.force);
    EXPECT_EQ(done, c.moved || c.glides);
    ASSERT_EQ(pointer_moves.size(), c.moved ? 1u : 0u);
    if (c.moved) {
      // Row 0 ends at x 300 and y 74; 6 and 3 pixels inside that corner is 294, 71.
      EXPECT_EQ(pointer_moves[0].x, 294);
      EXPECT_EQ(pointer_moves[0].y, 71);
    }
    EXPECT_EQ(PointerGlideTarget.set(), c.glides);
    if (c.glides) {
      EXPECT_EQ(PointerGlideTarget.x, 294);
      EXPECT_EQ(PointerGlideTarget.y, 71);
    }
    EXPECT_EQ(menu->pointer_request, done ? 0 : 1);
    menus.clear();
  }
}

// The corner offsets of 6 and 3 would pass the middle of a cell narrower than 12 or lower than 6,
// so the middle is used, separately for each direction.
TEST_F(Menu2Layout, PointerGoesToTheMiddleOfSmallCellsAndIntoTheViewForHiddenOnes) {
  AppSettings.CursorAutoMove = 0;
  auto menu = make_menu(100, 50, 10, 96);
  fill(*menu, 0, 20);
  // The cell spans x 100 to 110 and y 50 to 54, so its middle is 105, 52.
  menu->SetCellSize(10, 4);  // narrower than 12, lower than 6
  menu->MovePointerToCursor(true, true);
  ASSERT_EQ(pointer_moves.size(), 1u);
  EXPECT_EQ(pointer_moves[0].x, 105);
  EXPECT_EQ(pointer_moves[0].y, 52);

  // A cursor scrolled out of the view: the pointer goes to the view's first cell.
  menu->SetCellSize(10, 24);
  // The view now starts at row 8, since 200 / 24 is about 8.3, and the cursor on row 0 is hidden.
  menu->SetScroll({0, 200});
  menu->MovePointerToCursor(true, true);
  ASSERT_EQ(pointer_moves.size(), 2u);
  EXPECT_EQ(pointer_moves[1].x, 105);
  // The cell is 24 high again, so y is back to 3 above its bottom edge, 74 - 3, while x stays in
  // the middle of the narrow cell.
  EXPECT_EQ(pointer_moves[1].y, 71);
}

// The third colour is the given one with red, green and blue halved and rounded down, alpha kept:
// 80 FF 40 becomes 40 7F 20.
TEST_F(Menu2Layout, ItemsCountChangesAndKeepTheirColours) {
  CMenu2Item item(0x10000, "text", 0xFF80FF40u, any::CAny(int64_t{7}));
  EXPECT_EQ(item.colors[0], 0xFF80FF40u);
  EXPECT_EQ(item.colors[1], 0xFF80FF40u);
  EXPECT_EQ(item.colors[2], 0xFF407F20u);
  EXPECT_EQ(item.change_count, 1);
  CMenu2Item other(0, "other");
  item = other;
  // The count belongs to the object and is not taken over from the source. Both counts were 1, and
  // the assignment raises this one to 2; a move assignment raises it in the same way.
  EXPECT_EQ(item.change_count, 2);
  EXPECT_EQ(item.text, "other");
  item = CMenu2Item(0, "moved");
  EXPECT_EQ(item.change_count, 3);
}

// Two columns would leave just 0 and 1, so the call is refused while column 2 is current and the
// count stays at 3. The fixed column, -1, does not stand in the way.
TEST_F(Menu2Layout, ColumnCountCannotDropTheCurrentColumn) {
  auto menu = make_menu(0, 0, 100, 100, 3);
  ASSERT_TRUE(menu->SetCurrentColumn(2));
  EXPECT_FALSE(menu->SetColumnCount(2));
  EXPECT_EQ(menu->GetColumnCount(), 3u);
  ASSERT_TRUE(menu->SetCurrentColumn(-1));
  EXPECT_TRUE(menu->SetColumnCount(0));  // counts as 1
  EXPECT_EQ(menu->GetColumnCount(), 1u);
  // With one column left, index 1 is out of range: setting its header is refused and reading it
  // gives null.
  EXPECT_FALSE(menu->SetColumnHeader(1, CMenu2Item(0, "x")));
  EXPECT_EQ(menu->GetColumnHeader(1), nullptr);
}

// A font without height gives rows without height: the view shows the first
// row, nothing scrolls, a page is one row and moves still work.
TEST_F(Menu2Layout, RowsWithoutHeightKeepTheFirstRowInViewAndPageByOne) {
  // The height is changed before the menu is made and filled, so its rows get no height from the
  // start.
  font_height = 0;
  auto menu = make_menu(100, 100, 200, 120);
  fill(*menu, 0, 5);
  // There is nothing to scroll over here, so this request must leave the view at the first row.
  menu->SetScroll({0, 50});
  const CMenu2::SGeometry& g = menu->GetGeometry();
  ASSERT_EQ(g.cell_height, 0.0f);
  EXPECT_EQ(g.first_row, 0);
  EXPECT_EQ(g.first_column, 0);
  EXPECT_EQ(g.shown_scroll.y, 0.0f);
  EXPECT_EQ(g.first_cell.y, 100.0f);
  EXPECT_EQ(menu->GetPageSize(), (GridT<int, int>{1, 1}));
  // The point is inside the menu's rectangle, but rows without height cover no area, so no cell
  // can be hit.
  EXPECT_EQ(menu->HitTest({150, 150}, true), (cell_t{kHitOutside, 0}));
  EXPECT_TRUE(menu->DoAction(INPUT_PAGE_DOWN, false, true));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 1}));
  EXPECT_EQ(menu->GetGeometry().first_row, 0);
}

}  // namespace
