// The launcher shown for real with GTK under the test run's X server: it
// opens on the news page, switches to the environment page, draws something
// on the screen, and starts through a click on its button.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/launcher.h"
#include "app/launcher_environment.h"
#include "app/launcher_news.h"
#include "app/resources/launcher_templates.h"
#include "launcher_fake_adapter.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_input.h"
#include "platform/dialog/window_snapshot.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "platform/win32/shell.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace dlg = platform::dialog;

namespace {

bool Ready() { return true; }

uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0) {
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

// With OSTRAWEN_SCREENSHOT_DIR set, the screen images are kept there as PNG
// files for a person to look at.
void KeepScreenshot(const dlg::window_snapshot_t& shot, const char* name) {
  const char* folder = std::getenv("OSTRAWEN_SCREENSHOT_DIR");
  if (folder == nullptr || shot.pixels.empty()) return;
  std::vector<uint8_t> raw;
  for (int y = 0; y < shot.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
      raw.insert(raw.end(),
                 {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.write(b, 4);
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    u32(static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    u32(Crc(body.data(), body.size()));
  };
  out.write("\x89PNG\r\n\x1a\n", 8);
  const auto w = static_cast<uint32_t>(shot.width);
  const auto h = static_cast<uint32_t>(shot.height);
  chunk("IHDR", {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                 static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                 static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h), 8, 2, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
}

// The fraction of the image in one colour.
double Share(const dlg::window_snapshot_t& shot, uint32_t colour) {
  if (shot.pixels.empty()) return 0.0;
  const auto count = std::count(shot.pixels.begin(), shot.pixels.end(), colour);
  return static_cast<double>(count) / static_cast<double>(shot.pixels.size());
}

// Distinct colours on the screen image: a blank window has one or two.
size_t DistinctColours(const dlg::window_snapshot_t& shot) {
  std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
  return colours.size();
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

  dlg::window_snapshot_t news_shot, environment_shot;
  std::string full_screen_label, start_label;
  bool posted = false;
  dlg::SetModalDriver([&](HWND dialog) {
    // The page loads in another process; a busy machine may take a while.
    for (int i = 0; i < 80; ++i) {
      dlg::PumpDisplayFor(250);
      ASSERT_TRUE(dlg::SnapshotDialog(dialog, &news_shot));
      if (Share(news_shot, 0xFF204060u) > 0.4) break;
    }
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    dlg::PumpDisplayFor(300);
    EXPECT_EQ(LauncherPageIndex, 1);
    for (HWND open : dlg::OpenDialogs())
      if (open != dialog) full_screen_label = dlg::WidgetText(open, 1069);
    EXPECT_TRUE(dlg::SnapshotDialog(dialog, &environment_shot));
    // The start timer runs on the display's clock.
    for (int i = 0; i < 40 && !dlg::ControlEnabled(dialog, IDOK); ++i) dlg::PumpDisplayFor(50);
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
    dlg::PumpDisplayFor(200);
    shown = news_text();
    // The news page opens again: the browser is not asked a second time.
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 0));
    dlg::PumpDisplayFor(200);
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

}  // namespace
