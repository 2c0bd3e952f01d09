// Save points and the game-file commands: the nested-save refusal, the cut
// titles and labels, the posted slot commands and the thumbnail request rule.
#include "script/replay/save_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/choices/choice_replay.h"
#include "script/host/script_host.h"
#include "script/host/system_flags.h"
#include "script/message/message_window_view.h"
#include "script/replay/replay_record.h"
#include "script/scenario_state.h"
#include "support/log_lines.h"

namespace save_point_test {

// One call of the save hook. A std::string cannot hold a null pointer, so label_null keeps a null
// label apart from an empty one.
struct saved_call_t {
  std::string title;
  bool label_null = false;
  std::string label;
  bool save_now = false;
};

// The hooks are lambdas without captures, so what they record lives at namespace scope and SetUp
// empties it for each test.
std::vector<saved_call_t> saves;
std::vector<uint32_t> posted;
std::vector<std::pair<uint32_t, bool>> loads;
std::vector<std::string> seen_scenes;
// The answer of the newest_slot hook; -1 stands for no save yet.
int32_t newest = -1;

// Puts recording hooks in place of the real saving, loading and posting, and starts each test from
// default state. The flag table is fresh too, so a test that wants to save must first set
// kFlagSaveAllowed.
class SavePoint : public ::testing::Test {
 protected:
  void SetUp() override {
    saves.clear();
    posted.clear();
    loads.clear();
    seen_scenes.clear();
    newest = -1;
    Scenario() = ScenarioRunState{};
    SystemFlagTable() = system_flag_table_t{};
    ChoiceReplay() = choice_replay_t{};
    ReplayProgress() = replay_progress_t{};
    Snapshot().take_now = false;
    Snapshot().first = true;
    Snapshot().hold = 0;
    save_point_hooks_t& hooks = SavePointHooks();
    hooks.save_script_data = [](const char* title, const char* label, bool save_now) {
      saves.push_back({title, label == nullptr, label ? label : "", save_now});
      return 0;
    };
    hooks.load_game_data = [](uint32_t command, bool flag) {
      loads.emplace_back(command, flag);
      return 0;
    };
    hooks.newest_slot = [] { return newest; };
    hooks.mark_memory_seen = [](const char* name) { seen_scenes.emplace_back(name); };
    hooks.post_command = [](uint32_t wparam) { posted.push_back(wparam); };
  }
  void TearDown() override {
    SavePointHooks() = save_point_hooks_t{};
    // The global may point at host_, a member that dies with the fixture, so it is cleared here.
    g_ScriptHost = nullptr;
    Scenario() = ScenarioRunState{};
    SystemFlagTable() = system_flag_table_t{};
  }

  // A script host with frames of these files, innermost last.
  void enter_frames(std::initializer_list<const char*> files) {
    for (const char* file : files) host_.frames.push_back({std::string(file) + ".scb", file, "start", file});
    g_ScriptHost = &host_;
  }

 private:
  ScriptHost host_;
};

// The limit counts bytes, and a pair that would cross it is dropped whole, so the result can be
// one byte shorter than the limit.
TEST(CutAtCharacter, NeverSplitsADoubleByteCharacter) {
  struct cut_case_t {
    std::string text;
    size_t max;
    std::string want;
  };
  // The literal before "b" is split because a hex escape takes in every hex digit after it, and b
  // is one.
  const cut_case_t cases[] = {
      {"abcdef", 4, "abcd"},
      {"abc", 10, "abc"},
      {"ab\x82\xa0", 3, "ab"},  // the pair would end past the limit
      {"a\x82\xa0"
       "b",
       3, "a\x82\xa0"},  // the pair ends exactly at the limit
      {"\x82\xa0\x82\xa0\x82\xa0", 5, "\x82\xa0\x82\xa0"},
      {"ab\x82", 3, "ab\x82"},  // a lone lead byte at the end is one byte
      {"", 3, ""},
  };
  for (const cut_case_t& c : cases) EXPECT_EQ(CutAtCharacter(c.text, c.max), c.want) << c.text;
}

TEST_F(SavePoint, NestedSaveIsRefusedWithTheWarning) {
  test_support::log_lines_t log;
  // Saving is allowed here, so the refusal can only come from the two frames. The warning names
  // their number and the innermost script.
  Script_SetSystemFlag(kFlagSaveAllowed, true);
  ChoiceReplay().choices = {{1, 2}};
  Scenario().replay_pages = 4;
  enter_frames({"main", "sub"});
  Script_save("Title", "here", true);
  EXPECT_EQ(log.count("Save: warning. save nest(2) \"sub\""), 1u);
  EXPECT_TRUE(saves.empty());
  // A refused save is no save point: the choices and pages recorded since the last one stay.
  EXPECT_EQ(ChoiceReplay().choices.size(), 1u);
  EXPECT_EQ(Scenario().replay_pages, 4);
}

TEST_F(SavePoint, SaveHandsOnTheTitleWithoutStarAndANullLabelWhenEmpty) {
  Script_SetSystemFlag(kFlagSaveAllowed, true);
  ChoiceReplay().choices = {{1, 2}, {3, 4}};
  Scenario().replay_pages = 7;
  // Preset to the opposite value, so the true expected below must come from the save with the
  // empty label.
  ReplayProgress().no_label_save_point = false;
  enter_frames({"main"});
  Script_save("*Chapter", "", false);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].title, "Chapter");
  EXPECT_TRUE(saves[0].label_null);
  EXPECT_FALSE(saves[0].save_now);
  // A new save point starts a new record, so the choices and pages that led up to it are dropped.
  EXPECT_TRUE(ChoiceReplay().choices.empty());
  EXPECT_EQ(Scenario().replay_pages, 0);
  EXPECT_TRUE(ReplayProgress().no_label_save_point);

  Script_save("Next", "scene2", true);
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1].label, "scene2");
  EXPECT_TRUE(saves[1].save_now);
  EXPECT_FALSE(ReplayProgress().no_label_save_point);
}

TEST_F(SavePoint, LongTitlesAndLabelsAreCutToTheirFieldsAtACharacter) {
  Script_SetSystemFlag(kFlagSaveAllowed, true);
  std::string title(62, 't');
  title += "\x93\xfa\x96\x7b";  // a pair straddles byte 63
  // The pair takes bytes 31 and 32 of the label. It does not fit as a whole, so the cut falls back
  // to 30 bytes.
  const std::string label = std::string(30, 'l') + "\x82\xa0xyz";
  Script_save(title.c_str(), label.c_str(), false);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].title, std::string(62, 't'));
  EXPECT_EQ(saves[0].label, std::string(30, 'l'));
}

TEST_F(SavePoint, SaveWithoutPermissionOrWhileReplayingWritesNothing) {
  ChoiceReplay().choices = {{1, 2}};
  // No flag was set, so nothing is written, but the record is emptied as at any other save point.
  Script_save("Title", "x", true);
  EXPECT_TRUE(saves.empty());
  EXPECT_TRUE(ChoiceReplay().choices.empty());  // the save point still counts

  Script_SetSystemFlag(kFlagSaveAllowed, true);
  ChoiceReplay().choices = {{1, 2}};
  // While replaying, the recorded choices are still needed, so the save leaves them alone as well
  // as writing nothing.
  ChoiceReplay().replaying = true;
  Script_save("Title", "x", true);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(ChoiceReplay().choices.size(), 1u);
}

TEST_F(SavePoint, GameFileCommandsPostTheSlotCommandAndCode) {
  // The low word of wparam is the slot command, 40400 plus the slot for a save and 40200 plus the
  // slot for a load. The high word follows the sign of the mode: 0 for zero, 0x7F00 for a positive
  // mode, 0x7F01 for a negative one. Saving to slot 110 with mode -1 gives 40510 below 0x7F01.
  struct post_case_t {
    bool load;
    int32_t slot;
    int32_t mode;
    uint32_t wparam;
  };
  // Loading slot -1 becomes a load of this slot: 40200 + 104 = 40304.
  newest = 104;
  const post_case_t cases[] = {
      {false, 3, 0, 40403},
      {false, 110, -1, (0x7F01u << 16) | 40510},
      {false, 5, 2, (0x7F00u << 16) | 40405},
      {false, 200, 0, 0},
      {false, -5, 1, 0x7F00u << 16},
      {true, 0, 0, 40200},
      {true, -1, 0, 40304},  // the newest slot
      {true, 111, -3, 0x7F01u << 16},
  };
  for (const post_case_t& c : cases) {
    posted.clear();
    if (c.load)
      Script_LoadGameFile(c.slot, c.mode);
    else
      Script_SaveGameFile(c.slot, c.mode);
    // A slot out of range still posts once, with a low word of 0, so the code in the high word
    // gets through.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], c.wparam) << c.load << " " << c.slot << " " << c.mode;
  }
}

TEST_F(SavePoint, LoadGameDataTakesTheNewestSlotAndIgnoresSlotsPastTheLast) {
  // Slot -1 turns into 107 and so into command 40307. Slot 111 is past the last, and -1 with no
  // save has nothing to resolve to; neither reaches the load hook.
  newest = 107;
  Script_LoadGameData(-1, true);
  Script_LoadGameData(12, false);
  Script_LoadGameData(111, true);
  newest = -1;
  Script_LoadGameData(-1, true);  // no save yet
  const std::vector<std::pair<uint32_t, bool>> want = {{40307, true}, {40212, false}};
  EXPECT_EQ(loads, want);
}

TEST_F(SavePoint, MemorySceneDefaultsToTheInnermostScript) {
  enter_frames({"main", "ev_012"});
  // An empty name falls back to the innermost frame, here ev_012 and not main.
  Script_SetMemory("");
  Script_SetMemory("ending");
  const std::vector<std::string> want = {"ev_012", "ending"};
  EXPECT_EQ(seen_scenes, want);
}

TEST_F(SavePoint, ThumbnailRequestFollowsTheFirstAndHoldRules) {
  struct thumb_case_t {
    bool first;
    bool flag11;
    int32_t hold;
    bool take_now;
    bool first_after;
  };
  // A picture is requested when hold is 0 and either first is set or the flag is clear. Afterwards
  // first is the opposite of the flag, even when hold blocked the request, as the last two rows
  // show.
  const thumb_case_t cases[] = {
      {false, false, 0, true, true}, {false, true, 0, false, false}, {true, true, 0, true, false},
      {true, false, 1, false, true}, {true, true, 2, false, false},
  };
  for (const thumb_case_t& c : cases) {
    Snapshot().take_now = false;
    Snapshot().first = c.first;
    Snapshot().hold = c.hold;
    Script_SetSystemFlag(kFlagNoAutoThumbnails, c.flag11);
    RequestThumbnail();
    EXPECT_EQ(Snapshot().take_now, c.take_now) << c.first << c.flag11 << c.hold;
    EXPECT_EQ(Snapshot().first, c.first_after) << c.first << c.flag11 << c.hold;
  }
  Snapshot().hold = 3;
  Snapshot().first = false;
  Snapshot().take_now = false;
  // The flag is still set from the last row and hold is 3, so RequestThumbnail would ask for
  // nothing; this direct request goes through all the same.
  Script_request_snapshot_for_save(true);
  EXPECT_TRUE(Snapshot().take_now);
  EXPECT_TRUE(Snapshot().first);
  // TearDown does not touch Snapshot(), so the hold is lifted here for whatever test runs next.
  Snapshot().hold = 0;
}

}  // namespace
