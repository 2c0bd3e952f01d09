// Grid menu cursor: setting it with the scan over non-selectable items, moves
// by n cells with and without wrap, the end scrolls, keeping the screen
// position, page sizes, cell margins and hit testing.
#include <gtest/gtest.h>

#include "menu2_fixture.h"

namespace menu2_cursor_test {

using namespace menu2;
using menu2_test::menu2_fixture_t;

// Drives a grid menu without a window loop and compares the cursor cell, the requested scroll and
// the hit-test result with worked numbers. Each test builds its menu through make_menu, appends
// items with fill, puts cursor and scroll in a known state, then makes the call under test. The
// scroll figures rest on the fixture's 24-pixel line, except where a test sets the cell height
// itself. Table-driven tests build a new menu for each row, so no cursor or scroll carries over
// from one case to the next.
class Menu2Cursor : public menu2_fixture_t {};

// The longest column sets the number of rows: column 1 has five items, so row 4 exists in column 2
// although that column holds one item. The cursor may rest there, and the item lookup then gives
// null, which callers have to expect.
TEST_F(Menu2Cursor, CursorCanRestOnAnEmptyCellOfAShortColumn) {
  auto menu = make_menu(0, 0, 300, 240, 3);
  fill(*menu, 0, 2);
  fill(*menu, 1, 5);
  fill(*menu, 2, 1);
  std::vector<cell_t> moves;
  // Records each notification, so the single entry at the end proves that the two refused calls
  // after the first one stayed silent.
  menu->on_cursor_moved = [&](CMenu2&, const cell_t& cell) { moves.push_back(cell); };
  EXPECT_TRUE(menu->SetCursor({2, 4}, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{2, 4}));
  EXPECT_EQ(menu->GetPreviousCursor(), (cell_t{0, 0}));
  EXPECT_EQ(menu->GetCursorItem(), nullptr);
  EXPECT_FALSE(menu->SetCursor({2, 4}, false));  // unchanged: nothing fires
  EXPECT_FALSE(menu->SetCursor({9, 9}, false));  // clamped into the grid: the same cell
  EXPECT_EQ(menu->GetCursor(), (cell_t{2, 4}));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], (cell_t{2, 4}));
}

// SetCursor treats the target as a wish. The scan runs on in the direction from the old cell to
// the target, and turns back at the edge of the grid. With row 4 blocked, going from row 1 to row
// 4 meets the edge and comes back to row 3. If no cell qualifies, the call returns false and the
// cursor stays.
TEST_F(Menu2Cursor, SetCursorScansPastNonSelectableItemsAndTurnsAtTheEdge) {
  struct case_t {
    const char* name;
    int columns;
    std::vector<int> not_selectable;  // rows of column 0 (or columns of row 0 when columns > 1)
    cell_t from, target;
    bool moved;
    cell_t result;
  };
  const case_t cases[] = {
      {"down onto the last row turns up", 1, {4}, {0, 1}, {0, 4}, true, {0, 3}},
      {"down skips a block", 1, {2, 3}, {0, 0}, {0, 2}, true, {0, 4}},
      {"up skips a block", 1, {1, 2}, {0, 4}, {0, 2}, true, {0, 0}},
      {"up onto row 0 turns down", 1, {0, 1}, {0, 3}, {0, 0}, true, {0, 2}},
      {"nothing selectable", 1, {0, 1, 2, 3, 4}, {0, 0}, {0, 2}, false, {0, 0}},
      {"columns scan sideways", 3, {1}, {0, 0}, {1, 0}, true, {2, 0}},
      {"columns turn at the right edge", 3, {2}, {0, 0}, {2, 0}, true, {1, 0}},
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(0, 0, 300, 240, static_cast<size_t>(c.columns));
    if (c.columns == 1) {
      fill(*menu, 0, 5, kItemNotSelectable, c.not_selectable);
    } else {
      // In the sideways cases each column holds a single item, so the blocked index is turned into
      // a flag for row 0 of that column.
      for (int col = 0; col < c.columns; ++col) {
        const bool off =
            std::find(c.not_selectable.begin(), c.not_selectable.end(), col) != c.not_selectable.end();
        fill(*menu, col, 1, off ? kItemNotSelectable : 0, {0});
      }
    }
    // The result is ignored because the starting cell is often (0, 0), where a new menu's cursor
    // already is, and setting an unchanged cell returns false.
    menu->SetCursor(c.from, false);
    EXPECT_EQ(menu->SetCursor(c.target, false), c.moved) << c.name;
    EXPECT_EQ(menu->GetCursor(), c.result) << c.name;
    // Drops the fixture's shared pointer, which would otherwise hold the menu until TearDown.
    menus.clear();
  }
}

// A move by n first clamps the target to the grid, then looks further the same way for a
// selectable cell. Down 3 from (1, 0) aims at row 3, finds it blocked and ends on row 4; up 2 from
// (1, 5) passes row 3 and ends on row 2. The result is false when the cursor does not change.
TEST_F(Menu2Cursor, MovesByNTryCellsInOrderAndRefuseNonSelectableOnes) {
  struct case_t {
    const char* name;
    char direction;  // l r u d
    int n;
    cell_t from;
    bool moved;
    cell_t result;
  };
  // A 4 x 6 grid; (2, *) and (*, 3) are not selectable except (0, 3).
  const case_t cases[] = {
      {"down 3 onto a blocked row goes further", 'd', 3, {1, 0}, true, {1, 4}},
      {"down past the end stops at the last row", 'd', 10, {1, 4}, true, {1, 5}},
      {"down from the last row", 'd', 1, {1, 5}, false, {1, 5}},
      {"up 2 onto a blocked row goes further up", 'u', 2, {1, 5}, true, {1, 2}},
      {"negative n turns the move", 'u', -1, {0, 2}, true, {0, 3}},
      {"n = 0 does nothing", 'd', 0, {1, 1}, false, {1, 1}},
      {"right over the blocked column", 'r', 1, {1, 1}, true, {3, 1}},
      {"right clamps to the last column", 'r', 9, {0, 1}, true, {3, 1}},
      {"left onto the blocked column", 'l', 1, {3, 1}, true, {1, 1}},
      {"left clamps to column 0", 'l', 9, {3, 0}, true, {0, 0}},
      {"right from the last column", 'r', 1, {3, 0}, false, {3, 0}},
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(0, 0, 400, 480, 4);
    for (int col = 0; col < 4; ++col) {
      std::vector<int> rows = col == 2 ? std::vector<int>{0, 1, 2, 3, 4, 5} : std::vector<int>{3};
      // Column 0 stays selectable throughout, so the case with n = -1 can land on (0, 3) itself.
      if (col == 0) rows.clear();
      fill(*menu, col, 6, kItemNotSelectable, rows);
    }
    // A starting cell that was refused would make the rest of the case meaningless, so the test
    // stops here.
    ASSERT_TRUE(menu->MoveCursorTo(c.from, false, false, CMenu2::kEndNone).accepted) << c.name;
    bool moved = false;
    switch (c.direction) {
      case 'l':
        moved = menu->MoveCursorLeft(c.n, false, false, false);
        break;
      case 'r':
        moved = menu->MoveCursorRight(c.n, false, false, false);
        break;
      case 'u':
        moved = menu->MoveCursorUp(c.n, false, false, false);
        break;
      default:
        moved = menu->MoveCursorDown(c.n, false, false, false);
        break;
    }
    EXPECT_EQ(moved, c.moved) << c.name;
    EXPECT_EQ(menu->GetCursor(), c.result) << c.name;
    menus.clear();
  }
}

// Unlike SetCursor, MoveCursorTo neither clamps nor scans: a cell outside the grid or a blocked
// one, here (0, 1), is refused and the cursor stays. An empty cell of a short column is accepted,
// as (1, 2) shows beside the three rows of column 0.
TEST_F(Menu2Cursor, MoveCursorToRefusesCellsOutsideTheGrid) {
  auto menu = make_menu(0, 0, 200, 240, 2);
  fill(*menu, 0, 3, kItemNotSelectable, {1});
  fill(*menu, 1, 1);
  const cell_t refused[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {0, 1}};
  for (const cell_t& cell : refused) {
    const CMenu2::SMoveResult r = menu->MoveCursorTo(cell, false, false, CMenu2::kEndNone);
    EXPECT_FALSE(r.accepted) << cell.column << "," << cell.row;
    EXPECT_FALSE(r.moved);
  }
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 0}));
  const CMenu2::SMoveResult empty_cell = menu->MoveCursorTo({1, 2}, false, false, CMenu2::kEndNone);
  EXPECT_TRUE(empty_cell.accepted);
  EXPECT_TRUE(empty_cell.moved);

  // Even a menu without items accepts (0, 0), the cell its cursor rests on, while row 1 is already
  // outside.
  auto empty = make_menu(0, 0, 200, 240);
  EXPECT_TRUE(empty->MoveCursorTo({0, 0}, false, false, CMenu2::kEndNone).accepted);
  EXPECT_FALSE(empty->MoveCursorTo({0, 1}, false, false, CMenu2::kEndNone).accepted);
}

// Ten rows of 24 make 240 pixels in a view of 96, so the scroll ends at 144. Rows 0 and 9 are
// blocked, which makes the wrap skip them and land on rows 1 and 8. The scroll still goes to the
// very end, so that the blocked row there is shown as well.
TEST_F(Menu2Cursor, WrappingMovesJumpToTheOtherEndAndScrollThere) {
  auto menu = make_menu(0, 0, 100, 96);
  fill(*menu, 0, 10, kItemNotSelectable, {0, 9});
  CMenu2::SOptions o = menu->options();
  o.wrap_vertical = true;
  menu->SetOptions(o);
  ASSERT_TRUE(menu->MoveCursorTo({0, 8}, false, false, CMenu2::kEndNone).accepted);
  // Row 8 ends at 216, and 216 - 96 = 120 is the least scroll that shows it whole.
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 120.0f);
  EXPECT_TRUE(menu->MoveCursorDownWrap(1, false, false, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 1}));
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 0.0f);  // to the top, row 0 shows
  EXPECT_TRUE(menu->MoveCursorUpWrap(1, false, false, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 8}));
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 144.0f);  // to the bottom

  // Without the option the wrapping variants are the plain moves.
  o.wrap_vertical = false;
  menu->SetOptions(o);
  EXPECT_FALSE(menu->MoveCursorDownWrap(1, false, false, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 8}));
}

TEST_F(Menu2Cursor, HorizontalWrapGoesRoundTheColumns) {
  auto menu = make_menu(0, 0, 400, 96, 4);
  for (int col = 0; col < 4; ++col)
    fill(*menu, col, 1, kItemNotSelectable, col == 3 ? std::vector<int>{0} : std::vector<int>{});
  CMenu2::SOptions o = menu->options();
  o.wrap_horizontal = true;
  menu->SetOptions(o);
  // Going left from column 0 comes in at column 3, which is blocked, so the scan continues to
  // column 2.
  EXPECT_TRUE(menu->MoveCursorLeftWrap(1, false, false, false));  // column 3 is blocked
  EXPECT_EQ(menu->GetCursor(), (cell_t{2, 0}));
  EXPECT_TRUE(menu->MoveCursorRightWrap(1, false, false, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 0}));
  EXPECT_TRUE(menu->MoveCursorHorizontally(-1, false, true, false, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{2, 0}));
  // From column 2 the only cell to the right is blocked, and without the wrap the move has nowhere
  // to go.
  EXPECT_FALSE(menu->MoveCursorHorizontally(1, false, false, false, false));  // wrap not allowed
}

// When the rows ahead are all blocked the cursor cannot follow, but the last argument lets the
// view scroll on to the end so the user can still read them. The return value speaks of the cursor
// alone: it is false even when the view has scrolled.
TEST_F(Menu2Cursor, MovingTowardOnlyBlockedRowsScrollsToTheEnd) {
  auto menu = make_menu(0, 0, 100, 96);
  fill(*menu, 0, 12, kItemNotSelectable, {0, 1, 10, 11});
  ASSERT_TRUE(menu->MoveCursorTo({0, 2}, false, false, CMenu2::kEndNone).accepted);
  menu->SetScroll({0, 30});
  EXPECT_FALSE(menu->MoveCursorUp(1, false, false, false));  // no end scroll asked
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 30.0f);
  EXPECT_FALSE(menu->MoveCursorUp(1, false, false, true));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 2}));
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 0.0f);

  ASSERT_TRUE(menu->MoveCursorTo({0, 9}, false, false, CMenu2::kEndNone).accepted);
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 144.0f);
  // Row 9 spans 216 to 240 and stays in view at 150, which leaves 42 pixels for the end scroll to
  // cover.
  menu->SetScroll({0, 150});
  EXPECT_FALSE(menu->MoveCursorDown(1, false, false, true));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 9}));
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 192.0f);  // content 288 - view 96
}

// MoveCursorByRows shifts the scroll by the same distance as the cursor: three rows are 72 pixels,
// so 192 becomes 264 and the row stays 48 below the top of the view.
TEST_F(Menu2Cursor, KeepingTheScreenPositionScrollsWithTheCursor) {
  auto menu = make_menu(0, 0, 100, 120);
  fill(*menu, 0, 30);
  ASSERT_TRUE(menu->MoveCursorTo({0, 10}, false, false, CMenu2::kEndNone).accepted);
  menu->SetScroll({0, 192});  // row 10 is the third row in view
  const float before = menu->GetCursorPosition().y;
  EXPECT_TRUE(menu->MoveCursorByRows(3, false));
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 13}));
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 264.0f);
  EXPECT_EQ(menu->GetCursorPosition().y, before);
  // Near the end the scroll is clamped and the cursor moves on the screen.
  EXPECT_TRUE(menu->MoveCursorByRows(20, false));
  // Row 33 is clamped to 29. The full shift of 16 rows would give 648, but 30 rows in a view of
  // 120 allow 600, so the cursor ends 96 below the top.
  EXPECT_EQ(menu->GetCursor(), (cell_t{0, 29}));
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 600.0f);
  EXPECT_GT(menu->GetCursorPosition().y, before);
}

// The page counts whole rows: 100 / 24 gives 4. A view lower than one row still gives 1, so paging
// keeps moving. Once set, the explicit size replaces the computed one.
TEST_F(Menu2Cursor, PageSizeComesFromTheViewUnlessSet) {
  auto menu = make_menu(0, 0, 300, 100, 3);
  fill(*menu, 0, 20);
  EXPECT_EQ(menu->GetPageSize(), (GridT<int, int>{3, 4}));
  menu->SetSize(300, 10);
  EXPECT_EQ(menu->GetPageSize(), (GridT<int, int>{3, 1}));
  menu->SetPageSize(2, 7);
  EXPECT_EQ(menu->GetPageSize(), (GridT<int, int>{2, 7}));
}

// The top edge of the cell is what counts, and a cell exactly on the margin is inside. Otherwise
// the scroll moves by 100, half the view, and is clamped: 12 rows make 240 pixels, so it stops at
// 40.
TEST_F(Menu2Cursor, CellMarginMovesTheViewByHalfAViewNearAnEdge) {
  struct case_t {
    int rows;
    float scroll;
    int cell_row;
    bool changed;
    float requested;
  };
  // View 200 high, rows 20: margin 40 at f = 0.2.
  const case_t cases[] = {
      {40, 0, 9, true, 100},     // top edge 180 > 160
      {40, 0, 8, false, 0},      // 160: inside
      {40, 0, 2, false, 0},      // 40: inside
      {40, 200, 11, true, 100},  // 20 < 40: half a view up
      {12, 0, 9, true, 40},      // clamped to the end of the content
      {40, 0, 30, true, 520},    // out of view: brought in, then past the margin
  };
  for (const case_t& c : cases) {
    auto menu = make_menu(0, 0, 100, 200);
    fill(*menu, 0, c.rows);
    menu->SetCellSize(0, 20);
    menu->SetScroll({0, c.scroll});
    // Row 30 spans 600 to 620, so bringing it in gives a scroll of 420. Its top is then at 180,
    // past 160, and another 100 makes 520.
    EXPECT_EQ(menu->EnsureCellMargin({0, c.cell_row}, 0.2f), c.changed) << c.cell_row;
    EXPECT_EQ(menu->GetGeometry().requested_scroll.y, c.requested) << c.cell_row;
    menus.clear();
  }
}

TEST_F(Menu2Cursor, HitTestMapsPointsToCellsAndTheOutside) {
  // The glide check near the end of the test depends on this setting; the earlier hits are
  // unaffected while no glide target is set.
  AppSettings.CursorAutoMove = 1;
  auto menu = make_menu(100, 100, 200, 120, 2);
  fill(*menu, 0, 2);
  fill(*menu, 1, 3);
  menu->SetScroll({0, 0});
  struct case_t {
    LONG x, y;
    // Selects the answer for a miss: (-6, 0) when true, (-1, 0) when false.
    bool outside;
    cell_t hit;
  };
  // Columns are 100 wide and three rows end at y 172, so (299, 171) is the last pixel of cell (1,
  // 2). The right edge is exclusive: x 300 is already a miss.
  const case_t cases[] = {
      {100, 100, false, {0, 0}},  {299, 171, false, {1, 2}}, {150, 160, false, {0, 2}},  // empty cell
      {150, 180, true, {-6, 0}},                                                         // below the last row
      {150, 180, false, {-1, 0}}, {50, 50, true, {-6, 0}},   {300, 100, false, {-1, 0}},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(menu->HitTest({c.x, c.y}, c.outside), c.hit) << c.x << "," << c.y << " " << c.outside;

  // A hit filter may refuse a cell or change it.
  menu->hit_filter = [](CMenu2&, cell_t& cell, const SRectF& rect, const POINT& point) {
    EXPECT_LE(rect.left, static_cast<float>(point.x));
    if (cell.row == 1) return false;
    cell.column = 0;
    return true;
  };
  // 30 pixels below the top is row 1, which the filter refuses; the next point lies in column 1
  // and comes back as column 0.
  EXPECT_EQ(menu->HitTest({250, 130}, true), (cell_t{-6, 0}));
  EXPECT_EQ(menu->HitTest({250, 100}, true), (cell_t{0, 0}));

  // While the pointer glides nothing is hit and the pointer is posted again.
  menu->hit_filter = nullptr;
  PointerGlideTarget = {5, 5};
  GetRootWidgets().force_mouse_event = false;
  EXPECT_EQ(menu->HitTest({100, 100}, true), (cell_t{-1, 0}));
  EXPECT_TRUE(GetRootWidgets().force_mouse_event);
  // Only the setting changes here and the test leaves the glide target alone, so the hit that
  // follows shows that the target counts only with the setting on.
  AppSettings.CursorAutoMove = 0;
  EXPECT_EQ(menu->HitTest({100, 100}, true), (cell_t{0, 0}));
}

// Parts of the scroll bar are reported as negative columns: -2 for the thumb, -3 for the track
// before it and -4 for the track after it. The points are taken from the bar's own bounds, so the
// test does not depend on its pixel layout.
TEST_F(Menu2Cursor, HitTestFindsTheScrollBarThumbAndTrack) {
  auto menu = make_menu(100, 100, 200, 96);
  fill(*menu, 0, 20);
  menu->UpdateChrome();
  CMenu2::SChrome<CStandardScrollBarAppearance>& bar = menu->ScrollBar(0);
  ASSERT_TRUE(bar.visible);
  float thumb[4], after[4];
  bar.look->ThumbBounds(thumb, bar.context);
  bar.look->AfterThumbBounds(after, bar.context);
  const auto middle = [](const float r[4]) {
    return POINT{static_cast<LONG>((r[0] + r[2]) / 2), static_cast<LONG>((r[1] + r[3]) / 2)};
  };
  EXPECT_EQ(menu->HitTest(middle(thumb), false), (cell_t{-2, 0}));
  EXPECT_EQ(menu->HitTest(middle(after), false), (cell_t{-4, 0}));
  menu->SetScroll({0, 1000});
  // The bar is brought up to date after the scroll and before its bounds are read. At the top
  // there is no track before the thumb worth hitting, so that part is tested from the far end.
  menu->UpdateChrome();
  float before[4];
  bar.look->BeforeThumbBounds(before, bar.context);
  EXPECT_EQ(menu->HitTest(middle(before), false), (cell_t{-3, 0}));
  EXPECT_GT(bar.look->position(), 990);
}

}  // namespace
