/*
 * Checks how recorded choices and the page count are written to bytes and read back, that a bad
 * record is refused, that a replay with no page to reach gives up, and what a game reset and the
 * state dump leave behind. All of it works on process-wide state behind accessors such as
 * Scenario() and ChoiceReplay(). The tests therefore clear or preset that state before acting, and
 * the fixture clears the replay state again before the script host goes down.
 */
#include "script/replay/replay_record.h"

#include <gtest/gtest.h>

#include "../script_fixture.h"
#include "app/app_globals.h"
#include "script/backlog/backlog.h"
#include "script/choices/choice_replay.h"
#include "script/message/message_buttons.h"
#include "script/portraits/portraits_behaviour.h"
#include "script/replay/game_reset.h"
#include "script/scenario_state.h"
#include "script/script_wiring.h"

namespace replay_record_test {

// A script file "trial" whose every label exists and ends at its first step.
const char kEndingScript[] = R"(
function _trial_jump_(label) end
function _trial_loop_(label) return nil end
function _trial_exist_(label) return true end
)";

class ReplayRecord : public ScriptHostFixture {
 protected:
  void TearDown() override {
    ClearReplayState();
    ScriptHostFixture::TearDown();
  }
};

TEST_F(ReplayRecord, WrittenAndReadBack) {
  ClearReplayState();
  Scenario().replay_pages = 4;
  RecordReplayChoice(2, 7);
  RecordReplayChoice(-1, 3);
  // The buffer starts with a foreign byte, which shows that saving appends. The returned size
  // counts only the added bytes: 12 of header and 8 for each of the two choices, 28 in all.
  std::vector<uint8_t> buffer{0xAA};
  ASSERT_EQ(SaveReplayRecord(buffer), 12u + 16u);
  // The header is three little-endian 32-bit words: 1, the page count 4 and the choice count 2.
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 1, buffer.begin() + 13),
            (std::vector<uint8_t>{1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0}));

  ClearReplayState();
  // Reading starts after the foreign byte. On success the result points just past the last byte
  // used, so a caller can go on reading from there.
  const uint8_t* end = LoadReplayRecord(buffer.data() + 1, buffer.size() - 1);
  EXPECT_EQ(end, buffer.data() + buffer.size());
  EXPECT_EQ(Scenario().replay_pages, 4);
  EXPECT_EQ(ChoiceReplay().choices, (std::vector<std::pair<int32_t, int32_t>>{{2, 7}, {-1, 3}}));

  // A save point with a label of its own replays no page.
  ReplayProgress().no_label_save_point = false;
  std::vector<uint8_t> labelled;
  SaveReplayRecord(labelled);
  // Byte 4 is the low byte of the page count, written as 0 although Scenario() still holds 4.
  EXPECT_EQ(labelled[4], 0);
}

TEST_F(ReplayRecord, ChoiceCountsPastTheRecordAreRefused) {
  ClearReplayState();
  RecordReplayChoice(1, 1);
  // The count word is 0xFFFFFFFF, yet only four bytes follow the header, less than a single
  // choice.
  const std::vector<uint8_t> record{1, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
  EXPECT_EQ(LoadReplayRecord(record.data(), record.size()), nullptr);
  EXPECT_EQ(ChoiceReplay().choices.size(), 1u) << "nothing changed";
  // Eleven bytes are one short of the 12-byte header.
  EXPECT_EQ(LoadReplayRecord(record.data(), 11), nullptr);
}

TEST_F(ReplayRecord, TheFastForwardStopsWhenTheScriptEnds) {
  // A script that never shows a page: the replay gives up instead of looping.
  write_script("trial", kEndingScript);
  ASSERT_TRUE(ExecScriptLabel(path_of("trial").c_str(), "scene2"));
  Scenario().replay_pages = 3;
  EXPECT_TRUE(ReplayToSavedPage());
  // The flag has to drop even when no page came, because Script_save writes nothing while it is
  // set.
  EXPECT_FALSE(ChoiceReplay().replaying);
  EXPECT_NE(log().find("ReplayToSavedPage: warning. no page came"), std::string::npos) << log();
  // The skip to the next choice ends the same way.
  SkipToNextChoice();
  EXPECT_FALSE(ChoiceReplay().replaying);
  EXPECT_NE(log().find("SkipToNextChoice: warning. no page came"), std::string::npos) << log();
}

TEST_F(ReplayRecord, ResetTwiceEqualsOnce) {
  ScenarioRunState& state = Scenario();
  state.restart_requested = true;
  state.auto_mode = state.skip_mode = true;
  state.wait_ms = 500;
  state.strict_wait_state = 2;
  Scenario().replay_pages = 5;
  RecordReplayChoice(1, 2);
  SetScriptVar("Local", 1);
  ResetGame();
  auto snapshot = [&] {
    return std::make_tuple(state.restart_requested, state.auto_mode, state.skip_mode, state.wait_ms,
                           state.strict_wait_state, state.wheel_total, state.replay_pages,
                           ChoiceReplay().choices.size(), CProcess::Count(), Script_HasVar("Local"),
                           g_ScriptHost != nullptr);
  };
  const auto once = snapshot();
  ResetGame();
  EXPECT_EQ(snapshot(), once);
  // Element 4 is strict_wait_state, which goes from 2 to -1 and not to 0.
  EXPECT_EQ(std::get<4>(once), -1);
  EXPECT_EQ(std::get<6>(once), 0);
  EXPECT_FALSE(std::get<9>(once)) << "local variables are erased";
  EXPECT_TRUE(std::get<10>(once)) << "the script host is back";
}

TEST_F(ReplayRecord, ResetEmptiesTheBacklogAndPutsTheBarAndTheModelsBack) {
  register_script();
  Backlog& backlog = GetBacklog();
  backlog.AddLine("a line");
  backlog.Commit();
  ASSERT_FALSE(backlog.entries.empty());
  const int32_t auto_hide = AppSettings.MsgBtnAutoHide;
  AppSettings.MsgBtnAutoHide = 1;
  // Half way is neither resting position, so the 0.0 below can only come from the reset.
  ButtonBar().slide = 0.5;
  behaviour_request_t request;
  request.object = "girl";
  BehaviourRequests().push_back(request);
  Quitting = 1;

  ResetGame();
  EXPECT_TRUE(backlog.entries.empty());
  EXPECT_EQ(Quitting, 0);
  EXPECT_EQ(ButtonBar().slide, 0.0) << "hidden bar while it hides itself";
  EXPECT_TRUE(BehaviourRequests().empty());
  AppSettings.MsgBtnAutoHide = 0;
  ResetGame();
  EXPECT_EQ(ButtonBar().slide, 1.0);
  AppSettings.MsgBtnAutoHide = auto_hide;
  GameResetHooks() = {};
}

TEST_F(ReplayRecord, DumpListsProcessesTopDownWithTheirScripts) {
  write_script("trial", kEndingScript);
  ASSERT_TRUE(ExecScriptLabel(path_of("trial").c_str(), "top"));
  DumpScriptState();
  EXPECT_NE(log().find("ScriptStack: 1"), std::string::npos) << log();
  EXPECT_NE(log().find("|- Script \"trial\" [top]"), std::string::npos) << log();
  EXPECT_NE(log().find("ScreenInfo"), std::string::npos);
}

}  // namespace
