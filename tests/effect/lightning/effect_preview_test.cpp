// The effect preview's arguments and its frames: a thunder ball rendered
// over the floor for 0.2 s gives six PNG files that show more than one colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../../../tools/effect_preview/preview.h"
#include "../../platform/gl_driver_pin.h"
#include "effect/lightning/thunder_ball.h"
#include "support/backend/picture_files.h"
#include "support/temp_folder.h"

namespace effect_preview_test {

using effect_preview::options_t;

// Checks the preview's argument parser first, then renders real frames into temporary folders and
// reads the PNGs back as pixels. RenderFrames gets its spawn step as a function, so the tests pass
// in their own: thunder_ball for a real effect, nothing for an empty scene, and a counting lambda
// for the refused folder. The ball and the empty scene both go through pixels_of, which makes the
// bare floor the reference for what the effect added.
TEST(EffectPreviewArguments, OnlyAnIntegerIdBoundedSecondsAndAFolderPass) {
  const struct {
    std::vector<const char*> args;
    bool ok;
  } cases[] = {
      {{"p", "488", "0.2", "out"}, true},
      {{"p", "-3", "60", "out"}, true},
      {{"p", "488", "0.2"}, false},
      {{"p", "488", "0.2", "out", "more"}, false},
      {{"p", "48x", "0.2", "out"}, false},
      {{"p", "", "0.2", "out"}, false},
      {{"p", "99999999999", "0.2", "out"}, false},
      {{"p", "488", "0", "out"}, false},
      {{"p", "488", "-1", "out"}, false},
      {{"p", "488", "60.5", "out"}, false},
      {{"p", "488", "nan", "out"}, false},
      {{"p", "488", "inf", "out"}, false},
      {{"p", "488", "1e400", "out"}, false},
      {{"p", "488", "0.2s", "out"}, false},
      {{"p", "488", "0.2", ""}, false},
  };
  for (const auto& c : cases) {
    options_t options;
    std::string error;
    const bool ok = effect_preview::ParseArguments(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ok, c.ok) << line;
    // The error text must be empty exactly when parsing succeeds, so a refusal without a message
    // fails here too.
    EXPECT_EQ(error.empty(), c.ok) << line;
  }
  // The table only checks acceptance; this checks the stored values, with a negative id and the
  // inclusive upper bound of 60 seconds.
  options_t options;
  std::string error;
  const char* args[] = {"p", "-3", "60", "out"};
  ASSERT_TRUE(effect_preview::ParseArguments(4, args, &options, &error));
  EXPECT_EQ(options.id, -3);
  EXPECT_EQ(options.seconds, 60.0);
  EXPECT_EQ(options.folder, "out");
}

// Spawns the ball 4 units above the given position. EXPECT is used because the fatal ASSERT macros
// need a function returning void.
CEffect* thunder_ball(int32_t id, const float position[3]) {
  EXPECT_EQ(id, 488);
  return SpawnThunderBall(D3DXVECTOR3(position[0], position[1] + 4, position[2]));
}

CEffect* nothing(int32_t, const float*) { return nullptr; }

// The pixels of a PNG file as ARGB.
std::vector<uint32_t> pixels_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test_support::decoded_picture_t picture;
  std::string error;
  if (!test_support::decode_picture(bytes.data(), bytes.size(), &picture, &error)) {
    // The failure is recorded but does not stop the test; the caller goes on with an empty vector.
    ADD_FAILURE() << path << ": " << error;
    return {};
  }
  std::vector<uint32_t> argb;
  EXPECT_TRUE(test_support::argb_pixels(picture.format, picture.width, picture.height, picture.pitch,
                                        picture.bits.data(), &argb));
  return argb;
}

TEST(EffectPreviewFrames, ADirectlySpawnedBallGivesSixFramesOverTheFloor) {
  // The final 0 keeps a driver that the environment has already chosen.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  pin_gl_driver();
  test_support::temp_folder_t temp("effect-preview");
  ASSERT_TRUE(temp.made());
  // Neither folder level is made here, so rendering has to create both.
  options_t options{488, 0.2, temp / "nested" / "frames"};
  std::string error;
  ASSERT_EQ(effect_preview::RenderFrames(options, thunder_ball, &error), 6) << error;
  for (int i = 0; i < 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", i);
    EXPECT_TRUE(std::filesystem::is_regular_file(options.folder / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(options.folder / "frame_0006.png"));
  const std::vector<uint32_t> ball = pixels_of(options.folder / "frame_0003.png");
  EXPECT_GE(std::set<uint32_t>(ball.begin(), ball.end()).size(), 3u) << "background, floor and lightning";
  // The floor alone differs: the ball's bolts and sparks are drawn.
  options_t empty{1, 0.1, temp / "empty"};
  // 0.1 s gives three frames where 0.2 s gave six, both 30 per second, so frame_0002 is the last.
  // A null effect is no error.
  ASSERT_EQ(effect_preview::RenderFrames(empty, nothing, &error), 3) << error;
  const std::vector<uint32_t> floor = pixels_of(empty.folder / "frame_0002.png");
  // This must stop the test on a mismatch, because the loop below indexes both images by the
  // ball's size.
  ASSERT_EQ(floor.size(), ball.size());
  size_t changed = 0;
  for (size_t i = 0; i < ball.size(); ++i) changed += ball[i] != floor[i];
  EXPECT_GT(changed, 100u);
}

TEST(EffectPreviewFrames, AFolderThatIsAFileIsRefusedBeforeAnythingIsDrawn) {
  test_support::temp_folder_t temp("effect-preview");
  ASSERT_TRUE(temp.made());
  std::ofstream(temp / "taken") << "x";
  int spawned = 0;
  // Only a lambda without captures converts to a plain function pointer, so the count is reached
  // through a static.
  static int* counter = &spawned;
  options_t options{1, 1.0, temp / "taken"};
  std::string error;
  EXPECT_EQ(effect_preview::RenderFrames(
                options, [](int32_t, const float*) -> CEffect* { return ++*counter, nullptr; }, &error),
            -1);
  EXPECT_EQ(spawned, 0);
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
}

}  // namespace effect_preview_test
