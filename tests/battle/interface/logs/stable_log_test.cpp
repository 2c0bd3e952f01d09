// The scroll-back list: nothing for an empty history, its caption from the
// battle texts (filled in only for one integer conversion), its rows, its
// cursor, its single-row moves and its closing by the cancel input.
#include "battle/interface/logs/stable_log.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "core/core.h"
#include "logs_fixture.h"
#include "support/battle_texts.h"
#include "widget/menu/menu.h"

namespace stable_log_test {

using plovik::Interface::stable_log_t;
using plovik::widget::menu::menu_t;

// Opens lists through the cockpit, as the game does, and counts in closed how often the close
// callback has run.
class StableLog : public logs_fixture::LogsFixture {
 protected:
  void log_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) cockpit().add_log_line(line, {});
  }
  // Gives a null pointer when the cockpit opened nothing. The strong pointer keeps an ended list
  // alive, so tests about the list's lifetime hold a weak one instead.
  std::shared_ptr<stable_log_t> open(int32_t start = 0) {
    return cockpit().open_stable_log(start, [this] { ++closed; }).lock();
  }
  static std::string caption(menu_t& menu) {
    const menu2::CMenu2Item* header = menu.toolkit().GetColumnHeader(0);
    return header ? header->text : std::string();
  }
  // The caption has two spaces on both sides, while the rows checked further down have them in
  // front only.
  static std::string padded(const std::string& text) { return "  " + text + "  "; }

  int closed = 0;
};

TEST_F(StableLog, AnEmptyHistoryOpensNothingAndNeverCloses) {
  // Counted before the attempt, so an unchanged number shows that the core was given no list, not
  // even one that ended at once.
  const size_t owned = core().owned->size();
  const std::weak_ptr<stable_log_t> none = cockpit().open_stable_log(1, [this] { ++closed; });
  EXPECT_TRUE(none.expired());
  EXPECT_EQ(core().owned->size(), owned);
  EXPECT_EQ(menu_t::live_count(), 0);
  EXPECT_EQ(closed, 0);
}

TEST_F(StableLog, TheCaptionTakesTheLineCountOnlyForOneIntegerConversion) {
  struct case_t {
    const char* format;
    std::string caption;
  };
  // With three lines logged, a lone %d becomes 3, and %3d%% becomes a 3 padded to width three with
  // a plain percent sign after it. Two conversions are one too many, so that format appears as
  // written.
  const case_t cases[] = {
      {"Battle log (%d lines)", "Battle log (3 lines)"},
      {"Battle log", "Battle log"},
      {"%s lines", "%s lines"},  // shown as written, no argument read
      {"%d of %d", "%d of %d"},
      {"%3d%%", "  3%"},
  };
  log_lines({"one", "two", "three"});
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.format);
    // The format is put in place before the list opens; the fixture's teardown restores the battle
    // texts.
    test_support::set_battle_texts({{0, {{32, {c.format}}}}});
    auto list = open();
    ASSERT_TRUE(list);
    EXPECT_EQ(caption(*list->menu), padded(c.caption));
    list->suicide();
  }
}

TEST_F(StableLog, RowsFollowTheHistoryAndTheCursorStartsAtEitherEnd) {
  // The middle line has spaces around it and the last repeats the first: rows lose the outer
  // spaces, but duplicates stay.
  log_lines({"first", "  second ", "first"});
  auto list = open(0);
  ASSERT_TRUE(list);
  menu_t& menu = *list->menu;
  ASSERT_EQ(menu.toolkit().GetRowCount(), 3u);
  const char* expected[] = {"first", "second", "first"};
  for (int32_t row = 0; row < 3; ++row)
    EXPECT_EQ(menu.text_cell(row)->text, "  " + std::string(expected[row]));
  EXPECT_EQ(menu.pending_row, -1) << "start 0: the last row";
  EXPECT_EQ(menu.row_percent, 140);
  EXPECT_EQ(menu.priority, 0x7FFF800D);
  // As a signed 32-bit number, 0x80000005 is -2147483643, five above the smallest value, hence the
  // cast before comparing.
  EXPECT_EQ(static_cast<plovik::inputter::node_t&>(menu).order, static_cast<int32_t>(0x80000005u));
  EXPECT_TRUE(menu.toolkit().options().decide_without_cell);
  list->suicide();

  // The start value is not a row number: 2 would name the last of the three rows, yet the cursor
  // goes to row 0.
  EXPECT_EQ(open(2)->menu->pending_row, 0) << "a positive start: the first row";
}

TEST_F(StableLog, UpAndDownMoveOneRowAndAreUsedUp) {
  log_lines({"a", "b", "c"});
  auto list = open();
  menu_t& menu = *list->menu;
  menu2::CMenu2& toolkit = menu.toolkit();
  toolkit.SetCursor({0, 1}, false);
  plovik::inputter::state_t frame = input_frame();
  struct case_t {
    menu2::Input_ID id;
    int32_t row_after;
  };
  // The cases share one cursor and depend on their order: from row 1 it goes up to 0, then down to
  // 1 and 2.
  for (const case_t& c :
       {case_t{menu2::INPUT_UP, 0}, case_t{menu2::INPUT_DOWN, 1}, case_t{menu2::INPUT_DOWN, 2}}) {
    int32_t code = c.id;
    bool repeat = false;
    EXPECT_TRUE(menu.user_filter(frame, toolkit, code, repeat, false));
    // A code of -1 together with the true result marks the input as spent, so the list does not
    // act on it a second time.
    EXPECT_EQ(code, -1);
    EXPECT_EQ(toolkit.GetCursor().row, c.row_after);
  }
  int32_t code = menu2::INPUT_DECIDE;
  bool repeat = false;
  EXPECT_FALSE(menu.user_filter(frame, toolkit, code, repeat, false));
  EXPECT_EQ(code, menu2::INPUT_DECIDE) << "other inputs go on to the list";
  EXPECT_EQ(toolkit.GetCursor().row, 2);
}

TEST_F(StableLog, CancelPlaysTheCancelSoundClosesAndRunsOnClose) {
  log_lines({"a"});
  std::weak_ptr<stable_log_t> list = open();
  // Counted with the list already open, so closing has to bring the number down by exactly one.
  const size_t owned = core().owned->size();
  plovik::inputter::state_t frame = input_frame();
  list.lock()->menu->on_cancelled(frame, nullptr, nullptr, false);
  EXPECT_EQ(sound_names(), (std::vector<std::string>{"se002"}));
  EXPECT_EQ(played[0].volume, 1.0f);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(core().owned->size(), owned - 1) << "the list has ended";
  EXPECT_FALSE(list.expired()) << "kept until the core's next advance: it was inside its own input";
  // The graveyard still holds the list, so lock() finds it and a second cancel can reach it.
  // Neither the sound nor the callback may run twice.
  list.lock()->menu->on_cancelled(frame, nullptr, nullptr, false);
  EXPECT_EQ(played.size(), 1u) << "a closed list stays silent";
  EXPECT_EQ(closed, 1);
  // Stands in for the core's next advance; it releases the last pointer to the list, and its menu
  // goes too.
  core().graveyard.clear();
  EXPECT_TRUE(list.expired());
  EXPECT_EQ(menu_t::live_count(), 0);
}

TEST_F(StableLog, EndingWithTheSceneRunsNoClose) {
  log_lines({"a"});
  std::weak_ptr<stable_log_t> list = open();
  // Dropping the core's objects destroys the list without passing through cancel, so the callback
  // must not run.
  core().owned->clear();
  EXPECT_TRUE(list.expired());
  EXPECT_EQ(closed, 0);
}

}  // namespace stable_log_test
