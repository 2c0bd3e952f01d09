// The road start-up takes into the scripts: the wired start-up step enters
// "top" of the sample "trial" script, the "Script" process it makes runs the
// scripts each frame, the sample prints its line into the log and shows its
// three pages, each advanced by the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_globals.h"
#include "app/startup/startup.h"
#include "core/process/script_host.h"
#include "platform/base/text_codec.h"
#include "scenario_fixture.h"
#include "script/api/script_api_wiring.h"
#include "script/message_window_draw.h"
#include "script/message_window_view.h"
#include "script/scenario_process.h"
#include "script/script_wiring.h"
#include "script/speaker_names.h"
#include "script_fixture.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace {

bool advance_now = false;
scenario_input_t scripted_input() {
  scenario_input_t in;
  in.advance_key = advance_now;
  advance_now = false;
  return in;
}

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
    // The sample also asks for its music, sound and voice by folder.
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    register_script();
    register_script_api();
    // Text goes to a recorder in fonts of fixed width: no device here.
    AppSettings = app_settings_t{};
    // The name table and the mark's sprite are looked for once per run; the
    // log lines of those lookups are not this road's.
    FindSpeakerName(nullptr);
    CreateClickWaitMark();
    Scenario() = ScenarioRunState{};
    Snapshot() = SaveSnapshot{};
    log_.clear();
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    SetMessageFontMaker(scenario_test::make_fixed_font);
    SetMessageGlyphSink(&sink_);
    SetScenarioInputSource(scripted_input);
    SetHistoryPaths((std::filesystem::path(getenv("TMPDIR")) / "reads.dat").wstring().c_str(),
                    (std::filesystem::path(getenv("TMPDIR")) / "choices.dat").wstring().c_str());
  }
  void TearDown() override {
    SetScenarioInputSource(nullptr);
    SetMessageGlyphSink(nullptr);
    SetMessageFontMaker(nullptr);
    SetHistoryPaths(nullptr, nullptr);
    ForgetHistories();
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    Scenario() = ScenarioRunState{};
    Snapshot() = SaveSnapshot{};
    StartupHooks.free_script_host();
    OpenScriptBindingsHook = nullptr;
    StartupHooks = saved_;
    plovik::core::reset_script_host();
    ScriptHostFixture::TearDown();
  }
  // Runs frames at a fixed step until a page is up, then advances it: the
  // first advance shows it whole, the second ends it (and the script may
  // show the next page in the same frame). The page's text.
  std::string read_page() {
    for (int frame = 0; frame < 10 && !Scenario().message_wait; ++frame) CProcess::Top()->Update(1.0 / 60);
    EXPECT_TRUE(Scenario().message_wait);
    const std::string text = platform::cp932_to_utf8(Snapshot().page_text);
    Snapshot().text_restart = true;
    advance_now = true;
    CProcess::Top()->Update(1.0 / 60);
    EXPECT_TRUE(AreAllGlyphsRevealed());
    EXPECT_TRUE(Scenario().message_wait) << "the first advance does not end the page";
    advance_now = true;
    CProcess::Top()->Update(1.0 / 60);
    return text;
  }

  startup_hooks_t saved_;
  scenario_test::recording_sink_t sink_;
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

  // The three pages in order, each with its speaker's name.
  EXPECT_EQ(read_page(), "ようこそ、ここは試しの場。");
  EXPECT_EQ(sink_.drawn.front().text, "アキ");
  EXPECT_EQ(read_page(), "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。");
  EXPECT_EQ(read_page(), "クリック、Enter、ホイールで次へ進む。");
  EXPECT_FALSE(Scenario().message_wait);
  for (int frame = 0; frame < 3; ++frame) CProcess::Top()->Update(1.0 / 60);
  EXPECT_FALSE(Scenario().message_wait) << "no fourth page";
  EXPECT_EQ(ReadFlagsTable().at(0).bits, std::vector<uint8_t>{7});  // messages 0 to 2 read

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

// The sample's speaker name table as the content compiler made it.
TEST(SampleContent, SpeakerNamesAreFormatted) {
  std::ifstream in(std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "data" / "mainName.dat", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::vector<speaker_name_t> names = ParseSpeakerNames(bytes.data(), bytes.size());
  ASSERT_EQ(names.size(), 3u);
  const speaker_name_t* aki = FindSpeakerNameIn(names, platform::utf8_to_cp932("アキ").c_str());
  EXPECT_EQ(platform::cp932_to_utf8(FormatSpeakerName(*aki, aki->name)), "【アキ】");
  EXPECT_EQ(FindSpeakerNameIn(names, "nobody"), &names[0]);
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
