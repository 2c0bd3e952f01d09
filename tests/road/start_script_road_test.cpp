// The road start-up takes into the scripts: the wired start-up step enters
// "top" of the sample "trial" script, the "Script" process it makes runs the
// scripts each frame, the sample prints its line into the log and shows the
// title; the reader clicks はじめから and the first scene shows its three
// pages, each advanced by the reader, or clicks スタッフロール and the staff
// roll runs before the title comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../script/scenario_fixture.h"
#include "../script/script_fixture.h"
#include "app/app_globals.h"
#include "app/startup/startup.h"
#include "core/process/script_host.h"
#include "data/backuped_resource.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "data/valet.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "menu/menu.h"
#include "platform/base/registry.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "platform/dsound/backend/sound_device.h"
#include "plib/archive.h"
#include "script/api/script_api_wiring.h"
#include "script/choices/choice_replay.h"
#include "script/message/message_window_draw.h"
#include "script/message/message_window_view.h"
#include "script/message/speaker_names.h"
#include "script/replay/replay_record.h"
#include "script/scenario_process.h"
#include "script/script_wiring.h"
#include "script/sound/sound_commands.h"
#include "script/sound/voice_groups.h"
#include "script/sound/voice_playback.h"
#include "support/archive_writer.h"
#include "system/save/save_game.h"
#include "system/save/save_slots.h"
#include "system/staff_process.h"
#include "system/system_wiring.h"
#include "system/title_balloon_services.h"
#include "system/title_device_services.h"
#include "system/title_process.h"
#include "system/title_resource_path.h"
#include "system/title_state.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace start_script_road_test {

bool advance_now = false;
scenario_input_t scripted_input() {
  scenario_input_t in;
  in.advance_key = advance_now;
  advance_now = false;
  return in;
}

// The title's pointer and pictures without a window or a device: a picture
// is there when its file is.
class road_title_services_t : public title_device_services_t, public title_balloon_services_t {
 public:
  D3DTexture* LoadPicture(const char* name) override {
    const char* path = TitleResourcePath(int32_t(RESOURCE_FOLDER::PICTURE), std::string("title\\") + name);
    if (!path || !FileExists(path)) return nullptr;
    auto* texture = new D3DTexture();
    texture->used_width = texture->texture_width = 1280;
    texture->used_height = texture->texture_height = 720;
    return texture;
  }
  void PlaySound(const char*) override {}
  void SetCursorKind(int32_t) override {}
  POINT CursorPos() override { return pointer; }
  void SetCursorPos(POINT client) override { pointer = client; }
  void PostToWindow(UINT, WPARAM, LPARAM) override {}
  bool FastForward() override { return false; }
  void CreateBalloon(int32_t, int32_t, const char*) override {}
  void DeleteBalloon() override {}
  bool BalloonExists() override { return false; }

  POINT pointer{0, 0};
};

class StartScriptRoad : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    // The sample scripts as the content compiler made them.
    for (const char* name : {"_global", "trial", "title"}) {
      std::filesystem::copy_file(
          std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "script" / (std::string(name) + ".scb"),
          folder_ / (std::string(name) + ".scb"));
    }
    // The title's data files and pictures, and a user folder for its flags.
    const std::filesystem::path game(OSTRAWEN_GAME_FOLDER), temp(getenv("TMPDIR"));
    std::filesystem::create_directories(temp / "data");
    for (const auto& entry : std::filesystem::directory_iterator(game / "data"))
      if (entry.path().filename().string().rfind("title_", 0) == 0)
        std::filesystem::copy_file(entry.path(), temp / "data" / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(temp / "bmp");
    std::filesystem::copy(
        game / "bmp" / "title", temp / "bmp" / "title",
        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    // The game data tables the trial's party is made from, as the content
    // compiler made them, in an archive.
    test_support::pak_writer_t pak;
    for (const auto& entry : std::filesystem::directory_iterator(game / "data")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("bt", 0) != 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      pak.add_file("data\\" + name, bytes);
    }
    SetArchiveBaseFolder(nullptr);
    const std::filesystem::path pak_path = temp / "tables.pak";
    ASSERT_TRUE(test_support::write_bytes(pak_path.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(pak_path.string()).c_str(), nullptr));
    plovik::data::reset_all_tables();
    plovik::data::reset_all();
    SetTitleFolderTable(kTitleTable);
    SetTitleDeviceServices(&title_services_);
    SetTitleBalloonServices(&title_services_);
    saved_ = StartupHooks;
    register_script();
    register_script_api();
    register_system();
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
    CProcess::PopAll();
    StaffProcessHooks = staff_process_hooks_t{};
    ResetTitleState(nullptr);
    SetTitleDeviceServices(nullptr);
    SetTitleBalloonServices(nullptr);
    SetTitleFolderTable(nullptr);
    StartupHooks = saved_;
    plovik::core::reset_script_host();
    plovik::data::reset_all();
    plovik::data::reset_all_tables();
    UnmountPakArchives();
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

  // Runs title frames, then clicks the entry whose result is `result`,
  // wherever the scene's scale put it, and runs frames until the title has
  // gone.
  void choose_on_title(int32_t result) {
    ASSERT_TRUE(CProcess::IsTop("Title"));
    for (int frame = 0; frame < 90; ++frame) CProcess::Top()->Update(1.0 / 60);
    const TitleItem* entry = nullptr;
    for (const auto& item : CurrentTitleState()->items)
      if (item->result == result) entry = item.get();
    ASSERT_NE(entry, nullptr);
    title_services_.pointer = {(entry->destination.left + entry->destination.right) / 2,
                               (entry->destination.top + entry->destination.bottom) / 2};
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
      EXPECT_EQ(CProcess::Top()->WindowMessage(nullptr, message, 0, 0), 0);
    EXPECT_EQ(GetScriptVar("Result"), result);
    for (int frame = 0; frame < 5 && CurrentTitleProcess(); ++frame) CProcess::Top()->Update(1.0 / 60);
    EXPECT_EQ(CurrentTitleProcess(), nullptr) << "the title ends once an entry is chosen";
  }
  void start_from_title() { choose_on_title(1); }

  static inline const resource_folder_row_t kTitleTable[] = {
      {5, FOLDER_BASE_TEMP, "data\\%s", ".dat", -1},
      {18, FOLDER_BASE_TEMP, "bmp\\%s", ".png", -1},
      {-1, 0, nullptr, nullptr, -1},
  };

  startup_hooks_t saved_;
  scenario_test::recording_sink_t sink_;
  road_title_services_t title_services_;
};

TEST_F(StartScriptRoad, TrialTopShowsTheTitleAndItsFirstEntryStartsThePages) {
  ASSERT_NE(StartupHooks.exec_start_script, nullptr);
  ASSERT_NE(StartupHooks.free_script_host, nullptr);
  StartupHooks.exec_start_script(path_of("trial").c_str(), "top");
  ASSERT_NE(g_ScriptHost, nullptr);
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:top"}));
  ASSERT_EQ(CProcess::Count(), 1u);
  EXPECT_EQ(log().find("trial: top"), std::string::npos) << "nothing runs before the first frame";
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_NE(log().find("trial: top\r\ntitle: shown\r\n"), std::string::npos) << log();
  EXPECT_EQ(log().find("LuaScript"), std::string::npos) << "no script error: " << log();
  EXPECT_EQ(log().find("Title:"), std::string::npos) << "every title file loads: " << log();
  ASSERT_EQ(CProcess::Count(), 1u) << "the title alone";
  ASSERT_NE(CurrentTitleState(), nullptr);
  EXPECT_EQ(CurrentTitleState()->items.size(), 6u) << "backdrop, name, and four menu entries";
  EXPECT_EQ(CurrentTitleState()->cursor.targets.size(), 4u) << "every menu entry can be chosen";

  start_from_title();
  EXPECT_NE(log().find("trial: start\r\ntrial: party ready\r\n"), std::string::npos) << log();
  // The party the start made, as the game state holds it.
  EXPECT_EQ(plovik::data::bag().size(), 5u);
  EXPECT_EQ(plovik::data::party(), (std::vector<int32_t>{0x101}));
  EXPECT_EQ(log().find("trial: top"), log().rfind("trial: top")) << "printed once";
  EXPECT_EQ(CProcess::Count(), 1u);
  // The start readies the party and goes on at the scene's first save point.
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:prologue"}));

  // The six pages before the choice in order, each with its speaker's name.
  EXPECT_EQ(read_page(), "ようこそ、ここは試しの場。");
  // Run from the game folder, the sample's name table puts the name in its brackets.
  EXPECT_EQ(sink_.drawn.front().text, "【アキ】");
  EXPECT_EQ(read_page(), "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。");
  EXPECT_EQ(read_page(), "クリック、Enter、ホイールで次へ進む。");
  EXPECT_EQ(read_page(), "ここに立って……");
  EXPECT_EQ(read_page(), "左へ寄る。");
  EXPECT_EQ(read_page(), "わたしは動いて、話すこともできる。");
  EXPECT_FALSE(Scenario().message_wait);
  for (int frame = 0; frame < 3; ++frame) CProcess::Top()->Update(1.0 / 60);
  EXPECT_FALSE(Scenario().message_wait) << "the choice waits, no page";
  ASSERT_NE(CMenu::Active(), nullptr) << "the choice of four";
  EXPECT_EQ(CMenu::Active()->rows.size(), 4u);
  EXPECT_EQ(ReadFlagsTable().at(0).bits, (std::vector<uint8_t>{31, 2}));  // messages 0 to 4 and 9 read
  CMenu::DeleteAll();                                                     // the choice is left unanswered

  // The engine core reaches the same host.
  EXPECT_EQ(plovik::core::script_host().state(), g_ScriptHost->lua.state());
  // The battle parks a floor's resources in that host too.
  ASSERT_NE(plovik::data::backup_script_state, nullptr);
  EXPECT_EQ(plovik::data::backup_script_state(), g_ScriptHost->lua.state());
  EXPECT_EQ(plovik::core::script_host().running_scripts(), (std::vector<std::string>{"trial"}));

  // A restart jumps back to top through the sample's own library, and top
  // shows the title again.
  ASSERT_TRUE(ExecScriptLabel(path_of("trial").c_str(), "restart"));
  log_.clear();
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(log(), "trial: restart\r\ntrial: top\r\ntitle: shown\r\n");
  EXPECT_TRUE(frames().empty()) << "the title runs on its own until a choice";
  EXPECT_EQ(CProcess::Count(), 1u);
  EXPECT_TRUE(CProcess::IsTop("Title"));
}

// A staff roll without a device: it draws nothing and reports every text
// as eight units a byte wide.
class road_staff_media_t : public staff_roll_media_t {
 public:
  bool MakeFont(int, int, int) override { return true; }
  int TextWidth(int, const std::string& text) override { return static_cast<int>(text.size()) * 8; }
  std::string PicturePath(const std::string& name) override { return name; }
  std::shared_ptr<staff_picture_t> LoadPicture(const std::string&) override { return nullptr; }
  void DrawText(int, int, int, D3DCOLOR, const std::string&) override {}
  void DrawPicture(const staff_picture_t&, const float*, const float*, D3DCOLOR) override {}
  void BeginFrame(D3DCOLOR) override {}
  void FillScene(D3DCOLOR) override {}
};

TEST_F(StartScriptRoad, TheStaffRollEntryRunsTheRollAndComesBackToTheTitle) {
  // The sample's roll as the content compiler made it, in an archive beside
  // the game's folders.
  struct unmount_t {
    ~unmount_t() {
      UnmountPakArchives();
      CloseArchiveEvents();
      platform::registry_reset();
    }
  } unmount;
  test_support::pak_writer_t pak;
  std::ifstream in(std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "data" / "staffroll.dat", std::ios::binary);
  pak.add_file("data\\staffroll.dat", std::string{std::istreambuf_iterator<char>(in), {}});
  const auto archive = std::filesystem::path(getenv("TMPDIR")) / "roll.pak";
  ASSERT_TRUE(test_support::write_bytes(archive.string(), pak.build()));
  ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(archive.string()).c_str(), nullptr));
  StaffProcessHooks.make_media = [] { return std::unique_ptr<staff_roll_media_t>(new road_staff_media_t()); };
  static bool skip = false;
  skip = false;
  StaffProcessHooks.skip_key = [] { return skip; };
  StartupHooks.exec_start_script(path_of("trial").c_str(), "top");
  CProcess::Top()->Update(1.0 / 60);
  ASSERT_TRUE(CProcess::IsTop("Title")) << log();

  choose_on_title(2);
  EXPECT_EQ(log().find("staffroll begin error"), std::string::npos) << "the sample's roll loads: " << log();
  EXPECT_EQ(log().find("LuaScript"), std::string::npos) << "no script error: " << log();
  ASSERT_TRUE(CProcess::IsTop("Staffroll"));
  ASSERT_NE(CurrentStaffProcess(), nullptr);
  EXPECT_TRUE(CurrentStaffProcess()->dark);
  EXPECT_EQ(CurrentStaffProcess()->rolls.size(), 1u);
  for (int frame = 0; frame < 30; ++frame) CProcess::Top()->Update(1.0 / 60);
  EXPECT_TRUE(CProcess::IsTop("Staffroll")) << "the roll runs until it ends or is skipped";

  // Skipped (allowed from the second roll on), it fades out and the script
  // under it shows the title again.
  CurrentStaffProcess()->skip_allowed = true;
  skip = true;
  log_.clear();
  for (int frame = 0; frame < 300 && !CProcess::IsTop("Title"); ++frame) CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(CurrentStaffProcess(), nullptr);
  EXPECT_TRUE(CProcess::IsTop("Title"));
  EXPECT_NE(log().find("title: shown\r\n"), std::string::npos) << log();
}

// The same road heard on the loopback device: the sample's music, its rain
// channel, the voice that starts with the second page, and the music's
// volume after the script's _volume.
class SceneSoundRoad : public StartScriptRoad {
 protected:
  void SetUp() override {
    StartScriptRoad::SetUp();
    platform::registry_reset();
    ResetVoiceGroups();
    platform::dsound::set_loopback_mode(true);
    ASSERT_EQ(CreateDirectSound(&window_), S_OK);
    SetSeVolumeParams({10000, 10000});
    saved_music_ = MusicLevel;
    MusicLevel = 8000;
    SetMusicPollInterval(1);
    // The sample's sounds as the content compiler made them, in an archive
    // beside the game's folders.
    test_support::pak_writer_t pak;
    for (const char* file : {"voice\\SH_0001.ogg", "music\\bgm01a.wav", "sound\\rain.wav"}) {
      std::string relative = file;
      std::replace(relative.begin(), relative.end(), '\\', '/');
      std::ifstream in(std::filesystem::path(OSTRAWEN_GAME_FOLDER) / relative, std::ios::binary);
      pak.add_file(file, std::string{std::istreambuf_iterator<char>(in), {}});
    }
    const auto archive = std::filesystem::path(getenv("TMPDIR")) / "sounds.pak";
    ASSERT_TRUE(test_support::write_bytes(archive.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(archive.string()).c_str(), nullptr));
    ASSERT_TRUE(CreateMusicWindow(&window_));
  }
  void TearDown() override {
    ResetScenarioSounds();
    DestroyMusicWindow();
    SetMusicPollInterval(100);
    MusicLevels().current = MusicLevels().target = 10000;
    MusicLevel = saved_music_;
    Script_EraseVar("MusicNo");
    StartScriptRoad::TearDown();
    DestroyDirectSound();
    platform::dsound::set_loopback_mode(false);
    UnmountPakArchives();
    CloseArchiveEvents();
    ResetVoiceGroups();
    platform::registry_reset();
  }
  HWND__ window_{};
  int32_t saved_music_ = 0;
};

TEST_F(SceneSoundRoad, MusicRainAndAVoiceWithItsPage) {
  StartupHooks.exec_start_script(path_of("trial").c_str(), "start");
  CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(GetScriptVar("MusicNo"), 1);
  EXPECT_EQ(MusicLevels().target.load(), 8000);
  ASSERT_EQ(LoopingSounds().size(), 1u);
  EXPECT_EQ(LoopingSounds()[0].channel, "amb");
  EXPECT_TRUE(VoiceList().empty());

  EXPECT_EQ(read_page(), "ようこそ、ここは試しの場。");
  // The second page is up with its voice; the page itself waits for the
  // reader, not for the voice to end.
  for (int frame = 0; frame < 10 && !Scenario().message_wait; ++frame) CProcess::Top()->Update(1.0 / 60);
  ASSERT_TRUE(Scenario().message_wait);
  ASSERT_EQ(VoiceList().size(), 1u);
  EXPECT_STREQ(VoiceList()[0]->GetName(), "SH_0001");
  EXPECT_TRUE(IsVoicePlaying());
  double length = 0;
  VoiceList()[0]->GetDuration(&length);
  EXPECT_GT(length, 0.5);
  EXPECT_DOUBLE_EQ(Scenario().page_end_wait, 0.0);
  char last[32];
  ASSERT_TRUE(GetLastVoice(1, last, sizeof last));
  EXPECT_STREQ(last, "SH_0001");
  // The line is heard, and its loudness moves for the lip sync.
  std::vector<float> mix(2 * 4410);
  DWORD lowest = UINT32_MAX, highest = 0;
  for (int piece = 0; piece < 8; ++piece) {
    platform::dsound::render_loopback(GetDirectSound()->Device(), mix.data(), 4410);
    const DWORD level = VoicePlayLevel();
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
  }
  EXPECT_GT(highest, 1000u);
  EXPECT_GT(highest, lowest + 500);

  advance_now = true;
  CProcess::Top()->Update(1.0 / 60);
  advance_now = true;
  CProcess::Top()->Update(1.0 / 60);
  for (int frame = 0; frame < 10 && !Scenario().message_wait; ++frame) CProcess::Top()->Update(1.0 / 60);
  EXPECT_EQ(MusicLevels().target.load(), 60 * 8000 / 100);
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
    return exec_label("trial", "start")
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
  EXPECT_EQ(log(), "before\r\ncallee\r\nafter\r\ntrial: start\r\ntrial: party ready\r\n");
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:prologue"}));
  EXPECT_TRUE(Script_is_exist_label("restart", "trial"));
  EXPECT_FALSE(Script_is_exist_label("nowhere", "trial"));
}

// A save at a page, and its load: the game comes back at the same page of
// the same scene with the same variables, and goes on as it did.
class SaveLoadRoad : public StartScriptRoad {
 protected:
  void SetUp() override {
    StartScriptRoad::SetUp();
    ResetSaveSlotState();
  }
  void TearDown() override {
    ResetSaveSlotState();
    StartScriptRoad::TearDown();
  }
  scoped_home_t home_;  // the slot files go into a user folder of this test's own
};

TEST_F(SaveLoadRoad, ALoadReachesTheSavedPageAndVariables) {
  StartupHooks.exec_start_script(path_of("trial").c_str(), "top");
  CProcess::Top()->Update(1.0 / 60);
  start_from_title();
  read_page();
  read_page();
  for (int frame = 0; frame < 10 && !Scenario().message_wait; ++frame) CProcess::Top()->Update(1.0 / 60);
  ASSERT_TRUE(Scenario().message_wait);
  const int32_t pages = Scenario().replay_pages;
  ASSERT_GT(pages, 0);
  SetScriptVar("RoadMark", 42);
  ASSERT_EQ(SaveScriptData("road", nullptr, false, false, false, 0), kSaveDone);
  ASSERT_EQ(SaveGameData(kSaveCommandBase + 3, false, true), kSaveDone);
  EXPECT_TRUE(std::filesystem::exists(home_.user_folder() / "save" / "save004.dat"));
  read_page();
  const std::string next = read_page();
  SetScriptVar("RoadMark", 0);
  auto master = [] {
    return GetDirectSound() ? GetDirectSound()->GetMasterVolume() : ReplayProgress().stored_master_volume;
  };
  if (!GetDirectSound()) ReplayProgress().stored_master_volume = -1234;
  const int32_t volume = master();

  ASSERT_EQ(LoadGameData(kLoadCommandBase + 3, false), kSaveDone) << log();
  EXPECT_EQ(master(), volume) << "the replay was silent and the volume is back";
  EXPECT_EQ(GetScriptVar("RoadMark"), 42);
  EXPECT_EQ(frames(), (std::vector<std::string>{"trial:prologue"}));
  EXPECT_EQ(Scenario().replay_pages, pages) << "fast-forwarded to the saved page" << log();
  EXPECT_TRUE(Scenario().message_wait) << "the saved page waits for the reader";
  EXPECT_FALSE(ChoiceReplay().replaying);
  read_page();
  EXPECT_EQ(read_page(), next) << "the scene goes on as it did";
}

}  // namespace start_script_road_test

#endif
