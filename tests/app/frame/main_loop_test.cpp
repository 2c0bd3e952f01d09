/*
 * Drives the frame loop with fakes in place of the window, the device and the clock. FrameTest
 * points world at its own fake_world_t and installs FakeServices, whose entries answer from that
 * struct and note calls in it. A test sets the answers and the global frame flags, creates probe_t
 * processes, feeds the clock and runs a frame or one part of it. It then compares what the probes
 * recorded with what the world saw. Services, hooks, participants, flags and the process stack are
 * global, so each test sets them up afresh and clears or restores them at its end.
 */
#include "app/frame/main_loop.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_globals.h"
#include "app/frame/frame_participants.h"
#include "app/frame/process.h"
#include "app/hooks/disguise_hooks.h"
#include "app/hooks/scenario_hooks.h"
#include "app/hooks/toplevel_menu_hooks.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/virtual_keys.h"

namespace main_loop_test {

// What the fake services saw, and what they answer.
struct fake_world_t {
  std::deque<double> readings;  // the clock's answers, in order; the last repeats
  std::vector<uint32_t> sleeps;
  // What the cooperative-level test answers; a failure code here is how a test makes the device
  // lost or in need of a reset.
  HRESULT cooperative = S_OK;
  HRESULT present_result = S_OK;
  bool script_loaded = true;
  bool movie = false;
  bool disguise = false;
  bool disguise_present = true;
  bool toplevel_menu = false;
  // These buttons read as pushed in each frame until the test changes the list; nothing releases
  // them.
  std::vector<uint32_t> pushed_buttons;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> posted;
  std::vector<bool> switches;  // target full screen
  std::vector<bool> dialog_modes;
  std::vector<uint32_t> clears;
  int begin_scenes = 0, end_scenes = 0, presents = 0, resets = 0, polls = 0;
  double input_clock = 0;
  std::vector<std::string> journal;  // participants and scene steps, in order
};
// The fakes capture nothing and reach the running test's data through this pointer. It is null
// outside a test, so no fake may be called before SetUp or after TearDown.
fake_world_t* world = nullptr;

// The last reading is never removed, so {1.02, 1.04} answers 1.02, 1.04, 1.04 and so on. The list
// must not be empty: a test calls Clock, or fills readings itself, before it runs a frame.
double fake_clock() {
  const double now = world->readings.front();
  if (world->readings.size() > 1) world->readings.pop_front();
  return now;
}

frame_services_t FakeServices() {
  frame_services_t s{};
  s.read_clock = fake_clock;
  s.sleep_ms = [](uint32_t ms) { world->sleeps.push_back(ms); };
  // Fixed answers: the tests here vary the state of the device through cooperative and
  // present_result only.
  s.device_ready = [] { return true; };
  s.window_minimised_or_hidden = [] { return false; };
  s.test_cooperative_level = [] { return world->cooperative; };
  // The comma notes the call first and then yields S_OK as the result; several entries below use
  // the same form.
  s.begin_scene = [] { return ++world->begin_scenes, S_OK; };
  s.end_scene = [] { return ++world->end_scenes, S_OK; };
  s.clear_target = [](uint32_t argb) { return world->clears.push_back(argb), S_OK; };
  s.present = [] { return ++world->presents, world->present_result; };
  s.reset_device = [] { return ++world->resets, S_OK; };
  s.switch_display_mode = [](bool full) { return world->switches.push_back(full), true; };
  s.windowed_style = [] { return true; };
  s.advance_input_clock = [](double step) { world->input_clock += step; };
  s.poll_input = [] { ++world->polls; };
  s.pad_button_pushed = [](uint32_t button) {
    for (uint32_t b : world->pushed_buttons) {
      if (b == button) return true;
    }
    return false;
  };
  s.post_to_main_window = [](UINT m, WPARAM w, LPARAM l) { world->posted.emplace_back(m, w, l); };
  s.movie_playing = [] { return world->movie; };
  s.set_dialog_box_mode = [](bool on) { return world->dialog_modes.push_back(on), S_OK; };
  return s;
}

// What the disguise, the top-level menus and the scenario serve the frame.
void InstallFakeProviders() {
  // Each table is emptied before it is filled, so a hook left by earlier code cannot answer in
  // these tests.
  DisguiseHooks() = {};
  DisguiseHooks().active = [] { return world->disguise; };
  DisguiseHooks().allows_present = [] { return world->disguise_present; };
  TopLevelMenuHooks() = {};
  TopLevelMenuHooks().any_open = [] { return world->toplevel_menu; };
  ScenarioHooks() = {};
  ScenarioHooks().script_loaded = [] { return world->script_loaded; };
}

// A process that records its updates and draws and can run a callback.
class probe_t : public CProcess {
 public:
  // The CProcess constructor puts the probe on the process stack, which is why the tests only
  // write new and push nothing themselves; the probe made last is the top. The answer is what
  // Update returns.
  explicit probe_t(const char* name, bool answer = true) : CProcess(name), answer_(answer) {}
  bool Update(double step) override {
    steps.push_back(step);
    const bool answer = answer_;  // the action may delete this process
    if (on_update) {
      // The action moves to a local so that it outlives a probe it deletes, and the member is
      // emptied so that it runs in one update only. No member may be touched after the call.
      auto action = std::move(on_update);
      on_update = nullptr;
      action();
    }
    return answer;
  }
  bool Draw() override { return ++draws, true; }
  std::vector<double> steps;
  int draws = 0;
  std::function<void()> on_update;

 private:
  bool answer_;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = FrameServices;
    saved_participants_ = FrameParticipants;
    // World is set before the fakes are installed, since they read through it.
    world = &world_;
    FrameServices = FakeServices();
    InstallFakeProviders();
    FrameParticipants.clear();
    ResetFrameState();
    ResetAppGlobals();
  }
  void TearDown() override {
    // Processes leave first, while the fake services and the world are still in place; world is
    // cleared last for the same reason.
    CProcess::PopAll();
    FrameServices = saved_;
    DisguiseHooks() = {};
    TopLevelMenuHooks() = {};
    ScenarioHooks() = {};
    FrameParticipants = saved_participants_;
    ResetFrameState();
    world = nullptr;
  }
  // Replaces the readings still left instead of adding to them.
  void Clock(std::initializer_list<double> readings) { world_.readings.assign(readings); }

  fake_world_t world_;
  frame_services_t saved_{};
  frame_participants_t saved_participants_;
};

struct step_case_t {
  const char* label;
  double last;                   // LastClockReading before
  std::vector<double> readings;  // the clock's answers
  bool suspended;
  int32_t active;
  // Expected step in seconds, and below it the number of sleep calls, not their length.
  double expected;
  size_t sleeps;
};

// The step is the reading less LastClockReading, where 0 stands for no reading yet. In the short
// case 1.000244140625 - 1.0 is too little, so it sleeps once and reads 1.001953125; the result,
// 0.001953125, is still measured from 1.0 and not from the first reading.
TEST_F(FrameTest, MeasuredStepsAreClampedAndShortOnesSleepOnce) {
  const step_case_t cases[] = {
      {"first frame", 0, {5.0}, false, 1, 0, 1},
      {"ordinary", 1.0, {1.015625}, false, 1, 0.015625, 0},
      {"stalled frame clamped", 1.0, {1.2}, false, 1, kMaxFrameStep, 0},
      {"short frame sleeps and measures again", 1.0, {1.000244140625, 1.001953125}, false, 1, 0.001953125, 1},
      {"still short after the sleep: raised to the minimum",
       1.0,
       {1.000244140625, 1.00048828125},
       false,
       1,
       kMinFrameStep,
       1},
      {"suspended", 1.0, {1.5}, true, 1, 0, 1},
      {"inactive window", 1.0, {1.5}, false, 0, 0, 1},
  };
  for (const step_case_t& c : cases) {
    SCOPED_TRACE(c.label);
    world_.sleeps.clear();
    world_.readings.assign(c.readings.begin(), c.readings.end());
    LastClockReading = c.last;
    WindowActive = c.active;
    EXPECT_DOUBLE_EQ(MeasureFrameStep(c.suspended), c.expected);
    EXPECT_EQ(world_.sleeps.size(), c.sleeps);
    // The last reading is stored even when the step is 0, so time spent suspended or inactive does
    // not come back as one long step afterwards.
    EXPECT_DOUBLE_EQ(LastClockReading, c.readings.back());
  }
}

TEST_F(FrameTest, ZeroStepFromTheLoopBecomesTheSmallestPositiveDouble) {
  auto* p = new probe_t("Game");
  Clock({2.0});
  UpdateAndDrawFrame(true);  // first frame: no reading yet
  ASSERT_EQ(p->steps.size(), 1u);
  // DBL_MIN keeps the step above zero, which tells a running frame with nothing to measure from a
  // stopped one, whose step is exactly 0.0.
  EXPECT_EQ(p->steps[0], DBL_MIN);
  // Frames of the window procedure always run with 0.
  Clock({2.05});
  UpdateAndDrawFrame(false);
  EXPECT_EQ(p->steps.back(), 0.0);
  EXPECT_EQ(world_.polls, 1);  // only the loop's frame polls
}

TEST_F(FrameTest, SuspensionAndDialogModeZeroTheStep) {
  auto* p = new probe_t("Game");
  // A last reading is set and the clock moves 0.05 s per frame, so the zeros come from the two
  // flags and not from a missing measurement. They also stay 0.0 instead of becoming DBL_MIN.
  LastClockReading = 1.0;
  Clock({1.05});
  DialogBoxMode = 1;
  UpdateAndDrawFrame(true);
  DialogBoxMode = 0;
  FrameSuspended = 1;
  Clock({1.1});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(p->steps, (std::vector<double>{0.0, 0.0}));
}

TEST_F(FrameTest, SingleStepRunsOneThirtiethAndFreezesAgain) {
  auto* p = new probe_t("Game");
  LastClockReading = 1.0;
  // Pause, then Space: the window procedure clears suspension and sets the step flag.
  SingleStep = 1;
  FrameSuspended = 0;
  // The clock moved 0.02 s, but a single step ignores it and uses the fixed kSingleStepFrame.
  Clock({1.02});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(p->steps, std::vector<double>{kSingleStepFrame});
  EXPECT_EQ(FrameSuspended, 1);
  EXPECT_EQ(SingleStep, 0);
  // The step flag has been used up and suspension is back, so another 0.02 s on the clock gives
  // the process 0.0.
  Clock({1.04});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(p->steps.back(), 0.0);
}

TEST_F(FrameTest, SystemMenuRule) {
  struct case_t {
    const char* label;
    bool menu_answer;
    bool menu_on_top;
    bool below_enabled;
    // Expected numbers of updates from one pass over the stack.
    size_t menu_updates, game_updates, bottom_updates;
  };
  const case_t cases[] = {
      {"menu on top answers true: the one below runs too", true, true, true, 1, 1, 0},
      {"menu answers false: nothing else runs", false, true, true, 1, 0, 0},
      {"the one below has its update flag clear", true, true, false, 1, 0, 0},
      {"menu under the top: the top is not updated", true, false, true, 1, 0, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    auto* bottom = new probe_t("Bottom");
    probe_t* game;
    probe_t* menu;
    // The order of creation decides the order on the stack: the one made last is the top.
    if (c.menu_on_top) {
      game = new probe_t("Game");
      menu = new probe_t("SystemMenu", c.menu_answer);
    } else {
      menu = new probe_t("SystemMenu", c.menu_answer);
      game = new probe_t("Game");
    }
    game->SetUpdateEnabled(c.below_enabled);
    menu->SetUpdateEnabled(false);  // ignored for the menu
    // The name passed is that of the top: "SystemMenu" in the first three cases and "Game" in the
    // last, where the menu is still the one updated.
    UpdateProcessStack(0.02, CProcess::Top()->GetName().c_str());
    EXPECT_EQ(menu->steps.size(), c.menu_updates);
    EXPECT_EQ(game->steps.size(), c.game_updates);
    // This probe lies below both others and is never updated: the pass goes at most one process
    // past the menu.
    EXPECT_EQ(bottom->steps.size(), c.bottom_updates);
    // Empties the stack for the next case; the probe pointers must not be used after this.
    CProcess::PopAll();
  }
}

TEST_F(FrameTest, ATopThatReplacesItselfIsFollowedByZeroStepUpdates) {
  auto* first = new probe_t("Title");
  probe_t* second = nullptr;
  probe_t* third = nullptr;
  // Title puts Script on top during its own update, and Script does the same with Camp. The frame
  // keeps updating as long as a new top appears.
  first->on_update = [&] {
    second = new probe_t("Script");
    second->on_update = [&] { third = new probe_t("Camp"); };
  };
  LastClockReading = 1.0;
  Clock({1.03125});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(first->steps, std::vector<double>{0.03125});
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  // Title has already received the frame's 0.03125 s, so the later tops get 0.0 and the time is
  // not spent twice. Only the final top, Camp, is drawn.
  EXPECT_EQ(second->steps, std::vector<double>{0.0});
  EXPECT_EQ(third->steps, std::vector<double>{0.0});
  EXPECT_EQ(first->draws + second->draws, 0);
  EXPECT_EQ(third->draws, 1);
}

TEST_F(FrameTest, ATopThatLeavesGivesTheOneBelowAZeroStepUpdate) {
  auto* below = new probe_t("Script");
  auto* top = new probe_t("Title");
  // The top may be deleted inside its own update, so the checks below read only the process under
  // it.
  top->on_update = [top] { top->Release(); };
  LastClockReading = 1.0;
  Clock({1.03});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(below->steps, std::vector<double>{0.0});
  EXPECT_EQ(below->draws, 1);
}

TEST_F(FrameTest, DrawingNeedsALoadedScriptAndTheDrawFlag) {
  auto* p = new probe_t("Game");
  world_.script_loaded = false;
  Clock({1.0});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(p->draws, 0);
  // With no script loaded the target is cleared to opaque black in place of drawing, and the frame
  // is still presented.
  EXPECT_EQ(world_.clears, std::vector<uint32_t>{0xFF000000u});
  EXPECT_EQ(world_.presents, 1);

  world_.script_loaded = true;
  p->SetDrawEnabled(false);
  UpdateAndDrawFrame(true);
  EXPECT_EQ(p->draws, 0);
  EXPECT_EQ(world_.clears.size(), 1u);  // nothing drawn and nothing cleared
  p->SetDrawEnabled(true);
  UpdateAndDrawFrame(true);
  EXPECT_EQ(p->draws, 1);
  // All three frames were presented, though only the last drew a process.
  EXPECT_EQ(world_.presents, 3);
}

TEST_F(FrameTest, DrawSkipEndsTheSceneWithoutPresentingAndRepeatRunsTheBodyAgain) {
  auto* p = new probe_t("Game");
  // Sets both flags in the first update only, because a probe's action runs once; the second pass
  // therefore leaves them clear and the repetition ends.
  p->on_update = [] { RepeatFrame = DrawSkip = 1; };
  LastClockReading = 1.0;
  Clock({1.02, 1.04});
  RunFrame(true);
  // The first pass updates, begins and ends its scene, but neither draws nor presents. The second
  // does all of it: two updates and two scenes, yet one draw and one present.
  EXPECT_EQ(p->steps.size(), 2u);
  EXPECT_EQ(p->draws, 1);
  EXPECT_EQ(world_.begin_scenes, 2);
  EXPECT_EQ(world_.end_scenes, 2);
  EXPECT_EQ(world_.presents, 1);
  EXPECT_EQ(RepeatFrame, 0);
  EXPECT_EQ(DrawSkip, 0);
}

TEST_F(FrameTest, DisguiseDecidesThePresentAndSuspendsFrames) {
  new probe_t("Game");
  world_.disguise = true;
  world_.disguise_present = false;
  Clock({1.0});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(FrameSuspended, 1);
  // The scene that was begun is still ended when the disguise forbids the present.
  EXPECT_EQ(world_.end_scenes, 1);
  EXPECT_EQ(world_.presents, 0);
}

TEST_F(FrameTest, PresentFailures) {
  new probe_t("Game");
  Clock({1.0});
  // An internal driver error at the present leads to a device reset in the same frame.
  world_.present_result = D3DERR_DRIVERINTERNALERROR;
  UpdateAndDrawFrame(true);
  EXPECT_EQ(world_.resets, 1);
  world_.present_result = D3DERR_DEVICELOST;
  UpdateAndDrawFrame(true);
  EXPECT_EQ(world_.resets, 1);  // logged only
}

TEST_F(FrameTest, LostDeviceSkipsTheFrame) {
  auto* p = new probe_t("Game");
  world_.cooperative = D3DERR_DEVICELOST;
  // A switch is requested as well, to show that a lost device ends the frame before the switch is
  // tried. The request stays pending for a later frame.
  PendingDisplaySwitch = 1;
  Clock({1.0});
  UpdateAndDrawFrame(true);
  EXPECT_TRUE(p->steps.empty());
  EXPECT_EQ(world_.begin_scenes, 0);
  EXPECT_TRUE(world_.switches.empty());
  EXPECT_EQ(PendingDisplaySwitch, 1);
}

TEST_F(FrameTest, PendingSwitchTriesTheOtherModeAndReportsIt) {
  struct case_t {
    int32_t pending;
    HRESULT cooperative;
    bool expect_full_screen;
    bool expect_report;
  };
  // A request of -1 leads to full screen and 1 to windowed, each followed by a report. The last
  // case has no request: the device needs a reset, so the current windowed mode is set again and
  // nothing is posted.
  const case_t cases[] = {
      {-1, S_OK, true, true},
      {1, S_OK, false, true},
      {0, D3DERR_DEVICENOTRESET, false, false},  // windowed now: stays windowed
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.pending);
    world_.switches.clear();
    world_.posted.clear();
    PendingDisplaySwitch = c.pending;
    world_.cooperative = c.cooperative;
    auto* p = new probe_t("Game");
    Clock({1.0});
    UpdateAndDrawFrame(true);
    EXPECT_EQ(world_.switches, std::vector<bool>{c.expect_full_screen});
    EXPECT_EQ(PendingDisplaySwitch, 0);
    // The message carries the mode that was tried in its LPARAM: 1 for full screen, 0 for
    // windowed.
    const auto report =
        std::make_tuple(kMessageDisplaySwitchFailed, WPARAM{0}, LPARAM{c.expect_full_screen ? 1 : 0});
    EXPECT_EQ(world_.posted.size(), c.expect_report ? 1u : 0u);
    if (c.expect_report && !world_.posted.empty()) {
      EXPECT_EQ(world_.posted[0], report);
    }
    EXPECT_EQ(p->steps.size(), 1u);  // the frame goes on
    CProcess::PopAll();
  }
}

TEST_F(FrameTest, PadButtonNineAsksForTheSystemMenu) {
  world_.pushed_buttons = {9};
  Clock({1.0});
  UpdateAndDrawFrame(true);
  ASSERT_EQ(world_.posted.size(), 1u);
  // The frame does not open the menu itself; it posts the command to the main window.
  EXPECT_EQ(world_.posted[0], std::make_tuple(UINT{WM_COMMAND}, WPARAM{kCommandSystemMenu}, LPARAM{0}));
}

TEST_F(FrameTest, WhileAMoviePlaysPadButtonsBecomeOneEnterAndNothingIsDrawn) {
  auto* p = new probe_t("Game");
  world_.movie = true;
  // Two buttons are pushed at once, yet a single Enter must be posted.
  world_.pushed_buttons = {2, 3};
  PadActive = 1;
  LastClockReading = 1.0;
  Clock({1.03125});
  UpdateAndDrawFrame(true);
  ASSERT_EQ(world_.posted.size(), 1u);
  EXPECT_EQ(world_.posted[0], std::make_tuple(UINT{WM_KEYDOWN}, static_cast<WPARAM>(VK_RETURN), LPARAM{0}));
  // The input clock still advances by the measured step, although no process is updated.
  EXPECT_EQ(world_.input_clock, 0.03125);
  EXPECT_TRUE(p->steps.empty());
  EXPECT_EQ(world_.begin_scenes, 0);
  EXPECT_EQ(world_.presents, 0);
  // Dialog-box mode was entered and left at once.
  EXPECT_EQ(world_.dialog_modes, (std::vector<bool>{true, false}));
  EXPECT_EQ(DialogBoxMode, 0);
  EXPECT_EQ(world_.sleeps.back(), 0u);

  // Buttons 2 and 3 still read as pushed, so it is PadActive alone that stops the Enter.
  PadActive = 0;  // without a pad nothing is posted
  world_.posted.clear();
  UpdateAndDrawFrame(true);
  EXPECT_TRUE(world_.posted.empty());
}

TEST_F(FrameTest, NestedDialogBoxModeActsOnlyAtTheOuterCalls) {
  // The result tells which call acted: S_OK for the outermost pair, 1 for the calls nested inside
  // it. The mode therefore outlasts the first leave and ends with the second, and the service is
  // called just twice.
  EXPECT_EQ(EnableDialogBox(true), S_OK);
  EXPECT_EQ(EnableDialogBox(true), 1);
  EXPECT_EQ(DialogBoxMode, 1);
  EXPECT_EQ(FrameSuspended, 1);
  EXPECT_EQ(EnableDialogBox(false), 1);
  EXPECT_EQ(DialogBoxMode, 1);
  EXPECT_EQ(EnableDialogBox(false), S_OK);
  EXPECT_EQ(DialogBoxMode, 0);
  EXPECT_EQ(FrameSuspended, 0);
  EXPECT_EQ(world_.dialog_modes, (std::vector<bool>{true, false}));

  // With a disguise up, leaving keeps frames suspended.
  world_.disguise = true;
  EnableDialogBox(true);
  EnableDialogBox(false);
  EXPECT_EQ(FrameSuspended, 1);
}

// The base class registers the object when it is made and takes it out when it is destroyed, so
// the probe calls neither step itself. Its name goes into the journal before on_draw runs, and
// unlike a probe_t action, on_draw stays set for later runs.
class overlay_probe_t : public plovik::camp::has_toplevel_draw_t {
 public:
  explicit overlay_probe_t(std::vector<std::string>* journal, const char* name)
      : journal_(journal), name_(name) {}
  void on_toplevel_draw() override {
    journal_->push_back(name_);
    if (on_draw) on_draw();
  }
  std::function<void()> on_draw;

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

TEST_F(FrameTest, TopLevelDrawCallbacksRunInOrderAndSurviveRemovalDuringARun) {
  // Counts are compared with this starting value, so entries registered elsewhere do not upset
  // them.
  const size_t before = TopLevelDrawCallbackCount();
  std::vector<std::string> journal;
  {
    overlay_probe_t a(&journal, "a");
    auto b = std::make_unique<overlay_probe_t>(&journal, "b");
    overlay_probe_t c(&journal, "c");
    a.on_draw = [&b] { b.reset(); };  // b leaves while the list is walked
    RunTopLevelDrawCallbacks();
    // b was destroyed by a's callback before its turn came: it is passed over, and the walk still
    // reaches c.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(TopLevelDrawCallbackCount(), before + 2);  // b's entry unlinked by the run

    world_.toplevel_menu = true;  // a system menu or message box is open
    RunTopLevelDrawCallbacks();
    // Still the two entries of the first run: no callback is called while a top-level menu is
    // open.
    EXPECT_EQ(journal.size(), 2u);
    world_.toplevel_menu = false;
    EXPECT_FALSE(RemoveTopLevelDrawCallback(nullptr));
  }
  // a and c have ended with the block. One more run comes before the count, since a run is what
  // unlinks the entries of owners that have gone.
  RunTopLevelDrawCallbacks();
  EXPECT_EQ(TopLevelDrawCallbackCount(), before);
}

TEST_F(FrameTest, ParticipantsRunByRankAroundTheSceneAndANameIsReplaced) {
  // Added out of order, the way wiring files of several subsystems would.
  FrameParticipants.add_advance(30, "c", [](double) { world->journal.push_back("advance c"); });
  // The step is checked here because the clock moves from 1.0 to 1.02, so participants must be
  // given a positive one.
  FrameParticipants.add_advance(10, "a", [](double step) {
    world->journal.push_back(step > 0 ? "advance a" : "advance a without a step");
  });
  FrameParticipants.add_advance(20, "b", [](double) { world->journal.push_back("advance b"); });
  // Has the same rank as b; equal ranks keep the order in which they were added.
  FrameParticipants.add_advance(20, "b2", [](double) { world->journal.push_back("advance b2"); });
  FrameParticipants.add_draw(2, "y", [] { world->journal.push_back("draw y"); });
  FrameParticipants.add_draw(1, "x", [] { world->journal.push_back("draw x"); });
  FrameParticipants.add_draw(9, "old", [] { world->journal.push_back("draw old"); });
  FrameParticipants.add_draw(0, "old", [] { world->journal.push_back("draw new"); });  // replaces, moves
  // These stand in for the counting fakes, so that scene steps and participants share one journal
  // and their order can be compared. TearDown restores the services.
  FrameServices.begin_scene = [] { return world->journal.push_back("begin"), S_OK; };
  FrameServices.clear_target = [](uint32_t) { return world->journal.push_back("clear"), S_OK; };
  FrameServices.end_scene = [] { return world->journal.push_back("end"), S_OK; };
  // Without a script the frame clears the target, which shows that the draw participants run after
  // the clear and before the scene ends.
  world_.script_loaded = false;
  LastClockReading = 1.0;
  Clock({1.02});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(world_.journal,
            (std::vector<std::string>{"advance a", "advance b", "advance b2", "advance c", "begin", "clear",
                                      "draw new", "draw x", "draw y", "end"}));

  // A skipped draw still advances them all.
  world_.journal.clear();
  // With the draw skipped, the clear and the draw participants drop out, while the scene is still
  // begun and ended.
  DrawSkip = 1;
  Clock({1.04});
  UpdateAndDrawFrame(true);
  EXPECT_EQ(world_.journal,
            (std::vector<std::string>{"advance a", "advance b", "advance b2", "advance c", "begin", "end"}));
}

}  // namespace
