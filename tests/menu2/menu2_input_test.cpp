// Grid menu input: scripted mouse, key, pad and wheel events fed straight into
// the menu's input handler, checked by the decisions and cursor moves they
// cause.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "menu2_fixture.h"

namespace menu2_input_test {

using namespace menu2;
using menu2_test::menu2_fixture_t;

// A square arrow look 20 pixels wide centred on its position.
struct box_button_t : CButtonAppearance {
  void Rebuild() override {}
  void Draw(const SDrawContext&) override {}
  // The box goes through the context's mapping, so the area that can be hit follows the arrow's
  // own position. A point at the context's x and y lies 10 pixels inside every edge.
  void Bounds(float out[4], const SDrawContext& context) const override {
    const float r[4] = {-10, -10, 10, 10};
    context.MapRect(r, out);
  }
};

// Decisions are compared as text: D is a decide and C a cancel, the brackets hold column and row
// or "-" for no cell, and a trailing m marks one made with the mouse. The text from log() grows
// until decisions is cleared, so a later check in a test repeats the earlier entries.
class Menu2Input : public menu2_fixture_t {
 protected:
  // 200 x 120 at (100, 100): one column of rows 24 high, so row r spans
  // y 100 + 24r to 124 + 24r.
  std::shared_ptr<CMenu2> list_menu(int rows, uint32_t flags = 0, std::vector<int> flagged = {}) {
    auto menu = make_menu(100, 100, 200, 120);
    fill(*menu, 0, rows, flags, std::move(flagged));
    return menu;
  }
  // The point is 10 pixels below the top of the row: row 3 gives y 182, inside its span of 172 to
  // 196.
  static POINT row_point(int row) { return {150, 110 + 24 * row}; }

  struct step_t {
    char what;  // m move, p press, r release, R repeat
    Input_ID id;
    POINT at;
    // Pass flags handed in with the event, as if widgets in front had already dealt with it.
    uint32_t flags = 0;
  };
  // Feeds the steps in order to one menu, so the press state and cursor left by one step carry
  // into the next.
  void run(CMenu2& menu, const std::vector<step_t>& steps) {
    for (const step_t& s : steps) {
      // A repeat is a press with one more bit set, while a release has no bits at all. A move also
      // has none and is told apart by its id.
      const uint32_t kind = s.what == 'p' ? kInputPress : s.what == 'R' ? kInputPress | kInputRepeat : 0;
      // A move replaces the id of its step, which is why the tables can write INPUT_NONE there.
      const Input_ID id = s.what == 'm' ? INPUT_MOUSE_MOVE : s.id;
      menu.OnInput(SInputEvent{id, kind, s.at.x, s.at.y}, s.flags);
    }
  }
};

// A click needs its press and its release on the cell that already holds the cursor. The press
// does not bring the cursor along, so pressing row 1 while the cursor is on row 0 decides nothing
// unless a hover came first.
TEST_F(Menu2Input, MouseClicksDecideOnTheCursorCellOnly) {
  const POINT c0 = row_point(0), c1 = row_point(1), c2 = row_point(2), c3 = row_point(3);
  const POINT outside{50, 50};
  struct case_t {
    const char* name;
    std::vector<step_t> steps;
    std::string decisions;
    // With this set a click outside the cells decides too, provided the pointer has not moved
    // between press and release. The drag case moves 10 pixels sideways.
    bool decide_without_cell = false;
    // Extra flags for row 0, where the cursor starts.
    uint32_t row0_flags = 0;
  };
  // In the front widget case the first release arrives as used and ends the press without a
  // decision. The second, unused release on the same cell then finds nothing to finish, so the log
  // stays empty.
  const case_t cases[] = {
      {"press and release on the cursor cell", {{'p', INPUT_CLICK, c0}, {'r', INPUT_CLICK, c0}}, "D(0,0)m"},
      {"hover moves the cursor first",
       {{'m', INPUT_NONE, c1}, {'p', INPUT_CLICK, c1}, {'r', INPUT_CLICK, c1}},
       "D(0,1)m"},
      {"wandering off and back",
       {{'p', INPUT_CLICK, c0}, {'m', INPUT_NONE, c2}, {'m', INPUT_NONE, c0}, {'r', INPUT_CLICK, c0}},
       "D(0,0)m"},
      {"release on another cell", {{'p', INPUT_CLICK, c0}, {'r', INPUT_CLICK, c1}}, ""},
      {"press off the cursor cell", {{'p', INPUT_CLICK, c1}, {'r', INPUT_CLICK, c1}}, ""},
      {"right click anywhere cancels", {{'p', INPUT_RCLICK, outside}, {'r', INPUT_RCLICK, outside}}, "C(-)m"},
      {"right drag does not cancel", {{'p', INPUT_RCLICK, c0}, {'r', INPUT_RCLICK, c2}}, ""},
      {"a front widget used the release",
       {{'p', INPUT_CLICK, c0}, {'r', INPUT_CLICK, c0, kPassUsed}, {'r', INPUT_CLICK, c0}},
       ""},
      {"a disabled row takes neither hover nor clicks",
       {{'m', INPUT_NONE, c3}, {'p', INPUT_CLICK, c3}, {'r', INPUT_CLICK, c3}},
       ""},
      {"release without a press", {{'r', INPUT_CLICK, c0}}, ""},
      {"decide without cell: anywhere",
       {{'p', INPUT_CLICK, outside}, {'r', INPUT_CLICK, outside}},
       "D(-)m",
       true},
      {"decide without cell: not after a drag",
       {{'p', INPUT_CLICK, outside}, {'r', INPUT_CLICK, {60, 50}}},
       "",
       true},
      {"an item that reports no cell",
       {{'p', INPUT_CLICK, c0}, {'r', INPUT_CLICK, c0}},
       "D(-)m",
       false,
       kItemDecideNoCell},
  };
  for (const case_t& c : cases) {
    // The log lives in the fixture and outlasts the menu, so without this a case would also see
    // the decisions of the cases before it.
    decisions.clear();
    // Row 3 is disabled in every case, though just one case points at it.
    auto menu = list_menu(5, kItemNotSelectable, {3});
    menu->GetItem({0, 0})->flags |= c.row0_flags;
    // SetOptions takes the complete set, so the current options are copied and one field is
    // changed to keep the defaults of the others.
    CMenu2::SOptions o = menu->options();
    o.decide_without_cell = c.decide_without_cell;
    menu->SetOptions(o);
    run(*menu, c.steps);
    EXPECT_EQ(log(), c.decisions) << c.name;
    // An empty log does not show whether hover moved the cursor, so this case checks the row as
    // well. It is picked by the word "disabled" in its name, and renaming the case would drop the
    // check.
    if (std::string(c.name).find("disabled") != std::string::npos) {
      EXPECT_EQ(menu->GetCursor().row, 0);
    }
    menus.clear();
  }
}

// Moving the cursor and reporting a pointing item are separate results of one move. An item
// flagged kItemNoHover still takes the cursor but leaves kPassHover out of the returned flags.
TEST_F(Menu2Input, HoverMovesTheCursorAndReportsPointingItems) {
  auto menu = list_menu(5, kItemNoHover, {2});
  // With rows 24 high from y 100, y 134 falls in row 1 and y 158 in row 2.
  EXPECT_EQ(move(*menu, 150, 134) & kPassHover, kPassHover);
  EXPECT_EQ(menu->GetCursor().row, 1);
  EXPECT_EQ(move(*menu, 150, 158) & kPassHover, 0u);  // flag 0x100: no pointing cursor
  EXPECT_EQ(menu->GetCursor().row, 2);
  EXPECT_EQ(move(*menu, 50, 50), 0u);  // nothing under the pointer
  // A forced move re-evaluates hover without moving the cursor.
  EXPECT_EQ(send(*menu, INPUT_MOUSE_MOVE, kInputForced, 150, 110) & kPassHover, kPassHover);
  // The forced move pointed at row 0 and reported its hover, yet the cursor stays on row 2 where
  // the last real move left it.
  EXPECT_EQ(menu->GetCursor().row, 2);
}

// Moves may repeat while a key is held, but a wrap needs a fresh press, and a decide repeats just
// when the options and the item both allow it.
TEST_F(Menu2Input, KeysMoveDecideAndRepeatAsConfigured) {
  struct case_t {
    const char* name;
    std::vector<std::pair<Input_ID, char>> events;  // p press, R repeat, r release
    int start_row;
    int end_row;
    std::string decisions;
    // Changes the default options before the events; null keeps them as they are.
    std::function<void(CMenu2::SOptions&)> options = nullptr;
    uint32_t row0_flags = 0;
  };
  const auto wrap = [](CMenu2::SOptions& o) { o.wrap_vertical = true; };
  // Raising the limit to INPUT_CANCEL lets a held decide through. An item with kItemNoDecideRepeat
  // still refuses it.
  const auto repeatable = [](CMenu2::SOptions& o) { o.highest_repeatable = INPUT_CANCEL; };
  const case_t cases[] = {
      {"down twice", {{INPUT_DOWN, 'p'}, {INPUT_DOWN, 'R'}}, 0, 2, ""},
      {"releases do nothing", {{INPUT_DOWN, 'r'}}, 0, 0, ""},
      {"down wraps on a press", {{INPUT_DOWN, 'p'}}, 4, 0, "", wrap},
      {"a repeat stops at the end", {{INPUT_DOWN, 'R'}}, 4, 4, "", wrap},
      {"up wraps to the last row", {{INPUT_UP, 'p'}}, 0, 4, "", wrap},
      {"no wrap without the option", {{INPUT_DOWN, 'p'}}, 4, 4, ""},
      {"decide and cancel", {{INPUT_DECIDE, 'p'}, {INPUT_CANCEL, 'p'}}, 1, 1, "D(0,1) C(-)"},
      {"a held decide does not repeat", {{INPUT_DECIDE, 'R'}}, 0, 0, ""},
      {"unless it is repeatable", {{INPUT_DECIDE, 'R'}}, 0, 0, "D(0,0)", repeatable},
      {"but not on a no-repeat item", {{INPUT_DECIDE, 'R'}}, 0, 0, "", repeatable, kItemNoDecideRepeat},
      {"end and home", {{INPUT_END, 'p'}, {INPUT_HOME, 'p'}, {INPUT_END, 'p'}}, 0, 4, ""},
  };
  for (const case_t& c : cases) {
    decisions.clear();
    auto menu = list_menu(5);
    menu->GetItem({0, 0})->flags |= c.row0_flags;
    if (c.options) {
      CMenu2::SOptions o = menu->options();
      c.options(o);
      menu->SetOptions(o);
    }
    // The arguments are column, then row. The start is set after the options, so the events run
    // with both in place.
    menu->SetCursorCell(0, c.start_row);
    for (const auto& [id, what] : c.events) {
      if (what == 'p')
        press(*menu, id);
      else if (what == 'R')
        repeat(*menu, id);
      else
        release(*menu, id);
    }
    EXPECT_EQ(menu->GetCursor().row, c.end_row) << c.name;
    EXPECT_EQ(log(), c.decisions) << c.name;
    menus.clear();
  }
}

// With the two key-only options on, the input id is not enough: the menu also looks at the device
// state for a held key or button. Mouse clicks are exempt.
TEST_F(Menu2Input, KeyOnlyDecideNeedsEnterHeld) {
  auto menu = list_menu(3);
  CMenu2::SOptions o = menu->options();
  o.decide_only_by_enter = true;
  o.cancel_only_by_escape = true;
  menu->SetOptions(o);
  press(*menu, INPUT_DECIDE);  // as pad button 3 gives it
  press(*menu, INPUT_CANCEL);  // as pad button 2 gives it
  EXPECT_EQ(log(), "");
  // The device state marks a held key with the high bit, hence 0x80 rather than 1.
  input->keys[0x9C] = 0x80;  // numeric-pad Enter
  press(*menu, INPUT_DECIDE);
  // Enter is let go first, so the cancel that follows can owe nothing to it.
  input->keys[0x9C] = 0;
  // The pad flag is set together with the button state. Buttons count from 0, so index 1 is the
  // second button, and the cancel passes with no Escape held.
  input->device_flags |= DIAPP_PAD;
  input->pad_state.js.rgbButtons[1] = 0x80;
  press(*menu, INPUT_CANCEL);
  EXPECT_EQ(log(), "D(0,0) C(-)");
  // A mouse click decides whatever is held.
  input->pad_state.js.rgbButtons[1] = 0;
  press(*menu, INPUT_CLICK, 150, 110);
  release(*menu, INPUT_CLICK, 150, 110);
  EXPECT_EQ(log(), "D(0,0) C(-) D(0,0)m");
}

// Left and Right have nowhere to go sideways in a single column, so they move by a page of 120 /
// 24 = 5 rows: 10 to 5, then twice forward to 15. The first-column key goes to row 0.
TEST_F(Menu2Input, OneColumnTurnsSidewaysKeysIntoPaging) {
  auto menu = list_menu(30);  // 5 rows a page
  menu->SetCursorCell(0, 10);
  press(*menu, INPUT_LEFT);
  EXPECT_EQ(menu->GetCursor().row, 5);
  press(*menu, INPUT_RIGHT);
  press(*menu, INPUT_RIGHT);
  EXPECT_EQ(menu->GetCursor().row, 15);
  press(*menu, INPUT_FIRST_COLUMN);
  EXPECT_EQ(menu->GetCursor().row, 0);

  // With two columns the same Right key moves sideways again and keeps the row.
  auto grid = make_menu(100, 100, 200, 120, 2);
  fill(*grid, 0, 3);
  fill(*grid, 1, 3);
  press(*grid, INPUT_RIGHT);
  EXPECT_EQ(grid->GetCursor(), (cell_t{1, 0}));
}

// An input passes input_translator, then the default mapping, then final_translator, and is acted
// on after that. INPUT_NONE from a translator leaves the input as it was.
TEST_F(Menu2Input, TranslatorsRewriteInputsBeforeAndAfterTheDefaultMapping) {
  auto menu = list_menu(10);
  menu->SetCursorCell(0, 5);
  std::vector<std::string> seen;
  // Turning Up into Down here comes before the mapping, so the final translator already sees Down.
  menu->input_translator = [&](CMenu2&, Input_ID id, bool, bool, bool) {
    seen.push_back("in" + std::to_string(id));
    return id == INPUT_UP ? INPUT_DOWN : INPUT_NONE;
  };
  // Cancel passes the first translator and the mapping unchanged and becomes a decide here, on row
  // 1 where the page up left the cursor.
  menu->final_translator = [&](CMenu2&, Input_ID id, bool, bool, bool) {
    seen.push_back("out" + std::to_string(id));
    return id == INPUT_CANCEL ? INPUT_DECIDE : INPUT_NONE;
  };
  press(*menu, INPUT_UP);
  EXPECT_EQ(menu->GetCursor().row, 6);
  press(*menu, INPUT_LEFT);  // default mapping after the translator: page up
  EXPECT_EQ(menu->GetCursor().row, 1);
  press(*menu, INPUT_CANCEL);
  EXPECT_EQ(log(), "D(0,1)");
  // The entries are enum values. Left shows both stages: it goes in as 3 and comes out as 9, the
  // page up that the mapping made of it. Renumbering Input_ID changes this list.
  const std::vector<std::string> expected = {"in1", "out2", "in3", "out9", "in20", "out20"};
  EXPECT_EQ(seen, expected);
}

TEST_F(Menu2Input, WheelWrapsOnlyAfterAPause) {
  auto menu = list_menu(5);
  CMenu2::SOptions o = menu->options();
  o.wrap_vertical = true;
  menu->SetOptions(o);
  menu->SetCursorCell(0, 3);
  // This local type hides the step_t of the test class.
  struct step_t {
    double time;
    Input_ID id;
    int row;
  };
  // Refused notches count as steps too: at 100.3 the pause is measured from 100.1, and at 100.7
  // from 100.3. Turning the wheel slowly enough is therefore needed after every notch, not just
  // after the last one that moved the cursor.
  const step_t steps[] = {
      {100.0, INPUT_WHEEL_DOWN, 4},  // to the last row
      {100.1, INPUT_WHEEL_DOWN, 4},  // rapid: stops there
      {100.3, INPUT_WHEEL_DOWN, 4},  // still rapid (0.2 s after the last step)
      {100.7, INPUT_WHEEL_DOWN, 0},  // after a pause: wraps
      {100.8, INPUT_WHEEL_UP, 4},    // the other way: wraps at once
      {100.9, INPUT_WHEEL_DOWN, 0},
  };
  for (const step_t& s : steps) {
    // The time is set before the press, because the menu reads the clock while it handles the
    // notch.
    clock = s.time;
    press(*menu, s.id);
    release(*menu, s.id);
    EXPECT_EQ(menu->GetCursor().row, s.row) << s.time;
  }
  EXPECT_DOUBLE_EQ(menu->last_wheel_step(), 100.9);
}

// The press on an arrow steps at once and leaves a press record; repeats step again for as long as
// that record exists.
TEST_F(Menu2Input, HoldingTheButtonOnAnArrowStepsAtEachRepeat) {
  auto menu = list_menu(20);
  // Arrow 2 is the down arrow; the order is up, left, down, right.
  menu->Arrow(2).look = std::make_shared<box_button_t>();
  // The look was assigned directly, so the chrome is marked as changed and then updated here,
  // before the test reads the arrow's visibility and position.
  menu->MarkChrome();
  menu->UpdateChrome();
  ASSERT_TRUE(menu->Arrow(2).visible);
  const auto ax = static_cast<int32_t>(menu->Arrow(2).context.x);
  const auto ay = static_cast<int32_t>(menu->Arrow(2).context.y);
  // For a hit on chrome the cell holds the kind of hit as its column and the index of the part as
  // its row.
  EXPECT_EQ(menu->HitTest({ax, ay}, false), (cell_t{kHitArrow, 2}));
  press(*menu, INPUT_CLICK, ax, ay);
  EXPECT_EQ(menu->GetCursor().row, 1);
  repeat(*menu, INPUT_CLICK, ax, ay);
  repeat(*menu, INPUT_CLICK, ax, ay);
  EXPECT_EQ(menu->GetCursor().row, 3);
  release(*menu, INPUT_CLICK, ax, ay);
  repeat(*menu, INPUT_CLICK, ax, ay);  // no press record any more
  EXPECT_EQ(menu->GetCursor().row, 3);
  // Clicking an arrow moves the cursor but does not count as a click on a cell, so nothing is
  // decided.
  EXPECT_EQ(log(), "");
  // Repeats on a cell are ignored.
  press(*menu, INPUT_CLICK, 150, 110);
  repeat(*menu, INPUT_CLICK, 150, 110);
  EXPECT_EQ(menu->GetCursor().row, 3);
}

// A press on the thumb starts a drag in which pointer pixels are scaled to content pixels. The
// menu shows 4 of 20 rows, so the content is 480 high, the view 96, and 384 pixels are left to
// travel.
TEST_F(Menu2Input, DraggingTheThumbScrollsAndStrayingRestores) {
  auto menu = make_menu(100, 100, 200, 96);
  fill(*menu, 0, 20);
  menu->balloon = nullptr;  // no hit test (and chrome update) before the drag
  menu->UpdateChrome();
  CMenu2::SChrome<CStandardScrollBarAppearance>& bar = menu->ScrollBar(0);
  ASSERT_TRUE(bar.visible);
  float thumb[4];
  bar.look->ThumbBounds(thumb, bar.context);
  // The middle of the thumb is used so that rounding to whole pixels cannot push the point off it.
  const auto tx = static_cast<int32_t>((thumb[0] + thumb[2]) / 2);
  const auto ty = static_cast<int32_t>((thumb[1] + thumb[3]) / 2);
  ASSERT_EQ(menu->HitTest({tx, ty}, false), (cell_t{kHitThumb, 0}));
  press(*menu, INPUT_CLICK, tx, ty);
  // Without this record the moves below would be plain hovers and not a drag.
  ASSERT_NE(menu->GetPressRecord(), nullptr);

  // Usable track: length x (1 - thumb ratio); the content travels 384 pixels.
  const float usable = bar.look->length() * (1.0f - bar.look->thumb_ratio());
  // Moving the thumb over its whole usable track scrolls all 384 pixels, so 23 pointer pixels
  // scroll 23 / usable of that.
  const float delta = 384.0f * 23.0f / usable;
  const uint32_t flags = move(*menu, tx, ty + 23);
  EXPECT_EQ(flags, kPassConsumed | kPassUsed | kPassHover);
  EXPECT_FLOAT_EQ(menu->GetGeometry().requested_scroll.y, delta);
  // The cursor travels with the view by the scrolled distance in rows, rounded with halves away
  // from zero, counted from row 0 where it stood at the press.
  EXPECT_EQ(menu->GetCursor().row, RoundAway(delta / 24.0f));

  // Going too far to the side puts scroll and cursor back to their values at the press. The button
  // is still held, so the move counts as used but reports neither consumed nor hover.
  EXPECT_EQ(move(*menu, tx + 97, ty + 23), kPassUsed);  // strayed sideways
  EXPECT_EQ(menu->GetCursor().row, 0);
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 0.0f);

  // A track without room for the thumb scrolls nothing.
  bar.look->SetLength(0.0f);
  // The pointer is back in line with the thumb, so it is the missing track, and not the straying,
  // that keeps the scroll at 0.
  move(*menu, tx, ty + 40);
  EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 0.0f);
  EXPECT_EQ(menu->GetCursor().row, 0);
  release(*menu, INPUT_CLICK, tx, ty + 40);
  EXPECT_EQ(log(), "");
}

TEST_F(Menu2Input, ThumbDragOffersEveryCellStepAndCountsTheAccepted) {
  // 20 rows of 24 in a view of 96: the content travels 384 pixels.
  struct case_t {
    const char* name;
    int direction;
    int start_row;
    float start_scroll;
  };
  // The upward case starts at row 12 with scroll 288 = 12 x 24, which puts that row at the top of
  // the view and leaves room for five steps up.
  const case_t cases[] = {{"down", 1, 0, 0.0f}, {"up", -1, 12, 288.0f}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    auto menu = make_menu(100, 100, 200, 96);
    fill(*menu, 0, 20);
    menu->balloon = nullptr;
    menu->SetCursorCell(0, c.start_row);
    menu->SetScroll({0, c.start_scroll});
    const Input_ID way = c.direction > 0 ? INPUT_DOWN : INPUT_UP;
    std::vector<Input_ID> offered;
    // A drag asks the translator about every row it passes, as a step by mouse that is not a
    // repeat. Answering INPUT_NONE or the same id accepts the step; another id refuses it.
    menu->input_translator = [&](CMenu2&, Input_ID id, bool repeat, bool by_mouse, bool drag) {
      if (!drag) return INPUT_NONE;
      EXPECT_FALSE(repeat);
      EXPECT_TRUE(by_mouse);
      offered.push_back(id);
      // The second step answers its own id (it counts), the third is refused.
      return offered.size() == 2 ? id : offered.size() == 3 ? INPUT_CANCEL : INPUT_NONE;
    };
    menu->UpdateChrome();
    CMenu2::SChrome<CStandardScrollBarAppearance>& bar = menu->ScrollBar(0);
    ASSERT_TRUE(bar.visible);
    float thumb[4];
    bar.look->ThumbBounds(thumb, bar.context);
    const auto tx = static_cast<int32_t>((thumb[0] + thumb[2]) / 2);
    const auto ty = static_cast<int32_t>((thumb[1] + thumb[3]) / 2);
    ASSERT_EQ(menu->HitTest({tx, ty}, false), (cell_t{kHitThumb, 0}));
    press(*menu, INPUT_CLICK, tx, ty);

    // A little more than five rows' worth of travel: five steps.
    const float usable = bar.look->length() * (1.0f - bar.look->thumb_ratio());
    // Five rows are 120 content pixels. Rounding the pointer distance up makes sure the fifth row
    // is passed: with a usable track of 70 pixels, 21.875 becomes 22, which is about 120.7 content
    // pixels.
    const int32_t pixels = c.direction * static_cast<int32_t>(std::ceil(5.0f * 24.0f * usable / 384.0f));
    move(*menu, tx, ty + pixels);
    // One single move yields all five offers, and the refused third step does not stop the fourth
    // and fifth.
    EXPECT_EQ(offered, std::vector<Input_ID>(5, way));
    const float raw = 384.0f * static_cast<float>(pixels) / usable;
    // Truncating goes toward zero, so the remainder keeps the sign of the drag: about 0.7 going
    // down and -0.7 going up in the 70 pixel example.
    const float left_over = raw - std::trunc(raw / 24.0f) * 24.0f;
    // Four accepted rows plus the remainder: in that example 96.7 down from 0, or 96.7 up from 288
    // to about 191.3. The cursor then moves four rows, from 0 to 4 or from 12 to 8.
    const float delta = static_cast<float>(c.direction) * 4 * 24.0f + left_over;
    EXPECT_FLOAT_EQ(menu->GetGeometry().requested_scroll.y, c.start_scroll + delta);
    EXPECT_EQ(menu->GetCursor().row, c.start_row + RoundAway(delta / 24.0f));
    release(*menu, INPUT_CLICK, tx, ty + pixels);
    menus.clear();
  }
}

// When the filter refuses a move, the menu reports nothing for it and forgets the press, so the
// release that follows cannot decide.
TEST_F(Menu2Input, MouseFilterRefusalLetsGoOfThePress) {
  auto menu = list_menu(5);
  std::vector<int> kinds;
  bool allow = true;
  menu->mouse_filter = [&](CMenu2&, const POINT&, const cell_t&, int kind) {
    kinds.push_back(kind);
    return allow;
  };
  move(*menu, 150, 110);
  move(*menu, 50, 50);
  press(*menu, INPUT_CLICK, 150, 110);
  allow = false;
  // A real position is stored first, so that the reset to kNoPosition by the refused move can be
  // seen.
  GetRootWidgets().last_mouse_x = 150;
  EXPECT_EQ(move(*menu, 150, 110), 0u);
  EXPECT_EQ(GetRootWidgets().last_mouse_x, kNoPosition);
  // This is the cursor cell and the place of the press, so the pair would decide if the press were
  // still remembered.
  release(*menu, INPUT_CLICK, 150, 110);
  EXPECT_EQ(log(), "");
  // Five events were sent, but the filter was asked three times.
  EXPECT_EQ(kinds, (std::vector<int>{1, 0, 1}));
}

// The tooltip belongs to the cell and not to the pointer position: the second move stays in row 0
// and asks nothing, the third enters row 1 and asks again.
TEST_F(Menu2Input, TooltipIsAskedOncePerCell) {
  auto menu = list_menu(5);
  std::vector<CMenu2Item::SBalloonParam> asked;
  menu->balloon = [&](const CMenu2&, const CMenu2Item::SBalloonParam& p) {
    asked.push_back(p);
    return 7u;
  };
  move(*menu, 150, 110);
  move(*menu, 160, 112);
  move(*menu, 150, 134);
  move(*menu, 50, 50);  // off the cells: the tooltip goes, nothing is asked
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].item, menu->GetItem({0, 1}));
  // The rectangle passed is that of the whole cell, here row 1, and not the pointer's position of
  // 150, 134.
  EXPECT_EQ(asked[1].x, 100.0f);
  EXPECT_EQ(asked[1].y, 124.0f);
  EXPECT_EQ(asked[1].width, 200.0f);
  EXPECT_EQ(asked[1].height, 24.0f);
  EXPECT_EQ(asked[1].state, 0);
}

// The record keeps the pressed cell and the cursor cell apart. Pressing row 1 leaves the cursor on
// row 0, which is how a click off the cursor is recognised.
TEST_F(Menu2Input, PressRecordIsOnlyShownToTheFrontMenu) {
  auto menu = list_menu(5);
  press(*menu, INPUT_CLICK, 150, 134);
  const CMenu2::SPressRecord* record = menu->GetPressRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->on_cell);
  EXPECT_EQ(record->cell, (cell_t{0, 1}));
  EXPECT_EQ(record->button, INPUT_CLICK);
  EXPECT_EQ(record->cursor, (cell_t{0, 0}));
  auto other = make_menu(500, 100, 100, 100);
  GetRootWidgets().BringToFront(other.get());
  // The button was not released; the menu hides the record because another menu is now in front.
  EXPECT_EQ(menu->GetPressRecord(), nullptr);
}

// The pointer reaches the left menu although the right one is in front. A hit there brings the
// left menu forward and moves its cursor in the same call.
TEST_F(Menu2Input, PointerOnAnotherMenuOfTheGroupMakesItTheTop) {
  auto left = make_menu(100, 100, 200, 120);
  fill(*left, 0, 5);
  auto right = make_menu(400, 100, 200, 120);
  fill(*right, 0, 5);
  CWidgets& root = GetRootWidgets();
  ASSERT_EQ(root.GetFront(), right.get());
  // The right menu saw the move first (it is in front) and found nothing.
  EXPECT_EQ(right->OnInput(SInputEvent{INPUT_MOUSE_MOVE, 0, 150, 134}, 0), 0u);
  // kPassSeen stands for the right menu having looked at the event first.
  const uint32_t flags = left->OnInput(SInputEvent{INPUT_MOUSE_MOVE, 0, 150, 134}, kPassSeen);
  EXPECT_EQ(flags & kPassHover, kPassHover);
  EXPECT_EQ(root.GetFront(), left.get());
  EXPECT_EQ(left->GetCursor().row, 1);
  // The order has changed, so the root is also left with a request for a forced mouse event.
  EXPECT_TRUE(root.force_mouse_event);
}

// Moves not caused by the mouse put the pointer on the new cursor cell at once,
// with "CursorAutoMove" on or off; moves caused by the mouse leave it alone.
TEST_F(Menu2Input, KeyMovesPutThePointerOnTheCursorAtOnce) {
  for (const int32_t auto_move : {0, 1}) {
    SCOPED_TRACE(auto_move);
    AppSettings.CursorAutoMove = auto_move;
    pointer_moves.clear();
    PointerGlideTarget = {};
    // Rows 0 and 1 cannot be chosen, which makes row 2 the topmost place for the cursor.
    auto menu = list_menu(12, kItemNotSelectable, {0, 1});
    menu->SetCursorCell(0, 2);

    press(*menu, INPUT_DOWN);
    ASSERT_EQ(menu->GetCursor().row, 3);
    // Row 3 spans x 100 to 300 and y 172 to 196.
    ASSERT_EQ(pointer_moves.size(), 1u);
    // The pointer rests 6 pixels from the right edge and 3 from the bottom of the cell: 300 - 6
    // and 196 - 3.
    EXPECT_EQ(pointer_moves[0].x, 294);
    EXPECT_EQ(pointer_moves[0].y, 193);
    EXPECT_FALSE(PointerGlideTarget.set());

    // The last argument says that the mouse caused the action, so the cursor moves on but the
    // count of pointer moves stays at 1.
    EXPECT_TRUE(menu->DoAction(INPUT_DOWN, false, true));
    EXPECT_EQ(menu->GetCursor().row, 4);
    EXPECT_EQ(pointer_moves.size(), 1u);
    EXPECT_FALSE(PointerGlideTarget.set());

    // Up against rows that cannot be chosen scrolls to the top and places too.
    menu->SetCursorCell(0, 2);
    // Scrolled by 30, row 2 is still in view, so the return to 0 below comes from the Up action
    // and not from bringing the cursor into view.
    menu->SetScroll({0, 30});
    // The result tells whether the cursor moved, so it is false here even though the view scrolls
    // and the pointer is placed.
    EXPECT_FALSE(menu->DoAction(INPUT_UP, false, false));
    EXPECT_EQ(menu->GetGeometry().requested_scroll.y, 0.0f);
    ASSERT_EQ(pointer_moves.size(), 2u);
    EXPECT_EQ(pointer_moves[1].x, 294);
    EXPECT_EQ(pointer_moves[1].y, 169);  // row 2: y 148 to 172
    EXPECT_FALSE(PointerGlideTarget.set());
    menus.clear();
  }
}

// Changing menus glides the pointer, unlike a key move within a menu, which makes it jump. The
// target is the new menu's own cursor cell.
TEST_F(Menu2Input, NextMenuKeyMovesFocusAndThePointer) {
  AppSettings.CursorAutoMove = 1;
  auto left = make_menu(100, 100, 200, 120);
  fill(*left, 0, 5);
  auto right = make_menu(400, 100, 200, 120);
  fill(*right, 0, 5);
  right->SetCursorCell(0, 2);
  CWidgets& root = GetRootWidgets();
  // The right menu was made last and is in front, so the left one has to be brought forward before
  // the key can lead away from it.
  left->BringOrderToFront();
  ASSERT_EQ(root.GetFront(), left.get());
  press(*left, INPUT_NEXT_MENU);
  EXPECT_EQ(root.GetFront(), right.get());
  ASSERT_TRUE(PointerGlideTarget.set());
  // Row 2 of the right menu ends at x 600 and y 172, and the usual offsets of 6 and 3 give 594 and
  // 169.
  EXPECT_EQ(PointerGlideTarget.x, 594);
  EXPECT_EQ(PointerGlideTarget.y, 169);
}

}  // namespace
