// The sample game played with the keyboard and the mouse alone, through the
// window as a person plays it: the system menu and the quit question answer
// quick taps and clicks (a press and its release inside one frame) as well as
// held ones, the pointer's hover moves their highlight, a command chosen from
// the window's menu bar leaves the page underneath alone, and closing the
// window while a question waits does not stack a second question on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/menu_bar.h"
#include "platform/win32/virtual_keys.h"
#include "player_input.h"
#include "road_support.h"
#include "script/scenario_state.h"
#include "script/text_layout.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/system_menu.h"

namespace player_input_road_test {

namespace player = sample_road::player;

constexpr int kFrameLimit = 3000;

// A road as a list of steps; each frame runs the current step until it says
// it is done.
struct road_t {
  std::vector<std::function<bool()>> steps;
  size_t at = 0;
  int frames = 0;
  int waited = 0;
  bool finished = false;
};
road_t road;

void each_frame() {
  ++road.frames;
  if (road.at < road.steps.size() && road.steps[road.at]()) {
    ++road.at;
    road.waited = 0;
  }
  if (road.at == road.steps.size() && !road.finished) {
    road.finished = true;
    sample_road::close_game();
  }
  if (road.frames == kFrameLimit) sample_road::close_game();
}

// Runs the road; true when every step was done.
bool run(std::vector<std::function<bool()>> steps) {
  road = road_t{};
  road.steps = std::move(steps);
  EXPECT_EQ(sample_road::run_sample_game(each_frame), startup_result_t::quit);
  EXPECT_LT(road.frames, kFrameLimit) << "the road stopped at step " << road.at;
  return road.at == road.steps.size();
}

std::function<bool()> act(std::function<void()> action) {
  return [action] {
    action();
    return true;
  };
}
std::function<bool()> frames(int n) {
  return [n] { return ++road.waited >= n; };
}

std::shared_ptr<toplevel_menu_t> front(toplevel_kind_t kind) {
  for (const auto& menu : toplevel_menus())
    if (menu->kind() == kind) return menu;
  return nullptr;
}
size_t count(toplevel_kind_t kind) {
  size_t n = 0;
  for (const auto& menu : toplevel_menus()) n += menu->kind() == kind;
  return n;
}

// The first page stands whole and waits.
std::function<bool()> first_page_waits() {
  return [] {
    const ScenarioRunState& state = Scenario();
    if (!state.message_wait || state.replay_pages != 1) return false;
    if (!AreAllGlyphsRevealed()) {
      sample_road::advance = true;
      return false;
    }
    return true;
  };
}

// A menu of the kind is up, drawn and settled (its pointer glide done).
std::function<bool()> stands(toplevel_kind_t kind) {
  return [kind] {
    if (!front(kind)) {
      road.waited = 0;
      return false;
    }
    return ++road.waited >= 30;
  };
}
std::function<bool()> gone(toplevel_kind_t kind) {
  return [kind] { return !front(kind); };
}

int cursor_row(toplevel_kind_t kind) {
  const auto menu = front(kind);
  return menu ? menu->menu()->GetCursor().row : -1;
}

// The middle of a row of a top-level menu, in screen pixels.
POINT row_centre(toplevel_kind_t kind, int row) {
  const auto menu = front(kind);
  if (!menu) return {-1, -1};
  const menu2::SRectF r = menu->menu()->GetCellRect({0, row});
  return {static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}
// The row of a box that answers `result`.
int answer_row(toplevel_kind_t kind, int result) {
  const auto menu = front(kind);
  if (!menu) return -1;
  const auto& column = menu->menu()->GetCurrentColumn();
  for (size_t row = 0; row < column.size(); ++row)
    if (column[row] && system_item_value(*column[row]) == result) return static_cast<int>(row);
  return -1;
}

TEST(PlayerInputRoad, QuickKeyTapsInTheSystemMenuAllArrive) {
  int start = -1, after_single = -1, after_triple = -1;
  bool reopened = false;
  const bool done = run({
      first_page_waits(),
      act([] { player::tap(VK_F6); }),
      stands(toplevel_kind_t::system_menu),
      act([&] { start = cursor_row(toplevel_kind_t::system_menu); }),
      // Twenty taps, each pressed and released inside one frame.
      [&] {
        player::tap(VK_DOWN);
        return ++road.waited >= 20;
      },
      frames(2),
      act([&] {
        after_single = cursor_row(toplevel_kind_t::system_menu);
        for (int i = 0; i < 3; ++i) player::tap(VK_DOWN);  // three in one frame
      }),
      frames(2),
      act([&] {
        after_triple = cursor_row(toplevel_kind_t::system_menu);
        player::tap(VK_ESCAPE);
      }),
      gone(toplevel_kind_t::system_menu),
      // Escape on the page opens it again.
      frames(10),
      act([] { player::tap(VK_ESCAPE); }),
      [&] { return reopened = front(toplevel_kind_t::system_menu) != nullptr; },
  });
  EXPECT_TRUE(done);
  ASSERT_GE(start, 0);
  // Seven rows, wrapping.
  EXPECT_EQ(after_single, (start + 20) % 7) << "every tap moved the cursor";
  EXPECT_EQ(after_triple, (start + 23) % 7);
  EXPECT_TRUE(reopened);
}

TEST(PlayerInputRoad, TheMouseHoversAndClicksTheSystemMenuAndTheQuitQuestion) {
  constexpr toplevel_kind_t kMenu = toplevel_kind_t::system_menu;
  constexpr toplevel_kind_t kQuit = toplevel_kind_t::end_messagebox;
  constexpr int kQuitRow = 5;
  int hovered = -1, hovered_again = -1;
  bool declined = false, asked_twice = false;
  const bool done = run({
      first_page_waits(),
      act([] { player::right_click(640, 360); }),
      stands(kMenu),
      act([] {
        const POINT p = row_centre(kMenu, 3);
        player::move(p.x, p.y);
      }),
      frames(2),
      act([&] {
        hovered = cursor_row(kMenu);
        const POINT p = row_centre(kMenu, 1);
        player::move(p.x, p.y);
      }),
      frames(2),
      act([&] { hovered_again = cursor_row(kMenu); }),
      // A quick click on ゲーム終了 asks; a quick click on いいえ declines.
      act([] {
        const POINT p = row_centre(kMenu, kQuitRow);
        player::click(p.x, p.y);
      }),
      stands(kQuit),
      act([] {
        const POINT p = row_centre(kQuit, answer_row(kQuit, kAnswerNo));
        player::click(p.x, p.y);
      }),
      [&] { return declined = !front(kQuit); },
      frames(10),
      // Held clicks: pressed, held a while, released.
      act([] {
        const POINT p = row_centre(kMenu, kQuitRow);
        player::button_down(p.x, p.y);
      }),
      frames(8),
      act([] { player::button_up(); }),
      [&] { return asked_twice = front(kQuit) != nullptr; },
      stands(kQuit),
      act([] {
        const POINT p = row_centre(kQuit, answer_row(kQuit, kAnswerYes));
        player::button_down(p.x, p.y);
      }),
      frames(8),
      act([] { player::button_up(); }),
      // はい ends the game; the road never reaches its own end.
      frames(kFrameLimit),
  });
  EXPECT_FALSE(done);
  EXPECT_LT(road.frames, kFrameLimit) << "はい did not end the game";
  EXPECT_EQ(hovered, 3);
  EXPECT_EQ(hovered_again, 1);
  EXPECT_TRUE(declined);
  EXPECT_TRUE(asked_twice);
}

TEST(PlayerInputRoad, AWindowMenuCommandLeavesThePageUnderneathAlone) {
  int32_t pages_before = -1, pages_after = -1;
  bool menu_opened = false;
  const bool done = run({
      first_page_waits(),
      act([&] {
        pages_before = Scenario().replay_pages;
        // ゲーム on the window's menu bar (above the client area).
        const platform::win32::menu_layout_t bar = platform::win32::MenuBarLayout(g_MainWindow);
        ASSERT_GE(bar.titles.size(), 3u);
        player::click_window((bar.titles[2].left + bar.titles[2].right) / 2, 8);
      }),
      frames(3),
      act([] {
        // システムメニュー, the popup's fourth item.
        const platform::win32::menu_layout_t bar = platform::win32::MenuBarLayout(g_MainWindow);
        ASSERT_EQ(bar.popups.size(), 1u);
        ASSERT_GE(bar.popups[0].items.size(), 4u);
        const RECT& item = bar.popups[0].items[3];
        player::click_window((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      }),
      [&] { return menu_opened = front(toplevel_kind_t::system_menu) != nullptr; },
      frames(30),
      act([&] { pages_after = Scenario().replay_pages; }),
  });
  EXPECT_TRUE(done);
  EXPECT_TRUE(menu_opened);
  EXPECT_EQ(pages_after, pages_before) << "the click on the menu went through to the page";
  EXPECT_TRUE(Scenario().message_wait);
}

TEST(PlayerInputRoad, ClosingTheWindowDuringAQuestionAsksOnceItIsAnswered) {
  constexpr toplevel_kind_t kBox = toplevel_kind_t::messagebox;
  constexpr toplevel_kind_t kQuit = toplevel_kind_t::end_messagebox;
  size_t boxes_while_open = 0, quits_while_open = 0;
  bool asked_after = false;
  const bool done = run({
      first_page_waits(),
      act([] { player::tap(VK_F6); }),
      stands(toplevel_kind_t::system_menu),
      // セーブ, then the first slot: saved, and a notice waits for its OK.
      act([] {
        const POINT p = row_centre(toplevel_kind_t::system_menu, 0);
        player::click(p.x, p.y);
      }),
      stands(toplevel_kind_t::save_menu),
      act([] {
        const auto menu = front(toplevel_kind_t::save_menu);
        const menu2::SRectF r = menu->menu()->GetCellRect({0, 0});
        player::click(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
      }),
      stands(kBox),
      act([] { player::close_box(); }),
      frames(10),
      act([&] {
        boxes_while_open = count(kBox);
        quits_while_open = count(kQuit);
        player::tap(VK_RETURN);
      }),
      // The close comes now, alone.
      [&] { return asked_after = front(kQuit) != nullptr && !front(kBox); },
      stands(kQuit),
      act([] { player::tap('N'); }),
      gone(kQuit),
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(boxes_while_open, 1u);
  EXPECT_EQ(quits_while_open, 0u) << "the quit question stacked on the open box";
  EXPECT_TRUE(asked_after);
}

}  // namespace player_input_road_test
