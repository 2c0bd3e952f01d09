// The road start-up takes into the scripts: the wired start-up step enters
// "top" of the sample "trial" script, the "Script" process it makes runs the
// scripts each frame, and the sample prints its line into the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup/startup.h"
#include "core/process/script_host.h"
#include "script/script_wiring.h"
#include "script_fixture.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace {

class StartScriptRoad : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    // The sample scripts as the content compiler made them.
    for (const char* name : {"_global", "trial"}) {
      std::filesystem::copy_file(
          std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "script" / (std::string(name) + ".scb"),
          folder_ / (std::string(name) + ".scb"));
    }
    saved_ = StartupHooks;
    register_script();
  }
  void TearDown() override {
    StartupHooks.free_script_host();
    StartupHooks = saved_;
    plovik::core::reset_script_host();
    ScriptHostFixture::TearDown();
  }
  startup_hooks_t saved_;
};

TEST_F(StartScriptRoad, TrialTopPrintsItsLineOnTheFirstFrame) {
  ASSERT_NE(StartupHooks.exec_start_script, nullptr);
  ASSERT_NE(StartupHooks.free_script_host, nullptr);
  StartupHooks.exec_start_script(path_of("trial").c_str(), "top");
  ASSERT_NE(g_ScriptHost, nullptr);
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:top"}));
  ASSERT_EQ(CProcess::Count(), 1u);
  EXPECT_EQ(log().find("trial: top"), std::string::npos) << "nothing runs before the first frame";
  for (int frame = 0; frame < 3; ++frame) CProcess::Top()->Update(1.0 / 60);
  EXPECT_NE(log().find("trial: top\r\n"), std::string::npos) << log();
  EXPECT_EQ(log().find("trial: top"), log().rfind("trial: top")) << "printed once, then it waits";
  EXPECT_EQ(log().find("LuaScript"), std::string::npos) << "no script error: " << log();
  EXPECT_EQ(CProcess::Count(), 1u);

  // The engine core reaches the same host.
  EXPECT_EQ(plovik::core::script_host().state(), g_ScriptHost->lua.state());
  EXPECT_EQ(plovik::core::script_host().running_scripts(), (std::vector<std::string>{"trial"}));

  // A restart jumps back to top through the sample's own library.
  ASSERT_TRUE(ExecScriptLabel(path_of("trial").c_str(), "restart"));
  log_.clear();
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(log(), "trial: restart\r\ntrial: top\r\n");
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:top"}));
  EXPECT_EQ(CProcess::Count(), 1u);
}

// The sample library's call: the caller waits for the callee's return and
// goes on after the call, not from its label's start.
TEST_F(StartScriptRoad, TheSampleLibraryContinuesACallerAfterItsCall) {
  write_script("caller", R"(
define_script("caller", {
  top = function()
    print("before")
    call_label("", "callee")
    print("after")
    wait_frame()
    return exec_label("trial", "top")
  end,
  callee = function()
    print("callee")
    wait_frame()
    return return_label()
  end,
})
)");
  ASSERT_TRUE(ExecScriptLabel(path_of("caller").c_str(), "top"));
  log_.clear();
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(log(), "before\r\ncallee\r\n");
  EXPECT_EQ(frames(), (std::vector<std::string>{"caller:top", "caller:callee"}));
  EXPECT_EQ(CProcess::Count(), 2u);
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(log(), "before\r\ncallee\r\nafter\r\n");
  EXPECT_EQ(frames(), (std::vector<std::string>{"caller:top"}));
  EXPECT_EQ(CProcess::Count(), 1u);
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(log(), "before\r\ncallee\r\nafter\r\ntrial: top\r\n");
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:top"}));
  EXPECT_TRUE(Script_is_exist_label("restart", "trial"));
  EXPECT_FALSE(Script_is_exist_label("nowhere", "trial"));
}

}  // namespace

#endif
