// The effect preview program run on one id: its frames are written into a
// folder of the test's own and show more than one colour; bad arguments end
// it with status 2 before it makes anything.
#include <gtest/gtest.h>

#ifdef EFFECT_PREVIEW_TOOL

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/backend/picture_files.h"
#include "support/temp_folder.h"

extern char** environ;

namespace effect_preview_tool_test {

// Runs the program with `args` (no shell) and returns its exit status.
int run(std::vector<std::string> args) {
  args.insert(args.begin(), EFFECT_PREVIEW_TOOL);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EffectPreviewTool, OneIdForAFifthOfASecondGivesSixFramesOfMoreThanOneColour) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  test_support::temp_folder_t temp("effect-preview-tool");
  ASSERT_TRUE(temp.made());
  const std::filesystem::path folder = temp / "frames";
  ASSERT_EQ(run({"488", "0.2", folder.string()}), 0);
  for (int i = 0; i < 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", i);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
  }
  std::ifstream in(folder / "frame_0005.png", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test_support::decoded_picture_t picture;
  std::string error;
  ASSERT_TRUE(test_support::decode_picture(bytes.data(), bytes.size(), &picture, &error)) << error;
  std::vector<uint32_t> argb;
  ASSERT_TRUE(test_support::argb_pixels(picture.format, picture.width, picture.height, picture.pitch,
                                        picture.bits.data(), &argb));
  EXPECT_GT(std::set<uint32_t>(argb.begin(), argb.end()).size(), 1u);
}

TEST(EffectPreviewTool, BadArgumentsEndItBeforeItMakesTheFolder) {
  test_support::temp_folder_t temp("effect-preview-tool");
  ASSERT_TRUE(temp.made());
  const std::string folder = (temp / "never").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"488", "nan", folder}, {"x", "1", folder}, {"488", "61", folder}, {"488", "1"}}) {
    EXPECT_EQ(run(args), 2) << args[0] << " " << args[1];
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace effect_preview_tool_test

#endif  // EFFECT_PREVIEW_TOOL
