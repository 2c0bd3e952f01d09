// The list menu's model: creation, rows, activation and the cursor.
#include "list_menu_fixture.h"

namespace list_menu_test {
namespace list_menu_model_test {

using ModelTest = list_menu_fixture_t;

// A non-zero answer to kMenuSetup makes creation fail. The menu is destroyed and taken off the
// list, and the caller gets null.
TEST_F(ModelTest, RefusedSetupDestroysTheMenu) {
  recorder_t recorder;
  recorder.answers[kMenuSetup] = 1;
  EXPECT_EQ(make(recorder, 0), nullptr);
  EXPECT_TRUE(CMenu::List().empty());
  // Set-up asked, then the half-made menu said goodbye.
  EXPECT_EQ(recorder.codes(), (std::vector<int32_t>{kMenuSetup, kMenuDestroy}));
}

// Text measures 10 per character here, and the widest line of all rows sets the content width:
// "bcdef" gives 50. The row height is shared, so the row with the most lines sets it for all, and
// the content height is that times the number of rows, as in 2 * 56 = 112.
TEST_F(ModelTest, RowsGrowTheContent) {
  struct case_t {
    std::vector<std::string> texts;
    int32_t row_height, content_width, content_height, most_lines;
  };
  const case_t cases[] = {
      {{"ab", "abcd"}, 30, 40, 60, 1},
      // One line is 20 tall: two lines give (2 + 0.8) x 20 for every row.
      {{"ab", "a\nbcdef"}, 56, 50, 112, 2},
      // A later row with fewer lines keeps the tallest rows whole.
      {{"a\nb\nc", "a\nb"}, 76, 10, 152, 3},
  };
  for (const case_t& c : cases) {
    recorder_t recorder;
    CMenu* menu = make(recorder, 0);
    for (const std::string& text : c.texts) {
      CMenuItem row;
      row.text = text;
      menu->AddItem(row);
    }
    SCOPED_TRACE(c.texts.back());
    EXPECT_EQ(menu->row_height, c.row_height);
    EXPECT_EQ(menu->content_width, c.content_width);
    EXPECT_EQ(menu->content_height, c.content_height);
    EXPECT_EQ(menu->most_lines, c.most_lines);
    // The first row was added before any taller one, so this shows that later rows also resize the
    // rectangles of earlier ones.
    EXPECT_EQ(menu->At(0)->text_rect.bottom, c.row_height);
    // Centred on the back buffer.
    EXPECT_EQ(menu->inner.left, (1280 - c.content_width) / 2);
    EXPECT_EQ(menu->inner.bottom - menu->inner.top, c.content_height);
    delete menu;
  }
}

// AddItem returns the new row's index and keeps its own copy, so the caller may reuse the same
// item for the next row.
TEST_F(ModelTest, AddItemCopiesTheRow) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 0);
  CMenuItem row;
  row.text = "first";
  row.balloon = "tip";
  row.value = 7;
  EXPECT_EQ(menu->AddItem(row), 0);
  row.text = "changed";
  EXPECT_EQ(menu->At(0)->text, "first");
  EXPECT_EQ(menu->At(0)->balloon, "tip");
  EXPECT_EQ(menu->At(0)->value, 7);
  // Five characters of 10 each; the changed text would have given 70.
  EXPECT_EQ(menu->At(0)->text_rect.right, 50);
  // An index past the last row gives null, not an error.
  EXPECT_EQ(menu->At(5), nullptr);
}

// The old menu hears that another is activating, then a cursor code of -1; the new one hears that
// it is activating, then its own cursor code. A non-zero answer drops the cursor code that would
// follow for that menu, but does not prevent the activation.
TEST_F(ModelTest, ActivationCodes) {
  struct case_t {
    const char* name;
    int32_t old_answer_21, new_answer_22;
    std::vector<int32_t> old_codes, new_codes;
  };
  const case_t cases[] = {
      {"plain", 0, 0, {kMenuOtherActivating, kMenuCursor}, {kMenuActivating, kMenuCursor}},
      {"old keeps quiet", 1, 0, {kMenuOtherActivating}, {kMenuActivating, kMenuCursor}},
      {"new refuses the cursor code", 0, 1, {kMenuOtherActivating, kMenuCursor}, {kMenuActivating}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t old_recorder, new_recorder;
    CMenu* old_menu = make(old_recorder, 2);
    CMenu* new_menu = make(new_recorder, 2);
    old_menu->Activate();
    // Set-up and the first activation have already been heard, so both lists are emptied before
    // the change of menu under test.
    old_recorder.heard.clear();
    new_recorder.heard.clear();
    old_recorder.answers[kMenuOtherActivating] = c.old_answer_21;
    new_recorder.answers[kMenuActivating] = c.new_answer_22;
    new_menu->Activate();
    EXPECT_EQ(CMenu::Active(), new_menu);
    EXPECT_EQ(old_recorder.codes(), c.old_codes);
    EXPECT_EQ(new_recorder.codes(), c.new_codes);
    if (!c.old_codes.empty()) {
      // The argument is the new menu itself, which tells the old owner who takes over.
      EXPECT_EQ(old_recorder.heard[0].second, reinterpret_cast<intptr_t>(new_menu));
    }
    if (c.old_codes.size() == 2) {
      EXPECT_EQ(old_recorder.heard[1].second, -1);
    }
    // Activating the active menu again changes nothing.
    new_recorder.heard.clear();
    new_menu->Activate();
    EXPECT_TRUE(new_recorder.heard.empty());
    CMenu::DeleteAll();
  }
}

// The search runs from the newest menu to the oldest and passes over menus that are empty, passive
// or hidden, and the one that is leaving. The oldest menu wins here because the three between it
// and the leaving one are ruled out, one for each reason.
TEST_F(ModelTest, DeactivationHandsOverToTheNewestEligibleMenu) {
  recorder_t a, b, c, d, e;
  CMenu* eligible = make(a, 1);
  make(b, 0);                  // no rows
  make(c, 1, kMenuPassive);    // never chosen
  CMenu* hidden = make(d, 1);  // hidden after set-up
  hidden->flags |= kMenuHidden;
  CMenu* leaving = make(e, 1);
  leaving->Activate();
  leaving->Deactivate();
  EXPECT_EQ(CMenu::Active(), eligible);
  // Destroying the active menu hands over the same way.
  recorder_t f;
  CMenu* newest = make(f, 1);
  newest->Activate();
  EXPECT_EQ(CMenu::Active(), newest);
  delete newest;
  // The menu that deactivated itself earlier was skipped only for that one hand-over. It is still
  // on the list and is now the newest eligible one.
  EXPECT_EQ(CMenu::Active(), leaving);
  delete leaving;
  EXPECT_EQ(CMenu::Active(), eligible);
}

// Plain menus clamp the target, wrapping ones take it modulo the row count: 1 - 7 = -6 gives row 0
// of 3. If the target is disabled the search goes on, and it turns back at the end when wrapping
// is off. With no other row enabled, the cursor ends where it began.
TEST_F(ModelTest, CursorMoves) {
  struct case_t {
    const char* name;
    int32_t flags;
    std::vector<int32_t> disabled;
    int32_t start, delta, expected;
  };
  const case_t cases[] = {
      {"clamped at the top", 0, {}, 0, -1, 0},
      {"clamped at the bottom", 0, {}, 2, 5, 2},
      {"wraps upward", kMenuWrap, {}, 0, -1, 2},
      {"wraps downward", kMenuWrap, {}, 2, 1, 0},
      {"wraps by more than the rows", kMenuWrap, {}, 1, -7, 0},
      {"skips a disabled middle row", 0, {1}, 0, 1, 2},
      {"turns back at the end", 0, {2}, 1, 1, 1},
      {"wraps past a disabled end", kMenuWrap, {2}, 1, 1, 0},
      {"everything else disabled", 0, {0, 2}, 1, 1, 1},
      {"everything else disabled, wrapping", kMenuWrap, {0, 2}, 1, -1, 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_t recorder;
    CMenu* menu = make(recorder, 3, c.flags);
    for (int32_t i : c.disabled) menu->At(i)->flags |= kMenuItemDisabled;
    // Written directly, so that the start row needs no move of its own and sends no code.
    menu->current = c.start;
    recorder.heard.clear();
    menu->MoveCursor(c.delta);
    EXPECT_EQ(menu->current, c.expected);
    // A cursor code is due only if the row really changed, and then once, with the final row and
    // not the ones skipped on the way.
    const std::vector<intptr_t> expected_codes =
        c.start == c.expected ? std::vector<intptr_t>{} : std::vector<intptr_t>{c.expected};
    EXPECT_EQ(recorder.arguments(kMenuCursor), expected_codes);
    delete menu;
  }
}

// MoveCursor reports by its result that nothing moved.
TEST_F(ModelTest, PassiveOrDisabledMenusKeepTheirCursor) {
  for (int32_t flag : {kMenuPassive, kMenuDisabled}) {
    recorder_t recorder;
    CMenu* menu = make(recorder, 3, flag);
    EXPECT_FALSE(menu->MoveCursor(1));
    EXPECT_EQ(menu->current, 0);
    delete menu;
  }
}

TEST_F(ModelTest, CursorMovesKeepTheRowInView) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 10);
  menu->height_override = 90;  // three rows of 30
  CMenu::Layout(menu);
  menu->MoveCursor(4);
  // Row 4 becomes the last visible row: its bottom edge at 150 less the view of 90 gives 60.
  EXPECT_EQ(menu->scroll, 5 * 30 - 90);
  menu->MoveCursor(-3);
  // Row 1 lay above the view and becomes its first row, so the scroll equals its top edge of 30.
  EXPECT_EQ(menu->scroll, 30);
  // When every row fits the view goes back to the top.
  menu->height_override = 300;
  CMenu::Layout(menu);
  // A leftover offset, as if from when the view was smaller. The next move has to clear it.
  menu->scroll = 60;
  menu->MoveCursor(1);
  EXPECT_EQ(menu->scroll, 0);
}

// At scroll 15 row 0 spans -15 to 15 and is cut to 0 to 15, while row 2 ends exactly at the lower
// edge of 75. Row 5 would span 135 to 165, so both its edges are clamped to 75: the call still
// succeeds, with an empty rectangle.
TEST_F(ModelTest, RowRectanglesAreClampedIntoTheInnerArea) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 6);
  menu->height_override = 75;
  CMenu::Layout(menu);
  menu->scroll = 15;
  const LONG top = menu->inner.top;
  struct case_t {
    int32_t index;
    LONG rect_top, rect_bottom;
  };
  for (const case_t& c : {case_t{0, top, top + 15}, case_t{1, top + 15, top + 45},
                          case_t{2, top + 45, top + 75}, case_t{5, top + 75, top + 75}}) {
    RECT rect{};
    ASSERT_TRUE(menu->GetRowRect(c.index, &rect));
    EXPECT_EQ(rect.top, c.rect_top) << c.index;
    EXPECT_EQ(rect.bottom, c.rect_bottom) << c.index;
    EXPECT_EQ(rect.left, menu->inner.left);
    EXPECT_EQ(rect.right, menu->inner.right);
  }
  // The last valid index is 5. The call fails for 6, and the null rectangle is not written to.
  EXPECT_FALSE(menu->GetRowRect(6, nullptr));
}

TEST_F(ModelTest, FocusAndAliveness) {
  recorder_t recorder;
  CMenu* menu = make(recorder, 1);
  EXPECT_TRUE(CMenu::IsAlive(menu));
  EXPECT_TRUE(CMenu::Focus(menu));
  EXPECT_EQ(CMenu::Active(), menu);
  EXPECT_FALSE(CMenu::AllInactive());
  menu->flags |= kMenuHidden;
  // A menu that is hidden does not count as active here, although Focus made it the active one.
  EXPECT_TRUE(CMenu::AllInactive());
  delete menu;
  // The pointer dangles from here on. IsAlive and Focus may compare it with the listed menus but
  // must not read through it.
  EXPECT_FALSE(CMenu::IsAlive(menu));
  EXPECT_FALSE(CMenu::Focus(menu));
  EXPECT_EQ(CMenu::Active(), nullptr);
}

}  // namespace
}  // namespace list_menu_test
