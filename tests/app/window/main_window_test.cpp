// The main window procedure driven with injected messages: creation and the
// saved position, display modes, activation and pause, the commands, the menu
// rules and the private messages.
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../platform/gl_driver_pin.h"
#include "../../support/scoped_home.h"
#include "../../support/sdl_events.h"
#include "../launcher/launcher_fake_adapter.h"
#include "app/app_globals.h"
#include "app/device/display_modes.h"
#include "app/frame/main_loop.h"
#include "app/hooks/disguise_hooks.h"
#include "app/hooks/list_menu_hooks.h"
#include "app/hooks/movie_window_hooks.h"
#include "app/hooks/save_game_hooks.h"
#include "app/hooks/scenario_hooks.h"
#include "app/hooks/toplevel_menu_hooks.h"
#include "app/startup/instance_lock.h"
#include "app/window/typed_words.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/registry.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "platform/win32/accelerators.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/monitors.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/virtual_keys.h"
#include "plib/registry.h"

namespace main_window_test {

// What the fake subsystems saw.
struct seen_t {
  // Tests set this directly and the fake toggle flips it. The active hook returns the same field,
  // so a toggle made by a command is visible to the next message.
  bool disguise = false;
  bool disguise_possible = true;
  bool device = true;
  // What the fake device reset returns. Setting it to E_FAIL makes a display switch fail, and
  // setting it back lets the next attempt succeed.
  HRESULT reset_result = S_OK;
  // What the last device reset was given.
  D3DPRESENT_PARAMETERS at_reset{};
  int message_box_answer = 7;   // No
  // Kept as a list rather than a flag so that tests can check the order: {1, 0} means the
  // dialog-box mode was turned on and then off again.
  std::vector<int> dialog_box;  // 1 enable, 0 disable
  std::vector<std::string> sounds;
  std::vector<std::string> opened;
  std::vector<UINT> settings_pages;
  // One entry per call, as {command, ask, notice}.
  std::vector<std::vector<int>> save_load;
  bool save_load_result = true;
  int screenshots = 0, refreshes = 0, message_boxes = 0, frames = 0, disguise_toggles = 0;
  int dialog_result = 0;
  std::vector<INPUTTEXTINFO*> text_requests;
  // Indexed directly by the flag number the window asks for, so that number must stay below 16.
  // The tests use 0 for loading, 1 for saving and 2 for the return to the title.
  bool flags[16] = {};
  bool held_shift = false, held_ctrl = false;
};
// At namespace scope so that the captureless lambdas below can reach it. SetUp assigns a fresh
// seen_t, so counts and answers do not carry over between tests.
seen_t seen;

// Every table the window reads, filled with the fake subsystems.
void install_fake_hooks() {
  // Each table is emptied before it is filled, so a hook that one test adds for itself, such as
  // quick_save_exists, is gone in the next.
  DisguiseHooks() = {};
  DisguiseHooks().active = [] { return seen.disguise; };
  DisguiseHooks().possible = [] { return seen.disguise_possible; };
  DisguiseHooks().toggle = [] {
    seen.disguise = !seen.disguise;
    ++seen.disguise_toggles;
  };
  SaveGameHooks() = {};
  SaveGameHooks().save_load_by_command = [](UINT command, int ask, int notice) {
    seen.save_load.push_back({static_cast<int>(command), ask, notice});
    return seen.save_load_result;
  };
  ScenarioHooks() = {};
  ScenarioHooks().system_flag = [](int flag) { return seen.flags[flag]; };
  ScenarioHooks().text_input_dialog = [](HWND, INPUTTEXTINFO* request) -> INT_PTR {
    seen.text_requests.push_back(request);
    return 1;
  };
  // These three tables stay empty: the tests run without any menu-list or movie hooks.
  TopLevelMenuHooks() = {};
  ListMenuHooks() = {};
  MovieWindowHooks() = {};

  window_command_hooks_t& c = WindowCommandHooks;
  c = {};
  c.settings_dialog = [](HWND, UINT command) { seen.settings_pages.push_back(command); };
  // The result stands for the button pressed in the dialog. The failed-switch test uses 1 to go on
  // and 7 to end the game.
  c.display_switch_error = [](HWND, bool) -> INT_PTR { return seen.dialog_result; };
  c.message_box = [](HWND, const char*, const char*, UINT) {
    ++seen.message_boxes;
    return seen.message_box_answer;
  };
  c.save_screenshot = [](wchar_t*) {
    ++seen.screenshots;
    return true;
  };
  c.play_system_sound = [](const char* name) { seen.sounds.push_back(name); };
  c.open_document = [](const char* target) {
    seen.opened.push_back(target);
    return true;
  };
  // The fixed prefix lets the link tests tell a document name that was resolved here from a web
  // address that was passed on unchanged.
  c.document_path = [](const char* name) { return std::string("/game/doc/") + name; };

  main_window_hooks_t& h = MainWindowHooks;
  h = {};
  h.run_frame = [] { ++seen.frames; };
  h.enable_dialog_box = [](bool enable) -> HRESULT {
    seen.dialog_box.push_back(enable ? 1 : 0);
    return S_OK;
  };
  h.device_exists = [] { return seen.device; };
  h.device_can_window = [] { return true; };
  // The parameters are copied at the moment of the call, and also when the reset is set to fail,
  // because the window code may change the global afterwards.
  h.reset_device = [] {
    seen.at_reset = PresentParameters;
    return seen.reset_result;
  };
  h.input_exists = [] { return true; };
  h.refresh_mouse_buttons = [] { ++seen.refreshes; };
  // Any key other than Shift and Control reads as not held.
  h.key_held = [](int vk) { return vk == VK_SHIFT ? seen.held_shift : vk == VK_CONTROL && seen.held_ctrl; };
}

// Undoes install_fake_hooks, including whatever a test put into the tables on top of it.
void clear_hooks() {
  MainWindowHooks = {};
  WindowCommandHooks = {};
  DisguiseHooks() = {};
  SaveGameHooks() = {};
  ScenarioHooks() = {};
  TopLevelMenuHooks() = {};
  ListMenuHooks() = {};
  MovieWindowHooks() = {};
}

// Gives each test a fresh home folder, reset globals, the fake hooks and a fixed pair of monitors.
// No window exists until the test calls create() or CreateMainWindow().
class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a driver already chosen in the environment. SDL reads the variable when
    // its video part starts, so it has to be set before hold_video.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
    test_input::hold_video();
  }
  void SetUp() override {
    // The home folder is set up first here and released last in TearDown, so everything between,
    // lock and settings included, runs under it.
    home_ = std::make_unique<scoped_home_t>();
    ReleaseInstanceLock();  // one taken by an earlier test in another HOME
    ResetAppGlobals();
    ResetFrameState();
    ResetMainWindowState();
    seen = seen_t{};
    install_fake_hooks();
    // A 640 by 360 window on a 1920 by 1080 desktop, which the position checks rely on: centred,
    // its corner lies at (640, 360).
    ScreenWidth = 640;
    ScreenHeight = 360;
    DesktopWidth = 1920;
    DesktopHeight = 1080;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.Windowed = TRUE;
    // Two monitors side by side, the second 1280 by 1024 starting at x = 1920. The differing
    // heights let the clamping test see which monitor was chosen.
    const RECT monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    platform::win32::SetMonitorsForTesting(monitors, 2);
    // Without a stored rectangle a new window is centred, which is the starting point the tests
    // assume.
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect");
  }
  void TearDown() override {
    platform::win32::ResetWindowSystem();
    platform::win32::SetMonitorsForTesting(nullptr, 0);
    // The global handle is read before ResetMainWindowState runs. The hook tables are emptied
    // later still, so a handler that runs during this cleanup finds the fakes in place.
    if (g_MainMenu) DestroyMenu(g_MainMenu);
    ResetMainWindowState();
    clear_hooks();
    ResetFrameState();
    ResetAppGlobals();
    ReleaseInstanceLock();
    home_.reset();
  }
  // ADD_FAILURE is used because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns a handle. The caller gets null and goes on.
  HWND create() {
    HWND w = CreateMainWindow();
    if (!w) ADD_FAILURE() << "no main window";
    return w;
  }
  static RECT outer(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  // Writes the layout the window reads back: left, top, right, bottom as four 32-bit integers, 16
  // bytes in all.
  static void store_rect(RECT r) {
    int32_t v[4] = {r.left, r.top, r.right, r.bottom};
    WriteRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", REG_BINARY, v, sizeof(v));
  }
  // SendMessageA returns after the window procedure has finished, so its effects can be checked on
  // the next line. Messages that the procedure posts still wait in the queue; use queued() for
  // those.
  static LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendMessageA(g_MainWindow, message, wparam, lparam);
  }
  // Removes messages up to and including the first match, without dispatching them. A false result
  // therefore leaves the queue empty, while a true one leaves the later messages in place.
  static bool queued(UINT message, MSG* out = nullptr) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == message) {
        if (out) *out = m;
        return true;
      }
    }
    return false;
  }
  std::unique_ptr<scoped_home_t> home_;
};

TEST_F(MainWindow, CreationCentresTheWindowAndASecondInstanceGetsNone) {
  HWND w = create();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(PresentParameters.hDeviceWindow, w);
  const RECT r = outer(w);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 360);
  EXPECT_EQ(r.left, (1920 - 640) / 2);
  EXPECT_EQ(r.top, (1080 - 360) / 2);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(CreateMainWindow(), nullptr) << "a window of the class and title exists";
}

TEST_F(MainWindow, AnotherProcessHoldingTheLockMeansASecondStart) {
  // The lock file must have the very path that CreateMainWindow uses; a lock held anywhere else
  // would not stop it.
  const auto folder =
      std::filesystem::path(platform::documents_folder()) / "KestimarWorks" / "ostrawen_9_trial";
  std::filesystem::create_directories(folder);
  platform::win32::single_instance_t other;
  ASSERT_EQ(other.acquire((folder / "ostrawen_9.lock").string()),
            platform::win32::single_instance_t::result_t::first);
  EXPECT_EQ(CreateMainWindow(), nullptr);
  other.release();
  // The same call succeeds once the lock is free, which shows that the lock alone caused the
  // refusal above.
  EXPECT_NE(CreateMainWindow(), nullptr);
}

TEST_F(MainWindow, AStoredPositionIsClampedOntoItsMonitor) {
  struct case_t {
    RECT stored;
    LONG left, top;
  };
  // The monitor with the larger share wins, then the window is pushed inside it. Stored left 1500
  // puts 420 pixels on the first monitor and 220 on the second, so left becomes 1280 and top 720.
  // Stored left 1800 puts 120 on the first and 520 on the second, so left becomes 1920 and top
  // 664.
  const case_t cases[] = {
      {{100, 50, 740, 410}, 100, 50},
      {{1500, 900, 2140, 1260}, 1920 - 640, 1080 - 360},  // mostly on the first monitor
      {{1800, 900, 2440, 1260}, 1920, 1024 - 360},        // mostly on the second
      {{3000, -300, 3640, 60}, 3200 - 640, 0},            // nearest the second
      {{-5000, 200, -4360, 560}, 0, 200},
  };
  for (const auto& c : cases) {
    store_rect(c.stored);
    HWND w = create();
    ASSERT_NE(w, nullptr);
    const RECT r = outer(w);
    EXPECT_EQ(r.left, c.left) << c.stored.left;
    EXPECT_EQ(r.top, c.top) << c.stored.top;
    // The window has to go before the next round, because CreateMainWindow returns null while one
    // exists.
    DestroyWindow(w);
  }
  // A stored value longer than 16 bytes counts as absent.
  uint8_t long_value[20] = {};
  // Twenty zero bytes: if the first sixteen were taken as a rectangle, the window would land at x
  // = 0. The expected 640 is the centred position.
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", REG_BINARY, long_value, sizeof(long_value));
  HWND w = create();
  EXPECT_EQ(outer(w).left, (1920 - 640) / 2);
}

TEST_F(MainWindow, DisplayModesSetStyleMenuAndSize) {
  HWND w = create();
  ApplyWindowMode(kModeWindow);
  EXPECT_TRUE(WindowedStyle);
  EXPECT_EQ(GetMenu(w), g_MainMenu);
  // WS_CAPTION consists of two style bits, so the masked value is compared with the whole
  // constant; a test for non-zero would pass with just one of them set.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_CAPTION, WS_CAPTION);
  RECT r = outer(w);
  EXPECT_EQ(r.bottom - r.top, 360 + platform::win32::kMenuBarHeight) << "the window grows by the menu bar";
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.bottom, 360);

  // ApplyWindowMode is called directly here, so the test sets the device's Windowed flag itself.
  // SwitchDisplayMode, tested further down, changes it on its own.
  PresentParameters.Windowed = FALSE;
  ApplyWindowMode(kModeFullScreen);
  EXPECT_FALSE(WindowedStyle);
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_NE(GetWindowLongA(w, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
  r = outer(w);
  EXPECT_EQ(r.right - r.left, 640);

  PresentParameters.Windowed = TRUE;
  ApplyWindowMode(kModeBorderless);
  // Borderless leaves the device windowed but drops the windowed style. Windowed and WindowedStyle
  // are separate settings and can differ.
  EXPECT_FALSE(WindowedStyle);
  r = outer(w);
  // The borderless window covers the 1920 by 1080 desktop instead of using the 640 by 360 screen
  // size.
  EXPECT_EQ(r.right - r.left, 1920);
  EXPECT_EQ(r.bottom - r.top, 1080);
}

TEST_F(MainWindow, TheRectangleIsSavedOnlyWhenTheDeviceIsReadyAndWindowed) {
  HWND w = create();
  // SWP_NOSIZE makes the two zero sizes ignored, so the window moves and stays 640 wide.
  SetWindowPos(w, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SaveWindowRect();
  EXPECT_FALSE(RegistryValueExists("main", "WindowRect"));
  DeviceReady = 1;
  SaveWindowRect();
  int32_t v[4] = {};
  DWORD size = 0;
  ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", v, sizeof(v), &size));
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(v[0], 300);
  EXPECT_EQ(v[1], 200);
  EXPECT_EQ(v[2] - v[0], 640);
  // DeviceReady stays 1, so the style is the one condition that changes. The window then moves to
  // x = 10, and reading back 300 shows that the second save wrote nothing.
  WindowedStyle = 0;
  SetWindowPos(w, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SaveWindowRect();
  ReadRegistryValue(HKEY_CURRENT_USER, "main", "WindowRect", v, sizeof(v), &size);
  EXPECT_EQ(v[0], 300) << "not saved in full-screen style";
}

TEST_F(MainWindow, PauseSpaceAndTheDisguise) {
  create();
  EXPECT_EQ(send(WM_KEYDOWN, VK_PAUSE), 0);
  EXPECT_TRUE(FrameSuspended);
  // Space during a pause lets frames run again with SingleStep set. The next Pause suspends again
  // and clears SingleStep, and one more Pause resumes normally.
  send(WM_KEYDOWN, VK_SPACE);
  EXPECT_FALSE(FrameSuspended);
  EXPECT_TRUE(SingleStep);
  send(WM_KEYDOWN, VK_PAUSE);
  EXPECT_TRUE(FrameSuspended);
  EXPECT_FALSE(SingleStep);
  send(WM_KEYDOWN, VK_PAUSE);
  EXPECT_FALSE(FrameSuspended);
  seen.disguise = true;
  send(WM_KEYDOWN, VK_PAUSE);
  EXPECT_FALSE(FrameSuspended) << "Pause does nothing while disguised";
}

TEST_F(MainWindow, TheFirstClickAfterAClickActivationIsSwallowed) {
  create();
  // The activation sets the flag, and the first button press clears it and refreshes the mouse
  // buttons once. The second press finds the flag clear, so the count stays at 1.
  send(WM_ACTIVATE, WA_CLICKACTIVE);
  EXPECT_TRUE(ClickActivation);
  send(WM_LBUTTONDOWN, MK_LBUTTON);
  EXPECT_FALSE(ClickActivation);
  EXPECT_EQ(seen.refreshes, 1);
  send(WM_LBUTTONDOWN, MK_LBUTTON);
  EXPECT_EQ(seen.refreshes, 1) << "the second click goes through";
}

TEST_F(MainWindow, LosingFocusKeepsRunningOrPausesAsTheSettingSays) {
  create();
  AppSettings.PauseInactive = 0;
  send(WM_ACTIVATEAPP, FALSE);
  EXPECT_TRUE(WindowActive);
  EXPECT_FALSE(FrameSuspended);
  // The 9 is a fallback that matches neither expected value, so a setting that was never written
  // cannot pass as 0 or 1.
  EXPECT_EQ(ReadMainSetting("SafetyPause", 9), 1u);
  send(WM_ACTIVATEAPP, TRUE);
  EXPECT_EQ(ReadMainSetting("SafetyPause", 9), 0u);

  // With pausing on, losing focus suspends the frames and SafetyPause stays 0. It becomes 1 just
  // in the case above, where the game keeps running without focus.
  AppSettings.PauseInactive = 1;
  send(WM_ACTIVATEAPP, FALSE);
  EXPECT_FALSE(WindowActive);
  EXPECT_TRUE(FrameSuspended);
  EXPECT_EQ(ReadMainSetting("SafetyPause", 9), 0u);
  // Coming back clears the suspension unless a disguise holds it.
  seen.disguise = true;
  send(WM_ACTIVATEAPP, TRUE);
  EXPECT_TRUE(FrameSuspended);
  seen.disguise = false;
  send(WM_ACTIVATEAPP, TRUE);
  EXPECT_FALSE(FrameSuspended);
  // Minimising suspends frames (WM_SIZE sends the activation change).
  AppSettings.PauseInactive = 0;
  // Full-screen style with PauseInactive off: the frames stop on minimising although the setting
  // lets the game run without focus.
  WindowedStyle = 0;
  send(WM_SIZE, SIZE_MINIMIZED);
  EXPECT_TRUE(FrameSuspended);
}

TEST_F(MainWindow, TypedCharactersKeepTheLast79) {
  create();
  std::string typed;
  for (int i = 0; i < 100; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    typed += c;
    EXPECT_EQ(send(WM_CHAR, static_cast<WPARAM>(c)), 0);
  }
  // Of 100 characters the first 21 are dropped, so the kept text starts at index 21, a 'v'. As
  // neighbouring letters differ, a buffer one too long or too short would not match.
  EXPECT_EQ(std::string(TypedText()), typed.substr(100 - 79));
}

TEST_F(MainWindow, GuardedCommandsWaitForTheDisguiseToEnd) {
  create();
  seen.disguise = true;
  send(WM_COMMAND, kCmdScreenshot);
  EXPECT_EQ(seen.screenshots, 1) << "41005 works while disguised";
  ASSERT_FALSE(seen.sounds.empty());
  EXPECT_EQ(seen.sounds.back(), "se005");
  const BOOL windowed = PresentParameters.Windowed;
  send(WM_COMMAND, kCmdToggleFullScreen);
  EXPECT_EQ(PresentParameters.Windowed, windowed) << "41004 does not";
  send(WM_COMMAND, kCmdSettings);
  EXPECT_TRUE(seen.settings_pages.empty());
  seen.disguise = false;
  for (UINT id = kCmdSettingsFirst; id <= kCmdSettingsLast; ++id) send(WM_COMMAND, id);
  // Exactly five entries: the settings command refused during the disguise was dropped, not held
  // back and run later.
  EXPECT_EQ(seen.settings_pages, (std::vector<UINT>{41011, 41012, 41013, 41014, 41015}));
}

TEST_F(MainWindow, SettingCommandsWriteTheirValuesAndTheBattleTextToggles) {
  create();
  struct case_t {
    WORD command;
    int32_t format;
  };
  // The order matters: BMP follows JPEG, so its 0 is a change from 1 and not a value left from the
  // start.
  for (const auto c : {case_t{kCmdCaptureJpeg, 1}, {kCmdCaptureBmp, 0}, {kCmdCapturePng, 3}}) {
    send(WM_COMMAND, c.command);
    EXPECT_EQ(AppSettings.CaptureFormat, c.format);
    EXPECT_EQ(ReadMainSetting("CaptureFormat", 99), static_cast<DWORD>(c.format));
  }
  AppSettings.BtlTextVisible = 1;
  // The command flips the value, stores it and posts a message about it. The message is only
  // queued at this point, not handled.
  send(WM_COMMAND, kCmdToggleBattleText);
  EXPECT_EQ(AppSettings.BtlTextVisible, 0);
  EXPECT_EQ(ReadMainSetting("BtlTextVisible", 99), 0u);
  EXPECT_TRUE(queued(kMsgBattleTextVisible));
}

TEST_F(MainWindow, SaveAndLoadCommandsCarryTheirAskModes) {
  create();
  // Both permissions and an existing quick save are needed here, or the quick commands would be
  // refused before they reach the save hook.
  seen.flags[0] = seen.flags[1] = true;
  SaveGameHooks().quick_save_exists = [] { return true; };
  send(WM_COMMAND, kCmdQuickLoad);
  send(WM_COMMAND, kCmdQuickSave);
  // The low word is the command and the high word selects the ask mode: 0x7F01 arrives as -1,
  // 0x7F00 as 1 and 0 as 0. The quick commands above need no high word and come with a notice of
  // -1.
  send(WM_COMMAND, MAKEWPARAM(40405, 0x7F01));
  send(WM_COMMAND, MAKEWPARAM(40205, 0x7F00));
  send(WM_COMMAND, MAKEWPARAM(40207, 0));
  const std::vector<std::vector<int>> expected{
      {40200, 1, -1}, {40400, -1, -1}, {40405, -1, 0}, {40205, 1, 0}, {40207, 0, 0}};
  EXPECT_EQ(seen.save_load, expected);
  // With the hook reporting failure, the command ends in se003, the same sound a refused quick
  // command plays.
  seen.save_load_result = false;
  send(WM_COMMAND, 45000);
  ASSERT_FALSE(seen.sounds.empty());
  EXPECT_EQ(seen.sounds.back(), "se003");
}

// The quick commands and the return to the title are refused where their
// items are greyed: by the script's flags, with no quick save to load, and
// with no game to save (the title, the staff roll).
TEST_F(MainWindow, QuickCommandsAreRefusedWhereTheirItemsAreGreyed) {
  create();
  // Static because the hooks are captureless lambdas and could not reach ordinary locals. Both
  // values are set again for each case.
  static bool quick_exists, nothing;
  SaveGameHooks().quick_save_exists = [] { return quick_exists; };
  SaveGameHooks().nothing_to_save = [] { return nothing; };
  SaveGameHooks().restart_and_notify = [] { seen.opened.push_back("restart"); };
  // The fields load, save and title become script flags 0, 1 and 2; quick and nothing feed the two
  // hooks above. The expected result, runs, applies to the command and to its menu item alike.
  struct case_t {
    const char* name;
    bool load, save, title, quick, nothing;
    UINT command;
    bool runs;
  };
  // The unrelated conditions are mostly set against the expected result. Quick load runs although
  // there is nothing to save, and quick save is refused with every flag on when there is nothing
  // to save.
  const case_t cases[] = {
      {"quick load", true, false, false, true, true, kCmdQuickLoad, true},
      {"quick load without a quick save", true, false, false, false, false, kCmdQuickLoad, false},
      {"quick load not allowed", false, true, true, true, false, kCmdQuickLoad, false},
      {"quick save", false, true, false, false, false, kCmdQuickSave, true},
      {"quick save with nothing to save", true, true, true, true, true, kCmdQuickSave, false},
      {"quick save not allowed", true, false, true, true, false, kCmdQuickSave, false},
      {"return to the title", false, false, true, false, true, kCmdReturnToTitle, true},
      {"return to the title not allowed", true, true, false, true, false, kCmdReturnToTitle, false},
  };
  HMENU file = GetSubMenu(g_MainMenu, 0);
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    seen.flags[0] = c.load;
    seen.flags[1] = c.save;
    seen.flags[2] = c.title;
    quick_exists = c.quick;
    nothing = c.nothing;
    seen.save_load.clear();
    seen.sounds.clear();
    seen.opened.clear();
    send(WM_COMMAND, c.command);
    // The quick commands leave their trace in save_load, while the return to the title records
    // "restart" in opened, so both lists are looked at.
    const bool ran = !seen.save_load.empty() || !seen.opened.empty();
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(seen.sounds, c.runs ? std::vector<std::string>{} : std::vector<std::string>{"se003"});
    // This message makes the window work out the greying again for the current flags; without it
    // the item states would not reflect this case.
    send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file));
    // Positions in the File menu, counted from 0: quick load 3, quick save 4, return to the title
    // 6.
    const int position = c.command == kCmdQuickLoad ? 3 : c.command == kCmdQuickSave ? 4 : 6;
    EXPECT_EQ((GetMenuState(file, static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED) == 0, c.runs)
        << "the item offers what the command does";
    if (c.command == kCmdQuickSave) {
      EXPECT_EQ((GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED) == 0, c.runs) << "the save list alike";
    }
  }
}

TEST_F(MainWindow, ExitClosesTheWindowAndEndsTheLoop) {
  HWND w = create();
  send(WM_COMMAND, kCmdExit);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(WindowDestroyed);
  EXPECT_TRUE(Quitting);
  EXPECT_EQ(AppClosing, 1) << "the sound fade takes no more sounds";
  MSG m;
  // GetMessageA returns 0 for WM_QUIT and for no other message, so m need not be examined.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0) << "WM_QUIT";
}

TEST_F(MainWindow, LinksOpenOnlyWebAddressesAndOwnDocuments) {
  struct case_t {
    int index;
    const char* text;
    const char* opened;  // null: refused
  };
  // For index 0 the text decides. An http or https address passes unchanged in either letter case,
  // and a bare .pdf or .txt name is resolved in the document folder. Paths, other schemes, other
  // file types and text containing a space are refused, as is a null text. Indices 4, 9 and -1 are
  // refused as well.
  const case_t cases[] = {
      {0, "https://example.com/a?b=c", "https://example.com/a?b=c"},
      {0, "HTTP://example.com/", "HTTP://example.com/"},
      {0, "manual.pdf", "/game/doc/manual.pdf"},
      {0, "/usr/bin/xterm", nullptr},
      {0, "file:///etc/passwd", nullptr},
      {0, "calc.exe -x", nullptr},
      {0, "readme.txt", "/game/doc/readme.txt"},
      {0, "setup.sh", nullptr},
      {0, "launch.desktop", nullptr},
      {0, "..", nullptr},
      {0, "../../etc/passwd", nullptr},
      {0, "https://evil.example/ --help", nullptr},
      {0, nullptr, nullptr},
      {4, nullptr, nullptr},
      {9, nullptr, nullptr},
      {-1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    seen.opened.clear();
    EXPECT_EQ(OpenWebLink(c.index, c.text), c.opened != nullptr) << (c.text ? c.text : "(null)");
    if (c.opened) {
      ASSERT_EQ(seen.opened.size(), 1u);
      EXPECT_EQ(seen.opened[0], c.opened);
    } else {
      EXPECT_TRUE(seen.opened.empty());
    }
  }
  for (int index : {1, 2, 3, 5, 6, 7, 8}) {
    seen.opened.clear();
    EXPECT_TRUE(OpenWebLink(index, "ignored"));
    ASSERT_EQ(seen.opened.size(), 1u);
    EXPECT_EQ(seen.opened[0].rfind("https://", 0), 0u);
  }
}

TEST_F(MainWindow, LinkCommandsAskBeforeLeavingFullScreen) {
  create();
  // Both flags are set by hand to look like full screen, without going through a display switch.
  WindowedStyle = 0;
  PresentParameters.Windowed = FALSE;
  seen.message_box_answer = 7;  // No
  send(WM_COMMAND, kCmdMakerSite);
  EXPECT_EQ(seen.message_boxes, 1);
  EXPECT_TRUE(seen.opened.empty());
  EXPECT_TRUE(seen.dialog_box.empty()) << "the question is asked outside dialog-box mode";
  seen.message_box_answer = 6;  // Yes
  send(WM_COMMAND, kCmdMakerSite);
  EXPECT_TRUE(WindowedStyle) << "switched to the window first";
  ASSERT_EQ(seen.opened.size(), 1u);
  // Windowed: no question.
  send(WM_COMMAND, kCmdManual);
  // Still 2, one from each of the two full-screen attempts above: the Yes answer moved the game
  // into the window, so the manual opens without asking.
  EXPECT_EQ(seen.message_boxes, 2);
  EXPECT_EQ(seen.opened.back(), "/game/doc/manual.pdf");
}

TEST_F(MainWindow, AFailedSwitchRestoresWindowedAndLeavesAPendingSwitch) {
  create();
  seen.reset_result = E_FAIL;
  // Passing null shows that the caller may leave out the result flag. When the reset fails,
  // Windowed returns to TRUE and the pending mark stays set.
  EXPECT_FALSE(SwitchDisplayMode(kModeFullScreen, nullptr));
  EXPECT_TRUE(PresentParameters.Windowed);
  EXPECT_EQ(PendingDisplaySwitch, 1);
  seen.reset_result = S_OK;
  // Starts true so that the check below proves the call itself wrote false.
  bool changed = true;
  ASSERT_TRUE(SwitchDisplayMode(kModeFullScreen, &changed));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(PresentParameters.Windowed);
  EXPECT_TRUE(queued(kMsgReacquireInput));
  // Mode 2 without an exclusive device becomes the window.
  ASSERT_TRUE(SwitchDisplayMode(kModeBorderless, &changed));
  EXPECT_TRUE(PresentParameters.Windowed);
  EXPECT_TRUE(WindowedStyle);
}

TEST_F(MainWindow, ASwitchResetsTheDeviceWithTheStoredPresentationSettings) {
  fake_adapter_t adapter;  // a 32-bit desktop
  adapter.depth_formats = {D3DFMT_D24X4S4};
  scoped_fake_adapter_t scope(adapter);
  // The fake hooks leave this entry empty. The real function is put in so that the registry
  // settings reach the parameters given to the reset.
  MainWindowHooks.apply_display_settings = DefaultMainWindowHooks().apply_display_settings;
  // The value comes first, then the section and the name. Fullcolor 0 leads to the 16-bit R5G6B5
  // format in full screen, and Vsync 0 to immediate presentation.
  WriteRegistryDword(0, "main", "Fullcolor");
  WriteRegistryDword(0, "main", "Vsync");
  // Restores the global rate in its destructor, so that also happens when an ASSERT leaves the
  // test early.
  struct keep_rate_t {
    UINT rate = SelectedRefreshRate;
    ~keep_rate_t() { SelectedRefreshRate = rate; }
  } keep_rate;
  SelectedRefreshRate = 75;
  PresentParameters.Windowed = TRUE;
  // Four samples are requested on purpose: the reset must receive NONE, since the adapter cannot
  // provide them.
  PresentParameters.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;  // the adapter offers none
  create();

  ASSERT_TRUE(SwitchDisplayMode(kModeFullScreen, nullptr));
  EXPECT_FALSE(seen.at_reset.Windowed);
  EXPECT_EQ(seen.at_reset.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(seen.at_reset.FullScreen_RefreshRateInHz, 75u);
  EXPECT_EQ(seen.at_reset.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(seen.at_reset.AutoDepthStencilFormat, D3DFMT_D24X4S4);
  EXPECT_EQ(seen.at_reset.MultiSampleType, D3DMULTISAMPLE_NONE);

  // Back in the window the desktop's format holds and no rate is asked for.
  WriteRegistryDword(1, "main", "Vsync");
  // Fullcolor is still 0 and the selected rate still 75, so the 32-bit format and the rate of 0
  // show that windowed mode follows neither.
  ASSERT_TRUE(SwitchDisplayMode(kModeWindow, nullptr));
  EXPECT_TRUE(seen.at_reset.Windowed);
  EXPECT_EQ(seen.at_reset.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(seen.at_reset.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(seen.at_reset.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
}

TEST_F(MainWindow, TheMenuBarSlidesInAtTheTopEdgeInFullScreen) {
  HWND w = create();
  WindowedStyle = 0;
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(kFullScreenStyle));
  // With the window at the screen's corner, y = 0 in the mouse messages is also the top edge of
  // the screen.
  SetWindowPos(w, nullptr, 0, 0, 640, 360, SWP_NOZORDER);
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 0));
  EXPECT_EQ(GetMenu(w), nullptr) << "not while a button is held";
  // With no button held, the top edge attaches the menu, turns the dialog-box mode on and runs one
  // frame.
  send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 0));
  EXPECT_EQ(GetMenu(w), g_MainMenu);
  EXPECT_EQ(seen.dialog_box, (std::vector<int>{1}));
  EXPECT_EQ(seen.frames, 1);
  // At y = 200 the pointer is well below the bar, so the menu is detached and the dialog-box mode
  // is turned off again.
  send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 200));
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_EQ(seen.dialog_box, (std::vector<int>{1, 0}));
}

TEST_F(MainWindow, SystemCommandsInFullScreenAndTheSizeLimits) {
  HWND w = create();
  // A result of 0 means the window handled the request itself, so the screen saver does not start.
  EXPECT_EQ(send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
  WindowedStyle = 0;
  send(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_FALSE(IsIconic(w));
  MINMAXINFO info{};
  EXPECT_EQ(send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  // The largest value a LONG can hold, which lifts the system's usual limits on the window size.
  EXPECT_EQ(info.ptMaxTrackSize.x, 2147483647);
  EXPECT_EQ(info.ptMaxSize.y, 2147483647);
}

TEST_F(MainWindow, PrintScreenPostsTheScreenshotCommands) {
  create();
  MSG m;
  // Key-up is used because Windows sends no ordinary key-down message for Print Screen.
  send(WM_KEYUP, VK_SNAPSHOT);
  ASSERT_TRUE(queued(WM_COMMAND, &m));
  EXPECT_EQ(LOWORD(m.wParam), kCmdScreenshot);
  seen.held_ctrl = true;
  send(WM_KEYUP, VK_SNAPSHOT);
  ASSERT_TRUE(queued(WM_COMMAND, &m));
  EXPECT_EQ(LOWORD(m.wParam), kCmdScreenshotUpload);
  // Control is still held from the step above, so this also shows that Shift takes precedence over
  // it.
  seen.held_shift = true;
  send(WM_KEYUP, VK_SNAPSHOT);
  EXPECT_FALSE(queued(WM_COMMAND)) << "Shift dumps the scenario state instead";
}

TEST_F(MainWindow, TextInputTakesTheNewestRequest) {
  create();
  // Both requests are made before any message is dispatched, so the second replaces the first
  // while the first one's message is still waiting.
  auto first = RequestTextInput("a", "b");
  auto second = RequestTextInput("c", "d");
  EXPECT_EQ(first->state, 4) << "superseded";
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(seen.text_requests.size(), 2u);
  EXPECT_EQ(seen.text_requests[0], second.get()) << "both messages find the newest request";
  EXPECT_EQ(second->state, 0) << "the dialog, not the window, marks a request shown";
  // Each of the two messages turns the dialog-box mode on for its dialog and off afterwards.
  EXPECT_EQ(seen.dialog_box, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(MainWindow, AFailedSwitchDialogCanEndTheGame) {
  HWND w = create();
  seen.dialog_result = 1;
  send(kMsgSwitchFailed, 0, 1);
  EXPECT_FALSE(queued(kMsgCloseNow));
  seen.dialog_result = 7;
  send(kMsgSwitchFailed, 0, 0);
  MSG m;
  ASSERT_TRUE(queued(kMsgCloseNow, &m));
  // queued() took the message out without dispatching it, so the test has to deliver it for the
  // window to close.
  DispatchMessageA(&m);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(MainWindow, MenuRulesFollowTheGameState) {
  create();
  // Positions in this menu, from 0: load list 0, save list 1, return to the title 6, exit 8.
  HMENU file = GetSubMenu(g_MainMenu, 0);
  ASSERT_NE(file, nullptr);
  seen.flags[1] = true;  // saving allowed, loading not
  send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file));
  EXPECT_NE(GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED, 0u) << "load";
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED, 0u) << "save";
  EXPECT_NE(GetMenuState(file, 6, MF_BYPOSITION) & MF_GRAYED, 0u) << "return to title";
  EXPECT_EQ(GetMenuState(file, 8, MF_BYPOSITION) & MF_GRAYED, 0u) << "exit";
  // Removed items.
  for (UINT id : {kCmdAppendSite, kCmdManual, kCmdDownloadShop})
    EXPECT_EQ(GetMenuState(g_MainMenu, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;

  HMENU view = GetSubMenu(g_MainMenu, 1);
  AppSettings.CaptureFormat = 1;
  send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view));
  EXPECT_EQ(GetMenuState(view, kCmdCaptureJpeg, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(view, kCmdCapturePng, MF_BYCOMMAND) & MF_CHECKED, 0u);
  char text[64];
  GetMenuStringA(view, kCmdToggleFullScreen, text, sizeof(text), MF_BYCOMMAND);
  // The menu text is held in code page 932, so the expected UTF-8 literal is converted before
  // comparing. In a window the item offers the switch to full screen.
  EXPECT_EQ(std::string(text), platform::utf8_to_cp932("フルスクリーンにする") + "\tAlt+Enter");

  // Disguised: the bar's popup is greyed, exit stays.
  seen.disguise = true;
  // Saving is still allowed by flag 1, so the greying of the save item comes from the disguise
  // alone.
  send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file));
  EXPECT_NE(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(file, kCmdExit, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

// Every queued message dispatched, as the loop would.
void dispatch_all() {
  // TranslateMessage posts a character message for a key press, and the same loop then picks it
  // up. WM_QUIT ends the loop and is taken off the queue in doing so.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Keys pushed one by one as SDL events to the main window, each followed by
// the dispatch of every message.
void press_keys(std::initializer_list<SDL_Scancode> keys) {
  // Down and up are pushed together, then everything is dispatched before the next key, so a menu
  // opened by one key is ready to receive the following one.
  for (SDL_Scancode code : keys) {
    for (bool down : {true, false}) {
      SDL_Event e;
      std::memset(&e, 0, sizeof(e));
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = g_MainWindow->sdl_id;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = code;
      // The modifier is set on the press alone, as Alt no longer counts as held when it is
      // released.
      if (down && code == SDL_SCANCODE_LALT) e.key.keysym.mod = KMOD_LALT;
      test_input::push(e);
    }
    dispatch_all();
  }
}

TEST_F(MainWindow, TheLoadAndSaveListsAndTheImageFormatsOpenFromTheBar) {
  create();
  ApplyWindowMode(kModeWindow);
  ASSERT_EQ(GetMenu(g_MainWindow), g_MainMenu);
  seen.flags[0] = seen.flags[1] = true;  // loading and saving allowed

  // Alt alone opens the bar with Load lit; right opens the load list.
  press_keys({SDL_SCANCODE_LALT});
  ASSERT_TRUE(platform::win32::MenuBarActive());
  EXPECT_TRUE(FrameSuspended) << "the menu loop holds the frames";
  // Depth 2 counts the File popup and the list that opens beside it; a group opened from that list
  // makes 3.
  press_keys({SDL_SCANCODE_RIGHT});
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2) << "the load list opens";
  platform::win32::menu_picture_t picture;
  ASSERT_TRUE(platform::win32::RenderMenuBar(g_MainWindow, &picture));
  const auto layout = platform::win32::MenuBarLayout(g_MainWindow);
  ASSERT_EQ(layout.popups.size(), 2u);
  // 10 + 1 + 1 = 12 entries.
  EXPECT_EQ(layout.popups[1].items.size(), 12u)
      << "ten groups of ten, the automatic slots, the interrupt slot";
  EXPECT_GE(picture.height, layout.popups[1].frame.bottom);
  press_keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 3) << "the third group opens";
  // The third group holds slots 21 to 30. Three steps down from its first item reach the fourth,
  // slot 24, and as commands count from 0 that is kCmdLoadFirst + 23.
  press_keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
  EXPECT_FALSE(platform::win32::MenuBarActive());
  EXPECT_FALSE(FrameSuspended);
  ASSERT_FALSE(seen.save_load.empty());
  EXPECT_EQ(seen.save_load.back()[0], static_cast<int>(kCmdLoadFirst + 23)) << "slot 024";

  // The save list is the next item: down, then Enter opens it.
  press_keys({SDL_SCANCODE_LALT, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN});
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2) << "the save list opens";
  // The last entry of the save list is the tenth group, slots 91 to 100. Its last item is slot
  // 100, hence the offset of 99.
  press_keys({SDL_SCANCODE_UP, SDL_SCANCODE_RETURN, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN});
  EXPECT_EQ(seen.save_load.back()[0], static_cast<int>(kCmdSaveFirst + 99))
      << "up wraps to the last group's slot 100";

  // The image formats: View by its mnemonic, the list by its own, and PNG.
  AppSettings.CaptureFormat = 1;
  press_keys({SDL_SCANCODE_LALT, SDL_SCANCODE_V, SDL_SCANCODE_F});
  ASSERT_EQ(platform::win32::MenuBarOpenDepth(), 2) << "the format list opens";
  EXPECT_EQ(GetMenuState(g_MainMenu, kCmdCaptureJpeg, MF_BYCOMMAND) & MF_CHECKED,
            static_cast<UINT>(MF_CHECKED))
      << "the list was prepared as it opened";
  press_keys({SDL_SCANCODE_P});
  EXPECT_FALSE(platform::win32::MenuBarActive());
  EXPECT_EQ(AppSettings.CaptureFormat, 3);
}

TEST_F(MainWindow, WhileTheMenuHoldsTheFramesAMoveOverItsItemsStillRedraws) {
  create();
  ApplyWindowMode(kModeWindow);
  // Set by hand, because no real main loop runs in the test, and put back to 0 at the end.
  MainLoopRunning = 1;
  press_keys({SDL_SCANCODE_LALT});
  ASSERT_TRUE(platform::win32::MenuBarActive());
  ASSERT_TRUE(FrameSuspended);
  const auto layout = platform::win32::MenuBarLayout(g_MainWindow);
  ASSERT_EQ(layout.popups.size(), 1u);
  // Opening the menu may already have run frames, so the check below compares with this count and
  // not with 0.
  const int frames = seen.frames;
  // The pointer moves onto another item: the bar's picture changes, and a
  // frame is drawn so the change reaches the screen.
  const RECT item = layout.popups[0].items[3];
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = g_MainWindow->sdl_id;
  e.motion.x = (item.left + item.right) / 2;
  e.motion.y = (item.top + item.bottom) / 2;
  test_input::push(e);
  dispatch_all();
  EXPECT_EQ(platform::win32::MenuBarHotItem(), 3);
  EXPECT_GT(seen.frames, frames);
  // Closes the menu the test left open, so its menu loop does not remain active during the
  // cleanup.
  platform::win32::CloseMenuBar(0);
  MainLoopRunning = 0;
}

TEST_F(MainWindow, TheDisguiseCommandStopsSuspensionWhenItEnds) {
  create();
  // Suspended by hand, so the cleared flag further down can be put down to the end of the
  // disguise.
  FrameSuspended = 1;
  send(WM_COMMAND, kCmdDisguise);
  EXPECT_TRUE(seen.disguise);
  send(WM_COMMAND, kCmdUndoDisguise);
  EXPECT_FALSE(seen.disguise);
  EXPECT_FALSE(FrameSuspended);
  // The disguise has already ended, so this second undo must not reach the toggle; the count stays
  // at one start and one end.
  send(WM_COMMAND, kCmdUndoDisguise);
  EXPECT_EQ(seen.disguise_toggles, 2) << "41038 acts only while disguised";
}

TEST_F(MainWindow, AcceleratorTableMapsTheKeys) {
  create();
  // The numeric resource id travels in the pointer argument, the usual Win32 way of naming a
  // resource by number.
  HACCEL table = LoadAcceleratorsA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t{kMainAcceleratorResource}));
  ASSERT_NE(table, nullptr);
  // Reports no modifier keys, so plain F8 matches its entry whatever the real keyboard state is.
  platform::win32::SetAcceleratorModifierSource([]() -> BYTE { return 0; });
  MSG m{g_MainWindow, WM_KEYDOWN, VK_F8, 0, 0, {0, 0}};
  // TranslateAcceleratorA sends the command straight to the window instead of posting it, so the
  // settings page is recorded by the time it returns.
  EXPECT_TRUE(TranslateAcceleratorA(g_MainWindow, table, &m));
  EXPECT_EQ(seen.settings_pages, (std::vector<UINT>{41012}));
  // The source outlives the window, so it is removed here to keep later tests from reading this
  // fixed answer.
  platform::win32::SetAcceleratorModifierSource(nullptr);
  DestroyAcceleratorTable(table);
}

}  // namespace main_window_test
