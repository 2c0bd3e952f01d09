// The sample figure the content compiler puts in the game folder: it loads
// with its picture, plays both animations and draws both parts.
#include <gtest/gtest.h>

#include <string>

#include "articulated_fixture.h"
#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"

namespace articulated_sample_test {

using articulated::CArticulated;
using platform::d3d9::call_t;

// Plays the shipped sample on the recording device and counts draw calls instead of reading
// pixels. Each animation is started without looping and stepped for 40 frames of 1/30 s, about
// 1.33 s, which must be long enough for it to end once. The figure must go on being drawn after
// that end.
class ArticulatedSampleTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override { open(1280, 720); }
};

TEST_F(ArticulatedSampleTest, PlaysAndDrawsBothAnimations) {
  auto player = CArticulated::Create(OSTRAWEN_GAME_FOLDER "/articulated/sample.sspj");
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->project->cell_maps.size(), 1u);
  ASSERT_TRUE(player->project->cell_maps[0].texture);
  EXPECT_FLOAT_EQ(player->project->cell_maps[0].u_scale, 1.0f / 64);
  player->SetScreenPosition(640, 400, 0.5f);
  for (const char* name : {"idle", "sample:wave"}) {
    ASSERT_TRUE(player->Play(player->FindAnime(name), false, 0)) << name;
    int ends = 0;
    // The hook refers to this pass's counter, so it is replaced in each pass before the first
    // Update.
    player->end_hook = [&ends](const std::shared_ptr<CArticulated>&, double) { ++ends; };
    for (int frame = 0; frame < 40; ++frame) {
      player->Update(1.0 / 30);
      // Cleared after Update, so that the count below covers the calls of a single Draw.
      platform::d3d9::clear_recorded_calls(device_);
      {
        articulated::CRenderPreprocess pre(nullptr, 0);
        player->Draw(pre, 0, 0);
      }
      size_t draws = 0;
      for (const auto& c : platform::d3d9::recorded_calls(device_))
        draws += c.call == call_t::draw_indexed_primitive_up;
      ASSERT_EQ(draws, 4u) << name << " frame " << frame;  // two parts, mask and colour passes
    }
    EXPECT_EQ(ends, 1) << name;
    EXPECT_FALSE(player->playing);
    const auto bounds = player->GetBounds(nullptr, nullptr);
    EXPECT_LT(bounds.left, 640);
    EXPECT_GT(bounds.right, 640);
  }
}

}  // namespace
