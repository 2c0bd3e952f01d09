// The message backlog: what a commit keeps, entries added whole beside the
// pending one, the dump, and the window's paging, closing, drag, pointer and
// fade rules with injected input (no device).
#include "script/backlog/backlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "script/backlog/backlog_window.h"
#include "script/choices/choice_replay.h"
#include "script/message/message_window.h"
#include "script/scenario_state.h"
#include "script/voice_services.h"

namespace backlog_test {

// Records sound names in the order played, so a test can check both which sounds were heard and
// that nothing else was.
class sound_log_t : public voice_services_t {
 public:
  void PlaySound(const char* name) override { sounds.emplace_back(name); }
  std::vector<std::string> sounds;
};

// This is the two-byte full-width space in Shift-JIS. Its second byte alone is '@', so a test for
// blanks has to read the bytes as a pair.
constexpr const char kFullWidthSpace[] = "\x81\x40";

// Puts the global state the backlog depends on into a known condition and restores it afterwards.
// The scene is 1280 by 720 at scale 1, which makes each of the four slots 180 pixels high, and
// effects are on, so closing a window starts a fade unless a test turns them off.
class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyBacklog();
    Scenario() = ScenarioRunState{};
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    saved_settings_ = AppSettings;
    saved_rect_ = SceneRect;
    saved_scale_ = SceneScale;
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    AppSettings.AdvEffectEnable = 1;
    SetBacklogPictureSize(64, 128);
    // The services are passed as a pointer to a member of the fixture, so TearDown has to withdraw
    // it before the fixture is destroyed.
    SetVoiceServices(&services_);
    BacklogNoRecord = false;
  }
  void TearDown() override {
    SetVoiceServices(nullptr);
    DestroyBacklog();
    // Removes the process that wait_for_message creates, since the tests keep no pointer to it.
    CProcess::PopAll();
    SetBacklogPictureSize(0, 0);
    Scenario() = ScenarioRunState{};
    AppSettings = saved_settings_;
    SceneRect = saved_rect_;
    SceneScale = saved_scale_;
    BacklogNoRecord = false;
    ChoiceReplay() = choice_replay_t{};
  }

  Backlog& log() { return GetBacklog(); }
  void add(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string line = "line " + std::to_string(log().entries.size() + 1);
      log().AddEntry(line.c_str(), "", "", "");
    }
  }
  // The entry number (1-based) each slot shows; 0 for an empty slot.
  std::vector<int> shown() {
    std::vector<int> out;
    for (const BacklogEntry* entry : log().window->slots)
      out.push_back(entry ? std::stoi(entry->lines[0].substr(5)) : 0);
    return out;
  }
  // One frame of input through the window.
  void frame(backlog_input_t in, double step = 1.0 / 60) {
    // HandleInput can change both step and consumed, and this helper drops those changes. Tests
    // that check them call HandleInput themselves.
    bool consumed = false;
    log().HandleInput(in, step, consumed);
  }
  // A frame's input with the pointer away from every slot.
  static backlog_input_t input() {
    backlog_input_t in;
    in.pointer = {-10, -10};
    return in;
  }
  // Sets up the state in which the wheel may open the window: a script process exists and a
  // message is waiting.
  void wait_for_message() {
    new CProcess("Script");
    Scenario().message_wait = true;
  }

  sound_log_t services_;
  app_settings_t saved_settings_;
  RECT saved_rect_{};
  double saved_scale_ = 1;
};

TEST_F(BacklogTest, CommitKeepsMessagesWithTextOrVoice) {
  struct case_t {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> voices;
    bool kept;
  };
  const std::vector<case_t> cases = {
      {"a line of blanks without a voice", {std::string(kFullWidthSpace) + " \t\r\n"}, {}, false},
      {"no lines and no voice", {}, {}, false},
      {"a voice without text", {}, {"SH_001"}, true},
      {"one word among blank lines", {kFullWidthSpace, "a"}, {}, true},
  };
  for (const case_t& c : cases) {
    // Each case needs an empty backlog, or entries kept by earlier cases would be counted too.
    DestroyBacklog();
    for (const std::string& line : c.lines) log().AddLine(line.c_str());
    for (const std::string& voice : c.voices) log().AddVoice(voice.c_str());
    log().Commit();
    EXPECT_EQ(log().entries.size(), c.kept ? 1u : 0u) << c.what;
    // The pending message is cleared whether or not it was kept, so rejected text cannot leak into
    // the next message.
    EXPECT_TRUE(log().pending.lines.empty() && log().pending.voices.empty()) << c.what;
  }
}

TEST_F(BacklogTest, NothingIsRecordedWhileReplayingOrWhileTheWindowIsOpen) {
  // Two separate conditions block recording. The flag is tested first with the window closed, then
  // the open window with the flag off.
  BacklogNoRecord = true;
  log().AddLine("skipped");
  log().Commit();
  EXPECT_TRUE(log().entries.empty());
  EXPECT_TRUE(log().pending.lines.empty());
  BacklogNoRecord = false;

  add(2);
  log().OpenWindow(false);
  // The setters are ignored and the commit only clears.
  log().SetName("frozen");
  log().AddLine("frozen");
  EXPECT_TRUE(log().pending.lines.empty());
  EXPECT_TRUE(log().pending.name.empty());
  log().AddEntry("frozen", "", "", "");
  log().Commit();
  // Both AddEntry and Commit were ignored, so the two entries from before opening are all that
  // remain.
  EXPECT_EQ(log().entries.size(), 2u);
}

TEST_F(BacklogTest, AddEntryLeavesTheMessageUnderConstruction) {
  log().SetName("Shione");
  log().AddLine("first");
  log().AddLine("second");
  log().AddEntry("chosen", "choice", "ZM_001", "face");
  ASSERT_EQ(log().entries.size(), 1u);
  const BacklogEntry& entry = *log().entries[0];
  EXPECT_EQ(entry.name, "choice");
  EXPECT_EQ(entry.face, "face");
  EXPECT_EQ(entry.voices, std::vector<std::string>{"ZM_001"});
  EXPECT_EQ(entry.lines, std::vector<std::string>{"chosen"});
  EXPECT_EQ(log().pending.name, "Shione");
  EXPECT_EQ(log().pending.lines, (std::vector<std::string>{"first", "second"}));
  // The pending message is committed after the added entry, so it lands at index 1 with both of
  // its lines intact.
  log().Commit();
  EXPECT_EQ(log().entries.size(), 2u);
  EXPECT_EQ(log().entries[1]->lines.size(), 2u);
}

TEST_F(BacklogTest, TheDumpShowsTheNewestEntryAndTheVisibleSlots) {
  EXPECT_EQ(log().DumpLines(), std::vector<std::string>{"<none>"});
  log().SetName("Shione");
  log().SetFace("face01");
  log().AddVoice("SH_001");
  log().AddLine("one");
  log().AddLine("two");
  log().Commit();
  const std::vector<std::string> newest = {" name  : Shione", " face  : face01", " voice : SH_001",
                                           " msg   : one", "         two"};
  EXPECT_EQ(log().DumpLines(), newest);

  add(3);
  log().OpenWindow(true);
  const std::vector<std::string> lines = log().DumpLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "<back 0>");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "<new>"), 1);
  EXPECT_EQ(lines.back(), " msg   : line 4");
}

TEST_F(BacklogTest, FewEntriesFillTheBottomSlotsWithoutControls) {
  add(3);
  log().OpenWindow(false);
  // With fewer entries than slots the page is aligned to the bottom: slot 0 stays empty and the
  // newest entry sits in slot 3, where the cursor starts.
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(log().window->cursor, 3);
  EXPECT_FALSE(log().window->up.shown);
  EXPECT_FALSE(log().window->down.shown);
  EXPECT_FALSE(log().window->bar.shown);
}

TEST_F(BacklogTest, OpeningShowsTheNewestPage) {
  add(10);
  log().OpenWindow(false);
  EXPECT_EQ(shown(), (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(log().window->cursor, 3);
  EXPECT_TRUE(log().window->up.shown);
  EXPECT_FALSE(log().window->down.shown);
  // Ten entries less four visible slots leave six view positions to move through, and the newest
  // page is at position 6.
  EXPECT_EQ(log().window->bar.range, 6);
  EXPECT_EQ(log().window->bar.position, 6);
  EXPECT_DOUBLE_EQ(Scenario().input_cooldown, 0.2);

  log().CloseWindow();
  // The window is reopened while the previous one is still fading, so opening must start from
  // fresh state. With true, the view and cursor both begin at the oldest entry.
  log().OpenWindow(true);
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(log().window->cursor, 0);
  EXPECT_FALSE(log().window->up.shown);
  EXPECT_TRUE(log().window->down.shown);
}

TEST_F(BacklogTest, OpeningEndsTheAutoAndSkipModes) {
  add(1);
  Scenario().auto_mode = true;
  Scenario().skip_request = true;
  log().OpenWindow(false);
  EXPECT_FALSE(Scenario().auto_mode);
  EXPECT_FALSE(Scenario().skip_request);
}

TEST_F(BacklogTest, LineStepsMoveTheCursorThenTheView) {
  add(10);
  log().OpenWindow(false);
  // Key lines walk the cursor to the top slot before the view moves.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(log().ScrollUp(kScrollKeyLine));
  // The scroll calls returned false although the cursor moved: their result tells whether the view
  // moved. Each cursor step plays se004 once.
  EXPECT_EQ(log().window->cursor, 0);
  EXPECT_EQ(services_.sounds, std::vector<std::string>(3, "se004"));
  EXPECT_TRUE(log().ScrollUp(kScrollKeyLine));
  EXPECT_EQ(shown(), (std::vector<int>{6, 7, 8, 9}));
  // Pointer lines move the view at once.
  EXPECT_TRUE(log().ScrollDown(kScrollPointerLine));
  EXPECT_EQ(shown(), (std::vector<int>{7, 8, 9, 10}));
  // The view moved down but the cursor stayed in its slot, and so now marks another entry.
  EXPECT_EQ(log().window->cursor, 0);
}

TEST_F(BacklogTest, PagingUpMovesTheViewThenTheCursor) {
  add(10);
  log().OpenWindow(false);
  // Starting two entries from the top makes the page step larger than the room left, so the view
  // has to stop at 0.
  ASSERT_TRUE(log().ScrollTo(2));
  EXPECT_TRUE(log().ScrollUp(kScrollPage));
  EXPECT_EQ(log().window->view, 0u);
  EXPECT_TRUE(services_.sounds.empty());
  // At the oldest entry a page moves the cursor up to three slots.
  EXPECT_FALSE(log().ScrollUp(kScrollPage));
  // The cursor was still in slot 3, so one page step takes it to slot 0 with a single sound.
  EXPECT_EQ(log().window->cursor, 0);
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se004"});
  EXPECT_FALSE(log().ScrollUp(kScrollPage));
  // With view and cursor both at the top, another page up changes nothing and stays silent.
  EXPECT_EQ(services_.sounds.size(), 1u);
}

TEST_F(BacklogTest, HomeThenEndReturnsToTheNewestPage) {
  add(10);
  log().OpenWindow(false);
  backlog_input_t home = input();
  home.home = true;
  frame(home);
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(log().window->cursor, 0);
  // A frame without keys separates the two presses, so End arrives as a new press and not during a
  // held Home.
  frame(input());
  backlog_input_t end = input();
  end.end = true;
  frame(end);
  EXPECT_EQ(shown(), (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(log().window->cursor, 3);
  EXPECT_EQ(services_.sounds, (std::vector<std::string>{"se004", "se004"}));
  EXPECT_TRUE(log().IsWindowOpen());
}

TEST_F(BacklogTest, DownOnTheNewestEntryCloses) {
  add(10);
  wait_for_message();
  log().OpenWindow(false);
  // The cursor opens on the newest entry, so a single Down has nowhere left to go and closes the
  // window.
  backlog_input_t down = input();
  down.down = true;
  bool consumed = false;
  double step = 1.0 / 60;
  log().HandleInput(down, step, consumed);
  EXPECT_FALSE(log().IsWindowOpen());
  EXPECT_TRUE(consumed);
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se002"});
  // The longer wheel cooldown stops leftover wheel movement from reopening the window at once.
  EXPECT_DOUBLE_EQ(Scenario().wheel_cooldown, 0.5);
  EXPECT_DOUBLE_EQ(Scenario().input_cooldown, 0.2);
}

TEST_F(BacklogTest, AHeldKeyRepeatsAfterTheDelay) {
  add(10);
  log().OpenWindow(false);
  backlog_input_t up = input();
  up.up = true;
  up.repeat_delay = 0.5;
  up.repeat_interval = 0.1;
  // The cursor goes from 3 to 2 on this first frame. Two more frames of 0.25 make up the 0.5 delay
  // and move it to 1; after that 0.05 is short of the 0.1 interval, and the next 0.1 completes it.
  frame(up, 0.25);  // fires at once
  frame(up, 0.25);
  EXPECT_EQ(log().window->cursor, 2);
  frame(up, 0.25);  // the delay has run out
  EXPECT_EQ(log().window->cursor, 1);
  frame(up, 0.05);
  EXPECT_EQ(log().window->cursor, 1);
  frame(up, 0.1);
  EXPECT_EQ(log().window->cursor, 0);
}

TEST_F(BacklogTest, TheWheelOpensWhileAMessageWaitsButNotRightAfterClosing) {
  add(5);
  Scenario().wheel_total = 200;
  frame(input());
  EXPECT_FALSE(log().IsWindowOpen()) << "no message waits";

  wait_for_message();
  backlog_input_t no_wheel = input();
  no_wheel.wheel_threshold = 0;  // a mouse without a wheel
  // The total is set again so that the zero threshold is the one thing that can keep the window
  // closed here.
  Scenario().wheel_total = 200;
  frame(no_wheel);
  EXPECT_FALSE(log().IsWindowOpen());
  frame(input());
  ASSERT_TRUE(log().IsWindowOpen());
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se001"});
  // Opening uses up the wheel movement and leaves the total at its rest value, so the same turn
  // does not also scroll.
  EXPECT_EQ(Scenario().wheel_total, kWheelRest);

  // Scrolling down past the newest entry closes; the wheel cannot open it
  // again for half a second.
  frame(input());
  Scenario().wheel_total = -200;
  frame(input());
  EXPECT_FALSE(log().IsWindowOpen());
  Scenario().wheel_total = 200;
  frame(input());
  EXPECT_FALSE(log().IsWindowOpen());
  // Clearing the cooldown by hand stands in for the half second passing. The total is not set
  // again, so the turn made during the cooldown is still there and opens the window.
  Scenario().wheel_cooldown = 0;
  frame(input());
  EXPECT_TRUE(log().IsWindowOpen());
}

TEST_F(BacklogTest, WhileOpenTheSceneStandsStill) {
  add(5);
  log().OpenWindow(false);
  bool consumed = false;
  double step = 1.0 / 60;
  log().HandleInput(input(), step, consumed);
  // The step is passed by reference and shrunk to almost nothing. It stays above zero, so code
  // dividing by it does not meet a zero.
  EXPECT_GT(step, 0.0);
  EXPECT_LT(step, 1e-300);
}

TEST_F(BacklogTest, DraggingTheThumbToTheBottomShowsTheNewestPage) {
  add(20);
  log().OpenWindow(true);
  const BacklogScrollBar& bar = log().window->bar;
  ASSERT_TRUE(bar.shown);
  backlog_input_t press = input();
  // The press lands four pixels inside the thumb, because a press on the track would page instead
  // of starting a drag.
  press.pointer = {bar.thumb_hit.left + 4, bar.ThumbTop() + 4};
  press.left_pushed = press.left_held = true;
  frame(press);
  ASSERT_NE(bar.drag_start, kNoValue);
  backlog_input_t drag = press;
  drag.left_pushed = false;
  drag.pointer.y = 719;
  frame(drag);
  // Twenty entries less four slots make 16 the last view position, reached with the pointer on the
  // scene's lowest row, 719.
  EXPECT_EQ(log().window->view, 16u);
  EXPECT_EQ(shown(), (std::vector<int>{17, 18, 19, 20}));
  // Far beside the thumb the drag lets the view go back.
  drag.pointer.x -= 1000;
  frame(drag);
  // The view returns to 0, where it stood when the drag began, yet the drag is not over until the
  // button is released.
  EXPECT_EQ(log().window->view, 0u);
  backlog_input_t release;
  release.pointer = drag.pointer;
  frame(release);
  EXPECT_EQ(bar.drag_start, kNoValue);
}

TEST_F(BacklogTest, PressesOnTheButtonsAndTheTrack) {
  add(20);
  log().OpenWindow(false);
  BacklogWindow& w = *log().window;
  backlog_input_t press = input();
  press.left_pushed = press.left_held = true;
  press.pointer = {w.up.hit.left + 2, w.up.hit.top + 2};
  frame(press);
  // The newest page is at view 16, so one step up gives 15.
  EXPECT_EQ(w.view, 15u) << "the up button moves the view one entry";
  // Releasing the button between the presses makes the next one count as new.
  frame(input());
  press.pointer = {w.bar.track_hit.left + 2, w.bar.track_start + 2};
  frame(press);
  // A page moves three entries, from 15 to 12, so one of the four visible entries stays on screen.
  EXPECT_EQ(w.view, 12u) << "the track above the thumb pages up";
  EXPECT_TRUE(services_.sounds.empty());
}

TEST_F(BacklogTest, PointingMovesTheCursorAndAPressReplays) {
  add(10);
  log().OpenWindow(false);
  const int32_t h4 = 720 / 4;
  backlog_input_t point = input();
  // Slots are 180 pixels high, so y = 2 * 180 + 10 = 370 falls in slot 2. Moving there from slot 3
  // plays one cursor sound.
  point.pointer = {400, 2 * h4 + 10};
  frame(point);
  EXPECT_EQ(log().window->cursor, 2);
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se004"});
  // The scroll bar's zone is not a slot.
  EXPECT_EQ(log().SlotAt(1280 - 100, 10), -1);
  EXPECT_EQ(log().SlotAt(10, 10), 0);
}

TEST_F(BacklogTest, ClosingFadesOnlyWithEffects) {
  add(5);
  log().OpenWindow(false);
  log().CloseWindow();
  ASSERT_TRUE(log().window);
  // Closing starts a fade and keeps the window object, so a window that exists is not necessarily
  // open.
  EXPECT_DOUBLE_EQ(log().window->fade_time, 0.2);
  log().Draw();
  EXPECT_TRUE(log().window) << "still fading";
  double step = 0.2;
  bool consumed = false;
  // A step of 0.2 uses up the whole fade time, but the window is removed by the Draw that follows,
  // not by the input call.
  log().HandleInput(input(), step, consumed);
  log().Draw();
  EXPECT_FALSE(log().window);

  AppSettings.AdvEffectEnable = 0;
  log().OpenWindow(false);
  log().CloseWindow();
  // Without effects there is no fade to wait for, so the first Draw after closing removes the
  // window.
  log().Draw();
  EXPECT_FALSE(log().window);
}

TEST_F(BacklogTest, OpeningHidesTheWindowsAndClosingShowsThemAgain) {
  add(2);
  // Window 0 is visible and window 1 is left at 0, to show that closing brings back what opening
  // hid and does not reveal the rest.
  MessageWindows()[0].visibility = 2;
  log().OpenWindow(false);
  EXPECT_NE(MessageWindows()[0].visibility, 2);
  EXPECT_EQ(MessageWindows()[1].visibility, 0);
  log().CloseWindow();
  // The message window returns as soon as CloseWindow is called, without waiting for the backlog's
  // fade to finish.
  EXPECT_EQ(MessageWindows()[0].visibility, 2);
  EXPECT_EQ(MessageWindows()[1].visibility, 0);
}

}  // namespace backlog_test
