// The launcher shown for real with GTK under the test run's X server: it
// opens on the news page, switches to the environment page, draws something
// on the screen, and starts through a click on its button; its tabs switch
// by click and by key, and every page's controls lie where the templates put
// them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../dialogs/dialog_on_screen.h"
#include "app/app_globals.h"
#include "app/launcher/launcher.h"
#include "app/launcher/launcher_environment.h"
#include "app/launcher/launcher_news.h"
#include "app/resources/launcher_templates.h"
#include "launcher_fake_adapter.h"
#include "platform/base/debug_output.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/shell.h"
#include "plib/registry.h"
#include "support/backend/dialog_snapshot.h"
#include "support/scoped_home.h"

namespace launcher_gtk_test {

namespace dlg = platform::dialog;

using dialog_on_screen::KeepScreenshot;

bool Ready() { return true; }

// The fraction of the image in one colour.
double Share(const test_support::window_snapshot_t& shot, uint32_t colour) {
  if (shot.pixels.empty()) return 0.0;
  const auto count = std::count(shot.pixels.begin(), shot.pixels.end(), colour);
  return static_cast<double>(count) / static_cast<double>(shot.pixels.size());
}

// Distinct colours on the screen image: a blank window has one or two.
size_t DistinctColours(const test_support::window_snapshot_t& shot) {
  std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
  return colours.size();
}

// A local port that was free a moment ago (bound, then let go).
int ClosedPort() {
  const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (socket_fd >= 0 && bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (socket_fd >= 0) close(socket_fd);
  return port;
}

// Live processes of the web engine started by this one (zombies not counted:
// nobody may be left to reap them once the dialogs are gone).
size_t LiveWebEngineProcesses() {
  size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": the name may hold spaces, so read from the last ')'.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    char state = line[close + 2];
    const long parent = std::atol(line.c_str() + close + 4);
    if (parent == getpid() && state != 'Z' && name.rfind("WebKit", 0) == 0) ++count;
  }
  return count;
}

// Shows dialogs on the test run's X server; false when there is none.
bool UseTestDisplay() {
  if (std::getenv("DISPLAY") == nullptr) {
    if (const char* test_display = std::getenv("OSTRAWEN_TEST_DISPLAY")) setenv("DISPLAY", test_display, 1);
  }
  dlg::UseDisplay(true);
  if (dlg::HasDisplay()) return true;
  dlg::UseDisplay(false);
  return false;
}

TEST(LauncherOnScreen, OpensSwitchesTabsDrawsAndStarts) {
  if (!dlg::HostedBrowserBuilt()) GTEST_SKIP() << "this build hosts no web pages";
  scoped_home_t home;
  platform::registry_reset();
  ResetAppGlobals();
  dlg::ResetDialogs();
  if (!UseTestDisplay()) GTEST_SKIP() << "no display to show dialogs on";
  fake_adapter_t adapter;
  adapter.offer({{1024, 768, 60}, {1280, 720, 60}, {1600, 900, 60}});
  scoped_fake_adapter_t scope(adapter);
  // The news come from a page given whole in its address, so that the test
  // sees the hosted browser draw without a server.
  AppSettings.ConnectNetwork = 1;
  const char page[] =
      "data:text/html,<body style='background:%23204060;color:white;font-size:40px'>News<hr>"
      "<p style='background:%23e0a030'>ostrawen</p><!--";
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ, page, 0);
  SetArchivesReadyProbe(&Ready);

  test_support::window_snapshot_t news_shot, environment_shot;
  std::string full_screen_label, start_label;
  bool posted = false;
  dlg::SetModalDriver([&](HWND dialog) {
    // The page loads in another process; a busy machine may take a while.
    for (int i = 0; i < 80; ++i) {
      test_support::pump_display_for(250);
      ASSERT_TRUE(test_support::snapshot_dialog(dialog, &news_shot));
      // The background may stand before the paragraph is painted: wait for both.
      if (Share(news_shot, 0xFF204060u) > 0.4 && Share(news_shot, 0xFFE0A030u) > 0.03) break;
    }
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    test_support::pump_display_for(300);
    EXPECT_EQ(LauncherPageIndex, 1);
    for (HWND open : dlg::OpenDialogs())
      if (open != dialog) full_screen_label = dlg::WidgetText(open, 1069);
    // The web view's last picture may stand until the display has drawn the
    // new page; a busy machine takes a while.
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(test_support::snapshot_dialog(dialog, &environment_shot));
      if (Share(environment_shot, 0xFF204060u) == 0.0) break;
      test_support::pump_display_for(100);
    }
    // The start timer runs on the display's clock.
    for (int i = 0; i < 40 && !dlg::ControlEnabled(dialog, IDOK); ++i) test_support::pump_display_for(50);
    start_label = dlg::WidgetText(dialog, IDOK);
    posted = dlg::PostWidgetClick(dialog, IDOK);
  });
  const INT_PTR result = ShowLauncherDialog();
  dlg::SetModalDriver(nullptr);
  SetArchivesReadyProbe(nullptr);
  dlg::UseDisplay(false);

  KeepScreenshot(news_shot, "launcher_news.png");
  KeepScreenshot(environment_shot, "launcher_environment.png");
  EXPECT_TRUE(posted);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(start_label, platform::utf8_to_cp932("ゲームを開始します"));
  EXPECT_EQ(full_screen_label, platform::utf8_to_cp932("フルスクリーンで起動する(&F)"));
  ASSERT_GT(news_shot.width, 100);
  ASSERT_GT(news_shot.height, 100);
  EXPECT_GT(DistinctColours(news_shot), 8u);
  // The hosted browser drew the page: its background fills most of the news
  // page, its bar some of it.
  EXPECT_GT(Share(news_shot, 0xFF204060u), 0.4);
  EXPECT_GT(Share(news_shot, 0xFFE0A030u), 0.03);
  EXPECT_EQ(Share(environment_shot, 0xFF204060u), 0.0);
  EXPECT_GT(DistinctColours(environment_shot), 8u);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
  ResetAppGlobals();
  platform::registry_reset();
}

// The web engine's processes serve the news page only: they run while it
// shows and end when the launcher closes, without the game pumping anything
// afterwards.
TEST(LauncherOnScreen, TheWebEngineProcessesEndWithTheLauncher) {
  if (!dlg::HostedBrowserBuilt()) GTEST_SKIP() << "this build hosts no web pages";
  scoped_home_t home;
  platform::registry_reset();
  ResetAppGlobals();
  dlg::ResetDialogs();
  if (!UseTestDisplay()) GTEST_SKIP() << "no display to show dialogs on";
  fake_adapter_t adapter;
  adapter.offer({{1280, 720, 60}});
  scoped_fake_adapter_t scope(adapter);
  AppSettings.ConnectNetwork = 1;
  const char page[] = "data:text/html,<body style='background:%23204060'>News<!--";
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ, page, 0);
  SetArchivesReadyProbe(&Ready);
  test_support::window_snapshot_t news_shot;
  size_t while_shown = 0;
  dlg::SetModalDriver([&](HWND dialog) {
    for (int i = 0; i < 80; ++i) {
      test_support::pump_display_for(250);
      ASSERT_TRUE(test_support::snapshot_dialog(dialog, &news_shot));
      if (Share(news_shot, 0xFF204060u) > 0.4) break;
    }
    while_shown = LiveWebEngineProcesses();
    for (int i = 0; i < 40 && !dlg::ControlEnabled(dialog, IDOK); ++i) test_support::pump_display_for(50);
    dlg::PostWidgetClick(dialog, IDOK);
  });
  const INT_PTR result = ShowLauncherDialog();
  dlg::SetModalDriver(nullptr);
  SetArchivesReadyProbe(nullptr);
  EXPECT_EQ(result, IDOK);
  EXPECT_GT(Share(news_shot, 0xFF204060u), 0.4) << "the page showed";
  EXPECT_GT(while_shown, 0u) << "the page is drawn by the engine's own processes";
  // Their end is theirs to finish; a busy machine may take a while.
  size_t left = LiveWebEngineProcesses();
  for (int i = 0; i < 300 && left != 0; ++i) {
    usleep(100 * 1000);
    left = LiveWebEngineProcesses();
  }
  EXPECT_EQ(left, 0u) << "the engine's processes outlived the launcher";
  dlg::UseDisplay(false);
  ResetAppGlobals();
  platform::registry_reset();
}

TEST(LauncherOnScreen, WithoutAHostedBrowserTheNewsOpenOnceInTheDesktopBrowser) {
  scoped_home_t home;
  platform::registry_reset();
  ResetAppGlobals();
  dlg::ResetDialogs();
  if (!UseTestDisplay()) GTEST_SKIP() << "no display to show dialogs on";
  // No control gets a browser, as in a build without WebKit.
  dlg::SetWebEngineFactory([](HWND) { return std::unique_ptr<dlg::web_engine_t>(); });
  // The desktop's opener is a script that writes down what it was given.
  const std::filesystem::path opened = home.path() / "opened.txt";
  const std::filesystem::path opener = home.path() / "opener.sh";
  scoped_home_t::write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const std::string previous_opener = platform::win32::SetShellOpener(opener.string());
  ResetNewsOpenedOutside();
  AppSettings.ConnectNetwork = 1;
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ, "http://news.example.invalid/", 0);
  fake_adapter_t adapter;
  adapter.offer({{1280, 720, 60}});
  scoped_fake_adapter_t scope(adapter);
  SetArchivesReadyProbe(&Ready);

  std::string shown, shown_again;
  dlg::SetModalDriver([&](HWND dialog) {
    auto news_text = [&] {
      for (HWND open : dlg::OpenDialogs())
        if (open != dialog) return dlg::WidgetText(open, IDC_NEWS_BROWSER);
      return std::string();
    };
    test_support::pump_display_for(200);
    shown = news_text();
    // The news page opens again: the browser is not asked a second time.
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 0));
    test_support::pump_display_for(200);
    shown_again = news_text();
    dlg::UserEscape(dialog);
  });
  const INT_PTR result = ShowLauncherDialog();
  dlg::SetModalDriver(nullptr);
  SetArchivesReadyProbe(nullptr);
  dlg::SetWebEngineFactory(nullptr);
  dlg::UseDisplay(false);
  EXPECT_EQ(platform::win32::WaitForShellOpeners(), 1);
  platform::win32::SetShellOpener(previous_opener);

  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(shown, NewsOpenedOutsideText());
  EXPECT_EQ(shown_again, NewsOpenedOutsideText());
  std::ifstream in(opened);
  std::string line, all;
  while (std::getline(in, line)) all += line + "\n";
  EXPECT_EQ(NewsPageUrl.rfind("http://news.example.invalid/?", 0), 0u) << NewsPageUrl;
  EXPECT_EQ(all, NewsPageUrl + "\n");
  ResetAppGlobals();
  platform::registry_reset();
}

// The display server's own clicks and keys switch the tabs (each switch
// makes and destroys pages while GTK is still inside the notebook), and both
// pages are laid out without overlap.
// Every page's controls lie where their template puts them, and every check
// box's label fits its box (the environment page's longer ones too).
TEST(LauncherOnScreen, TabsSwitchByClickAndKeyAndPagesDoNotOverlap) {
  using namespace dialog_on_screen;
  scoped_home_t home;
  platform::registry_reset();
  ResetAppGlobals();
  dlg::ResetDialogs();
  if (!UseTestDisplay()) GTEST_SKIP() << "no display to show dialogs on";
  fake_adapter_t adapter;
  adapter.offer({{1024, 768, 60}, {1280, 720, 60}});
  scoped_fake_adapter_t scope(adapter);
  // A page given whole in its address: no server, no load failure.
  AppSettings.ConnectNetwork = 1;
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ,
                     "data:text/html,<body style='background:%23204060'><!--", 0);
  SetArchivesReadyProbe(&Ready);

  std::vector<int> pages;
  std::vector<std::string> faults;
  bool clicked = true, pressed = true;
  dlg::SetModalDriver([&](HWND dialog) {
    auto settle = [&](int wanted) {
      for (int i = 0; i < 40 && LauncherPageIndex != wanted; ++i) test_support::pump_display_for(50);
      test_support::pump_display_for(150);
      pages.push_back(LauncherPageIndex);
      std::vector<std::string> found = LayoutFaults(dialog);
      for (const std::string& cut : CutLabels(dialog)) found.push_back(cut);
      for (const std::string& fault : found)
        faults.push_back("page " + std::to_string(LauncherPageIndex) + ": " + fault);
      test_support::window_snapshot_t shot;
      if (test_support::snapshot_dialog(dialog, &shot))
        KeepScreenshot(shot, "launcher_page" + std::to_string(LauncherPageIndex) + ".png");
    };
    settle(0);
    clicked = clicked && dlg::ClickWidgetTab(dialog, IDC_LAUNCHER_TAB, 1);
    settle(1);
    clicked = clicked && dlg::ClickWidgetTab(dialog, IDC_LAUNCHER_TAB, 0);
    settle(0);
    pressed = pressed && dlg::PressWidgetKey(dialog, IDC_LAUNCHER_TAB, kKeyPageDown, dlg::kKeyControl);
    settle(1);
    pressed = pressed && dlg::PressWidgetKey(dialog, IDC_LAUNCHER_TAB, kKeyPageUp, dlg::kKeyControl);
    settle(0);
    dlg::UserEscape(dialog);
  });
  const INT_PTR result = ShowLauncherDialog();
  dlg::SetModalDriver(nullptr);
  SetArchivesReadyProbe(nullptr);
  dlg::UseDisplay(false);

  EXPECT_TRUE(clicked);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_TRUE(faults.empty()) << Join(faults);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
  ResetAppGlobals();
  platform::registry_reset();
}

// A news server that cannot be reached: the hosted browser's failure is
// logged with its reason and the local page is asked for in its place; the
// browser's own error text never shows.
TEST(LauncherOnScreen, NewsThatCannotLoadAreLoggedAndGiveWayToTheLocalPage) {
  if (!dlg::HostedBrowserBuilt()) GTEST_SKIP() << "this build hosts no web pages";
  scoped_home_t home;
  platform::registry_reset();
  ResetAppGlobals();
  dlg::ResetDialogs();
  if (!UseTestDisplay()) GTEST_SKIP() << "no display to show dialogs on";
  fake_adapter_t adapter;
  adapter.offer({{1280, 720, 60}});
  scoped_fake_adapter_t scope(adapter);
  AppSettings.ConnectNetwork = 1;
  // A port nothing listens on: the connection is refused at once.
  const std::string root = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ, root.c_str(), 0);
  SetArchivesReadyProbe(&Ready);
  std::string logged;
  platform::set_debug_output_hook([&](std::string_view text) { logged += text; });
  dlg::SetModalDriver([&](HWND dialog) {
    for (int i = 0; i < 80 && logged.find("cannot load " + root) == std::string::npos; ++i)
      test_support::pump_display_for(100);
    test_support::pump_display_for(500);
    dlg::UserEscape(dialog);
  });
  ShowLauncherDialog();
  dlg::SetModalDriver(nullptr);
  platform::set_debug_output_hook(nullptr);
  SetArchivesReadyProbe(nullptr);
  dlg::UseDisplay(false);
  EXPECT_NE(logged.find("web page: cannot load " + root + "?"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("cancel"), std::string::npos) << logged;
  ResetAppGlobals();
  platform::registry_reset();
}

}  // namespace
