/*
 * Runs the script process frame by frame and feeds it window messages, and checks how pages,
 * automatic reading, skipping, links and movies answer. A test puts its keys into frame_input,
 * frame() calls Update, and the process fetches them through take_input. One recording object
 * serves as the choice, scene and voice services and notes the calls it gets. Message tests call
 * ScenarioProcessMessage directly, where 0 means the message was taken and 1 that it passes on.
 * The fixture clears the process stack and the input source before the base fixture resets the
 * shared state.
 */
#include "script/scenario_process.h"

#include <gtest/gtest.h>

#include "app/frame/main_loop.h"
#include "app/window/typed_words.h"
#include "framework/graphics/d3d_application.h"
#include "platform/win32/messages.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_class.h"
#include "scenario_fixture.h"
#include "script/host/input_helpers.h"
#include "script/host/script_system.h"
#include "script/message/message_commands.h"
#include "script/message/message_window_view.h"

namespace scenario_process_test {

using namespace scenario_test;

// One object behind three interfaces, so `calls` keeps the order of movie and link calls in a
// single list.
struct recording_services_t : choice_services_t, scene_services_t, voice_services_t {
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
  // Movies, links and the variable viewer, as the calls they received.
  bool movie = false;
  bool viewer_open = false;
  std::vector<std::string> calls;
  bool MoviePlaying() override { return movie; }
  // Clears `movie` as well, so that a later question in the same message hears that no movie is
  // playing.
  void StopMovie() override {
    movie = false;
    calls.push_back("stop movie");
  }
  void ChooseHoveredLink() override { calls.push_back("choose"); }
  void CancelLinks(bool only_if_cancellable) override {
    calls.push_back(only_if_cancellable ? "cancel if cancellable" : "cancel");
  }
  void MoveToNextLink(int32_t key) override { calls.push_back("move " + std::to_string(key)); }
  void HoverLinkAt(int32_t x, int32_t y) override {
    calls.push_back("hover " + std::to_string(x) + "," + std::to_string(y));
  }
  bool VariableViewerOpen() override { return viewer_open; }
  void OpenVariableViewer() override {
    viewer_open = true;
    calls.push_back("open viewer");
  }
  void RefreshVariableViewer() override { calls.push_back("refresh viewer"); }
};

scenario_input_t frame_input;
// Hands out the input and then drops the pushes, so a key set by a test counts for one poll. Pad
// directions and repeat times are carried over: a held direction stays held until the test changes
// it.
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
  // The base SetUp comes first because it resets AppSettings and the windows, which are changed
  // again below.
  void SetUp() override {
    ScenarioFixture::SetUp();
    frame_input = scenario_input_t{};
    SetScenarioInputSource(take_input);
    SetChoiceServices(&services);
    SetSceneServices(&services);
    SetVoiceServices(&services);
    process = new CScriptProcess();
    AppSettings.TextSpeed = 8;
    MessageWindow& window = CurrentWindow();
    window.text_x = 100;
    window.text_y = 40;
  }
  void TearDown() override {
    // Takes the process off while the services it calls still exist.
    CProcess::PopAll();
    SetScenarioInputSource(nullptr);
    ScenarioFixture::TearDown();
  }
  void frame(double step = 0.01) { process->Update(step); }
  // Queues the text and ends it with a page command; the glyphs then appear over the following
  // frames.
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
  // The first press completes the text but keeps the page, which shows as message_wait still set
  // and a visibility of 2.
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
  // An ended page leaves line_count at -1, and the tests below use that value to tell an ended
  // page from a waiting one.
  EXPECT_EQ(CurrentWindow().line_count, -1);
  EXPECT_EQ(CurrentWindow().visibility, 0);
}

TEST_F(ScenarioProcessTest, RunFromInsideAnotherModeItTakesNoInputAndWaits) {
  show_page("あ");
  frame_input.advance_key = true;
  frame(0.01);  // the page stands whole
  {
    // The guard's scope is the nested run: once the block closes, the process takes input again.
    NestedRunGuard camp;  // the camp runs the scene under its menus
    camp.Hold();
    for (int i = 0; i < 5; ++i) {
      // Set anew in every round, as a poll would have used the push up.
      frame_input.advance_key = true;
      frame_input.left_pushed = frame_input.window_active = frame_input.pointer_in_client = true;
      frame_input.has_wheel = true;
      // Two full notches down, enough to move the wheel total if the process read it.
      frame_input.wheel = -240;
      frame(0.01);
    }
    EXPECT_TRUE(Scenario().message_wait) << "the camp's keys are the camp's";
    EXPECT_EQ(Scenario().wheel_total, kWheelRest);
  }
  frame_input.advance_key = true;
  frame(0.01);
  EXPECT_FALSE(Scenario().message_wait) << "the camp gone, the reader's key ends the page";
}

TEST_F(ScenarioProcessTest, AnAdvanceSwitchesAutoAndSkipOffUnlessAskedNotTo) {
  struct row_t {
    int low_cancel;
    bool choice;
    bool stays_on;
  };
  // Automatic mode survives only in the last row, where the setting is 1 and a choice is shown;
  // either one alone still switches it off.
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
  // The wait is expected to be untouched at 1000 ms afterwards, since the interval starts counting
  // once the voice has ended.
  for (int i = 0; i < 50; ++i) frame(0.1);  // 5 s of voice: the automatic wait does not run
  EXPECT_EQ(Scenario().wait_ms, 1000u);
  EXPECT_EQ(CurrentWindow().line_count, 1);
  services.voice_playing = false;
  // Nine frames of 100 ms take the wait from 1000 down to 100, one frame short of the page's end.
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
  // The skip request is already set, but a pending wait holds the page; it ends in the first frame
  // after the count returns to 0.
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
  // Empties the thread's queue first, so that key messages left by something else aren't counted.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  // The wheel distance is the signed high word of wParam. Going through uint16_t keeps the sign of
  // -120 from spreading into the bits above it.
  ScenarioProcessMessage(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0);
  ScenarioProcessMessage(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-60)) << 16, 0);
  int downs = 0;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_DOWN) ++downs;
  }
  EXPECT_EQ(downs, 1);
  // -120 and -60 make -180: one notch of 120 is used up and -60 waits for the next message.
  EXPECT_EQ(Scenario().wheel_remainder, -60);
}

TEST_F(ScenarioProcessTest, KeysOfTheLinksAreTakenOthersPassOn) {
  struct row_t {
    WPARAM key;
    bool locked;
    LRESULT answer;
  };
  // The locked row shows that a lock swallows even a key the links have no use for.
  const row_t rows[] = {{VK_RETURN, false, 0}, {VK_DOWN, false, 0}, {'A', false, 1}, {'A', true, 0}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.key);
    Scenario().input_locked = row.locked;
    EXPECT_EQ(ScenarioProcessMessage(nullptr, WM_KEYDOWN, row.key, 0), row.answer);
  }
  // The lock from the last row is still on here, and the character message passes on all the same.
  EXPECT_EQ(ScenarioProcessMessage(nullptr, WM_CHAR, 'A', 0), 1);
}

TEST_F(ScenarioProcessTest, PadDirectionRepeatsLikeTheKeyboard) {
  services.links = 1;
  // Set once and held for all 80 frames, because take_input carries the direction over.
  frame_input.pad_y = 1000;
  frame_input.repeat_delay = 0.5;
  frame_input.repeat_interval = 0.1;
  for (int i = 0; i < 80; ++i) frame(0.01);  // 0.8 s held
  ASSERT_GE(services.keys.size(), 3u);
  // Key 40 is VK_DOWN. The flag is true for the first key of a press and false for its repeats.
  EXPECT_EQ(services.keys[0], std::make_pair(40, true));
  EXPECT_EQ(services.keys[1].second, false);
  // One at once, one after the delay, then one per interval: 0, 0.5, 0.6, 0.7.
  EXPECT_EQ(services.keys.size(), 4u);
}

TEST_F(ScenarioProcessTest, MessagesStopMoviesAndDriveTheLinks) {
  struct row_t {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool movie;
    bool locked;
    LRESULT answer;
    std::vector<std::string> calls;
  };
  // Mouse messages carry x in the low word and y in the high word, so this is x 5, y 7.
  const LPARAM at_5_7 = 7 << 16 | 5;
  // The order inside `calls` is part of the expectation: Return stops the movie before choosing, a
  // left click chooses first. With input locked, Space and the right button still stop a movie,
  // while a left click does nothing but is still answered with 0.
  const row_t rows[] = {
      {WM_KEYDOWN, VK_RETURN, 0, false, false, 0, {"choose"}},
      {WM_KEYDOWN, VK_RETURN, 0, true, false, 0, {"stop movie", "choose"}},
      {WM_KEYDOWN, VK_SPACE, 0, true, true, 0, {"stop movie"}},
      {WM_KEYDOWN, VK_ESCAPE, 0, false, false, 0, {"cancel"}},
      {WM_KEYDOWN, VK_LEFT, 0, true, false, 0, {"move 37"}},  // arrows leave a movie alone
      {WM_KEYDOWN, 'A', 0, true, false, 1, {}},
      // A click takes what is under it, hovered first or not.
      {WM_LBUTTONDOWN, 0, 0, true, false, 0, {"hover 0,0", "choose", "stop movie"}},
      {WM_LBUTTONDOWN, 0, 0, true, true, 0, {}},
      {WM_RBUTTONDOWN, 0, 0, true, false, 0, {"stop movie", "cancel if cancellable"}},
      {WM_RBUTTONDOWN, 0, 0, true, true, 0, {"stop movie"}},
      {WM_MOUSEMOVE, 0, at_5_7, false, true, 0, {"hover 5,7"}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.message << " " << row.wparam << " movie " << row.movie
                                    << " locked " << row.locked);
    services.calls.clear();
    // Set for each row again, because StopMovie clears it.
    services.movie = row.movie;
    Scenario().input_locked = row.locked;
    EXPECT_EQ(ScenarioProcessMessage(nullptr, row.message, row.wparam, row.lparam), row.answer);
    EXPECT_EQ(services.calls, row.calls);
  }
}

TEST_F(ScenarioProcessTest, NoMessageIsTakenWhileFramesAreSuspended) {
  services.movie = true;
  // Any message that got through would stop the movie or choose a link, so the untouched services
  // prove that it was turned away early.
  DialogBoxMode = 1;
  EXPECT_EQ(ScenarioProcessMessage(nullptr, WM_KEYDOWN, VK_RETURN, 0), 1);
  EXPECT_EQ(ScenarioProcessMessage(nullptr, WM_LBUTTONDOWN, 0, 0), 1);
  // Put back before the last checks, as the mode is global and would block messages in later
  // tests.
  DialogBoxMode = 0;
  EXPECT_TRUE(services.calls.empty());
  EXPECT_TRUE(services.movie);
}

TEST_F(ScenarioProcessTest, TypingTheWordOpensTheVariableViewerInAWindow) {
  // The presentation parameters belong to the whole program, so the value found here is put back
  // after the rows.
  const BOOL windowed = PresentParameters.Windowed;
  struct row_t {
    BOOL windowed;
    bool open;
    bool opens;
  };
  const row_t rows[] = {{TRUE, false, true}, {FALSE, false, false}, {TRUE, true, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.windowed << " " << row.open);
    PresentParameters.Windowed = row.windowed;
    services.viewer_open = row.open;
    services.calls.clear();
    TypedTextEndsWith(nullptr);
    // The extra letter in front shows that the word counts at the end of what was typed, whatever
    // came before.
    for (const char c : std::string("xcheckvar")) AppendTypedChar(c);
    Scenario().wait_count = 1;  // the script does not go on
    frame();
    // Compares two truths: the list is exactly one opening, or the row expects none. An open
    // viewer in the third row must not be opened again.
    EXPECT_EQ(services.calls == std::vector<std::string>{"open viewer"}, row.opens);
  }
  PresentParameters.Windowed = windowed;
  TypedTextEndsWith(nullptr);

  // An open viewer is told to refresh whenever the script goes on.
  services.viewer_open = true;
  services.calls.clear();
  Scenario().wait_count = 0;
  frame();
  EXPECT_EQ(services.calls, std::vector<std::string>{"refresh viewer"});
}

// A step of 0 adds nothing to the total time, and the frame must still run through without a page
// wait appearing.
TEST_F(ScenarioProcessTest, AStepOfZeroStillLetsTheScriptGoOn) {
  Scenario().wait_ms = 0;
  frame(0);
  EXPECT_EQ(Scenario().total_ms, 0);
  EXPECT_FALSE(Scenario().message_wait);
}

}  // namespace scenario_process_test
