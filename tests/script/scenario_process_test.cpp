#include "script/scenario_process.h"

#include <gtest/gtest.h>

#include "platform/win32/messages.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_class.h"
#include "scenario_fixture.h"
#include "script/message_commands.h"
#include "script/message_window_view.h"
#include "script/script_system.h"

using namespace scenario_test;

namespace {

struct recording_services_t : scenario_services_t {
  bool voice_playing = false;
  int32_t links = 0;
  std::vector<std::pair<int32_t, bool>> keys;
  int stops = 0;
  bool choice = false;
  bool ChoiceShown() override { return choice; }
  bool AnyVoicePlaying() override { return voice_playing; }
  void StopVoices() override { ++stops; }
  int32_t LinkCount() override { return links; }
  void SendLinkKey(int32_t key, bool first) override { keys.emplace_back(key, first); }
};

scenario_input_t frame_input;
scenario_input_t take_input() {
  scenario_input_t in = frame_input;
  frame_input = scenario_input_t{};  // pushes last one poll
  frame_input.pad_x = in.pad_x;
  frame_input.pad_y = in.pad_y;
  frame_input.repeat_delay = in.repeat_delay;
  frame_input.repeat_interval = in.repeat_interval;
  return in;
}

class ScenarioProcessTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    frame_input = scenario_input_t{};
    SetScenarioInputSource(take_input);
    SetScenarioServices(&services);
    process = new CScriptProcess();
    AppSettings.TextSpeed = 8;
    MessageWindow& window = CurrentWindow();
    window.text_x = 100;
    window.text_y = 40;
  }
  void TearDown() override {
    CProcess::PopAll();
    SetScenarioInputSource(nullptr);
    ScenarioFixture::TearDown();
  }
  void frame(double step = 0.01) { process->Update(step); }
  void show_page(const char* utf8) {
    Script_text(sjis(utf8).c_str());
    Script_page(-1, false, 0);
  }

  recording_services_t services;
  CScriptProcess* process = nullptr;
};

TEST_F(ScenarioProcessTest, FirstAdvanceRevealsTheRestAndTheSecondEndsThePage) {
  show_page("あいうえおかきくけこ");
  frame(0.01);
  EXPECT_FALSE(AreAllGlyphsRevealed());
  frame_input.advance_key = true;
  frame(0.01);
  EXPECT_TRUE(AreAllGlyphsRevealed());
  EXPECT_TRUE(Scenario().message_wait);
  EXPECT_EQ(CurrentWindow().visibility, 2);
  frame(0.01);  // nothing pressed: the page waits
  EXPECT_TRUE(Scenario().message_wait);
  frame_input.left_pushed = true;
  frame(0.01);
  EXPECT_FALSE(Scenario().message_wait);
  EXPECT_EQ(CurrentWindow().line_count, -1);
  EXPECT_EQ(CurrentWindow().visibility, 0);
}

TEST_F(ScenarioProcessTest, AnAdvanceSwitchesAutoAndSkipOffUnlessAskedNotTo) {
  struct row_t {
    int low_cancel;
    bool choice;
    bool stays_on;
  };
  const row_t rows[] = {{0, false, false}, {0, true, false}, {1, false, false}, {1, true, true}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.low_cancel << " " << row.choice);
    show_page("あ");
    AppSettings.MsgSkipLowCancel = row.low_cancel;
    services.choice = row.choice;
    Scenario().auto_mode = true;
    frame_input.advance_key = true;
    frame(0.01);
    EXPECT_EQ(Scenario().auto_mode, row.stays_on);
  }
}

TEST_F(ScenarioProcessTest, AutoWaitsForVoicesThenTheInterval) {
  AppSettings.MsgAutoInterval = 1000;
  show_page("あ");
  Scenario().auto_mode = true;
  services.voice_playing = true;
  for (int i = 0; i < 50; ++i) frame(0.1);  // 5 s of voice: the automatic wait does not run
  EXPECT_EQ(Scenario().wait_ms, 1000u);
  EXPECT_EQ(CurrentWindow().line_count, 1);
  services.voice_playing = false;
  for (int i = 0; i < 9; ++i) frame(0.1);
  EXPECT_EQ(Scenario().wait_ms, 100u);
  EXPECT_EQ(CurrentWindow().line_count, 1);
  frame(0.1);  // the interval has passed: the page ends
  EXPECT_EQ(Scenario().wait_ms, 0u);
  EXPECT_EQ(CurrentWindow().line_count, -1);
}

TEST_F(ScenarioProcessTest, SkipEndsThePageInTheFirstFreeFrame) {
  show_page("あいうえお");
  Scenario().skip_request = true;
  Scenario().wait_count = 1;  // a choice is pending
  frame(0.01);
  EXPECT_TRUE(Scenario().message_wait);
  Scenario().wait_count = 0;
  frame(0.01);
  EXPECT_FALSE(Scenario().message_wait);
  EXPECT_EQ(CurrentWindow().line_count, -1);
}

TEST_F(ScenarioProcessTest, OneWheelNotchPostsOneDown) {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  ScenarioProcessMessage(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0);
  ScenarioProcessMessage(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-60)) << 16, 0);
  int downs = 0;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_DOWN) ++downs;
  }
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(Scenario().wheel_remainder, -60);
}

TEST_F(ScenarioProcessTest, KeysOfTheLinksAreTakenOthersPassOn) {
  struct row_t {
    WPARAM key;
    bool locked;
    LRESULT answer;
  };
  const row_t rows[] = {{VK_RETURN, false, 0}, {VK_DOWN, false, 0}, {'A', false, 1}, {'A', true, 0}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.key);
    Scenario().input_locked = row.locked;
    EXPECT_EQ(ScenarioProcessMessage(nullptr, WM_KEYDOWN, row.key, 0), row.answer);
  }
  EXPECT_EQ(ScenarioProcessMessage(nullptr, WM_CHAR, 'A', 0), 1);
}

TEST_F(ScenarioProcessTest, PadDirectionRepeatsLikeTheKeyboard) {
  services.links = 1;
  frame_input.pad_y = 1000;
  frame_input.repeat_delay = 0.5;
  frame_input.repeat_interval = 0.1;
  for (int i = 0; i < 80; ++i) frame(0.01);  // 0.8 s held
  ASSERT_GE(services.keys.size(), 3u);
  EXPECT_EQ(services.keys[0], std::make_pair(40, true));
  EXPECT_EQ(services.keys[1].second, false);
  // One at once, one after the delay, then one per interval: 0, 0.5, 0.6, 0.7.
  EXPECT_EQ(services.keys.size(), 4u);
}

TEST_F(ScenarioProcessTest, AStepOfZeroStillLetsTheScriptGoOn) {
  Scenario().wait_ms = 0;
  frame(0);
  EXPECT_EQ(Scenario().total_ms, 0);
  EXPECT_FALSE(Scenario().message_wait);
}

}  // namespace
