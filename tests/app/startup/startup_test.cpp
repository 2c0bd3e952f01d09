/*
 * Tests program start-up by calling RunProgram in this process and steering it through the
 * function pointers in StartupHooks. A test prepares stored settings, files in a temporary HOME
 * and hooks that stand in for the notice, the update check, the launcher or the main window. One
 * hook usually ends the run at a chosen stage, so the result code, the log, the settings and the
 * globals show how far start-up got and in what order. Other tests call the settings reader, the
 * volume rule, the hook table or the exit-code mapping directly. Process-wide state carries over
 * between tests, so the fixture resets it on both sides of each one.
 */
#include "app/startup/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/device/texture_filters.h"
#include "app/frame/main_loop.h"
#include "app/launcher/launcher.h"
#include "app/settings/volume_levels.h"
#include "app/startup/instance_lock.h"
#include "app/startup/startup_settings.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/input/di_application.h"
#include "framework/sound/volume.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/single_instance.h"
#include "plib/log.h"
#include "plib/previous_log.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace startup_test {

// Every test gets an empty HOME, fresh settings and log, and its own hooks.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The one-copy lock can fall back to the runtime folder, so that folder is placed inside the
    // test's own HOME. The last argument, 1, replaces a value inherited from the session.
    setenv("XDG_RUNTIME_DIR", (home_.path() / "tmp").c_str(), 1);
    ReleaseInstanceLock();
    // Drops the settings held in memory, so the next read comes from the settings file of the new
    // HOME and not from what an earlier test left behind.
    platform::registry_reset();
    ResetLogFilePath();
    ResetAppGlobals();
    ResetFrameState();
    saved_hooks_ = StartupHooks;
    // Starts from an empty table, so a test installs just the hooks it needs.
    // HookTableListsEveryHook relies on this when it expects no hook to be set.
    StartupHooks = startup_hooks_t{};
    // These four are variables of their own outside AppSettings. They get their starting values
    // here because the tests compare them with defaults or expect a stored value to change them.
    MipMap = 1;
    EnableImageCache = 0;
    VoicePower = 0;
    WndColorHSV = kDefaultWndColorHSV;
    platform::dialog::UseDisplay(false);
    // Answers message boxes without a display and records their text. An answer_ of 0 falls
    // through to the default button for the box's type; a test that sets IDNO gets IDNO for each
    // question. The lambda captures this, so it must not outlive the fixture.
    platform::dialog::SetMessageBoxHook([this](HWND, const std::string& text, const std::string&, UINT type) {
      questions_.push_back(text);
      return answer_ ? answer_ : platform::dialog::DefaultMessageBoxAnswer(type);
    });
  }
  // Removes the message box hook first because it points into this object. The resets run while
  // home_ still exists, since members are destroyed only after TearDown returns.
  void TearDown() override {
    platform::dialog::SetMessageBoxHook(nullptr);
    StartupHooks = saved_hooks_;
    ResetAppGlobals();
    ReleaseInstanceLock();
    unsetenv("XDG_RUNTIME_DIR");
    platform::registry_reset();
    ResetLogFilePath();
  }

  static void SetDword(const char* name, DWORD value) { WriteRegistryDword(value, "main", name); }
  static void SetBinary(const char* name, const void* data, DWORD size) {
    WriteRegistryValue(HKEY_CURRENT_USER, "main", name, REG_BINARY, data, size);
  }
  // Tells a value that is really in the store from one that merely reads as its default: true only
  // if the entry exists and is exactly four bytes long. Tests use it to prove that start-up wrote
  // a setting or left it absent.
  static bool Stored(const char* name, DWORD* value) {
    DWORD size = 0;
    return ReadRegistryValue(HKEY_CURRENT_USER, "main", name, value, 0, &size) && size == 4;
  }

  // Built before SetUp runs, which needs its path, and destroyed after TearDown, which still
  // resets the settings and the log.
  scoped_home_t home_;
  startup_hooks_t saved_hooks_{};
  std::vector<std::string> questions_;
  int answer_ = 0;  // 0: the default button
};

// Nothing is read from the store here, so each variable still has its reset value, which must
// equal the table's initial value. The count and the two end keys pin the table's size and order;
// adding a setting means updating the 47.
TEST_F(StartupTest, SettingsTableHasTheDefaultsOfItsVariables) {
  const auto table = StartupSettings();
  const size_t count = table.size();
  ASSERT_EQ(count, 47u);
  EXPECT_STREQ(table[0]->key, "MsgSkipUnseen");
  EXPECT_STREQ(table[count - 1]->key, "BtlSortMode");
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(table[i]->key);
    EXPECT_EQ(*table[i]->value, table[i]->initial);
  }
}

TEST_F(StartupTest, EverySettingHasItsOwnKeyAndVariableAndADefaultInItsRange) {
  // These six settings are not part of the start-up table. If one were added to it as well, its
  // key would fail to insert a second time below.
  std::vector<const setting_t*> all(StartupSettings().begin(), StartupSettings().end());
  for (const setting_t* later :
       {&main_setting::ConnectNetwork, &main_setting::AutoUpdate, &main_setting::PadEnable,
        &main_setting::PadState, &main_setting::TextureFilterMin, &main_setting::TextureFilterMag})
    all.push_back(later);
  // insert().second is false for a duplicate, so a key shared by two settings fails here. The
  // stored_key_t entries contribute only a key, while each setting_t must also own its variable,
  // because two settings reading into one variable would overwrite each other.
  std::set<std::string> keys;
  for (const stored_key_t* stored : {&main_setting::Fullscreen, &main_setting::Fullcolor,
                                     &main_setting::Vsync, &main_setting::WndColor, &main_setting::AdvNude})
    EXPECT_TRUE(keys.insert(stored->key).second) << stored->key;
  std::set<const int32_t*> variables;
  for (const setting_t* setting : all) {
    SCOPED_TRACE(setting->key);
    EXPECT_TRUE(keys.insert(setting->key).second);
    EXPECT_TRUE(variables.insert(setting->value).second);
    EXPECT_LE(setting->minimum, setting->initial);
    EXPECT_GE(setting->maximum, setting->initial);
  }
}

TEST_F(StartupTest, StoredSettingsAreReadAndBadOnesKeepTheirDefaults) {
  SetDword("TextSpeed", 3);
  SetDword("MipMap", 0);
  SetDword("VoicePower", 1);
  SetDword("CursorImage", 0xFFFFFFFFu);  // read as stored; the cursor code bounds it
  // Eight bytes do not fit a four-byte setting, so the value is refused as a whole and BalloonTime
  // stays at 500 instead of taking the first four bytes. MsgAutoInterval is not stored at all and
  // keeps 1000 in the same way.
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SetBinary("BalloonTime", eight, sizeof eight);  // longer than four bytes
  ReadStartupSettings();
  EXPECT_EQ(AppSettings.TextSpeed, 3);
  EXPECT_EQ(MipMap, 0);
  EXPECT_EQ(VoicePower, 1);
  EXPECT_EQ(AppSettings.CursorImage, -1);
  EXPECT_EQ(AppSettings.BalloonTime, 500);
  EXPECT_EQ(AppSettings.MsgAutoInterval, 1000);
}

TEST_F(StartupTest, MessageWindowColourNeedsSixteenBytesOfHsv) {
  // Three integers make 12 bytes, one short of the four that the colour needs, so the default
  // stays complete rather than being partly overwritten. WndColor is read in the same call and is
  // still accepted, so one bad value does not stop the others.
  const int32_t twelve[3] = {10, 20, 30};
  SetBinary("WndColorHSV", twelve, sizeof twelve);
  SetDword("WndColor", 0x80102030u);
  ReadStartupSettings();
  EXPECT_EQ(WndColorHSV, kDefaultWndColorHSV);
  EXPECT_EQ(WndColor, 0x80102030u);

  const int32_t sixteen[4] = {120, 200, 100, 50};
  SetBinary("WndColorHSV", sixteen, sizeof sixteen);
  ReadStartupSettings();
  EXPECT_EQ(WndColorHSV, (wnd_color_hsv_t{120, 200, 100, 50}));
}

TEST_F(StartupTest, VolumeLevels) {
  struct case_t {
    const char* label;
    int32_t master, sound, music, voice;
    int32_t master_mute, music_mute;
    int32_t expect_sound, expect_music, expect_voice;  // percentages after the range rule
    int32_t music_level;
  };
  // A percentage above 100 is replaced by that setting's default, not clamped: a sound volume of
  // 150 becomes 95, while exactly 100 is kept. The music level is row times master on a scale of
  // 10000, so 50 percent under a master of 50 gives 0.5 x 0.5 x 10000 = 2500. A mute brings the
  // level to 0 but leaves the stored percentage at 35.
  const case_t cases[] = {
      {"defaults", 100, 95, 35, 100, 0, 0, 95, 35, 100, 3500},
      {"above 100 takes the defaults", 100, 150, 150, 150, 0, 0, 95, 35, 100, 3500},
      {"100 stays", 100, 100, 100, 100, 0, 0, 100, 100, 100, 10000},
      {"master scales", 50, 100, 50, 100, 0, 0, 100, 50, 100, 2500},
      {"music mute", 100, 95, 35, 100, 0, 1, 95, 35, 100, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    AppSettings = app_settings_t{};
    AppSettings.MasterVolume = c.master;
    AppSettings.SoundVolume = c.sound;
    AppSettings.MusicVolume = c.music;
    AppSettings.VoiceVolume = c.voice;
    AppSettings.MasterMute = c.master_mute;
    AppSettings.MusicMute = c.music_mute;
    ApplyVolumeSettings();
    EXPECT_EQ(AppSettings.SoundVolume, c.expect_sound);
    EXPECT_EQ(AppSettings.MusicVolume, c.expect_music);
    EXPECT_EQ(AppSettings.VoiceVolume, c.expect_voice);
    EXPECT_EQ(MusicLevel, c.music_level);
    // Sound and voice pass through LinearToVolumeLevel, unlike the music level, which is the plain
    // fraction. The expected values use the percentages after the range rule, so a stored 150 is
    // compared as 95.
    EXPECT_EQ(SoundEffectLevel, LinearToVolumeLevel(VolumeFraction(c.expect_sound, c.master)));
    EXPECT_EQ(VoiceLevel, BaseVoiceLevel);
    EXPECT_EQ(BaseVoiceLevel, LinearToVolumeLevel(VolumeFraction(c.expect_voice, c.master)));
  }
  // Full volume is the top of the scale; the master mute silences all three.
  AppSettings = app_settings_t{};
  // Only the sound row is set, so reaching 10000 also depends on the default master being full and
  // unmuted.
  AppSettings.SoundVolume = 100;
  ApplyVolumeSettings();
  EXPECT_EQ(SoundEffectLevel, 10000);
  AppSettings.MasterMute = 1;
  ApplyVolumeSettings();
  EXPECT_EQ(MusicLevel, 0);
  EXPECT_EQ(SoundEffectLevel, 0);
  EXPECT_EQ(VoiceLevel, 0);
}

TEST_F(StartupTest, CancelInTheNoticeEndsAtOnceWithoutTouchingTheLog) {
  SetDword("SafetyQuit", 1);
  SetDword("SafetyPause", 1);
  const auto log = home_.user_folder() / "ostrawen_9.log";
  scoped_home_t::write_file(log, "previous run\r\n");
  int notices = 0;
  // The hooks are plain function pointers, so their lambdas cannot capture. A static pointer lets
  // this one reach the local count; the comma expression counts the call and then returns the
  // button.
  static int* counter;
  counter = &notices;
  StartupHooks.unclean_exit_notice = [] { return ++*counter, INT_PTR{IDCANCEL}; };
  EXPECT_EQ(RunProgram(), startup_result_t::notice_cancelled);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(scoped_home_t::read_file(log), "previous run\r\n");
  // The copy exists although the user cancelled, so keeping the old log does not depend on the
  // answer. SafetyPause likewise becomes PauseInactive, both in the store and in the variable, on
  // this cancelled start.
  EXPECT_EQ(scoped_home_t::read_file(home_.user_folder() / "ostrawen_9.old.log"), "previous run\r\n");
  DWORD pause = 0;
  EXPECT_TRUE(Stored("PauseInactive", &pause));
  EXPECT_EQ(pause, 1u);
  EXPECT_EQ(AppSettings.PauseInactive, 1);
}

TEST_F(StartupTest, AcceptedNoticeGoesOnAndACleanRunNeedsNoNotice) {
  static int notices;
  // A static keeps its value if the test is repeated in one process, so it is set back to zero
  // here.
  notices = 0;
  StartupHooks.unclean_exit_notice = [] { return ++notices, INT_PTR{IDOK}; };
  StartupHooks.run_launcher = [] { return INT_PTR{IDCANCEL}; };
  EXPECT_EQ(RunProgram(), startup_result_t::launcher_cancelled);
  EXPECT_EQ(notices, 0);  // "SafetyQuit" absent: no notice

  SetDword("SafetyQuit", 1);
  EXPECT_EQ(RunProgram(), startup_result_t::launcher_cancelled);
  EXPECT_EQ(notices, 1);
  DWORD pause = 0;
  EXPECT_FALSE(Stored("PauseInactive", &pause));  // without "SafetyPause" nothing is written
}

// The log of a run that did not end cleanly outlives the start-up that
// empties the log: the notice names the copy, which holds the old lines.
TEST_F(StartupTest, TheLogOfAnUncleanRunIsKeptBeforeTheLogIsEmptied) {
  const auto log = home_.user_folder() / "ostrawen_9.log";
  const auto old_log = home_.user_folder() / "ostrawen_9.old.log";
  // Filled inside the notice hook to prove that the copy's path is already known while the notice
  // is showing, not just after RunProgram returns.
  static std::string kept_at_notice;
  StartupHooks.unclean_exit_notice = [] {
    kept_at_notice = platform::wide_to_utf8(KeptLogFilePath());
    return INT_PTR{IDOK};
  };
  StartupHooks.run_launcher = [] { return INT_PTR{IDCANCEL}; };
  struct case_t {
    DWORD safety_quit;
    bool kept;
  } cases[] = {{1, true}, {0, false}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.safety_quit);
    // Removes the copy made in the previous round; otherwise the clean case would find it and
    // fail. The log is written anew as well, because each run recreates it.
    std::filesystem::remove(old_log);
    kept_at_notice.clear();
    scoped_home_t::write_file(log, "the crashed run's last line\r\n");
    SetDword("SafetyQuit", c.safety_quit);
    EXPECT_EQ(RunProgram(), startup_result_t::launcher_cancelled);
    const std::string now = scoped_home_t::read_file(log);
    EXPECT_EQ(now.find("the crashed run"), std::string::npos) << "the log was recreated";
    EXPECT_NE(now.find("LogPath:"), std::string::npos);
    if (c.kept) {
      EXPECT_EQ(scoped_home_t::read_file(old_log), "the crashed run's last line\r\n");
      EXPECT_NE(kept_at_notice.find("ostrawen_9.old.log"), std::string::npos) << kept_at_notice;
    } else {
      EXPECT_FALSE(std::filesystem::exists(old_log)) << "a clean run's log needs no copy";
    }
  }
}

TEST_F(StartupTest, LauncherCancelEndsAfterTheLogHeaderAndLeavesSafetyQuitAlone) {
  StartupHooks.run_launcher = [] { return INT_PTR{IDCANCEL}; };
  const startup_result_t result = RunProgram();
  EXPECT_EQ(result, startup_result_t::launcher_cancelled);
  EXPECT_EQ(ExitCodeFor(result), 0);
  DWORD safety = 0;
  // The mark of a running program is not written until the launcher has been accepted, so
  // cancelling there causes no notice at the next start.
  EXPECT_FALSE(Stored("SafetyQuit", &safety));
  const std::string log = scoped_home_t::read_file(home_.user_folder() / "ostrawen_9.log");
  EXPECT_NE(log.find("ostrawen_9"), std::string::npos);
  EXPECT_EQ(g_D3DApp, nullptr);  // the teardown released the interface
  EXPECT_EQ(Quitting, 1);
}

TEST_F(StartupTest, FirstRunAsksOnceAndAutoUpdateCopiesTheAnswer) {
  StartupHooks.run_launcher = [] { return INT_PTR{IDCANCEL}; };
  answer_ = IDNO;
  RunProgram();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], ConnectNetworkQuestionText());
  // 7 is neither answer, so a 0 below must have been read from the store.
  DWORD connect = 7, update = 7;
  EXPECT_TRUE(Stored("ConnectNetwork", &connect));
  EXPECT_TRUE(Stored("AutoUpdate", &update));
  EXPECT_EQ(connect, 0u);
  EXPECT_EQ(update, 0u);

  // Stored answers: no question; an update check is asked for only when both are on.
  questions_.clear();
  SetDword("ConnectNetwork", 1);
  SetDword("AutoUpdate", 1);
  static int checks;
  checks = 0;
  // The cancelling launcher is still installed, yet the result is update_started. The check
  // therefore runs before the launcher, and its true return ends the start.
  StartupHooks.run_update_check = [] { return ++checks, true; };
  EXPECT_EQ(RunProgram(), startup_result_t::update_started);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(checks, 1);
}

TEST_F(StartupTest, NoMainWindowEndsAfterSafetyQuitIsRaised) {
  // A second instance (or a failed window) ends here: the mark of a running
  // program stays for the first instance's clean exit to lower.
  // The launcher leaves the configured size it accepted.
  StartupHooks.run_launcher = [] {
    ScreenWidth = 1920;
    ScreenHeight = 1200;
    return INT_PTR{IDOK};
  };
  StartupHooks.create_main_window = [] { return HWND{nullptr}; };
  const startup_result_t result = RunProgram();
  EXPECT_EQ(result, startup_result_t::no_main_window);
  EXPECT_EQ(ExitCodeFor(result), 1);
  DWORD safety = 0;
  EXPECT_TRUE(Stored("SafetyQuit", &safety));
  EXPECT_EQ(safety, 1u);
  // The launcher's screen settings give the message-font height.
  EXPECT_EQ(ScreenWidth, 1920);
  EXPECT_EQ(ScreenHeight, 1200);
  EXPECT_EQ(MessageFontHeight, 37);
}

// A second start while a copy runs ends before it touches anything of the
// running copy: its log, its unclean-exit mark, its settings.
TEST_F(StartupTest, ASecondStartEndsBeforeTouchingTheLogOrTheSettings) {
  SetDword("SafetyQuit", 0);
  // Makes the stored value reach the settings file, which is then read as raw text. The assertion
  // below it matters because comparing two empty strings would prove nothing.
  platform::registry_reset();
  const auto settings = home_.path() / ".config" / "KestimarWorks" / "settings.reg";
  const std::string settings_before = scoped_home_t::read_file(settings);
  ASSERT_FALSE(settings_before.empty());
  const auto log = home_.user_folder() / "ostrawen_9.log";
  scoped_home_t::write_file(log, "the running copy's log\r\n");
  platform::win32::single_instance_t running;
  // Plays the running copy by holding the lock through a separate object. RunProgram then meets it
  // as a second instance, even within one process.
  ASSERT_EQ(running.acquire(UserFolderLockPath()), platform::win32::single_instance_t::result_t::first);
  static int launchers;
  launchers = 0;
  StartupHooks.run_launcher = [] { return ++launchers, INT_PTR{IDCANCEL}; };

  const startup_result_t result = RunProgram();
  EXPECT_EQ(result, startup_result_t::second_instance);
  EXPECT_EQ(ExitCodeFor(result), 0);
  EXPECT_EQ(launchers, 0);
  EXPECT_EQ(scoped_home_t::read_file(log), "the running copy's log\r\n");
  EXPECT_EQ(scoped_home_t::read_file(settings), settings_before);
  EXPECT_NE(Quitting, 1) << "nothing was started, so nothing is torn down";
  running.release();

  // Once the first copy is gone the same start goes on.
  EXPECT_EQ(RunProgram(), startup_result_t::launcher_cancelled);
  EXPECT_EQ(InstanceLockPath(), UserFolderLockPath());
}

// Problems of the settings file are found before the log is recreated; they
// reach the new log after its header instead of vanishing with the old one.
TEST_F(StartupTest, SettingsProblemsReachTheLogAfterItsHeader) {
  scoped_home_t::write_file(home_.path() / ".config" / "KestimarWorks" / "settings.reg",
                            "[HKEY_CURRENT_USER\\Software\\KestimarWorks\\ostrawen_9_trial\\main]\n"
                            "\"SafetyQuit\"=dword:zz\n");
  platform::registry_reset();
  StartupHooks.run_launcher = [] { return INT_PTR{IDCANCEL}; };
  EXPECT_EQ(RunProgram(), startup_result_t::launcher_cancelled);
  const std::string log = scoped_home_t::read_file(home_.user_folder() / "ostrawen_9.log");
  const size_t header = log.find("LogPath:");
  const size_t damaged = log.find("is damaged");
  ASSERT_NE(header, std::string::npos) << log;
  ASSERT_NE(damaged, std::string::npos) << log;
  EXPECT_LT(header, damaged);
  EXPECT_NE(log.find("line 2:", damaged), std::string::npos) << log;
}

// A Documents folder that cannot be written: the log goes to the standard
// error, and the one-copy lock moves to the runtime folder and still works.
TEST_F(StartupTest, AnUnwritableDocumentsFolderLogsToStandardErrorAndKeepsTheLock) {
  // A regular file with the folder's name blocks the folder from being created, whatever rights
  // the test runs with.
  scoped_home_t::write_file(home_.path() / "Documents", "a file where the folder should be");
  StartupHooks.run_launcher = [] { return INT_PTR{IDCANCEL}; };
  testing::internal::CaptureStderr();
  const startup_result_t result = RunProgram();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, startup_result_t::launcher_cancelled);
  EXPECT_TRUE(LogGoesToStandardError());
  EXPECT_NE(errors.find("cannot be written"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Product:"), std::string::npos) << "the header reaches the standard error:\n"
                                                        << errors;
  EXPECT_EQ(InstanceLockPath(), RuntimeFolderLockPath());
  // rfind with position 0 matches only at the start, so this checks that the lock lies under the
  // runtime folder chosen in SetUp.
  EXPECT_EQ(RuntimeFolderLockPath().rfind((home_.path() / "tmp").string(), 0), 0u);

  // A second start meets the lock in the runtime folder.
  platform::win32::single_instance_t second;
  // RunProgram has returned but this process still holds its lock, so another object is refused.
  // The fixture's ReleaseInstanceLock call frees it for the next test.
  EXPECT_EQ(second.acquire(RuntimeFolderLockPath()), platform::win32::single_instance_t::result_t::second);
}

TEST_F(StartupTest, HookTableListsEveryHook) {
  std::vector<startup_hook_state_t> states(64);
  const size_t count = StartupHookStates(states.data(), states.size());
  // The struct holds nothing but function pointers, so its size divided by a pointer's size is the
  // number of hooks. A hook added to the struct but not to the state list fails here.
  ASSERT_EQ(count, sizeof(startup_hooks_t) / sizeof(void*));
  for (size_t i = 0; i < count; ++i) EXPECT_FALSE(states[i].set) << states[i].name;
  StartupHooks.run_launcher = RunLauncher;
  StartupHookStates(states.data(), states.size());
  // Index 3 fixes the place of run_launcher in the list; inserting a hook before it moves the
  // index.
  EXPECT_TRUE(states[3].set);
  EXPECT_STREQ(states[3].name, "run_launcher");
}

// Endings chosen by the user, a started update and a second copy count as normal and give 0. Only
// a missing window or a failed graphics start gives 1.
TEST(StartupResult, FailuresExitWithOne) {
  const std::pair<startup_result_t, int> cases[] = {
      {startup_result_t::quit, 0},
      {startup_result_t::notice_cancelled, 0},
      {startup_result_t::launcher_cancelled, 0},
      {startup_result_t::no_main_window, 1},  // without a display, say
      {startup_result_t::update_started, 0},
      {startup_result_t::second_instance, 0},
      {startup_result_t::direct3d_failed, 1},
      {startup_result_t::device_failed, 1},
      {startup_result_t::gdiplus_failed, 1},
  };
  for (const auto& [result, code] : cases) {
    EXPECT_EQ(ExitCodeFor(result), code) << StartupResultName(result);
  }
}

}  // namespace
