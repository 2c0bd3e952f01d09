/*
 * Checks how the sprite that marks auto and skip mode changes its animation. The fixture builds an
 * archive holding the sprite, opens it and hands the loaded sprite to the scenario state, where
 * the indicator functions find it. The tests set the mode flags in that shared state, call the
 * show or hide function, and then call the sprite's own callbacks by hand in place of running
 * frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../framework/graphics/app_fixture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/message/auto_skip.h"
#include "script/scenario_state.h"
#include "support/archive_writer.h"

namespace mode_indicator_test {

#ifndef OSTRAWEN_GAME_FOLDER
// A mark sprite with the seven animations of the mode indicator.
std::string nelu_file() {
  sprite_file_desc_t desc;
  desc.magic = "SPA4";
  desc.textures = {{"nelu.bmp", 0}};
  desc.cells = {{0, 1, 0, 0, 8, 8, 0, 0}, {0, 2, 0, 0, 8, 8, 0, 0}};
  // The first test looks up the same seven names, so the two lists must stay equal.
  for (const char* name : {"STANDARD", "AUTO", "SKIP", "AUTO_BEGIN", "SKIP_BEGIN", "AUTO_END", "SKIP_END"}) {
    desc.animations.push_back({name, "s50 p1-2"});
  }
  const std::vector<uint8_t> bytes = WriteSpriteFile(desc);
  return std::string(bytes.begin(), bytes.end());
}
#endif

// Binary mode keeps the bytes unchanged on Windows. A file that cannot be opened gives an empty
// string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ModeIndicatorTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    open(640, 480);
    test_support::pak_writer_t pak;
#ifdef OSTRAWEN_GAME_FOLDER
    // The sample game's own mark, as the content compiler made it.
    const std::filesystem::path sprites = std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "sprite";
    pak.add_file("sprite\\nelu.spr", read_file(sprites / "nelu.spr"));
    pak.add_file("sprite\\nelu.png", read_file(sprites / "nelu.png"));
#else
    pak.add_file("sprite\\nelu.spr", nelu_file());
    pak.add_file("sprite\\nelu.bmp", d3dapp_test::bmp32(16, 8, d3dapp_test::solid(16, 8, 0xFFFFFFFF)));
#endif
    const auto file = home_.path() / "nelu.pak";
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
    Scenario() = ScenarioRunState{};
    // The sprite is looked up by name, so the archive must already be open here. The state is
    // reset before it, as a later reset would lose the mark pointer.
    sprite_ = CreateSprite("nelu", 1);
    ASSERT_NE(sprite_, nullptr);
    sprite_->flags |= kSpriteDrawnByList;
    Scenario().mark_sprite = sprite_;
  }
  // The sprite is deleted through the scenario state before the reset drops that pointer. sprite_
  // is the same object and must not be deleted again.
  void TearDown() override {
    delete Scenario().mark_sprite;
    Scenario() = ScenarioRunState{};
    UnmountPakArchives();
    d3dapp_test::app_fixture_t::TearDown();
  }
  std::string playing() const { return sprite_->animation_name.c_str(); }

  ISprite* sprite_ = nullptr;
};

TEST_F(ModeIndicatorTest, TheMarkHasTheSevenAnimations) {
  for (const char* name : {"STANDARD", "AUTO", "SKIP", "AUTO_BEGIN", "SKIP_BEGIN", "AUTO_END", "SKIP_END"}) {
    EXPECT_GE(sprite_->FindAnimation(name), 0) << name;
  }
}

TEST_F(ModeIndicatorTest, SkipThenAutoReactsInTheNextFrame) {
  Scenario().skip_mode = true;
  ShowModeIndicator();
  EXPECT_EQ(playing(), "SKIP_BEGIN");
  ASSERT_NE(sprite_->on_end, nullptr);
  // Calling the end callback by hand stands for SKIP_BEGIN having played out.
  sprite_->on_end(sprite_, 0, sprite_->on_end_user);
  EXPECT_EQ(playing(), "SKIP");
  ShowModeIndicator();  // already looping: nothing restarts
  EXPECT_EQ(playing(), "SKIP");

  // Auto replaces skip: the frame routine sees the change and starts AUTO.
  Scenario().skip_mode = false;
  // Both flags change before the next callback, which therefore sees a direct switch: AUTO_BEGIN
  // follows at once and SKIP_END is not played.
  Scenario().auto_mode = true;
  ASSERT_NE(sprite_->on_advance, nullptr);
  EXPECT_EQ(sprite_->on_advance(sprite_, 0.016, sprite_->on_advance_user), 0);
  EXPECT_EQ(playing(), "AUTO_BEGIN");
  EXPECT_TRUE(Scenario().indicator_applied);

  // Both off: the end of the last mode's indicator, then the standard mark.
  Scenario().auto_mode = false;
  // With both flags off, the choice of AUTO_END over SKIP_END has to come from the mode shown
  // last.
  HideModeIndicator();
  EXPECT_EQ(playing(), "AUTO_END");
  sprite_->on_end(sprite_, 0, sprite_->on_end_user);
  EXPECT_EQ(playing(), "STANDARD");
}

TEST_F(ModeIndicatorTest, NothingHappensWhileTheMarkIsHidden) {
  sprite_->flags &= ~kSpriteDrawnByList;
  Scenario().auto_mode = true;
  const std::string before = playing();
  ShowModeIndicator();
  EXPECT_EQ(playing(), before);
}

}  // namespace mode_indicator_test
