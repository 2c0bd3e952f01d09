// The system menu over the sample scene: on the first page the player presses
// F6; the menu's seven items stand on the back buffer over the dimmed scene,
// the page keeps waiting below, and a second F6 takes the menu away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "platform/win32/virtual_keys.h"
#include "road_support.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "support/back_buffer.h"
#include "system/sysmenu/system_menu.h"

namespace system_menu_road_test {

// At this frame the run is closed whatever phase it is in, so a road that gets stuck ends as a
// failed check naming its phase instead of running on.
constexpr int kFrameLimit = 1200;

struct menu_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  bool opened = false;
  size_t rows = 0;
  std::vector<size_t> light_per_row;  // near-white pixels in each item's cell
  std::vector<size_t> grey_per_row;   // mid-grey pixels (a refused item's text)
  std::vector<bool> enabled;
  size_t light_beside = 0;  // the same outside the menu, left of it
  bool page_waits = false;
  bool closed = false;
};
menu_road_t menu_road;

// Searches the open toplevel menus by kind and gives null when none is a system menu; the phases
// below use that null both to wait for the opening and to confirm the closing.
std::shared_ptr<toplevel_menu_t> system_menu() {
  for (const auto& menu : toplevel_menus())
    if (menu->kind() == toplevel_kind_t::system_menu) return menu;
  return nullptr;
}

void press_f6() { sample_road::player::tap(VK_F6); }

// Fills the per-row lists from one reading of the back buffer. When no pixels come back it returns
// early and rows stays 0, which the test's check for seven rows then reports.
void look_at_menu(menu2::CMenu2& menu) {
  UINT stride = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &stride);
  const int32_t width = static_cast<int32_t>(stride);
  if (pixels.empty() || width <= 0) return;
  const int32_t height = static_cast<int32_t>(pixels.size() / static_cast<size_t>(width));
  // Right and bottom are exclusive and the rectangle is clamped to the buffer, so a cell reaching
  // past an edge counts just its visible pixels and never indexes outside the vector.
  auto count = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, bool (*test)(D3DCOLOR)) {
    size_t n = 0;
    for (int32_t y = std::max(0, top); y < std::min(height, bottom); ++y)
      for (int32_t x = std::max(0, left); x < std::min(width, right); ++x) {
        const D3DCOLOR c = pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        n += test(c) ? 1 : 0;
      }
    return n;
  };
  auto light = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return count(left, top, right, bottom, [](D3DCOLOR c) {
      return (c >> 16 & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c & 0xff) > 200;
    });
  };
  // Takes nearly neutral colours with red from 101 to 149: 0x808080 gives 128 in each channel and
  // counts, while 0xffffff fails the upper bound. No pixel can count as both light and grey.
  auto grey = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return count(left, top, right, bottom, [](D3DCOLOR c) {
      const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
      return r > 100 && r < 150 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
    });
  };
  menu_road.rows = menu.GetCurrentColumn().size();
  for (int row = 0; row < static_cast<int>(menu_road.rows); ++row) {
    const menu2::SRectF r = menu.GetCellRect({0, row});
    const int32_t l = static_cast<int32_t>(r.left), t = static_cast<int32_t>(r.top);
    const int32_t rt = static_cast<int32_t>(r.right), b = static_cast<int32_t>(r.bottom);
    menu_road.light_per_row.push_back(light(l, t, rt, b));
    menu_road.grey_per_row.push_back(grey(l, t, rt, b));
    menu_road.enabled.push_back(system_item_value(*menu.GetCurrentColumn()[static_cast<size_t>(row)]) != 0);
  }
  const menu2::SRectF first = menu.GetCellRect({0, 0});
  const menu2::SRectF last = menu.GetCellRect({0, static_cast<int>(menu_road.rows) - 1});
  const int32_t w = static_cast<int32_t>(first.right - first.left);
  // The strip is one cell wide and ends one cell width short of the menu: with a left edge of 400
  // and a width of 150 it covers x from 100 up to 250, over the height of all the rows.
  menu_road.light_beside = light(static_cast<int32_t>(first.left) - 2 * w, static_cast<int32_t>(first.top),
                                 static_cast<int32_t>(first.left) - w, static_cast<int32_t>(last.bottom));
}

// Called by the sample game's run as its frame hook, it advances at most one phase a call. The
// wait counter does not hold back the whole function; phase 1 alone tests it.
void after_drawing() {
  menu_road_t& m = menu_road;
  ++m.frames;
  if (m.wait > 0) --m.wait;
  const ScenarioRunState& state = Scenario();
  switch (m.phase) {
    case 0:  // the first page stands whole: F6
      // The page count keeps the road on the first page; advance is requested just while glyphs
      // are still hidden, so it completes the text before F6 is pressed.
      if (state.message_wait && state.replay_pages == 1) {
        if (!AreAllGlyphsRevealed()) {
          sample_road::advance = true;
        } else {
          press_f6();
          m.phase = 1;
        }
      }
      break;
    case 1:  // the menu opened; let it settle, then look
      if (system_menu() && !m.opened) {
        m.opened = true;
        // Counted down at the top of each later call, so the look comes on the twentieth call
        // after the menu is first seen.
        m.wait = 20;
      } else if (m.opened && m.wait == 0) {
        look_at_menu(*system_menu()->menu());
        // Read before the second F6, while the menu is still open, so it tells of the page
        // underneath it.
        m.page_waits = Scenario().message_wait && Scenario().replay_pages == 1;
        press_f6();
        m.phase = 2;
      }
      break;
    case 2:
      if (!system_menu() && toplevel_menu_count() == 0) {
        m.closed = true;
        sample_road::close_game();
        m.phase = 3;
      }
      break;
    default:
      break;
  }
  if (m.frames == kFrameLimit) sample_road::close_game();
}

TEST(SystemMenuRoad, F6OpensTheMenuOverTheSceneAndClosesIt) {
  // The per-row lists grow by push_back, so they must start empty for their indices to match the
  // rows.
  menu_road = menu_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  ASSERT_LT(menu_road.frames, kFrameLimit) << "the road stopped in phase " << menu_road.phase;
  EXPECT_TRUE(menu_road.opened);
  // Has to stop the test on a mismatch, because the checks below index the lists up to row 6.
  ASSERT_EQ(menu_road.rows, 7u);
  // The screen mode, settings, quit and back are always offered; the others
  // follow the sample's system flags. Offered items stand white, the rest grey.
  for (const size_t always : {2u, 3u, 5u, 6u}) EXPECT_TRUE(menu_road.enabled[always]) << always;
  for (size_t row = 0; row < menu_road.rows; ++row) {
    SCOPED_TRACE(row);
    if (menu_road.enabled[row]) {
      EXPECT_GT(menu_road.light_per_row[row], 20u) << "white text";
    } else {
      EXPECT_GT(menu_road.grey_per_row[row], 20u) << "grey text";
      EXPECT_GT(menu_road.grey_per_row[row], menu_road.light_per_row[row]);
    }
  }
  EXPECT_LT(menu_road.light_beside, 20u) << "the scene beside the menu stands dimmed";
  EXPECT_TRUE(menu_road.page_waits) << "the page still waits under the menu";
  EXPECT_TRUE(menu_road.closed);
}

}  // namespace system_menu_road_test
