// The scenario's small system commands: the debug output's limit, the
// letterbox curtain and the movie player's event callback.
#include "script/scenario_system_commands.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/debug_output.h"
#include "plib/log.h"
#include "script/choice_services.h"
#include "script/host/script_system.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"

namespace scenario_system_commands_test {

// Every text reaching the debugger output, whole.
class debug_texts_t {
 public:
  // The hook keeps a pointer to this object, so the object must stay in place until the destructor
  // removes the hook. The lock covers texts that arrive from another thread.
  debug_texts_t() {
    platform::set_debug_output_hook([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      texts_.emplace_back(text);
    });
  }
  ~debug_texts_t() { platform::set_debug_output_hook(nullptr); }
  // Returns a copy made under the lock, so the caller can look through it while more text arrives.
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

TEST(DebugMessage, LongTextsAreCutAndOnlyWrittenWhileLogging) {
  debug_texts_t out;
  // Longer than the limit. The line end is added after the cut, so the text that comes out is
  // kDebugMessageMax characters plus two.
  const std::string long_text(40000, 'd');
  Script_DispDebugMsg(long_text.c_str());
  Script_DispDebugMsg("short");
  // LogEnabled is global and is put back before the expectations, so a failing one can't leave
  // logging off.
  const int32_t kept = LogEnabled;
  LogEnabled = 0;
  Script_DispDebugMsg("hidden");
  LogEnabled = kept;
  const std::vector<std::string> texts = out.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::string(kDebugMessageMax, 'd') + "\r\n");
  EXPECT_EQ(texts[1], "short\r\n");
}

TEST(Curtain, OnlyLetterboxedScenesGetTheCurtainButSkippingAlwaysEnds) {
  const RECT kept_rect = SceneRect;
  const int32_t kept_cancel = AppSettings.MsgSkipLowCancel;
  struct curtain_case_t {
    RECT rect;
    int32_t low_cancel;
    double seconds;
    double time;
    bool closing;
    bool skipping_after;
  };
  // A scene filling 1280 by 720 gets no curtain, and its time stays 0. The second scene is 960
  // wide and takes the 2 s given; the third is 600 high, and its negative time becomes 0.5 s.
  // Skipping ends in the first two cases, curtain or not, and goes on in the third, where the low
  // cancel setting is 1.
  const curtain_case_t cases[] = {
      {{0, 0, 1280, 720}, 0, 1.0, 0, false, false},
      {{160, 0, 1120, 720}, 0, 2.0, 2.0, true, false},
      {{0, 60, 1280, 660}, 1, -1.0, 0.5, true, true},
  };
  for (const curtain_case_t& c : cases) {
    Scenario() = ScenarioRunState{};
    SceneState().curtain_closing = false;
    Scenario().skip_request = Scenario().skip_mode = true;
    // Bit 2 is set before the command and has to be gone afterwards in all three cases.
    Scenario().mark_flags = 2;
    SceneRect = c.rect;
    AppSettings.MsgSkipLowCancel = c.low_cancel;
    Script_curtain(true, c.seconds);
    EXPECT_EQ(Scenario().curtain_time, c.time);
    EXPECT_EQ(SceneState().curtain_closing, c.closing);
    EXPECT_EQ(Scenario().skip_request, c.skipping_after);
    EXPECT_EQ(Scenario().skip_mode, c.skipping_after);
    EXPECT_EQ(Scenario().mark_flags & 2u, 0u);
  }
  SceneRect = kept_rect;
  AppSettings.MsgSkipLowCancel = kept_cancel;
  Scenario() = ScenarioRunState{};
}

TEST(CancelLabel, SetOnTheScriptProcessAndClearedWithItsInput) {
  Script_SetCancelLabel("nowhere");  // no process: nothing happens
  auto* process = new CScriptProcess();
  Script_SetCancelLabel("cancelled");
  EXPECT_STREQ(Script_GetCancelLabel(), "cancelled");
  // From here the input flag is followed through two labels: another name leaves it on, an empty
  // one clears the label and the flag together.
  process->SetCancelInput(true);
  Script_SetCancelLabel("other");
  EXPECT_TRUE(process->GetCancelInput());  // a label keeps the input
  Script_SetCancelLabel("");
  EXPECT_EQ(Script_GetCancelLabel(), nullptr);
  EXPECT_FALSE(process->GetCancelInput());
  // Removes the process made above; this test has no fixture to do it.
  CProcess::PopAll();
}

class movie_services_t : public choice_services_t {
 public:
  void StopMovie() override { ++stops; }
  int stops = 0;
};

TEST(MovieEvents, OnlyTheEndOfTheMovieStopsItAndLeavesDialogModeBalanced) {
  movie_services_t services;
  SetChoiceServices(&services);
  // Compared with the values found at the start, not with 0, so the check holds at any depth.
  const int32_t depth = DialogBoxDepth;
  const int32_t mode = DialogBoxMode;
  // Event 2 must leave the movie alone and event 1 stop it once; the callback answers 0 to both.
  EXPECT_EQ(MovieEventCallback(2), 0);
  EXPECT_EQ(services.stops, 0);
  EXPECT_EQ(MovieEventCallback(1), 0);
  EXPECT_EQ(services.stops, 1);
  EXPECT_EQ(DialogBoxDepth, depth);
  EXPECT_EQ(DialogBoxMode, mode);
  SetChoiceServices(nullptr);
}

}  // namespace scenario_system_commands_test
