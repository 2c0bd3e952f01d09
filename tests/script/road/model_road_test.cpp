// The sample's portrait model through the program's own start-up and frame
// loop: the reader goes through the pages of "trial" until the model stands
// and speaks; the model is drawn at its place on the back buffer, and while
// its page's voice plays its mouth parameter is the voice's opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/l2d/scene_model_kit.h"
#include "script/message_window_view.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/text_layout.h"
#include "script/voice_playback.h"
#include "support/back_buffer.h"

namespace model_road_test {

constexpr int kFrameLimit = 2400;
constexpr int kModelPageFrames = 40;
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
  D3DCOLOR before = 0;  // the model's place on the page before it stands
  D3DCOLOR centre = 0;  // and once it stands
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

bool voice_playing() {
  for (const ds_sound_ptr& voice : VoiceList())
    if (voice && voice->GetName() && std::string(voice->GetName()).rfind("SH_", 0) == 0 &&
        SoundIsPlaying(voice.get()))
      return true;
  return false;
}

void after_drawing() {
  ++road.frames;
  const ScenarioRunState& state = Scenario();
  const std::string page = platform::cp932_to_utf8(Snapshot().page_text);
  if (state.message_wait && page == kModelPage) {
    if (Live2DSceneModel* model = sample_model()) {
      road.model_loaded = true;
      road.mouth.push_back({voice_playing(), model->model().lipSyncValue,
                            model->model().model->getParamFloat("PARAM_MOUTH_OPEN_Y")});
    }
    if (++road.model_frames == kModelPageFrames) {
      road.centre = pixel_at_model_centre();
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
  size_t open = 0;
  float widest = 0;
  for (const mouth_t& frame : road.mouth) {
    EXPECT_FLOAT_EQ(frame.mouth, frame.opening) << "lip weight 1: the mouth is the voice's opening";
    if (frame.voice_playing && frame.opening > 0.05f) ++open;
    widest = std::max(widest, frame.mouth);
  }
  EXPECT_TRUE(road.mouth.front().voice_playing) << "the page's voice plays";
  EXPECT_GT(open, 3u) << "the voice opens the mouth";
  EXPECT_GT(widest, 0.2f);
}

}  // namespace
