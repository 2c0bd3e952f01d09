// The sample game's first scene through the program's own start-up and frame
// loop on the offscreen driver, with a fixed frame step and a reader that
// chooses はじめから on the title and advances each page: the three pages of
// "trial" come in order, each seen on the back buffer (the window back, the
// white text, the red word of the second page, the night scene behind the
// third, with the backdrop scene's rain running over it, gone once the page
// is left); the portraits and the choice that follow have road tests of their
// own. A second road opens the backlog with the wheel and scrolls past it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/backdrop/scene_mgr.h"
#include "effect/backdrop/scene_settings.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/backlog/backlog.h"
#include "script/backlog/backlog_window.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "support/back_buffer.h"

namespace scenario_road_test {

constexpr int kFrameLimit = 1200;
// The sample's night picture's sky.
constexpr D3DCOLOR kNightSky = 0x141E5Au;

// What one frame's back buffer showed of the message window.
struct seen_t {
  std::string text;        // the page's text (UTF-8)
  std::string snapshot;    // the save snapshot's text, taken after the drawing
  bool picture = false;    // and its picture
  bool face = false;       // the speaker's face beside the text
  size_t name_bright = 0;  // bright pixels on the name line (names have their own colours)
  size_t text_light = 0;   // near-white pixels on the text lines
  size_t text_red = 0;     // red pixels (the colour tag's) on the text lines
  D3DCOLOR back = 0;       // the window back beside the text column
  D3DCOLOR scene = 0;      // the scene above the window
};

// The backdrop scene as one frame left it.
struct backdrop_seen_t {
  bool live = false;
  size_t in_use = 0;
  size_t in_area = 0;  // of those, the ones within the scene's box
};

struct road_t {
  int frames = 0;
  bool advance = false;
  int recorded_pages = 0;
  int ended_frames = 0;
  std::vector<seen_t> pages;
  std::vector<backdrop_seen_t> backdrops;  // on each page
  backdrop_seen_t backdrop_after;          // five frames after the last page
};
road_t road;

bool light(D3DCOLOR c) { return ((c >> 16) & 0xff) > 200 && ((c >> 8) & 0xff) > 200 && (c & 0xff) > 200; }
bool bright(D3DCOLOR c) { return ((c >> 16) & 0xff) > 200 || ((c >> 8) & 0xff) > 200 || (c & 0xff) > 200; }
bool red(D3DCOLOR c) { return ((c >> 16) & 0xff) > 200 && ((c >> 8) & 0xff) < 190 && (c & 0xff) < 190; }

seen_t look() {
  seen_t seen;
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &width);
  if (pixels.empty()) return seen;
  const MessageWindow& window = MessageWindows()[0];
  const int32_t L = LineHeight();
  const int32_t P = static_cast<int32_t>(1.45 * L);
  auto at = [&](int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
  };
  auto count = [&](int32_t top, int32_t bottom, bool (*test)(D3DCOLOR)) {
    size_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = window.text_x - L; x < window.text_x + 28 * L; ++x) n += test(at(x, y)) ? 1 : 0;
    return n;
  };
  seen.name_bright = count(window.name_y - L / 2, window.text_y - L / 4, bright);
  seen.text_light = count(window.text_y - L / 4, window.text_y + 3 * P, light);
  seen.text_red = count(window.text_y - L / 4, window.text_y + 3 * P, red);
  seen.back = at(SceneRect.left + L, (window.text_y + window.bottom) / 2) & 0x00ffffffu;
  seen.scene = at((SceneRect.left + SceneRect.right) / 2, SceneRect.top + 40) & 0x00ffffffu;
  seen.text = platform::cp932_to_utf8(Snapshot().page_text);
  seen.snapshot = platform::cp932_to_utf8(Snapshot().snapshot_text);
  seen.picture = Snapshot().texture != nullptr;
  seen.face = window.face_shown != 0 && window.face_plane;
  return seen;
}

// The particles gather around a unit step along the backdrop camera's view,
// which turns as they fall: each starts within the box around where the
// view was then, and falls straight down to below its bottom.
backdrop_seen_t look_at_backdrop() {
  backdrop_seen_t seen;
  if (!scene_mgr) return seen;
  seen.live = true;
  const SceneSettings& s = GetSceneSettings();
  const D3DXVECTOR3 t = g_D3DApp->target;
  constexpr float kTurn = 2;  // how far the view's unit step can have moved
  for (const CBillboard* p : scene_mgr->particles) {
    if (!(p->flags & kSceneParticleInUse)) continue;
    ++seen.in_use;
    const float* at = p->current.position;
    const float h = p->current.size[1];
    seen.in_area += std::fabs(at[0] - t.x) <= s.half_extent_x + kTurn &&
                    std::fabs(at[2] - t.z) <= s.half_extent_z + kTurn && at[1] <= t.y + s.top + kTurn &&
                    at[1] >= t.y + s.bottom - (h + 1) - kTurn;
  }
  return seen;
}

// Runs after each frame's drawing, before it is shown: reads the page when it
// stands whole, and plays the reader.
void after_drawing() {
  ++road.frames;
  const ScenarioRunState& state = Scenario();
  if (road.recorded_pages < 3 && state.message_wait && state.replay_pages == road.recorded_pages + 1) {
    if (!AreAllGlyphsRevealed()) {
      sample_road::advance = true;  // the first advance shows the page whole
    } else {
      road.pages.push_back(look());
      road.backdrops.push_back(look_at_backdrop());
      ++road.recorded_pages;
      sample_road::advance = true;  // the second ends it
    }
  } else if (road.recorded_pages == 3 && ++road.ended_frames == 5) {
    road.backdrop_after = look_at_backdrop();
    sample_road::close_game();
  }
  if (road.frames == kFrameLimit) sample_road::close_game();
}

TEST(ScenarioRoad, TheThreePagesOfTopShowOnTheScreenInOrder) {
  road = road_t{};
  const startup_result_t result = sample_road::run_sample_game(after_drawing);
  EXPECT_EQ(result, startup_result_t::quit);
  ASSERT_LT(road.frames, kFrameLimit) << "the pages did not all come";
  ASSERT_EQ(road.pages.size(), 3u);

  const char* texts[] = {"ようこそ、ここは試しの場。",
                         "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。",
                         "クリック、Enter、ホイールで次へ進む。"};
  for (size_t page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const seen_t& seen = road.pages[page];
    EXPECT_EQ(seen.text, texts[page]);
    EXPECT_EQ(seen.snapshot, texts[page]) << "the frame took the save snapshot";
    EXPECT_TRUE(seen.picture);
    EXPECT_GT(seen.name_bright, 20u) << "the speaker's name";
    EXPECT_GT(seen.text_light, 100u) << "the page's white text";
    EXPECT_NE(seen.back, seen.scene) << "the window back";
  }
  EXPECT_EQ(road.pages[2].scene, kNightSky) << std::hex << road.pages[2].scene;
  EXPECT_TRUE(road.pages[0].face) << "the first page shows its speaker's face";
  EXPECT_FALSE(road.pages[1].face) << "a new speaker line takes the face away";
  EXPECT_EQ(road.pages[0].text_red, 0u);
  EXPECT_GT(road.pages[1].text_red, 20u) << "the colour tag's word";
  EXPECT_EQ(road.pages[2].text_red, 0u);

  // The rain of the night page: the backdrop scene runs while it shows, with
  // its particles in its box, and is gone once the page is left.
  ASSERT_EQ(road.backdrops.size(), 3u);
  EXPECT_FALSE(road.backdrops[0].live);
  EXPECT_FALSE(road.backdrops[1].live);
  EXPECT_TRUE(road.backdrops[2].live) << "the night page's rain";
  EXPECT_GT(road.backdrops[2].in_use, 10u);
  EXPECT_EQ(road.backdrops[2].in_area, road.backdrops[2].in_use);
  EXPECT_FALSE(road.backdrop_after.live) << "released when the page is left";
  EXPECT_EQ(road.backdrop_after.in_use, 0u);
}

// The backlog's road: the reader goes through the first five pages; on the
// fifth the wheel opens the backlog, Page Up shows the oldest page, and the
// wheel downward scrolls to the newest entry and past it, which closes it.
struct backlog_road_t {
  int phase = 0;
  int wait = 0;
  bool page_up = false;
  std::vector<std::string> opened, paged;  // the slots' first lines (UTF-8)
  size_t opened_view = 99, paged_view = 99;
  D3DCOLOR sky_before = 0, sky_open = 0;
  int downs = 0;
  bool closed = false, windows_back = false, still_waiting = false;
};
backlog_road_t backlog_road;

backlog_input_t backlog_reader() {
  backlog_input_t in;
  in.pointer = {-1, -1};
  in.page_up = backlog_road.page_up;
  backlog_road.page_up = false;
  return in;
}

std::vector<std::string> slot_lines() {
  std::vector<std::string> out;
  for (const BacklogEntry* entry : GetBacklog().window->slots)
    out.push_back(entry && !entry->lines.empty() ? platform::cp932_to_utf8(entry->lines[0]) : "");
  return out;
}

void backlog_after_drawing() {
  ++road.frames;
  const ScenarioRunState& state = Scenario();
  backlog_road_t& b = backlog_road;
  Backlog& log = GetBacklog();
  if (b.wait > 0) --b.wait;
  switch (b.phase) {
    case 0:  // read four pages; on the fifth, roll the wheel upward
      if (state.message_wait && state.replay_pages >= 1 && state.replay_pages <= 4) {
        sample_road::advance = true;
      } else if (state.message_wait && state.replay_pages == 5 && AreAllGlyphsRevealed()) {
        b.sky_before = look().scene;
        sample_road::wheel = 120;
        b.phase = 1;
      }
      break;
    case 1:  // open: the newest page; wait out the input pause, then Page Up
      if (log.IsWindowOpen() && b.opened.empty()) {
        b.opened = slot_lines();
        b.opened_view = log.window->view;
        b.wait = 30;
      } else if (!b.opened.empty() && b.wait == 0) {
        b.sky_open = look().scene;
        b.page_up = true;
        b.phase = 2;
      }
      break;
    case 2:  // paged up; then the wheel downward until the window closes
      if (b.paged.empty()) {
        b.paged = slot_lines();
        b.paged_view = log.window->view;
      }
      if (!log.IsWindowOpen()) {
        b.closed = true;
        b.wait = 30;
        b.phase = 3;
      } else if (b.wait == 0 && b.downs < 10) {
        sample_road::wheel = -120;
        ++b.downs;
        b.wait = 5;
      }
      break;
    case 3:
      if (b.wait == 0) {
        b.windows_back = MessageWindows()[0].visibility == 2;
        b.still_waiting = state.message_wait && state.replay_pages == 5;
        sample_road::close_game();
        b.phase = 4;
      }
      break;
    default:
      break;
  }
  if (road.frames == kFrameLimit) sample_road::close_game();
}

TEST(ScenarioRoad, TheWheelOpensTheBacklogPageUpAndScrollingPastTheNewestClosesIt) {
  road = road_t{};
  backlog_road = backlog_road_t{};
  SetBacklogInputSource(backlog_reader);
  EXPECT_EQ(sample_road::run_sample_game(backlog_after_drawing), startup_result_t::quit);
  SetBacklogInputSource(nullptr);
  ASSERT_LT(road.frames, kFrameLimit) << "the road stopped in phase " << backlog_road.phase;
  const backlog_road_t& b = backlog_road;
  const std::vector<std::string> newest = {"[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。",
                                           "クリック、Enter、ホイールで次へ進む。", "ここに立って……",
                                           "左へ寄る。"};
  EXPECT_EQ(b.opened, newest);
  EXPECT_EQ(b.opened_view, 1u);
  EXPECT_EQ(b.paged_view, 0u);
  ASSERT_EQ(b.paged.size(), 4u);
  EXPECT_EQ(b.paged[0], "ようこそ、ここは試しの場。");
  // The scene behind stands dimmed.
  EXPECT_LT(b.sky_open & 0xff, b.sky_before & 0xff) << std::hex << b.sky_open << " " << b.sky_before;
  // One step down to the newest page, one past it.
  EXPECT_EQ(b.downs, 2);
  EXPECT_TRUE(b.closed);
  EXPECT_TRUE(b.windows_back);
  EXPECT_TRUE(b.still_waiting) << "the page still waits for the reader";
}

}  // namespace scenario_road_test
