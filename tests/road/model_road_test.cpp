// The sample's portrait model through the program's own start-up and frame
// loop: the reader goes through the pages of "trial" until the model stands
// and speaks; the model is drawn at its place on the back buffer, and while
// its page's voice plays its mouth parameter is the voice's opening. At the
// choice that follows, a click on its body makes it wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "platform/base/text_codec.h"
#include "platform/win32/virtual_keys.h"
#include "player_input.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/l2d/scene_model_kit.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/portraits/portraits_behaviour.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/text/text_layout.h"
#include "support/back_buffer.h"

namespace model_road_test {

constexpr int kFrameLimit = 2400;
constexpr int kModelPageFrames = 40;
constexpr int kModelPageFrameLimit = 1200;  // a voice that never ends
const char* const kModelPage = "わたしは動いて、話すこともできる。";
const char* const kPageBefore = "左へ寄る。";

struct mouth_t {
  bool voice_playing = false;
  float opening = 0;  // the voice's opening handed to the model
  float mouth = 0;    // the model's mouth parameter after its update
};

struct model_road_t {
  int frames = 0;
  int model_frames = 0;
  bool model_loaded = false;
  bool closing = false;  // the page has been seen; the game is closing
  D3DCOLOR before = 0;   // the model's place on the page before it stands
  D3DCOLOR centre = 0;   // and once it stands
  std::vector<mouth_t> mouth;
};
model_road_t road;

Live2DSceneModel* sample_model() {
  CL2DModel* entry = FindModel("s_shione");
  return entry ? dynamic_cast<Live2DSceneModel*>(entry->model.get()) : nullptr;
}

// The back buffer's pixel at the standing model's centre: the centre of
// stage position 2.
D3DCOLOR pixel_at_model_centre() {
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &width);
  if (pixels.empty()) return 0;
  const auto x = static_cast<size_t>(SceneRect.left + 0.5 * (SceneRect.right - SceneRect.left));
  const auto y = static_cast<size_t>(SceneRect.top + 0.54 * (SceneRect.bottom - SceneRect.top));
  return pixels[y * width + x] & 0x00ffffffu;
}

void after_drawing() {
  ++road.frames;
  const ScenarioRunState& state = Scenario();
  const std::string page = platform::cp932_to_utf8(Snapshot().page_text);
  if (road.closing) return;
  if (state.message_wait && page == kModelPage) {
    if (Live2DSceneModel* model = sample_model()) {
      road.model_loaded = true;
      road.mouth.push_back({sample_road::voice_playing(), model->model().lipSyncValue,
                            model->model().model->getParamFloat("PARAM_MOUTH_OPEN_Y")});
    }
    // The page is left once its voice has played out and the model has been
    // seen for a while.
    const bool voice_heard =
        std::any_of(road.mouth.begin(), road.mouth.end(), [](const mouth_t& m) { return m.voice_playing; });
    ++road.model_frames;
    const bool voice_over = voice_heard && !road.mouth.back().voice_playing;
    if ((road.model_frames >= kModelPageFrames && voice_over) || road.model_frames == kModelPageFrameLimit) {
      road.centre = pixel_at_model_centre();
      road.closing = true;
      sample_road::close_game();
    }
  } else if (state.message_wait) {
    if (AreAllGlyphsRevealed() && page == kPageBefore) road.before = pixel_at_model_centre();
    sample_road::advance = true;  // shows the page whole, then ends it
  }
  if (road.frames == kFrameLimit) sample_road::close_game();
}

bool skin(D3DCOLOR c) { return ((c >> 16) & 0xff) > 200 && ((c >> 8) & 0xff) > 170 && (c & 0xff) > 150; }

TEST(ModelRoad, TheStandingModelIsDrawnAndItsMouthFollowsItsVoice) {
  road = model_road_t{};
  const startup_result_t result = sample_road::run_sample_game(after_drawing);
  EXPECT_EQ(result, startup_result_t::quit);
  ASSERT_LT(road.frames, kFrameLimit) << "the model's page did not come";
  ASSERT_TRUE(road.model_loaded) << "the sample model did not load";

  EXPECT_FALSE(skin(road.before)) << std::hex << road.before;
  EXPECT_TRUE(skin(road.centre)) << "the model's face at its centre: " << std::hex << road.centre;

  ASSERT_FALSE(road.mouth.empty());
  size_t open = 0, spoken = 0;
  float widest = 0;
  for (const mouth_t& frame : road.mouth) {
    EXPECT_FLOAT_EQ(frame.mouth, frame.opening) << "lip weight 1: the mouth is the voice's opening";
    if (frame.voice_playing) ++spoken;
    if (frame.voice_playing && frame.opening > 0.05f) ++open;
    widest = std::max(widest, frame.mouth);
  }
  EXPECT_TRUE(road.mouth.front().voice_playing) << "the page's voice plays";
  EXPECT_FALSE(road.mouth.back().voice_playing) << "the page stays until its voice has ended";
  // Most frames drawn while the voice speaks show an open mouth.
  EXPECT_GE(open, std::min<size_t>(4, (spoken + 1) / 2)) << open << " open of " << spoken << " spoken frames";
  EXPECT_GT(open, 0u) << "the voice opens the mouth";
  EXPECT_GT(widest, 0.2f);
}

// ---------------------------------------------------------------- the wave

struct wave_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  float x = 0, y = 0;  // the pointer, on the model's body
  bool body_found = false;
  std::string before;  // the model's motion group before the click
  std::string after;   // and after it
  bool choice_stands = false;
};
wave_road_t wave;

std::string motion_group() {
  Live2DSceneModel* model = sample_model();
  const char* group = model ? model->model().GetSequenceGroup() : nullptr;
  return group ? group : "";
}

// The pointer stands where the road put it, and the button goes down once:
// the offscreen driver has no pointer of its own.
bool click_pending = false;
void pointer_on_body(float& x, float& y) {
  x = wave.x;
  y = wave.y;
}
bool clicked_once() { return std::exchange(click_pending, false); }

void click_body_at_choice() {
  wave_road_t& w = wave;
  ++w.frames;
  if (w.wait > 0) {
    --w.wait;
  } else {
    switch (w.phase) {
      case 0:  // through the pages to the choice
        if (ChoiceState().choice_shown) {
          w.phase = 1;
          w.wait = 30;
        } else if (Scenario().message_wait) {
          sample_road::advance = true;
        }
        break;
      case 1:  // the pointer goes onto the model's body and the button goes down
        if (Live2DSceneModel* model = sample_model()) {
          float left = 0, top = 0, right = 0, bottom = 0;
          w.body_found = model->model().getHitAreaRect("body", &left, &top, &right, &bottom);
          w.x = (left + right) / 2;
          w.y = (top + bottom) / 2;
          BehaviourInput().pointer = pointer_on_body;
          BehaviourInput().clicked = clicked_once;
          w.before = motion_group();
          click_pending = true;
          w.phase = 2;
          w.wait = 3;
        }
        break;
      case 2:
        w.phase = 3;
        w.wait = 20;
        break;
      case 3:
        w.after = motion_group();
        w.choice_stands = ChoiceState().choice_shown;
        sample_road::close_game();
        w.phase = 4;
        break;
      default:
        break;
    }
  }
  if (w.frames == kFrameLimit) sample_road::close_game();
}

TEST(ModelRoad, AtTheChoiceTheModelWavesWhenItsBodyIsClicked) {
  wave = wave_road_t{};
  const startup_result_t result = sample_road::run_sample_game(click_body_at_choice);
  BehaviourInput() = DefaultBehaviourInput();
  EXPECT_EQ(result, startup_result_t::quit);
  ASSERT_LT(wave.frames, kFrameLimit) << "the road stopped in phase " << wave.phase;
  ASSERT_TRUE(wave.body_found) << "the model has a body area";
  EXPECT_NE(wave.before, "tap_body");
  EXPECT_EQ(wave.after, "tap_body") << "the click on the body starts the wave";
  EXPECT_TRUE(wave.choice_stands) << "a click beside the choice chooses nothing";
}


// ------------------------------------------------- the page through a person

// The reader takes the pages to the model's page and past it with the mouse
// and the keyboard alone, as a person does: each press and its release fall
// inside one frame. Each page is left once its text stands whole in the
// shown window, by a click beside the model on the pages before and by the
// way under test on the model's own page; the choice follows it.
enum class leave_t { click_on_body, click_beside, return_tap };

struct person_road_t {
  leave_t leave = leave_t::return_tap;
  int frames = 0;
  int settled = 0;          // frames the current page has stood whole
  int pages_left = 0;       // pages before the model's page left by a click
  bool model_page = false;  // the model's page has stood whole in the shown window
  bool left = false;        // the way under test was taken on the model's page
  int frames_after = 0;     // frames since then
  bool choice = false;      // the choice came after the model's page
};
person_road_t person;

namespace player = sample_road::player;

constexpr int kSettleFrames = 6;
constexpr int kChoiceFrameLimit = 300;

// A point of the back buffer beside the model and the portrait, above the
// message window's text.
POINT beside_model() {
  return {static_cast<LONG>(SceneRect.left + 0.9 * (SceneRect.right - SceneRect.left)),
          static_cast<LONG>(SceneRect.top + 0.3 * (SceneRect.bottom - SceneRect.top))};
}

POINT model_body() {
  Live2DSceneModel* model = sample_model();
  float left = 0, top = 0, right = 0, bottom = 0;
  if (!model || !model->model().getHitAreaRect("body", &left, &top, &right, &bottom)) return {-1, -1};
  return {static_cast<LONG>((left + right) / 2), static_cast<LONG>((top + bottom) / 2)};
}

void read_pages_as_a_person() {
  person_road_t& p = person;
  ++p.frames;
  // The scenario reads the window's own mouse and keyboard from here on.
  if (p.frames == 1) SetScenarioInputSource(nullptr);
  if (p.frames == kFrameLimit) sample_road::close_game();
  if (sample_road::closing) return;

  if (p.left) {
    if (ChoiceState().choice_shown) {
      p.choice = true;
      sample_road::close_game();
    } else if (++p.frames_after == kChoiceFrameLimit) {
      sample_road::close_game();
    }
    return;
  }
  const ScenarioRunState& state = Scenario();
  const bool whole = state.message_wait && AreAllGlyphsRevealed() && CurrentWindow().visibility == 2;
  p.settled = whole ? p.settled + 1 : 0;
  if (p.settled != kSettleFrames) return;
  p.settled = 0;
  const std::string page = platform::cp932_to_utf8(Snapshot().page_text);
  if (page != kModelPage) {
    const POINT at = beside_model();
    player::click(at.x, at.y);
    ++p.pages_left;
    return;
  }
  p.model_page = true;
  p.left = true;
  switch (p.leave) {
    case leave_t::click_on_body: {
      const POINT at = model_body();
      player::click(at.x, at.y);
      break;
    }
    case leave_t::click_beside: {
      const POINT at = beside_model();
      player::click(at.x, at.y);
      break;
    }
    case leave_t::return_tap:
      player::tap(VK_RETURN);
      break;
  }
}

TEST(ModelRoad, APersonReadsTheModelsPageAndLeavesItWithAClickOrAKey) {
  const struct {
    leave_t leave;
    const char* way;
  } cases[] = {
      {leave_t::click_on_body, "a click on the model's body"},
      {leave_t::click_beside, "a click beside the model"},
      {leave_t::return_tap, "a tap of Return"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    person = person_road_t{};
    person.leave = c.leave;
    const startup_result_t result = sample_road::run_sample_game(read_pages_as_a_person);
    EXPECT_EQ(result, startup_result_t::quit);
    EXPECT_LT(person.frames, kFrameLimit);
    EXPECT_GE(person.pages_left, 5) << "the pages before the model's are left by clicks";
    ASSERT_TRUE(person.model_page) << "the model's page stood whole in the shown window";
    EXPECT_TRUE(person.choice) << "the choice follows the model's page";
  }
}

}  // namespace model_road_test
