// The content compiler's sprite sources may take their cells and animations
// from a shared file, as the sample units' figures do: the result is the
// sprite the lines would make written out in place, and an include that
// cannot be read or that includes itself stops the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/content_tool.h"

#ifdef MAKE_CONTENT_TOOL

namespace sprite_include_tool_test {

constexpr char kShared[] =
    "cell = 0 1 0 0 64 64 -32 -56\n"
    "cell = 0 2 64 0 64 64 -32 -56\n"
    "animation = STAND_00 s400 p1,2\n";

class SpriteIncludeTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }
  void write(const char* name, const std::string& text) { std::ofstream(temp_ / name) << text; }

  test_support::content_tool_t temp_{MAKE_CONTENT_TOOL, "sprite-include"};
};

TEST_F(SpriteIncludeTool, AnIncludedFileCountsAsItsLinesInPlace) {
  const std::string head = "magic = SPA4\ntexture = ch001.png 0\n";
  ASSERT_EQ(temp_.run("sprite", head + std::string(kShared), "inline.spr"), 0) << temp_.errors();
  write("shared.txt", kShared);
  ASSERT_EQ(temp_.run("sprite", head + "include = shared.txt\n", "included.spr"), 0) << temp_.errors();
  const std::string made = temp_.read("included.spr");
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(made, temp_.read("inline.spr"));
}

TEST_F(SpriteIncludeTool, AnUnreadableOrLoopingIncludeStopsTheBuild) {
  write("loop.txt", "include = loop.txt\n");
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"magic = SPA4\ninclude = missing.txt\n", "in.txt:2: in the included 'missing.txt'"},
      {"magic = SPA4\ninclude = loop.txt\n", "loop.txt:1: includes nested too deep"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(temp_ / "out.spr");
    EXPECT_EQ(temp_.run("sprite", c.text, "out.spr"), 1) << c.text;
    EXPECT_NE(temp_.errors().find(c.report), std::string::npos) << c.text << " reported: " << temp_.errors();
    EXPECT_FALSE(std::filesystem::exists(temp_ / "out.spr")) << c.text;
  }
}

}  // namespace sprite_include_tool_test

#endif  // MAKE_CONTENT_TOOL
