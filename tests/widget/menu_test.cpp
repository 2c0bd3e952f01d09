/*
 * Checks the list menu as a wrapper around a toolkit menu: its rows and headers, its size and
 * place, its input and who draws it. Key presses and scripted requests are queued first and
 * handled in a later input step, while cursor moves asked for by row wait for the next predraw.
 * Many tests therefore alternate between refresh, press and step, and the order of these calls is
 * part of what they check. The toolkit's root widget list is shared by the menus, and it takes
 * over the drawing once a menu has been shown.
 */
#include "widget/menu/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../menu2/menu2_fixture.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "menu2/menu2_pointer.h"

namespace menu_test {

using plovik::widget::align_t;
using plovik::widget::menu::menu_t;

// As both coordinates of a position it centres the menu on the screen; as a width it makes the
// menu size itself to its contents.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Text metrics are the toolkit fixture's: 10 pixels a byte, lines 20 high;
// its fonts are made through the toolkit's text engine.
class WidgetMenuTest : public menu2_test::menu2_fixture_t {
 protected:
  void SetUp() override {
    menu2_fixture_t::SetUp();
    open_device();
  }
  void TearDown() override {
    // The menus belong to the toolkit's root, so they are destroyed while the base fixture is
    // still set up.
    menus.clear();
    menu2_fixture_t::TearDown();
  }

  // The vector owns the menu. The returned reference survives later calls, since growing the
  // vector moves the shared pointers and not the menus, but it ends with menus.clear() or when its
  // entry is popped.
  menu_t& make(int32_t font_height = 20, int32_t rows = 5, float width = 200, align_t align = {0, 0},
               bool icons = false, D3DXVECTOR2 at = D3DXVECTOR2(kNaN, kNaN)) {
    menus.push_back(std::make_shared<menu_t>(0, font_height, icons, at, width, rows, align));
    return *menus.back();
  }
  // Applies pending cursor rows, layout and fonts; the identity transform keeps the menu's
  // coordinates equal to screen pixels.
  void refresh(menu_t& menu) {
    plovik::draw::state_t state(plovik::draw::root);
    state.transform = plovik::graphic::identity_matrix();
    menu.predraw(state);
  }
  // A key press the toolkit receives, as its root would hand it on.
  void press(menu_t& menu, menu2::Input_ID id) {
    menu2::SInputEvent event;
    event.id = id;
    event.kind = menu2::kInputPress;
    menu.toolkit().OnInput(event, 0);
  }
  // One input step of the core.
  bool step(menu_t& menu, bool accept = true) {
    plovik::inputter::state_t state;
    state.active = true;
    state.accept_input = accept;
    menu.input(state);
    return state.accept_input;
  }
  // Logs decisions and cancellations in one list, so a test can check their order as well. A
  // missing cell is logged as "(none)" and a missing record as -1, which can't be confused with
  // the records of fill, as they start at 100.
  void record_choices(menu_t& menu) {
    auto log = [this](bool decided) {
      return [this, decided](plovik::inputter::state_t&, menu2::CMenu2Item* cell, any::CAny* record, bool) {
        chosen.push_back({decided, cell ? cell->text : std::string("(none)"),
                          record ? static_cast<int>(record->int64_value()) : -1});
      };
    };
    menu.on_decided = log(true);
    menu.on_cancelled = log(false);
  }
  // Row i gets the record 100 + i, so a logged choice shows whether text and record belong to the
  // same row.
  void fill(menu_t& menu, int rows) {
    for (int i = 0; i < rows; ++i) menu.add_item("row" + std::to_string(i), any::CAny(100 + i));
  }
  void draw(menu_t& menu) {
    plovik::draw::state_t state(plovik::draw::root);
    state.transform = plovik::graphic::identity_matrix();
    menu.draw(state);
  }
  // The texts drawn since the last clear, outlines left out.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    // Outline draws carry offsets, which tells them apart from the text itself.
    for (const menu2_test::text_draw_t& d : draws)
      if (d.offsets.empty()) out.push_back(d.text);
    return out;
  }

  struct choice_t {
    bool decided;
    std::string text;
    int record;
    friend bool operator==(const choice_t&, const choice_t&) = default;
  };
  std::vector<choice_t> chosen;
  std::vector<std::shared_ptr<menu_t>> menus;
};

TEST_F(WidgetMenuTest, ConstructionCentresANaNPositionAndDerivesTheRowHeight) {
  menu_t& a = make(20);
  EXPECT_EQ(a.position.x, 640.0f);
  EXPECT_EQ(a.position.y, 360.0f);
  EXPECT_EQ(a.row_height(), 24);
  // Both heights fit 1.2 times the font height cut to a whole number: 20 gives 24, and 17 gives
  // 20.4 and so 20.
  EXPECT_EQ(make(17).row_height(), 20);
  EXPECT_EQ(menu_t::live_count(), 2);
  menus.pop_back();
  EXPECT_EQ(menu_t::live_count(), 1);
}

// The three states put two spaces before the text, and state 0 adds two behind it as well. A
// backquote stays in the cell's text and sets 0x40000000 in its flags. Records are found by row,
// and a row outside the list gives null instead of an error.
TEST_F(WidgetMenuTest, RowsCarryTheirTextFlagsAndRecords) {
  menu_t& menu = make();
  struct case_t {
    int32_t state;
    const char* text;
    const char* cell;
    uint32_t flags;
  } cases[] = {
      {0, "T", "  T  ", 0x10000},
      {1, "T", "  T", 0x20000},
      {2, "T", "  T", 0},
      {2, "a`b", "  a`b", 0x40000000},
  };
  int row = 0;
  for (const case_t& c : cases) {
    menu.add_item_as(c.state, c.text, any::CAny(row * 10));
    const menu2::CMenu2Item* cell = menu.text_cell(row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text, c.cell) << row;
    EXPECT_EQ(cell->flags, c.flags) << row;
    EXPECT_EQ(cell->outline_color, menu_t::kEdgeColor);
    ASSERT_NE(menu.item_data(row), nullptr);
    EXPECT_EQ(menu.item_data(row)->int64_value(), row * 10);
    ++row;
  }
  EXPECT_EQ(menu.item_data(row), nullptr) << "past the last row";
  EXPECT_EQ(menu.item_data(-1), nullptr);
  EXPECT_EQ(menu.data_of(nullptr), nullptr);
  menu.clear();
  EXPECT_EQ(menu.text_cell(0), nullptr);
  EXPECT_TRUE(menu.records.empty());
}

// Eight rows are filled in, more than can be shown, so the visible count decides: 5 * 24 = 120,
// and a one-line header adds 24. The two-line caption adds 48, which makes 168.
TEST_F(WidgetMenuTest, HeightCountsVisibleRowsAndTheHeaderRow) {
  // A header of a title and a caption under it takes a row for each line.
  struct case_t {
    const char* caption;
    int32_t rows;
    float height;
    float header;
  } cases[] = {{"Items", 5, 144, 24}, {nullptr, 5, 120, 0}, {nullptr, 3, 72, 0}, {"Items\nName  Price", 5, 168, 48}};
  for (const case_t& c : cases) {
    menu_t& menu = make(20, c.rows);
    fill(menu, 8);
    if (c.caption) menu.set_header(5, c.caption);
    refresh(menu);
    EXPECT_EQ(menu.toolkit().GetSize().y, c.height) << (c.caption ? c.caption : "") << " " << c.rows;
    EXPECT_EQ(menu.toolkit().GetSize().x, 200.0f);
    EXPECT_EQ(menu.toolkit().GetHeaderHeightSetting(), c.header) << (c.caption ? c.caption : "");
  }
}

// Negative alignment starts the menu at the position, 0 centres it and 1 ends it there: 640 - 200
// / 2 = 540, and 640 - 200 = 440. Vertically, 2 gives the same place as 1, unlike in a glyph run,
// where 1 means the baseline.
TEST_F(WidgetMenuTest, AlignmentPlacesTheMenuAroundItsPosition) {
  struct case_t {
    align_t align;
    float x, y;
  } cases[] = {
      {{0, 0}, 540, 300},  // centred on (640, 360); 200 x 120
      {{1, 1}, 440, 240},
      {{-1, 2}, 640, 240},
      {{-1, -1}, 640, 360},
  };
  for (const case_t& c : cases) {
    menu_t& menu = make(20, 5, 200, c.align);
    fill(menu, 5);
    refresh(menu);
    EXPECT_EQ(menu.toolkit().x, c.x) << c.align.horizontal;
    EXPECT_EQ(menu.toolkit().y, c.y) << c.align.vertical;
  }
}

TEST_F(WidgetMenuTest, ScriptedKeysMoveTheCursorAndDecideARow) {
  menu_t& menu = make();
  fill(menu, 4);
  record_choices(menu);
  refresh(menu);

  press(menu, menu2::INPUT_DOWN);
  EXPECT_EQ(menu.inputs.size(), 1u) << "the toolkit's input waits for the core's step";
  EXPECT_EQ(menu.toolkit().GetCursor().row, 0);
  EXPECT_FALSE(step(menu)) << "a handled input is taken from the other receivers";
  EXPECT_EQ(menu.toolkit().GetCursor().row, 1);

  // Both presses wait in the queue and one step handles them in order, so the decision already
  // sees the cursor on row 2.
  press(menu, menu2::INPUT_DOWN);
  press(menu, menu2::INPUT_DECIDE);
  step(menu);
  EXPECT_EQ(chosen, (std::vector<choice_t>{{true, "  row2  ", 102}}));

  chosen.clear();
  press(menu, menu2::INPUT_CANCEL);
  step(menu);
  EXPECT_EQ(chosen, (std::vector<choice_t>{{false, "(none)", -1}})) << "a cancellation carries no row";
}

// The filter gets the code by reference, and its false result lets the changed code go on to the
// menu. Up thus moves the cursor down, from row 0 to row 1.
TEST_F(WidgetMenuTest, UserFilterRewritesCodes) {
  menu_t& menu = make();
  fill(menu, 4);
  record_choices(menu);
  refresh(menu);
  menu.user_filter = [](plovik::inputter::state_t&, menu2::CMenu2&, int32_t& code, bool&, bool) {
    if (code == menu2::INPUT_UP) code = menu2::INPUT_DOWN;
    return false;
  };
  press(menu, menu2::INPUT_UP);
  step(menu);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 1);
}

// A request for a row takes several calls. The first step only notes the row as pending, and the
// decision is held back until a refresh has moved the cursor there. One more step then turns it
// into an input, and the next one handles it. Deciding earlier would choose the row the cursor was
// still on.
TEST_F(WidgetMenuTest, RequestsPlaceTheCursorFirstThenDecide) {
  menu_t& menu = make();
  fill(menu, 5);
  record_choices(menu);
  refresh(menu);
  menu.send_input_19(3);
  step(menu);
  EXPECT_EQ(menu.pending_row, 3);
  step(menu);
  EXPECT_EQ(menu.requests.size(), 1u) << "the decision waits for the cursor";
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 3);
  step(menu);  // the request becomes an input
  step(menu);  // and is handled
  EXPECT_EQ(chosen, (std::vector<choice_t>{{true, "  row3  ", 103}}));
}

// A press made while input is refused is thrown away, so it can't take effect later by surprise. A
// scripted request isn't the player's input and stays queued until a step accepts it.
TEST_F(WidgetMenuTest, InputIsDroppedWhileTheStateRefusesItButRequestsStay) {
  menu_t& menu = make();
  fill(menu, 3);
  record_choices(menu);
  refresh(menu);
  press(menu, menu2::INPUT_DOWN);
  menu.send_input_20();
  EXPECT_TRUE(step(menu, false) == false);
  EXPECT_TRUE(menu.inputs.empty());
  EXPECT_EQ(menu.requests.size(), 1u);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 0);
}

TEST_F(WidgetMenuTest, NegativePendingRowLandsOnTheLastRow) {
  menu_t& menu = make();
  fill(menu, 6);
  refresh(menu);
  menu.set_cursor_row(-1);
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 5);
  // INT_MIN marks that no row is pending. A plain -1 can't do so, because it is a valid request
  // for the last row.
  EXPECT_EQ(menu.pending_row, INT_MIN);
}

// Column -1 is accepted and means no column. The count itself is one past the last index, so it is
// refused, and a refusal leaves the current column unchanged.
TEST_F(WidgetMenuTest, ListCursorAcceptsOnlyExistingColumns) {
  menu_t& menu = make();
  EXPECT_TRUE(plovik::widget::menu::SetListCursor(&menu.toolkit(), -1));
  EXPECT_EQ(menu.toolkit().GetCurrentColumnIndex(), -1);
  const int32_t columns = static_cast<int32_t>(menu.toolkit().GetColumnCount());
  EXPECT_FALSE(plovik::widget::menu::SetListCursor(&menu.toolkit(), columns));
  EXPECT_EQ(menu.toolkit().GetCurrentColumnIndex(), -1);
  EXPECT_FALSE(plovik::widget::menu::SetListCursor(nullptr, 0));
}

TEST_F(WidgetMenuTest, IconSheetNameReloadsOnlyWhenItChanges) {
  menu_t& menu = make(20, 5, kNaN, {0, 0}, true);
  refresh(menu);
  // Counting from the value after the first refresh keeps the test independent of what setting up
  // the menu adds.
  const uint32_t start = menu.geometry_revision;
  menu.set_icons("battle\\bt_icons16");
  EXPECT_EQ(menu.icon_cell_size, 20);
  // Zero makes the next refresh set up the fonts again with the new sheet, after which the height
  // is back at 20. A repeated name must leave it at 20, or the fonts would be made anew each time
  // the name is set.
  EXPECT_EQ(menu.device_font_height, 0);
  refresh(menu);
  menu.set_icons("battle\\bt_icons16");
  EXPECT_EQ(menu.geometry_revision, start + 1);
  EXPECT_EQ(menu.device_font_height, 20) << "the same name reloads nothing";
  menu.set_icons("camp\\icons");
  EXPECT_EQ(menu.geometry_revision, start + 2);
}

// The cursor sits in column 1, beside the text, yet the decision must still report the text cell
// of column 0 and the record of that row.
TEST_F(WidgetMenuTest, IconMenusKeepTheCursorInTheIconColumn) {
  menu_t& menu = make(20, 5, 200, {0, 0}, true);
  fill(menu, 3);
  record_choices(menu);
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetColumnCount(), 2u);
  EXPECT_EQ(menu.toolkit().GetCursor().column, 1);
  press(menu, menu2::INPUT_DOWN);
  press(menu, menu2::INPUT_DECIDE);
  step(menu);
  EXPECT_EQ(chosen, (std::vector<choice_t>{{true, "  row1  ", 101}}));
}

TEST_F(WidgetMenuTest, OneVisibleRowScrollsByPixels) {
  struct case_t {
    int32_t rows;
    int filled;
    bool snapped;
  } cases[] = {{1, 6, false}, {3, 6, true}, {-1, 1, true}};
  for (const case_t& c : cases) {
    menu_t& menu = make(20, c.rows);
    fill(menu, c.filled);
    refresh(menu);
    EXPECT_EQ(menu.toolkit().options().snap_vertical, c.snapped) << c.rows;
    // A row count of -1 is taken as 1 here, so the menu with a single row is skipped: its 24
    // pixels fit the view and there is no scroll to test.
    if (c.filled * 24 <= std::max(c.rows, 1) * 24) continue;  // nothing to scroll
    // 10 pixels is less than half a 24-pixel row: a snapped view stays put.
    menu.toolkit().SetScroll(D3DXVECTOR2(0, 10));
    EXPECT_EQ(menu.toolkit().GetGeometry().shown_scroll.y, c.snapped ? 0.0f : 10.0f) << c.rows;
  }
}

// A menu made while the toolkit's pointer placement window is closed still
// gets the pointer onto its cursor cell once its first refresh has placed it.
TEST_F(WidgetMenuTest, FirstRefreshAsksForThePointerAgain) {
  // The target is global, so it is cleared at the start and again at the end, to keep one test's
  // pointer request out of another.
  PointerGlideTarget = {};
  auto other = add("other");
  menu_t& menu = make();
  fill(menu, 5);
  // The row is set before the first refresh, so the pointer has to go to row 3 and not to the
  // first row.
  menu.set_cursor_row(3);
  frame();
  frame();
  ASSERT_EQ(menu2::GetRootWidgets().pointer_window, 0) << "the placement window has closed";
  EXPECT_FALSE(PointerGlideTarget.set());

  // The menu's first frame, then the toolkit's next step.
  clock += 1.0 / 60;
  // One frame spelled out by hand, because the menu has to be refreshed and drawn between the
  // toolkit's advance and the change of frame numbers. The frame() that follows is the first step
  // that can see the menu placed.
  menu2::AdvanceAll(menu2::GetRootWidgets(), 1.0 / 60);
  refresh(menu);
  draw(menu);
  menu2::GetRootWidgets().AdvanceFrameNumbers();
  frame();

  ASSERT_TRUE(PointerGlideTarget.set());
  const menu2::SRectF cell = menu.toolkit().GetCellRect({0, 3});
  EXPECT_GE(PointerGlideTarget.x, cell.left);
  EXPECT_LT(PointerGlideTarget.x, cell.right);
  EXPECT_GE(PointerGlideTarget.y, cell.top);
  EXPECT_LT(PointerGlideTarget.y, cell.bottom);

  // Later refreshes ask nothing more.
  PointerGlideTarget = {};
  refresh(menu);
  draw(menu);
  frame();
  frame();
  EXPECT_FALSE(PointerGlideTarget.set());
  PointerGlideTarget = {};
}

// The result tells more than whether the menu is in the root: it is true only when this call added
// the menu and the menu is also in front. False can mean that it was there already, or that it was
// added behind another widget, so callers can't read it as a failure to add.
TEST_F(WidgetMenuTest, AttachAddsOnlyAMenuMissingFromTheRoot) {
  menu2::CWidgets& root = menu2::GetRootWidgets();
  menu_t& menu = make();
  const size_t widgets = root.size();
  EXPECT_FALSE(menu.attach()) << "every toolkit menu joins the root when it is made";
  EXPECT_EQ(root.size(), widgets);

  ASSERT_TRUE(root.Erase(&menu.toolkit()));
  EXPECT_TRUE(menu.attach()) << "back in the root and in front";
  EXPECT_TRUE(root.Contains(&menu.toolkit()));
  EXPECT_FALSE(menu.attach());

  ASSERT_TRUE(root.Erase(&menu.toolkit()));
  auto front = add("front");
  root.BringToFront(front.get());
  EXPECT_FALSE(menu.attach()) << "added, but behind another widget";
  EXPECT_TRUE(root.Contains(&menu.toolkit()));
}

// The text is split at the backquotes and each piece gets the two leading spaces; with state 0 the
// last piece keeps the trailing ones too. An empty piece in the middle is still drawn as its two
// spaces, while an empty last piece is left out.
TEST_F(WidgetMenuTest, BackquoteRowsDrawInPiecesBehindThePrefix) {
  struct case_t {
    int32_t state;
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {2, "ab", {"  ab"}},
      {2, "a`b", {"  a", "  b"}},
      {2, "a``b", {"  a", "  ", "  b"}},
      {2, "a`", {"  a"}},  // an empty rest is not drawn
      {0, "a`b", {"  a", "  b  "}},
  };
  for (const case_t& c : cases) {
    menu_t& menu = make(20, 1);
    menu.add_item_as(c.state, c.text, any::CAny(1));
    refresh(menu);
    draws.clear();
    draw(menu);
    EXPECT_EQ(texts(), c.pieces) << c.text;
    for (const menu2_test::text_draw_t& d : draws) {
      EXPECT_EQ(d.y, draws.front().y) << c.text << ": every piece at the same place";
      // With state 0 the pieces differ in width, 30 and 50 pixels for "  a" and "  b  ", so their
      // left edges are not compared.
      if (c.state != 0) {
        EXPECT_EQ(d.x, draws.front().x) << c.text;
      }
    }
  }
}

// A menu is drawn either by its own draw or by the root, never by both. Before any show, draw puts
// the text out itself and leaves the toolkit menu invisible, so DrawAll skips it. Shown menus hold
// a shared token, and while it lives draw puts out no text and DrawAll does the work. The token
// ends when its last holder is destroyed.
TEST_F(WidgetMenuTest, AnUnshownMenuDrawsItselfAndAShownOneIsLeftToTheRoot) {
  menu2::CWidgets& root = menu2::GetRootWidgets();
  menu_t& menu = make();
  fill(menu, 2);
  refresh(menu);
  draw(menu);
  EXPECT_EQ(texts(), (std::vector<std::string>{"  row0  ", "  row1  "}));
  EXPECT_FALSE(menu.toolkit().visible);
  draws.clear();
  menu2::CWidgets::DrawAll(root);
  EXPECT_TRUE(texts().empty()) << "the root does not draw it again";

  menu_t& later = make();
  later.add_item("later", any::CAny(0));
  refresh(later);
  menu.show();
  EXPECT_TRUE(root.IsFront(&menu.toolkit())) << "shown menus come to the front";
  later.show();
  EXPECT_TRUE(root.IsFront(&later.toolkit()));
  EXPECT_EQ(later.group_token, menu.group_token) << "shown menus share one token";
  menu.show();
  EXPECT_TRUE(root.IsFront(&menu.toolkit())) << "every show raises the menu again";

  root.AdvanceFrameNumbers();
  draws.clear();
  draw(menu);
  draw(later);
  EXPECT_TRUE(texts().empty()) << "while a token lives the root draws the menus";
  EXPECT_TRUE(menu.toolkit().visible);
  menu2::CWidgets::DrawAll(root);
  const std::vector<std::string> drawn = texts();
  // Exactly one drawing of each row rules out both a lost menu and one drawn twice.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "  row1  "), 1);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "  later  "), 1);

  menus.clear();
  EXPECT_TRUE(menu_t::shown_group().expired()) << "the token ends with the last shown menu";
}

// The result is the cursor's row minus the first row in view. With rows 5 to 7 shown, row 7 gives
// 2 and a pending row 9 gives 4, although the view has not scrolled yet. The result can thus
// exceed the visible count until the next refresh, and a caller must not use it as an index into
// the shown rows before then.
TEST_F(WidgetMenuTest, CursorRowInViewCountsFromTheFirstRowShown) {
  menu_t& menu = make(20, 3);
  fill(menu, 10);
  refresh(menu);
  EXPECT_EQ(menu.cursor_row_in_view(), 0);
  menu.set_cursor_row(7);
  refresh(menu);  // rows 5 to 7 in view
  EXPECT_EQ(menu.cursor_row_in_view(), 2);
  menu.set_cursor_row(9);
  EXPECT_EQ(menu.cursor_row_in_view(), 4) << "a pending row counts before the refresh";
  menu.set_cursor_row(-1);
  EXPECT_EQ(menu.cursor_row_in_view(), 6) << "a negative pending row lies past the end";
  refresh(menu);
  EXPECT_EQ(menu.cursor_row_in_view(), 2) << "the refresh puts it on the last row, scrolled into view";
}

// The right text gets two trailing spaces and the pair's colour is given to both cells. A log row
// starts with "-1" on the right and is white. In a menu without icons the right cell is null, so
// for_each_item callbacks have to test it.
TEST_F(WidgetMenuTest, PairAndLogRowsPutTheirRightTextInTheIconColumn) {
  struct row_t {
    int64_t record;
    std::string left, right;
    uint32_t left_flags, right_flags;
    D3DCOLOR color;
    bool operator==(const row_t&) const = default;
  };
  for (bool icons : {true, false}) {
    menu_t& menu = make(20, 5, 200, {0, 0}, icons);
    menu.add_item_pair("Str", "12", any::CAny(7), 0xFF204060u);
    menu.add_log_row("Hit", any::CAny(8));
    std::vector<row_t> rows;
    menu.for_each_item([&](any::CAny& record, menu2::CMenu2Item& left, menu2::CMenu2Item* right) {
      EXPECT_EQ(left.outline_color, menu_t::kEdgeColor);
      if (right) {
        EXPECT_EQ(right->outline_color, menu_t::kEdgeColor);
      }
      rows.push_back({record.int64_value(), left.text, right ? right->text : "(none)", left.flags,
                      right ? right->flags : 0u, left.colors[0]});
      return true;
    });
    if (icons) {
      EXPECT_EQ(rows, (std::vector<row_t>{{7, "  Str", "12  ", 0, 0x20000, 0xFF204060u},
                                          {8, "  Hit", "-1  ", 0, 0x20000, 0xFFFFFFFFu}}));
      EXPECT_EQ(menu.toolkit().GetItem({1, 0})->colors[0], 0xFF204060u);
    } else {
      EXPECT_EQ(rows, (std::vector<row_t>{{7, "  Str", "(none)", 0, 0, 0xFF204060u},
                                          {8, "  Hit", "(none)", 0, 0, 0xFFFFFFFFu}}))
          << "without an icon column the right text has nowhere to go";
    }
  }
}

// The three header states add the same alignment bits as rows do, 0x10000 for state 0 and 0x20000
// for state 1, to a common 0x1A. The text is padded as in a row, and the colour is 0xFF00FFFF
// unless set_caption is given another.
TEST_F(WidgetMenuTest, HeaderVariantsFillTheHeaderCells) {
  struct cell_t {
    uint32_t flags;
    std::string text;
    D3DCOLOR color;
    bool operator==(const cell_t&) const = default;
  };
  const cell_t empty{0, "", 0xFFFFFFFFu};
  struct case_t {
    std::function<void(menu_t&)> set;
    cell_t left, right;
  } cases[] = {
      {[](menu_t& m) { m.set_caption("Items", 0xFF112233u); }, {0x1001A, "  Items  ", 0xFF112233u}, empty},
      {[](menu_t& m) { m.set_header(0, "T"); }, {0x1001A, "  T  ", 0xFF00FFFFu}, empty},
      {[](menu_t& m) { m.set_header(1, "T"); }, {0x2001A, "  T", 0xFF00FFFFu}, empty},
      {[](menu_t& m) { m.set_header(5, "T"); }, {0x1A, "  T", 0xFF00FFFFu}, empty},
      {[](menu_t& m) { m.set_header_pair("L", "R"); }, {0x1A, "  L", 0xFF00FFFFu}, {0x2001A, "R  ", 0xFF00FFFFu}},
  };
  int n = 0;
  for (const case_t& c : cases) {
    menu_t& menu = make(20, 5, 200, {0, 0}, true);
    // Old text in the right header shows that setting a single header also empties the other cell,
    // instead of leaving it behind.
    menu.toolkit().GetColumnHeader(1)->text = "stale";
    c.set(menu);
    auto read = [&](size_t column) {
      const menu2::CMenu2Item* h = menu.toolkit().GetColumnHeader(column);
      EXPECT_EQ(h->outline_color, menu_t::kEdgeColor) << n;
      return cell_t{h->flags, h->text, h->colors[0]};
    };
    EXPECT_EQ(read(0), c.left) << n;
    EXPECT_EQ(read(1), c.right) << n;
    ++n;
  }

  // Without icons the right-hand header has no column to go to.
  menu_t& plain = make();
  plain.set_header_pair("L", "R");
  EXPECT_EQ(plain.toolkit().GetColumnCount(), 1u);
  EXPECT_EQ(plain.toolkit().GetColumnHeader(0)->text, "  L");
}

// Replacing one header by another bumps the revision by one. A header that appears or goes away
// leaves it alone, and the refresh still finds the new height: 5 * 24 plus 24 for the header is
// 144.
TEST_F(WidgetMenuTest, HeadersBumpTheGeometryOnlyWhileTheHeaderRowStays) {
  menu_t& menu = make(20, 5);
  fill(menu, 5);
  refresh(menu);
  const uint32_t start = menu.geometry_revision;
  menu.set_caption("A", 0xFFFFFFFFu);  // none -> some
  EXPECT_EQ(menu.geometry_revision, start);
  menu.set_caption("B", 0xFFFFFFFFu);  // some -> some
  EXPECT_EQ(menu.geometry_revision, start + 1);
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetSize().y, 144.0f);
  EXPECT_EQ(menu.toolkit().GetColumnHeader(0)->text, "  B  ");
  menu.set_headers(menu2::CMenu2Item(), menu2::CMenu2Item());  // some -> none
  EXPECT_EQ(menu.geometry_revision, start + 1);
  EXPECT_EQ(menu.toolkit().GetColumnHeader(0)->text, "");
}

// A row's cells are added up first and the widest sum wins, at 10 pixels a byte. The headed menu
// shows the difference: its header needs 130 + 30 + 10 = 170, while the widest cell of each column
// taken separately would give 130 + 40 + 10 = 180. The cell size setting is the total shared by
// two columns, 50 and 85.
TEST_F(WidgetMenuTest, IconMenusSizeThemselvesToTheWidestRowOrHeader) {
  // Widths: text + icon + half the font height (10) when both cells exist.
  menu_t& menu = make(20, 5, kNaN, {0, 0}, true);
  menu.push_item(menu2::CMenu2Item(0, "  abc"), menu2::CMenu2Item(0, "{1}x"), any::CAny(1));  // 50 + 40 + 10
  menu.push_item(menu2::CMenu2Item(0, "  a"), menu2::CMenu2Item(0, ""), any::CAny(2));        // 30 + 0 + 10
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetSize().x, 100.0f);
  EXPECT_EQ(menu.toolkit().GetCellSizeSetting().x, 50.0f);

  menu_t& headed = make(20, 5, kNaN, {0, 0}, true);
  headed.push_item(menu2::CMenu2Item(0, "  abc"), menu2::CMenu2Item(0, "{1}x"), any::CAny(1));
  headed.set_header_pair("Long header", "R");  // 130 + 30 + 10
  refresh(headed);
  EXPECT_EQ(headed.toolkit().GetSize().x, 170.0f);
  EXPECT_EQ(headed.toolkit().GetCellSizeSetting().x, 85.0f);
  // The height follows the five visible rows and the header, even though a single row is filled
  // in.
  EXPECT_EQ(headed.toolkit().GetSize().y, 144.0f);
}

}  // namespace
