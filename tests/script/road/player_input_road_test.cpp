// The sample game played through the window as a person plays it: quick key
// taps (a press and its release inside one frame) in the system menu all
// arrive, twenty in twenty frames and three inside one frame.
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

}  // namespace player_input_road_test
