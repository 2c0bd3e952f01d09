// The sample game played with the keyboard and the mouse alone, through the
// window as a person plays it: quick key taps (a press and its release inside
// one frame) in the system menu all arrive; the pointer's hover moves its
// highlight and quick and held clicks choose its items; the quit question
// from the window's close box answers a click and a key tap; a click on a
// scene's choice takes it without a hover first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/cursor/cursor.h"
#include "platform/base/text_codec.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/virtual_keys.h"
#include "player_input.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "slot_menus.h"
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
  });
  EXPECT_TRUE(done);
  ASSERT_GE(start, 0);
  // Seven rows, wrapping.
  EXPECT_EQ(after_single, (start + 20) % 7) << "every tap moved the cursor";
  EXPECT_EQ(after_triple, (start + 23) % 7);
}

void point_at(toplevel_kind_t kind, int row) {
  const POINT p = row_centre(kind, row);
  player::move(p.x, p.y);
}

TEST(PlayerInputRoad, TheMouseHoversTheSystemMenuAndQuickAndHeldClicksChooseItsItems) {
  constexpr toplevel_kind_t kMenu = toplevel_kind_t::system_menu;
  constexpr int kSaveRow = 0, kLoadRow = 1;
  int hovered = -1, hovered_again = -1;
  bool save_opened = false, load_opened = false;
  const bool done = run({
      first_page_waits(),
      act([] { player::tap(VK_F6); }),
      stands(kMenu),
      act([] { point_at(kMenu, 3); }),
      frames(2),
      act([&] {
        hovered = cursor_row(kMenu);
        point_at(kMenu, 1);
      }),
      frames(2),
      act([&] { hovered_again = cursor_row(kMenu); }),
      // A quick click: pressed and released inside one frame.
      act([] {
        const POINT p = row_centre(kMenu, kSaveRow);
        player::click(p.x, p.y);
      }),
      [&] { return save_opened = front(toplevel_kind_t::save_menu) != nullptr; },
      stands(toplevel_kind_t::save_menu),
      act([] { player::tap(VK_ESCAPE); }),
      gone(toplevel_kind_t::save_menu),
      frames(10),
      act([] {
        if (!front(kMenu)) player::tap(VK_F6);
      }),
      stands(kMenu),
      // A held click: pressed, held a few frames, released.
      act([] {
        const POINT p = row_centre(kMenu, kLoadRow);
        player::button_down(p.x, p.y);
      }),
      frames(6),
      act([] { player::button_up(); }),
      [&] { return load_opened = front(toplevel_kind_t::load_menu) != nullptr; },
      stands(toplevel_kind_t::load_menu),
      act([] { player::tap(VK_ESCAPE); }),
      gone(toplevel_kind_t::load_menu),
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(hovered, 3);
  EXPECT_EQ(hovered_again, 1);
  EXPECT_TRUE(save_opened) << "a quick click on セーブ";
  EXPECT_TRUE(load_opened) << "a held click on ロード";
}

TEST(PlayerInputRoad, TheQuitQuestionFromTheCloseBoxAnswersAClickAndAKeyTap) {
  constexpr toplevel_kind_t kQuit = toplevel_kind_t::end_messagebox;
  bool declined = false;
  const bool done = run({
      first_page_waits(),
      act([] { player::close_box(); }),
      stands(kQuit),
      // いいえ by a click: the game goes on.
      act([] {
        const POINT p = row_centre(kQuit, answer_row(kQuit, kAnswerNo));
        player::click(p.x, p.y);
      }),
      [&] { return declined = !front(kQuit); },
      frames(10),
      act([] { player::close_box(); }),
      stands(kQuit),
      // はい by a quick tap of Y: the game ends; the road never reaches its
      // own end.
      act([] { player::tap('Y'); }),
      frames(kFrameLimit),
  });
  EXPECT_FALSE(done);
  EXPECT_TRUE(declined) << "the click on いいえ";
  EXPECT_LT(road.frames, kFrameLimit) << "Y did not end the game";
}

// The reader reads every page up to the scene's choice, which then stands.
std::function<bool()> choice_stands() {
  return [] {
    const ScenarioRunState& state = Scenario();
    if (ChoiceState().choice_shown && dynamic_cast<CSelectMenu*>(CMenu::Active())) return ++road.waited >= 30;
    if (state.message_wait) sample_road::advance = true;
    return false;
  };
}

TEST(PlayerInputRoad, AClickOnAChoiceTakesItWithoutAHoverFirst) {
  std::string page;
  const bool done = run({
      choice_stands(),
      // The pointer jumps onto 山 and clicks in the same frame.
      act([] {
        RECT r{};
        if (CMenu* menu = CMenu::Active(); menu && menu->GetRowRect(1, &r))
          player::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      }),
      [&] {
        const ScenarioRunState& state = Scenario();
        if (!state.message_wait || ChoiceState().choice_shown) return false;
        page = platform::cp932_to_utf8(Snapshot().page_text);
        return true;
      },
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(page, "山へ登ろう。");
}

// Closing the window while a question is up opens nothing at once: the quit
// question comes alone, once the first question is answered.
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
      [] { return sample_road::open_slot_menu() != nullptr; },
      frames(10),
      act([] {
        save_load_menu2_t* menu = sample_road::open_slot_menu();
        const menu2::SRectF r = menu->page_grid(menu->current_page())->GetCellRect({0, 0});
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
