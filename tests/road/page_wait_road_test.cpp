// Pages and the choice of "trial" as the reader meets them. Without AUTO or
// SKIP every page waits for the reader, the voiced ones too, however long
// the reader lets them stand. With AUTO switched on from the window menu the
// pages go by themselves, and the choice shows its question under the
// speaker's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/text_codec.h"
#include "platform/win32/messages.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "support/back_buffer.h"

namespace page_wait_road_test {

constexpr int kFrameLimit = 4000;
// How long a page stands whole after its voice, if any, has ended: two
// seconds of the frame step, longer than any wait of the page's own.
constexpr int kHoldFrames = 120;
// The window menu's 自動送りモード.
constexpr WPARAM kAutoModeCommand = 41022;
const char* const kModelPage = "わたしは動いて、話すこともできる。";
const char* const kQuestion = "どこへ行く？";

std::string page_text() { return platform::cp932_to_utf8(Snapshot().page_text); }

// ---------------------------------------------------------------- waiting pages

struct held_page_t {
  std::string text;
  int frames = 0;  // frames it stood whole and silent, waiting for the reader
};

struct wait_road_t {
  int frames = 0;
  int page_number = 0;  // of the page being held
  std::vector<held_page_t> pages;
};
wait_road_t wait_road;

// Every page, once whole and once its voice has ended, is left standing for
// kHoldFrames before the reader ends it; the model's page ends the road.
void hold_each_page() {
  wait_road_t& r = wait_road;
  // Frames spent waiting for a voice to end do not count towards the limit:
  // the limit is for the reader's own waiting.
  if (!sample_road::voice_playing()) ++r.frames;
  const ScenarioRunState& state = Scenario();
  if (state.message_wait && !AreAllGlyphsRevealed()) {
    sample_road::advance = true;  // shows the page whole
  } else if (state.message_wait && state.replay_pages != r.page_number) {
    r.page_number = state.replay_pages;
    r.pages.push_back({page_text(), 0});
  } else if (state.message_wait && !r.pages.empty() && r.pages.back().frames < kHoldFrames &&
             !sample_road::voice_playing()) {
    if (++r.pages.back().frames == kHoldFrames) {
      if (r.pages.back().text == kModelPage)
        sample_road::close_game();
      else
        sample_road::advance = true;
    }
  }
  // A page that ended by itself may have let the road past the model's page.
  if (ChoiceState().choice_shown || r.frames == kFrameLimit) sample_road::close_game();
}

TEST(PageWaitRoad, EveryPageVoicedOrNotWaitsForTheReader) {
  wait_road = wait_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(hold_each_page), startup_result_t::quit);
  ASSERT_LT(wait_road.frames, kFrameLimit) << "the model's page did not come";
  ASSERT_GE(wait_road.pages.size(), 6u);
  EXPECT_EQ(wait_road.pages[1].text, "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。");
  EXPECT_EQ(wait_road.pages.back().text, kModelPage);
  for (const held_page_t& page : wait_road.pages)
    EXPECT_EQ(page.frames, kHoldFrames) << page.text << ": ended by itself";
}

// ---------------------------------------------------------------- AUTO

struct auto_road_t {
  int frames = 0;
  int choice_frames = 0;
  bool auto_asked = false;
  std::string question;          // the choice's page text (UTF-8)
  bool question_queued = false;  // its glyphs were laid out
  bool question_shown = false;   // and all revealed
  size_t text_light = 0;         // near-white pixels on the text lines
  size_t name_bright = 0;        // bright pixels on the name line
};
auto_road_t auto_road;

bool light(D3DCOLOR c) { return ((c >> 16) & 0xff) > 200 && ((c >> 8) & 0xff) > 200 && (c & 0xff) > 200; }
bool bright(D3DCOLOR c) { return ((c >> 16) & 0xff) > 200 || ((c >> 8) & 0xff) > 200 || (c & 0xff) > 200; }

void look_at_choice(auto_road_t& r) {
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &width);
  if (pixels.empty()) return;
  const MessageWindow& window = MessageWindows()[0];
  const int32_t L = LineHeight();
  auto count = [&](int32_t top, int32_t bottom, bool (*test)(D3DCOLOR)) {
    size_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = window.text_x - L; x < window.text_x + 12 * L; ++x)
        n += test(pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]) ? 1 : 0;
    return n;
  };
  r.name_bright = count(window.name_y - L / 2, window.text_y - L / 4, bright);
  r.text_light = count(window.text_y - L / 4, window.text_y + L, light);
}

// AUTO is switched on at the first page; the reader then only watches.
void watch_in_auto() {
  auto_road_t& r = auto_road;
  if (!sample_road::voice_playing()) ++r.frames;  // as above
  if (!r.auto_asked && Scenario().message_wait) {
    PostMessageA(g_MainWindow, WM_COMMAND, kAutoModeCommand, 0);
    r.auto_asked = true;
  }
  if (ChoiceState().choice_shown && ++r.choice_frames == 120) {
    r.question = page_text();
    r.question_queued = !Scenario().glyph_queue.empty();
    r.question_shown = AreAllGlyphsRevealed();
    look_at_choice(r);
    sample_road::close_game();
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(PageWaitRoad, InAutoModeTheChoiceShowsItsQuestion) {
  auto_road = auto_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(watch_in_auto), startup_result_t::quit);
  ASSERT_LT(auto_road.frames, kFrameLimit) << "the choice did not come by itself";
  EXPECT_EQ(auto_road.question, kQuestion);
  EXPECT_TRUE(auto_road.question_queued);
  EXPECT_TRUE(auto_road.question_shown);
  EXPECT_GT(auto_road.name_bright, 20u) << "the speaker's name";
  EXPECT_GT(auto_road.text_light, 20u) << "the question's text";
}

}  // namespace page_wait_road_test
