// The system flags: every number's set, reset and read, the flags that act
// on engine state, and numbers outside the table.
#include "script/host/system_flags.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "script/choice_services.h"
#include "script/message/message_window.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene_services.h"
#include "script/system_layer_services.h"

namespace system_flags_test {

// One object serves as both the window and the choice services, so the two sides see the same
// backlog. Closing clears the open state and counts, which lets a test tell one close from two.
class flag_services_t : public message_window_services_t, public choice_services_t {
 public:
  bool BacklogOpen() override { return backlog_open; }
  void CloseBacklog() override {
    backlog_open = false;
    ++closes;
  }
  bool ListMenusInactive() override { return true; }
  void RefreshWindowButtons() override {}
  bool backlog_open = false;
  int closes = 0;
};

class SystemFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    Scenario() = ScenarioRunState{};
    SystemFlagTable() = system_flag_table_t{};
    SceneState() = scene_state_t{};
    RepeatFrame = 0;
    kept_settings_ = AppSettings;
    kept_account_ = UserAccount;
    // Flags 9, 10 and 15 read these three settings, so the settings are zeroed for the flags to
    // start out false.
    AppSettings.AdvEffectEnable = 0;
    AppSettings.MovieSkip = 0;
    AppSettings.MsgSkipLowCancel = 0;
    AppSettings.MsgSkipUnseen = 1;  // skipping is never held back by unread text
    // The services member is registered by address, so TearDown has to withdraw it before the
    // fixture object goes away.
    SetMessageWindowServices(&services);
    SetChoiceServices(&services);
  }
  void TearDown() override {
    SetMessageWindowServices(nullptr);
    SetChoiceServices(nullptr);
    AppSettings = kept_settings_;
    UserAccount = kept_account_;
    Scenario() = ScenarioRunState{};
    SystemFlagTable() = system_flag_table_t{};
    // The clock test installs a hook of its own, which must not stay for later tests.
    SceneHooks().clock = nullptr;
    RepeatFrame = 0;
  }

  flag_services_t services;

 private:
  app_settings_t kept_settings_;
  std::string kept_account_;
};

struct flag_case_t {
  int32_t n;
  bool read_after_set;  // Get after Set(n, true) from a clear state
  bool second_set_old;  // what a second Set(n, true) returns
  // Get after Set(n, true) has been called twice and Reset(n) once.
  bool read_after_reset;
};

// Most flags store what is set and reset to false, and the odd rows show the other rules. Flags 0
// and 2 reset to true, 9 and 10 are left alone by a reset, and 7, 15 and 22 ignore the set. Flags
// 14 and 23 turn on but still return false from a second set, so that result is not their old
// value.
TEST_F(SystemFlags, EveryFlagSetsResetsAndReadsByItsRule) {
  const flag_case_t cases[] = {
      {0, true, true, true},   {1, true, true, false},  {2, true, true, true},     {3, true, true, false},
      {4, true, true, false},  {5, true, true, false},  {6, true, true, false},    {7, false, false, false},
      {8, true, true, false},  {9, true, true, true},   {10, true, true, true},    {11, true, true, false},
      {12, true, true, false}, {13, true, true, false}, {14, true, false, false},  {15, false, false, false},
      {16, true, true, false}, {17, true, true, false}, {18, true, true, false},   {19, true, true, false},
      {20, true, true, false}, {21, true, true, false}, {22, false, false, false}, {23, true, false, false},
      {24, true, true, false}, {25, true, true, false},
  };
  for (const flag_case_t& c : cases) {
    SCOPED_TRACE(c.n);
    // Each number starts from cleared state, because the flags act on shared data: turning on flag
    // 8, for example, cancels a skip request that another flag may have made.
    SetUp();
    EXPECT_FALSE(Script_GetSystemFlag(c.n));
    EXPECT_FALSE(Script_SetSystemFlag(c.n, true));
    EXPECT_EQ(Script_GetSystemFlag(c.n), c.read_after_set);
    EXPECT_EQ(Script_SetSystemFlag(c.n, true), c.second_set_old);
    Script_ResetSystemFlag(c.n);
    EXPECT_EQ(Script_GetSystemFlag(c.n), c.read_after_reset);
    // Setting off reads false again for every flag that stores its value.
    Script_SetSystemFlag(c.n, false);
    EXPECT_FALSE(Script_GetSystemFlag(c.n));
    TearDown();
  }
}

TEST_F(SystemFlags, ResetFromOffTurnsTheAllowingFlagsOn) {
  // The table above resets these flags while they are on, where leaving them alone would look the
  // same. Starting from off shows that the reset really writes true.
  for (int32_t n : {0, 2}) {
    Script_ResetSystemFlag(n);
    EXPECT_TRUE(Script_GetSystemFlag(n)) << n;
  }
}

TEST_F(SystemFlags, NumbersOutsideTheTableReadFalseAndChangeNothing) {
  // Every flag is set first, so the off calls below would leave a visible change if a number
  // outside the table reached an entry.
  for (int32_t n = 0; n < kSystemFlagCount; ++n) Script_SetSystemFlag(n, true);
  const system_flag_table_t before = SystemFlagTable();
  const ScenarioRunState state_before = Scenario();
  // The values -1 and 26 lie directly beside the valid range 0 to 25, and the two extremes would
  // break an index check that computes with the number before comparing it.
  for (int32_t n : {-1, -26, 26, 27, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(Script_SetSystemFlag(n, true));
    EXPECT_FALSE(Script_SetSystemFlag(n, false));
    Script_ResetSystemFlag(n);
    EXPECT_FALSE(Script_GetSystemFlag(n));
  }
  EXPECT_EQ(SystemFlagTable().values, before.values);
  EXPECT_EQ(Scenario().skip_request, state_before.skip_request);
  EXPECT_EQ(Scenario().auto_mode, state_before.auto_mode);
}

TEST_F(SystemFlags, SkipOffFlagAndInputLockCancelTheModes) {
  Scenario().skip_request = true;
  Scenario().auto_mode = true;
  // Forbidding the skip drops a running skip request but leaves auto mode on.
  Script_SetSystemFlag(4, false);
  EXPECT_FALSE(Scenario().skip_request);
  EXPECT_TRUE(Scenario().auto_mode);
  // Asked for again, since the call above cleared it and the lock has to be seen cancelling both
  // modes.
  Scenario().skip_request = true;
  Script_SetSystemFlag(8, true);
  EXPECT_FALSE(Scenario().skip_request);
  EXPECT_FALSE(Scenario().auto_mode);
  EXPECT_TRUE(Scenario().input_locked);
}

// What counts is the value of the flag before the call. While it is on, a set or a reset closes
// the backlog, even when the new value is on as well.
TEST_F(SystemFlags, BacklogFlagClosesAnOpenBacklogOnlyWhileOn) {
  services.backlog_open = true;
  Script_SetSystemFlag(5, true);  // was off: the backlog stays
  EXPECT_EQ(services.closes, 0);
  Script_SetSystemFlag(5, true);  // on: closed first, whatever the new value
  EXPECT_EQ(services.closes, 1);
  // The last close set this to false, so the backlog has to be open again for the reset to have
  // something to close.
  services.backlog_open = true;
  Script_ResetSystemFlag(5);
  EXPECT_EQ(services.closes, 2);
  EXPECT_FALSE(Script_GetSystemFlag(5));
}

TEST_F(SystemFlags, SkipFlagsToggleOnlyWhenTheStateDiffers) {
  ScenarioRunState& state = Scenario();
  // Both are already on, so a set that toggled without looking would turn them off. Calling with
  // true has to change nothing here.
  state.skip_request = state.skip_mode = true;
  EXPECT_FALSE(Script_SetSystemFlag(14, true));
  EXPECT_TRUE(state.skip_mode);
  EXPECT_TRUE(state.skip_request);
  EXPECT_FALSE(Script_SetSystemFlag(23, true));
  EXPECT_TRUE(state.skip_request);
  // Here the states differ, so the toggle happens, and it ends the skip mode together with the
  // request.
  Script_SetSystemFlag(23, false);
  EXPECT_FALSE(state.skip_request);
  EXPECT_FALSE(state.skip_mode);
}

TEST_F(SystemFlags, LockedAndLowCancelFlagsIgnoreSetAndReset) {
  AppSettings.MsgSkipLowCancel = 1;
  // Written directly into the table, because setting flag 7 through the script call has no effect.
  SystemFlagTable().values[7] = 1;  // the system menu's own lock
  EXPECT_FALSE(Script_SetSystemFlag(7, false));
  EXPECT_FALSE(Script_SetSystemFlag(15, false));
  Script_ResetSystemFlag(7);
  Script_ResetSystemFlag(15);
  EXPECT_TRUE(Script_GetSystemFlag(7));
  // Flag 15 has its value in AppSettings and flag 7 in the table; neither a set nor a reset from a
  // script may reach them.
  EXPECT_TRUE(Script_GetSystemFlag(15));
  EXPECT_EQ(AppSettings.MsgSkipLowCancel, 1);
}

TEST_F(SystemFlags, EffectAndMovieFlagsAreTheSettingsAndSurviveReset) {
  Script_SetSystemFlag(9, true);
  Script_SetSystemFlag(10, true);
  EXPECT_EQ(AppSettings.AdvEffectEnable, 1);
  EXPECT_EQ(AppSettings.MovieSkip, 1);
  // For these two a reset is not the same as setting false: the player's settings keep the value
  // 1.
  Script_ResetSystemFlag(9);
  Script_ResetSystemFlag(10);
  EXPECT_EQ(AppSettings.AdvEffectEnable, 1);
  EXPECT_EQ(AppSettings.MovieSkip, 1);
}

TEST_F(SystemFlags, FrameRepeatReturnsTheFrameLoopsSwitch) {
  Script_SetSystemFlag(16, true);
  EXPECT_EQ(RepeatFrame, 1);
  RepeatFrame = 0;  // the frame loop ran the frame again
  // Returns false although the flag was set before, because the old value is read from
  // RepeatFrame, which was cleared in between. This call puts it back to 1, so the next one
  // returns true.
  EXPECT_FALSE(Script_SetSystemFlag(16, true));
  EXPECT_TRUE(Script_SetSystemFlag(16, false));
  EXPECT_EQ(RepeatFrame, 0);
}

TEST_F(SystemFlags, StrictWaitFlagReadsTheWaitStateAndResetEndsIt) {
  // Any wait state other than 0 has to read as true, and -1 checks that negative values count too.
  Scenario().strict_wait_state = -1;
  EXPECT_TRUE(Script_GetSystemFlag(22));
  EXPECT_FALSE(Script_SetSystemFlag(22, false));
  EXPECT_EQ(Scenario().strict_wait_state, -1);
  // Only the reset ends the wait. A set with false returns false and leaves the state at -1.
  Script_ResetSystemFlag(22);
  EXPECT_EQ(Scenario().strict_wait_state, 0);
  EXPECT_FALSE(Script_GetSystemFlag(22));
}

TEST_F(SystemFlags, DualWindowsChangeResetsBothWindows) {
  // Values that differ from the reset state of -1 lines and visibility 0, so that a reset can be
  // seen.
  for (MessageWindow& window : MessageWindows()) {
    window.line_count = 3;
    window.visibility = 2;
  }
  Script_SetSystemFlag(19, false);  // unchanged: the windows stay
  EXPECT_EQ(MessageWindows()[1].line_count, 3);
  // Off to on is a real change, so both windows are emptied, not just the second one.
  Script_SetSystemFlag(19, true);
  for (const MessageWindow& window : MessageWindows()) {
    EXPECT_EQ(window.line_count, -1);
    EXPECT_EQ(window.visibility, 0);
  }
  EXPECT_TRUE(Scenario().dual_windows);
}

TEST_F(SystemFlags, MonotonicSceneClockRestartsWhenTurnedOn) {
  // Static, so the lambda below can read it without a capture.
  static double now = 42.5;
  SceneHooks().clock = [] { return now; };
  // The 3 is a marker. Turning the flag off leaves it alone, while turning it on takes the hook's
  // present time, 42.5, as the new starting point.
  SceneState().last_clock = 3;
  Script_SetSystemFlag(21, false);
  EXPECT_EQ(SceneState().last_clock, 3);
  Script_SetSystemFlag(21, true);
  EXPECT_EQ(SceneState().last_clock, 42.5);
}

TEST_F(SystemFlags, ServicesAndUploadsReadTheSameTable) {
  Script_SetSystemFlag(12, true);
  // Goes through the scene services and has to find what the script call stored.
  EXPECT_TRUE(SceneServices().SystemFlag(12));
  struct upload_case_t {
    int32_t connect;
    const char* account;
    bool flag13;
    bool allowed;
  };
  // An upload needs a network setting other than 0, an account name and flag 13. The first row has
  // all three, and each later row takes away exactly one.
  const upload_case_t cases[] = {
      {1, "x", true, true}, {0, "x", true, false}, {1, "", true, false}, {1, "x", false, false}};
  for (const upload_case_t& c : cases) {
    AppSettings.ConnectNetwork = c.connect;
    UserAccount = c.account;
    Script_SetSystemFlag(13, c.flag13);
    EXPECT_EQ(UploadsAllowed(), c.allowed) << c.connect << c.account << c.flag13;
  }
}

}  // namespace system_flags_test

namespace system_flags_test {

// The message window's SAVE and LOAD buttons ask the default services, which
// read flags 1 and 0; the menus themselves come through the system layer.
TEST_F(SystemFlags, TheButtonsSavingAndLoadingFollowFlagsOneAndZero) {
  system_layer_services_t services;
  // The two flags get opposite values, and then the reverse, so an implementation that mixed them
  // up would fail.
  Script_SetSystemFlag(0, true);
  Script_SetSystemFlag(1, false);
  EXPECT_FALSE(services.SavingAllowed());
  EXPECT_TRUE(services.LoadingAllowed());
  Script_SetSystemFlag(1, true);
  Script_SetSystemFlag(0, false);
  EXPECT_TRUE(services.SavingAllowed());
  EXPECT_FALSE(services.LoadingAllowed());

  // Only this test's entries: a road test before it may have wired the real menus.
  ScenarioSystemLayer() = {};
  int opened = 0;
  // Only the save menu is there, whatever an earlier test wired.
  ScenarioSystemLayer() = {};
  // Counts the call and then returns true through the comma operator. It holds a reference to the
  // local opened, so the entry must be removed before this test ends.
  ScenarioSystemLayer().open_save_menu = [&] { return ++opened, true; };
  services.OpenSaveMenu();
  services.OpenLoadMenu();  // nothing there: nothing happens
  EXPECT_EQ(opened, 1);
  // With no entry wired for it, the question about the quick load slot is answered with false.
  EXPECT_FALSE(services.QuickLoadSlotFilled());
  // Drops the lambda while opened still exists; a later test that opened the save menu would
  // otherwise write to a dead variable.
  ScenarioSystemLayer() = {};
}

}  // namespace system_flags_test
