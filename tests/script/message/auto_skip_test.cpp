#include "script/message/auto_skip.h"

#include <gtest/gtest.h>

#include "../scenario_fixture.h"
#include "support/scoped_home.h"

namespace auto_skip_test {

using namespace scenario_test;

class AutoSkipTest : public ScenarioFixture {};

TEST_F(AutoSkipTest, WhetherSkippingIsInForce) {
  struct row_t {
    const char* name;
    bool request, ctrl, active, pause_inactive, locked, disabled, ctrl_disabled, skip_key, pad;
    bool skipping;
  };
  const row_t rows[] = {
      {"nothing", false, false, true, false, false, false, false, false, false, false},
      {"the toggle", true, false, true, false, false, false, false, false, false, true},
      {"Ctrl held", false, true, true, false, false, false, false, false, false, true},
      {"Ctrl in an inactive window", false, true, false, false, false, false, false, false, false, false},
      {"Ctrl not allowed", false, true, true, false, false, false, true, false, false, false},
      {"inactive and paused", true, false, false, true, false, false, false, false, false, false},
      {"inactive, not paused", true, false, false, false, false, false, false, false, false, true},
      {"input locked", true, false, true, false, true, false, false, false, false, false},
      {"skipping forbidden", true, false, true, false, false, true, false, false, false, false},
      {"the skip key", false, false, true, false, false, false, false, true, false, true},
      {"the pad button", false, false, true, false, false, false, false, false, true, true},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    ScenarioRunState& state = Scenario();
    state.skip_request = row.request;
    state.input_locked = row.locked;
    state.skip_disabled = row.disabled;
    state.ctrl_skip_disabled = row.ctrl_disabled;
    fake_inputs_t::ctrl = row.ctrl;
    fake_inputs_t::active = row.active;
    fake_inputs_t::skip_key = row.skip_key;
    fake_inputs_t::pad_skip = row.pad;
    AppSettings.PauseInactive = row.pause_inactive;
    EXPECT_EQ(IsSkipping(), row.skipping);
  }
}

TEST_F(AutoSkipTest, CtrlLatchWaitsForARelease) {
  Scenario().ctrl_latch = true;
  fake_inputs_t::ctrl = true;
  EXPECT_FALSE(IsSkipping());
  EXPECT_FALSE(IsSkipping());
  fake_inputs_t::ctrl = false;
  EXPECT_FALSE(IsSkipping());
  EXPECT_FALSE(Scenario().ctrl_latch);
  fake_inputs_t::ctrl = true;
  EXPECT_TRUE(IsSkipping());
}

TEST_F(AutoSkipTest, TogglesExcludeEachOther) {
  ToggleSkipMode();
  EXPECT_TRUE(Scenario().skip_request);
  EXPECT_TRUE(Scenario().skip_mode);
  ToggleAutoMode();
  EXPECT_TRUE(Scenario().auto_mode);
  EXPECT_FALSE(Scenario().skip_request);
  ToggleSkipMode();
  EXPECT_FALSE(Scenario().auto_mode);
  // Forbidden skipping keeps the mode off but remembers the toggle.
  Scenario().skip_request = false;
  Scenario().skip_disabled = true;
  ToggleSkipMode();
  EXPECT_TRUE(Scenario().skip_request);
  EXPECT_FALSE(Scenario().skip_mode);
}

TEST_F(AutoSkipTest, SkipToggleRefusedOnUnreadText) {
  scoped_home_t home;
  const std::wstring path = (home.path() / "reads.dat").wstring();
  SetHistoryPaths(path.c_str(), nullptr);
  MarkMessageRead("a", 3);
  ToggleSkipMode();
  EXPECT_FALSE(Scenario().skip_request);
  AppSettings.MsgSkipUnseen = 1;
  ToggleSkipMode();
  EXPECT_TRUE(Scenario().skip_request);
}

TEST_F(AutoSkipTest, PageWaitAndWheelCompletion) {
  Scenario().wait_ms = 500;
  Scenario().strict_wait_until = 3.0;
  Scenario().strict_wait_state = 1;
  BeginPageWait();
  EXPECT_TRUE(Scenario().message_wait);
  EXPECT_EQ(Scenario().wait_ms, 0u);
  EXPECT_EQ(Scenario().strict_wait_until, 0);
  EXPECT_EQ(Scenario().strict_wait_state, -1);
  EXPECT_EQ(Scenario().mark_flags & 2, 2u);

  Scenario().wheel_total = -kWheelStep;
  EXPECT_FALSE(IsPageCompletionRequested());
  Scenario().wheel_total = -kWheelStep - 1;
  EXPECT_TRUE(IsPageCompletionRequested());
  Scenario().wheel_cooldown = 0.1;
  EXPECT_FALSE(IsPageCompletionRequested());
}

}  // namespace
