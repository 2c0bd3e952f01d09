/*
 * Exercises the grid that spreads a pool of points over three of a valet's stats in steps of 5. A
 * key first passes through the menu's filter, which may move the cursor, change the key or consume
 * it; pressing a button puts an entry in the queue, and the menu's input step then carries out the
 * first usable one. Steps only change the pending points. The valet, pool and money stay as they
 * are until OK is confirmed, and Cancel drops what is pending.
 */
#include "camp/facilities/distribute_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "camp/viewers/money_viewer.h"
#include "growth_fixture.h"

namespace distribute_menu_test {

using camp_test::kKuro;
using plovik::camp::distribute_menu_t;
using D = distribute_menu_t;
using cell_t = menu2::cell_t;

// Opens the grid over a prepared valet and purse and sends keys along the same path as the list
// does. The valet and purse must be set before the menu opens.
class DistributeMenu : public camp_test::growth_fixture_t {
 protected:
  std::shared_ptr<D> open(std::array<int32_t, 4> youkon, int32_t pool, int32_t money = 1000) {
    put_valet(youkon);
    set_purse(pool, money);
    auto menu = open_below_command<D>(kKuro);
    EXPECT_TRUE(menu && menu->widget);
    sounds();
    return menu;
  }

  // A key press (or its held repeat) on `cell` as the list passes it on:
  // the filter first, then the grid with what the filter left; then the
  // camp's input step.
  static void press(D& menu, cell_t cell, menu2::Input_ID id = menu2::INPUT_DECIDE, bool repeat = false) {
    menu2::CMenu2& grid = *menu.grid();
    grid.SetCursor(cell, false);
    ASSERT_EQ(grid.GetCursor(), cell);
    // A negative answer means the filter has dealt with the key, 0 passes the key on unchanged,
    // and a positive answer is the key to send in its place.
    const int32_t answer = menu.filter(grid, id, repeat, false);
    if (answer >= 0) grid.DoAction(answer == 0 ? id : static_cast<menu2::Input_ID>(answer), repeat, false);
    step(menu);
  }
  // Gives the menu one input it may take. Without it, queued buttons have no effect.
  static void step(D& menu) {
    plovik::inputter::state_t input;
    input.accept_input = true;
    menu.input(input);
  }
  static std::string text_at(D& menu, cell_t cell) { return menu.grid()->GetItem(cell)->text; }
  static D3DCOLOR colour_at(D& menu, cell_t cell) { return menu.grid()->GetItem(cell)->colors[0]; }
  // Entry 0 is left out: grid rows 0 to 2 stand for entries 1 to 3 of the pending points and of
  // the valet's youkon.
  static std::array<int32_t, 3> pending(const D& menu) {
    return {menu.pending[1], menu.pending[2], menu.pending[3]};
  }
};

// The middle of the +5 group, which spans columns 3 to 5 of a stat's row.
constexpr cell_t plus(int row) { return {4, row}; }
// The -5 label. The value cell in column 6 and the cell in column 8 act as the same button.
constexpr cell_t minus(int row) { return {7, row}; }
constexpr cell_t kOk{4, 3};
constexpr cell_t kCancel{8, 4};

// Each case presses a few cells and compares the pending points and the refusals. A pool of 12
// covers two steps, 10 points, and the remaining 2 are short of a third. A total of 45 under the
// cap of 50 takes one step, whichever stat it goes to. Taking back is refused with a different
// text when the stat itself is 0.
TEST_F(DistributeMenu, ButtonsFollowThePoolTheCapAndThePending) {
  struct case_t {
    const char* what;
    std::array<int32_t, 4> youkon;
    int32_t pool;
    std::vector<cell_t> presses;
    std::array<int32_t, 3> pending;
    std::vector<std::string> notices;
  } cases[] = {
      {"pool 12 allows two steps, the third is short",
       {},
       12,
       {plus(0), plus(0), plus(0)},
       {10, 0, 0},
       {"The pool is short"}},
      {"total 45 of cap 50 allows one step",
       {0, 20, 15, 10},
       999,
       {plus(1), plus(2)},
       {0, 5, 0},
       {"The cap is reached"}},
      {"a stat of 10 with nothing pending",
       {0, 10, 0, 0},
       999,
       {minus(0)},
       {0, 0, 0},
       {"Nothing pending here"}},
      {"a stat of 0 with nothing pending", {0, 10, 0, 0}, 999, {minus(1)}, {0, 0, 0}, {"Nothing to take"}},
      {"OK with nothing pending", {}, 999, {kOk}, {0, 0, 0}, {"Nothing pending"}},
      {"a step taken back", {}, 999, {plus(2), plus(2), minus(2)}, {0, 0, 5}, {}},
      {"the value and the -5 cells step as well", {}, 999, {plus(0), plus(0), {6, 0}, {8, 0}}, {0, 0, 0}, {}},
      {"the +5 group's side cells", {}, 999, {{3, 1}, {5, 1}}, {0, 10, 0}, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    screen.notices.clear();
    auto menu = open(c.youkon, c.pool);
    for (const cell_t& cell : c.presses) press(*menu, cell);
    EXPECT_EQ(pending(*menu), c.pending);
    EXPECT_EQ(screen.notices, c.notices);
    // Read back from the valet and not from the menu, so a step written through too early would
    // show up.
    EXPECT_EQ(youkon_of(), c.youkon) << "nothing reaches the valet before OK";
    EXPECT_EQ(pool(), c.pool);
    menu->suicide();
  }
}

TEST_F(DistributeMenu, CellsShowTheValuesTotalAndUsableButtons) {
  auto menu = open({0, 3, 0, 37}, 999);
  press(*menu, plus(0));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se004"}));
  // The value shown includes the pending step: 3 + 5 = 8. The total in the header does too: 3 + 0
  // + 37 + 5 = 45.
  EXPECT_EQ(text_at(*menu, {6, 0}), "8  ");
  EXPECT_EQ(text_at(*menu, {6, 1}), "0  ");
  EXPECT_EQ(menu->grid()->GetColumnHeader(8)->text, "45 / 50");
  EXPECT_EQ(menu->grid()->GetColumnHeader(0)->text, "Kuro");
  EXPECT_EQ(text_at(*menu, {1, 2}), "Earth");
  EXPECT_EQ(colour_at(*menu, plus(1)), 0xFF6AB5FFu);
  EXPECT_EQ(colour_at(*menu, minus(0)), 0xFFFF796Au);
  // Only pending points can be taken back, so the second stat's -5 is grey while the first one's
  // is lit.
  EXPECT_EQ(colour_at(*menu, minus(1)), 0xFF808080u);
  EXPECT_EQ(colour_at(*menu, kOk), 0xFFFFFF00u);
  // The cap of 50 is reached: no more steps of 5.
  press(*menu, plus(2));
  EXPECT_EQ(colour_at(*menu, plus(0)), 0xFF808080u);
  EXPECT_EQ(colour_at(*menu, {3, 1}), 0xFF808080u);
  // The cap applies to the sum of the stats, so the +5 of every row refuses, including the side
  // cells of a group, which share its state.
  EXPECT_EQ(menu->datum_at(plus(0))->state, D::kCapReached);
  EXPECT_EQ(menu->datum_at({5, 2})->state, D::kCapReached);
  EXPECT_EQ(menu->grid()->GetColumnHeader(8)->text, "50 / 50");
}

TEST_F(DistributeMenu, TheCursorStartsOnTheFirstUsableButton) {
  auto usable = open({}, 999);
  EXPECT_EQ(usable->grid()->GetCursor(), plus(0));
  usable->suicide();
  auto empty_pool = open({}, 0);
  // With an empty pool no +5 works, nothing is pending to take back or confirm, and Cancel is the
  // only usable button left.
  EXPECT_EQ(empty_pool->grid()->GetCursor(), kCancel);
  EXPECT_FALSE(empty_pool->first_refresh);
  EXPECT_FALSE(empty_pool->widget->first_refresh);
}

TEST_F(DistributeMenu, AValetOutsideTheMapHasNoRoom) {
  // The full pool makes sure that the refusal comes from the cap, which is 0 for an unknown valet,
  // and not from a lack of points.
  set_purse(999, 0);
  auto menu = open_below_command<D>(0x777);
  ASSERT_TRUE(menu && menu->widget);
  EXPECT_EQ(menu->grid()->GetColumnHeader(8)->text, "0 / 0");
  press(*menu, plus(0));
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"The cap is reached"}));
}

// One key repeats a step for as long as the button is usable. The pool of 17 gives three steps, 15
// points, and 2 stay behind. Emptying takes back only those 15; the stat's own 10 are untouched.
TEST_F(DistributeMenu, FillAndEmptyStepUntilTheButtonRefuses) {
  auto menu = open({0, 10, 0, 0}, 17);
  menu2::CMenu2& grid = *menu->grid();
  grid.SetCursor({6, 1}, false);
  // The filter steps the stat itself, puts the cursor on column 5 and answers with left, so the
  // grid's own move ends on the +5 label in column 4. Emptying mirrors this through column 6 to
  // the -5 label.
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_HOME, false, false), menu2::INPUT_LEFT);
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 15, 0}));
  EXPECT_EQ(grid.GetCursor(), (cell_t{5, 1}));
  // One sound for the whole fill, not one for each of the three steps.
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se004"}));

  EXPECT_EQ(menu->filter(grid, menu2::INPUT_LAST_COLUMN, false, false), menu2::INPUT_RIGHT);
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(grid.GetCursor(), (cell_t{6, 1}));

  // Held, or on the OK and Cancel rows, fill does nothing.
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_HOME, true, false), -1);
  grid.SetCursor(kOk, false);
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_FIRST_COLUMN, false, false), -1);
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_TRUE(screen.notices.empty());
}

// The wheel changes the pending points inside the filter, with no queue entry and no input step,
// and its -1 keeps the grid from acting on the key as well. The pool of 5 covers one notch; the
// second is refused without a notice.
TEST_F(DistributeMenu, TheWheelStepsTheStatUnderTheCursor) {
  auto menu = open({}, 5);
  menu2::CMenu2& grid = *menu->grid();
  grid.SetCursor({6, 2}, false);
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_WHEEL_UP, false, false), -1);
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_WHEEL_UP, false, false), -1);  // the pool is spent
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 0, 5}));
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_WHEEL_DOWN, false, false), -1);
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_TRUE(screen.notices.empty()) << "the wheel never explains a refusal";
}

// A button group spans several cells but should feel like one stop. The filter therefore shifts
// the cursor inside the group so that the grid's own move, made afterwards, lands on the label of
// the neighbouring group: right from column 4 goes to 6 first, and the passed-on key then reaches
// 7.
TEST_F(DistributeMenu, TheFilterMovesAlongTheButtonGroups) {
  struct case_t {
    cell_t from;
    menu2::Input_ID id;
    int32_t answer;
    cell_t to;
  } cases[] = {
      {{8, 3}, menu2::INPUT_UP, 0, {7, 3}},
      {{2, 3}, menu2::INPUT_UP, 0, {4, 3}},
      {{6, 1}, menu2::INPUT_UP, 0, {6, 1}},
      {{6, 1}, menu2::INPUT_LEFT, menu2::INPUT_LEFT, {5, 1}},
      {{4, 0}, menu2::INPUT_RIGHT, menu2::INPUT_RIGHT, {6, 0}},
      {{4, 3}, menu2::INPUT_LEFT, -1, {4, 3}},
      {{4, 4}, menu2::INPUT_RIGHT, -1, {4, 4}},
      {{8, 2}, menu2::INPUT_PAGE_UP, menu2::INPUT_HOME, {7, 2}},
      {{8, 2}, menu2::INPUT_PAGE_DOWN, menu2::INPUT_END, {8, 2}},
      {{4, 4}, menu2::INPUT_DECIDE, 0, {4, 4}},
      {{4, 1}, menu2::INPUT_CANCEL, 0, {4, 1}},
  };
  auto menu = open({}, 999);
  menu2::CMenu2& grid = *menu->grid();
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.column << "," << c.from.row << " id " << c.id);
    grid.SetCursor(c.from, false);
    EXPECT_EQ(menu->filter(grid, c.id, false, false), c.answer);
    EXPECT_EQ(grid.GetCursor(), c.to);
  }
  // The moves above must not have queued anything, or the two entries counted next would be off.
  EXPECT_TRUE(menu->queue.empty());
  // Left within the +5 group, right within the -5 group: that button.
  grid.SetCursor({3, 0}, false);
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_LEFT, false, false), -1);
  grid.SetCursor({8, 0}, false);
  // Passed as a held repeat, which is what clears the entry's flag; the press before it sets the
  // flag.
  EXPECT_EQ(menu->filter(grid, menu2::INPUT_RIGHT, true, false), -1);
  ASSERT_EQ(menu->queue.size(), 2u);
  EXPECT_EQ(menu->queue[0].datum.kind, D::kPlus);
  EXPECT_TRUE(menu->queue[0].flag);
  EXPECT_EQ(menu->queue[1].datum.kind, D::kMinus);
  EXPECT_FALSE(menu->queue[1].flag) << "a held key's repeat";
}

// The flag of a queue entry decides whether a refusal is explained. Holding the key on a button
// that has run out would otherwise bring up a notice with each repeat.
TEST_F(DistributeMenu, AHeldKeyIsRefusedSilentlyAPressIsExplained) {
  auto menu = open({}, 3);
  press(*menu, plus(0), menu2::INPUT_DECIDE, true);
  EXPECT_TRUE(screen.notices.empty());
  EXPECT_TRUE(sounds().empty());
  press(*menu, plus(0));
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"The pool is short"}));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));
}

// A refused entry ahead of a usable one is passed over without its notice. The usable one is
// carried out and the duplicate after it is thrown away, so 5 points are pending and not 10.
TEST_F(DistributeMenu, TheFirstUsableEntryStopsTheQueueAndTakesTheInput) {
  auto menu = open({0, 10, 0, 0}, 999);
  menu->queue.push_back({{D::kMinus, 0, D::kFewPendingSome}, true});
  menu->queue.push_back({{D::kPlus, 1, D::kUsable}, true});
  menu->queue.push_back({{D::kPlus, 1, D::kUsable}, true});
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu->input(input);
  EXPECT_FALSE(input.accept_input);
  EXPECT_TRUE(menu->queue.empty()) << "the rest is dropped";
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 5, 0}));
  EXPECT_TRUE(screen.notices.empty());

  // Without input to take the queue waits.
  menu->queue.push_back({{D::kPlus, 1, D::kUsable}, true});
  // accept_input is left at its default here, so the menu may not act and has to keep the entry
  // for a later step.
  plovik::inputter::state_t idle;
  menu->input(idle);
  EXPECT_EQ(menu->queue.size(), 1u);
}

// The money is exactly the price, so a charge of the wrong size would show: 10 points at 10 each
// cost 100, leaving 0, and the pool goes from 100 to 90.
TEST_F(DistributeMenu, OkConfirmedAppliesThePointsPoolAndMoney) {
  auto menu = open({0, 0, 0, 0}, 100, 100);
  press(*menu, plus(0));
  press(*menu, plus(0));
  sounds();
  press(*menu, kOk);
  ASSERT_EQ(screen.questions, (std::vector<std::string>{"Give youkon to Kuro?"}));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se001"}));
  // Asking must not change anything yet; the points are given only by the answer's callback.
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{}));
  // Runs the callback the menu handed over with its question, as the player's yes would.
  screen.answers.back()(true);
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{0, 10, 0, 0}));
  EXPECT_EQ(pool(), 90);
  EXPECT_EQ(money(), 0) << "cost 10 x 10 points";
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{}));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se087"}));
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"Kuro gained youkon\n"}));
  EXPECT_EQ(menu->widget, nullptr) << "the grid ends once the report starts";
}

// Ten points cost 100 and the purse holds 99, so OK is refused before any question is asked.
TEST_F(DistributeMenu, OkRefusedWithTooLittleMoneyOrAnsweredNo) {
  auto menu = open({0, 0, 0, 0}, 100, 99);
  press(*menu, plus(1));
  press(*menu, plus(1));
  sounds();
  press(*menu, kOk);
  EXPECT_TRUE(screen.questions.empty());
  EXPECT_EQ(screen.notices, (std::vector<std::string>{"Too little money"}));
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se003"}));

  // Changed while the grid is open: OK compares the price with the current purse, so the same
  // pending points now pass.
  set_purse(100, 100);
  press(*menu, kOk);
  ASSERT_EQ(screen.answers.size(), 1u);
  screen.answers.back()(false);
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{}));
  EXPECT_EQ(pool(), 100);
  EXPECT_EQ(money(), 100);
  EXPECT_EQ(pending(*menu), (std::array<int32_t, 3>{0, 10, 0})) << "still pending after no";
  EXPECT_NE(menu->widget, nullptr);
}

TEST_F(DistributeMenu, CancelDropsThePendingPoints) {
  auto menu = open({0, 1, 2, 3}, 50);
  press(*menu, plus(0));
  sounds();
  press(*menu, kCancel);
  EXPECT_EQ(menu->widget, nullptr);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"se002"}));
  EXPECT_EQ(youkon_of(), (std::array<int32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(pool(), 50);

  // The grid's cancel key arrives as a cancel entry.
  auto again = open({0, 1, 2, 3}, 50);
  // The callback only queues the cancel; the step after it is what closes the grid.
  again->grid()->on_decide(*again->grid(), false, nullptr, true);
  step(*again);
  EXPECT_EQ(again->widget, nullptr);
}

// Closing the grid takes its valet balloon, its youkon table and its
// previews off the screen, though something still holds the menu itself.
TEST_F(DistributeMenu, TheBalloonAndTheTableGoWithTheGrid) {
  // Both ways of ending the grid have to clear the screen. The menu is still held by the test, so
  // handles that expire were let go by the closing itself and not by the menu's destructor.
  for (const bool by_cancel : {true, false}) {
    SCOPED_TRACE(by_cancel ? "cancelled" : "ended by its owner");
    std::vector<std::weak_ptr<void>> tables;
    // Stands in for the drawn table and remembers each one weakly, so the test itself does not
    // keep it on screen.
    plovik::camp::youkon_figure() = [&tables](plovik::camp::system_t&, int32_t, int32_t index, const int32_t*,
                                              int32_t) {
      auto table = std::make_shared<int>(index);
      tables.push_back(table);
      return table;
    };
    auto menu = open({0, 2, 0, 0}, 60);
    menu->grid()->SetCursor(plus(1), false);
    ASSERT_FALSE(tables.empty());
    ASSERT_FALSE(menu->kept.empty()) << "the valet's balloon";
    // Collected before closing, because both of the menu's own lists are empty afterwards.
    std::vector<std::weak_ptr<void>> shown(tables.begin(), tables.end());
    for (const auto* held : {&menu->kept, &menu->previews})
      for (const auto& handle : *held) shown.push_back(handle);
    if (by_cancel)
      press(*menu, kCancel);
    else
      menu->suicide();
    EXPECT_EQ(menu->widget, nullptr);
    EXPECT_TRUE(menu->kept.empty());
    EXPECT_TRUE(menu->previews.empty());
    // Closed parts may still be held in the graveyard until it is cleared, and would keep their
    // handles alive.
    system->graveyard.clear();
    for (const auto& handle : shown) EXPECT_TRUE(handle.expired());
  }
}

// The viewer must be in place before the menu opens, so this test sets up the valet and purse
// itself instead of using open.
TEST_F(DistributeMenu, ThePreviewsShowTheCellUnderTheCursor) {
  put_valet({0, 2, 0, 0});
  set_purse(60, 1000);
  system->money_viewer = plovik::pre_shared::make_pre_shared<plovik::camp::dynamic_youkon_viewer_t>(*system);
  auto* viewer = static_cast<plovik::camp::dynamic_youkon_viewer_t*>(system->money_viewer.get());
  auto menu = open_below_command<D>(kKuro);
  ASSERT_TRUE(menu && menu->widget);
  press(*menu, plus(0));  // pending 5 on the first stat

  struct case_t {
    cell_t cell;
    int32_t money, youkon;
    bool figure;
    figure_call_t call;
    bool fixed_frame;
  } cases[] = {
      {plus(1), -100, -10, true, {kKuro, 2, {0, 5, 5, 0}, true, 5}, false},
      {minus(0), 0, 0, true, {kKuro, 1, {0, 0, 0, 0}, true, -5}, false},
      {minus(1), -50, -5, true, {kKuro, 2, {0, 5, 0, 0}, true, 0}, false},
      {kOk, -50, -5, true, {kKuro, 4, {0, 5, 0, 0}, true, 0}, true},
      {kCancel, 0, 0, false, {}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.column << "," << c.cell.row);
    // Leaves only the figure drawn for this cell, so a second drawing for one move would fail the
    // comparison.
    figures.clear();
    menu->grid()->SetCursor(c.cell, false);  // the grid's cursor callback previews
    ASSERT_FALSE(viewer->changes.empty());
    EXPECT_EQ(viewer->changes.back().lock()->amount, c.money);
    ASSERT_FALSE(viewer->modifications.empty());
    EXPECT_EQ(viewer->modifications.front().lock()->amount, c.youkon);
    if (c.figure) {
      EXPECT_EQ(figures, (std::vector<figure_call_t>{c.call}));
    } else {
      EXPECT_TRUE(figures.empty());
      EXPECT_EQ(page_texts(menu->previews), (std::vector<std::string>{"Back", "back help"}));
    }
    EXPECT_EQ(menu->cursor_look->fixed_frame, c.fixed_frame);
  }
}

}  // namespace

namespace distribute_menu_test {

// The frame is drawn relative to the cursor's cell. The size is rounded to 30 by 20 and each edge
// lies half a pixel back, so the standard frame runs from -0.5 to 29.5. A group's frame is 60 wide
// around its label: -15.5 to 44.5 on column 4, moved 30 right from column 3 and 30 left from
// column 5, so it stays put on screen while the cursor moves within the group.
TEST_F(DistributeMenu, TheCursorFrameSurroundsTheButtonGroupOfItsCell) {
  D::CCursorAppearance look;
  look.SetSize(30.4f, 19.6f);
  struct case_t {
    int column;
    bool fixed;
    float left, right;
  } cases[] = {
      {1, false, -0.5f, 29.5f},   // outside the groups: the standard frame
      {4, false, -15.5f, 44.5f},  // two cells centred on the +5 label
      {3, false, 14.5f, 74.5f},  {5, false, -45.5f, 14.5f}, {7, false, -15.5f, 44.5f},
      {8, false, -45.5f, 14.5f}, {8, true, -0.5f, 29.5f},  // OK and Cancel keep the standard frame
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << (c.fixed ? " fixed" : ""));
    look.fixed_frame = c.fixed;
    look.cell[0] = c.column;
    look.cell[1] = 1;
    // Makes the appearance take over the new cell, as last_cell shows, before the corners are
    // rebuilt.
    look.advance(0.016);
    EXPECT_EQ(look.last_cell[0], c.column);
    look.Rebuild();
    EXPECT_EQ(look.positions[0][0], c.left);
    EXPECT_EQ(look.positions[1][0], c.right);
    EXPECT_EQ(look.positions[0][1], -0.5f);
    EXPECT_EQ(look.positions[2][1], 19.5f);
  }
}

TEST_F(DistributeMenu, TheGridIsNineCellsOfThirtyWide) {
  auto menu = open({}, 0);
  ASSERT_TRUE(menu->widget->on_layout);
  // Called by hand to apply the layout before measuring: nine columns of 30 make 270, and the five
  // rows are the three stats, OK and Cancel.
  menu->widget->on_layout(*menu->grid());
  EXPECT_EQ(menu->grid()->GetSize().x, 270.0f);
  EXPECT_EQ(menu->grid()->GetColumnCount(), 9u);
  EXPECT_EQ(menu->grid()->GetRowCount(), 5u);
  // The grid must use the menu's own appearance object, since the menu switches fixed_frame on
  // that one.
  EXPECT_EQ(menu->grid()->GetCursorAppearance(), menu->cursor_look);
}

}  // namespace
