// The launcher driven headless: the start button's wait for the archives,
// the pages behind the tabs, the start command's warning, the news page's
// address and browser events, and the environment page's settings.
#include "app/launcher/launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/device/display_modes.h"
#include "app/launcher/launcher_environment.h"
#include "app/launcher/launcher_news.h"
#include "app/launcher/pad_selection.h"
#include "app/online/info_server.h"
#include "app/resources/launcher_templates.h"
#include "framework/graphics/font/font_presets.h"
#include "framework/graphics/graphics_settings.h"
#include "launcher_fake_adapter.h"
#include "platform/base/debug_output.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/shell.h"
#include "plib/archive.h"
#include "plib/module_info.h"
#include "plib/registry.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

namespace launcher_test {

namespace dlg = platform::dialog;

// The launcher's texts are CP932 bytes while the literals in this file are UTF-8, so an expected
// text has to be converted before it can equal one read from a control.
std::string Cp932(const char* utf8) { return platform::utf8_to_cp932(utf8); }

// What the fake browser engines did and how they answer. The log belongs to the fixture and not to
// an engine, because each opening of the news page makes a new engine while a test looks at the
// addresses of all openings together.
struct engine_log_t {
  std::vector<std::string> urls;
  bool busy = false;
  int32_t zoom = 100;
  // Counts the calls apart from the value: setting the zoom to the 100 it already has would leave
  // no trace in zoom itself.
  int zoom_sets = 0;
};

// Stands in for the hosted browser: an address is only noted and nothing is loaded. Page loads,
// failures and new windows are played by the tests through the dialog layer. The log is borrowed
// and must outlive the engine.
class fake_engine_t final : public dlg::web_engine_t {
 public:
  explicit fake_engine_t(engine_log_t* log) : log_(log) {}
  void navigate(const std::string& url) override { log_->urls.push_back(url); }
  bool busy() override { return log_->busy; }
  // Reads back whatever set_zoom stored last, so a caller that reads, changes and reads again sees
  // a consistent browser.
  bool zoom(int32_t* percent) override {
    *percent = log_->zoom;
    return true;
  }
  bool set_zoom(int32_t percent) override {
    log_->zoom = percent;
    ++log_->zoom_sets;
    return true;
  }

 private:
  engine_log_t* log_;
};

// Atomic because one test raises it from a second thread while the launcher is polling it.
std::atomic<bool> g_ready{false};
bool ProbeReady() { return g_ready; }

// The update check the environment page runs: who asked, and what it answers.
std::vector<HWND> g_update_owners;
// 0 answers that there is nothing to update and leaves the launcher open; 1 says an update has
// started, which ends the launcher.
int g_update_answer = 0;
int FakeUpdateCheck(HWND owner) {
  g_update_owners.push_back(owner);
  return g_update_answer;
}

// WM_SETFONT notices that reached watched controls, in order.
struct set_font_t {
  HWND control;
  WPARAM font;
  LPARAM redraw;
  // Lets a whole recorded sequence be compared with the expected one, so order, font and redraw
  // flag are checked together.
  bool operator==(const set_font_t&) const = default;
};
std::vector<set_font_t> g_set_fonts;
// The window procedure each watched control had before, needed to pass its messages on.
std::map<HWND, WNDPROC> g_watched;
// Notes the font message and then forwards every message to the control's former procedure, so a
// watched control still takes its font and behaves as before.
LRESULT RecordSetFont(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETFONT) g_set_fonts.push_back({control, wparam, lparam});
  return dlg::CallWindowProcA(g_watched[control], control, message, wparam, lparam);
}
// Puts RecordSetFont in front of the control's own procedure. Call it once per control: a second
// call would store RecordSetFont as its own predecessor, and the next message would call itself
// without end. Only messages sent after this call are recorded.
void WatchSetFont(HWND control) {
  g_watched[control] = reinterpret_cast<WNDPROC>(
      dlg::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordSetFont)));
}

// Runs the launcher without a display, on an empty registry, with fakes for the display adapter,
// the archives, the update check, the browser, the message boxes and the desktop's opener. A test
// hands Run a function that acts as the user, then checks the result, the registry and what the
// fakes noted.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallFolderTables();
    platform::registry_reset();
    ResetAppGlobals();
    dlg::ResetDialogs();
    // Without a display the dialog timers stand still until a test moves them with
    // AdvanceDialogTimers, which makes every tick exact.
    dlg::UseDisplay(false);
    // These start switched on because the box tests expect the first click on each to store 0.
    ShaderEnable = WheelEnable = HWCursor = MipMap = 1;
    adapter_.offer({{1024, 768, 60}, {1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}});
    // Ready from the start, so one tick of 100 ms enables the start button; a test about waiting
    // lowers the flag before it calls Run.
    g_ready = true;
    SetArchivesReadyProbe(&ProbeReady);
    g_update_owners.clear();
    g_update_answer = 0;
    SetEnvironmentUpdateCheck(&FakeUpdateCheck);
    g_set_fonts.clear();
    g_watched.clear();
    // Called for each browser control that needs an engine. It captures the fixture, so TearDown
    // has to take it away again before the fixture is gone.
    dlg::SetWebEngineFactory([this](HWND) { return std::make_unique<fake_engine_t>(&engine_); });
    // Notes each question together with the page that was showing when it was asked, then answers
    // from answers_. With no answer queued, the box's default button is taken.
    dlg::SetMessageBoxHook([this](HWND, const std::string& text, const std::string& caption, UINT type) {
      questions_.push_back({text, caption, type, LauncherPageIndex});
      return answers_.empty() ? dlg::DefaultMessageBoxAnswer(type) : Next();
    });
    // The command "true" ends at once with success, so links given to the desktop open nothing
    // here but can still be counted through WaitForShellOpeners.
    previous_opener_ = platform::win32::SetShellOpener("true");
  }
  void TearDown() override {
    // The dialogs go first, while the engine factory, the probe and the update check they may
    // still use are in place.
    dlg::ResetDialogs();
    dlg::SetModalDriver(nullptr);
    dlg::SetWebEngineFactory(nullptr);
    SetArchivesReadyProbe(nullptr);
    SetEnvironmentUpdateCheck(nullptr);
    // Openers a test started are waited for before the earlier opener is put back, so none is
    // still running when the next test begins.
    platform::win32::WaitForShellOpeners();
    platform::win32::SetShellOpener(previous_opener_);
    ResetAppGlobals();
    platform::registry_reset();
  }

  // Takes the oldest queued answer, so {IDNO, IDYES} answers No to the first question and Yes to
  // the second. The queue must not be empty; the message box hook checks that before calling.
  int Next() {
    const int answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  }

  // Runs the launcher with `user` acting on it; returns its result.
  INT_PTR Run(const std::function<void(HWND)>& user) {
    dlg::SetModalDriver(user);
    // The user function runs inside this call, so it may capture the test's locals by reference. A
    // failed ASSERT in it leaves only that function: the checks after Run are still made.
    const INT_PTR result = ShowLauncherDialog();
    dlg::SetModalDriver(nullptr);
    return result;
  }

  static void Set(const char* name, DWORD value) { WriteRegistryDword(value, "main", name); }
  // Tells a value that was never written from one stored as 0, which Dword alone is not meant to
  // do.
  static bool Stored(const char* name) { return RegistryValueExists("main", name) != 0; }
  static DWORD Dword(const char* name) {
    // Starts from a number no test expects, so a read that leaves the variable alone cannot pass
    // for a stored 0 or 1.
    DWORD value = 0xDEAD;
    ReadRegistryValue(HKEY_CURRENT_USER, "main", name, &value, 0, nullptr);
    return value;
  }
  // The page dialog open beside the launcher.
  static HWND Page(HWND launcher) {
    // Takes the first open dialog that is not the launcher, which is enough because only one page
    // is open at a time. Switching tabs destroys the page, so a test must ask again after each
    // switch; with no page open the result is null.
    for (HWND open : dlg::OpenDialogs())
      if (open != launcher) return open;
    return nullptr;
  }

  // One message box as the user would have met it. The page is LauncherPageIndex at the moment of
  // asking, which shows whether a switch came before or after the question.
  struct question_t {
    std::string text, caption;
    UINT type;
    int32_t page;
  };

  scoped_home_t home_;
  fake_adapter_t adapter_;
  // Declared after adapter_ because it refers to it: members are built in this order and destroyed
  // in reverse, so the fake adapter is in use only while it exists.
  scoped_fake_adapter_t scope_{adapter_};
  engine_log_t engine_;
  std::vector<question_t> questions_;
  std::vector<int> answers_;
  std::string previous_opener_;
};

// Follows the button through its whole wait: disabled with the loading text while the probe says
// no, enabled with the start text on the first tick after it says yes, and then independent of the
// probe.
TEST_F(LauncherTest, StartButtonWaitsForTheArchivesAndThenStarts) {
  g_ready = false;
  bool waited = false;
  const INT_PTR result = Run([&](HWND dialog) {
    EXPECT_EQ(dlg::DialogTitle(dialog), GetProductDescription());
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LAUNCHER_TAB, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(LauncherPageIndex, 0);
    EXPECT_EQ(dlg::ControlText(dialog, IDOK), LauncherLoadingText());
    for (int tick = 0; tick < 3; ++tick) {
      // One period of the start timer, so the probe is asked once in each round.
      dlg::AdvanceDialogTimers(100);
      EXPECT_FALSE(dlg::ControlEnabled(dialog, IDOK));
    }
    EXPECT_FALSE(dlg::UserClick(dialog, IDOK));  // a disabled button cannot be pressed
    g_ready = true;
    dlg::AdvanceDialogTimers(100);
    waited = dlg::ControlEnabled(dialog, IDOK);
    EXPECT_EQ(dlg::ControlText(dialog, IDOK), LauncherStartText());
    // The timer is gone: the probe is not asked again.
    g_ready = false;
    // Five periods pass; a timer still running would have asked the probe again and could have
    // disabled the button.
    dlg::AdvanceDialogTimers(500);
    EXPECT_TRUE(dlg::ControlEnabled(dialog, IDOK));
    dlg::UserClick(dialog, IDOK);
  });
  EXPECT_TRUE(waited);
  EXPECT_EQ(result, IDOK);
  // With display modes on offer and full screen not set, starting needs no confirmation.
  EXPECT_TRUE(questions_.empty());
}

// Having no archive counts as ready, but readiness is looked at only when the timer fires: after
// 99 ms the button is still disabled, and the one millisecond more completes the first period.
TEST_F(LauncherTest, WithoutArchivesTheFirstTickEnablesStart) {
  // Null brings back the program's own check in place of the fixture's flag.
  SetArchivesReadyProbe(nullptr);
  UnmountPakArchives();
  Run([&](HWND dialog) {
    dlg::AdvanceDialogTimers(99);
    EXPECT_FALSE(dlg::ControlEnabled(dialog, IDOK));
    dlg::AdvanceDialogTimers(1);
    EXPECT_TRUE(dlg::ControlEnabled(dialog, IDOK));
    dlg::UserEscape(dialog);
  });
}

TEST_F(LauncherTest, OpeningTheEnvironmentPageActivatesTheLauncher) {
  HWND launcher = nullptr, page = nullptr, active = nullptr;
  Run([&](HWND dialog) {
    launcher = dialog;
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    page = Page(dialog);
    active = dlg::GetActiveWindow();
    dlg::UserEscape(dialog);
  });
  // Stops here if the user function broke off at its own ASSERT, since the handles it should have
  // filled in would then be null.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(active, launcher) << "the page's root, not the page";
}

// The only test here that waits on a real archive: it writes one into the temporary home, mounts
// it and lets the program's own check decide when the button may be used.
TEST_F(LauncherTest, AMountedArchiveEnablesStartOnceItsIndexIsRead) {
  SetArchivesReadyProbe(nullptr);
  const std::filesystem::path pak = home_.path() / "data.pak";
  test_support::pak_writer_t writer;
  writer.add_file("doc\\readme.txt", "hello");
  ASSERT_TRUE(test_support::write_bytes(pak.string(), writer.build()));
  const std::wstring pattern = platform::utf8_to_wide(home_.path().string()) + L"/*.pak";
  ASSERT_TRUE(MountPakArchives(pattern.c_str()));
  bool enabled = false;
  Run([&](HWND dialog) {
    for (int tick = 0; tick < 100 && !enabled; ++tick) {
      dlg::AdvanceDialogTimers(100);
      enabled = dlg::ControlEnabled(dialog, IDOK);
      // AdvanceDialogTimers moves only the dialog's clock, while reading the index takes real
      // time. The sleep provides it: at most 100 rounds of 20 ms, about two seconds, before the
      // test gives up.
      if (!enabled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    dlg::UserClick(dialog, IDOK);
  });
  UnmountPakArchives();
  CloseArchiveEvents();
  EXPECT_TRUE(enabled);
  // Asked after the unmount, so it checks once more that no mounted archive means ready.
  EXPECT_TRUE(ArchivesReady());
}

TEST_F(LauncherTest, CloseBoxAndEscapeEndTheProgram) {
  EXPECT_EQ(Run([](HWND dialog) { dlg::UserClose(dialog); }), IDCANCEL);
  EXPECT_EQ(Run([](HWND dialog) { dlg::UserEscape(dialog); }), IDCANCEL);
}

TEST_F(LauncherTest, TabsReplaceThePageAndOnlyOnePageLives) {
  AppSettings.ConnectNetwork = 0;  // the network group enables the account controls
  Run([&](HWND dialog) {
    // This handle is good only until the next tab switch, which destroys the page; that is why
    // Page is called again for the environment page below.
    HWND news = Page(dialog);
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(dlg::ControlExists(news, IDC_NEWS_BROWSER));
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    EXPECT_EQ(LauncherPageIndex, 1);
    // The launcher and one page. A page left behind by the switch would make it three.
    EXPECT_EQ(dlg::OpenDialogs().size(), 2u);
    HWND environment = Page(dialog);
    EXPECT_TRUE(dlg::ControlExists(environment, IDC_ENV_RESOLUTION));
    // The account controls stay hidden and disabled.
    EXPECT_FALSE(dlg::ControlVisible(environment, IDC_ENV_USER));
    EXPECT_FALSE(dlg::ControlEnabled(environment, IDC_ENV_LOGIN_TEST));
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 0));
    EXPECT_EQ(LauncherPageIndex, 0);
    EXPECT_EQ(dlg::OpenDialogs().size(), 2u);
    dlg::UserEscape(dialog);
  });
  // The news page navigated each time it opened.
  EXPECT_EQ(engine_.urls.size(), 2u);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
}

// In full screen with no mode to offer, the start button first switches to the environment page
// and then asks. No leaves the launcher open there, and the second click, answered with Yes, ends
// it with IDOK.
TEST_F(LauncherTest, NoDisplayModeShowsTheEnvironmentPageBeforeAsking) {
  adapter_.offer({});
  Set("Fullscreen", 1);
  answers_ = {IDNO, IDYES};
  bool open_after_no = false;
  const INT_PTR result = Run([&](HWND dialog) {
    // One tick, so that the start button is enabled and the click below counts.
    dlg::AdvanceDialogTimers(100);
    ASSERT_EQ(LauncherPageIndex, 0);
    dlg::UserClick(dialog, IDOK);
    // The page index and the tab control's own selection are checked separately: the program makes
    // this switch itself, so both have to be moved.
    open_after_no = dlg::IsDialogHandle(dialog) && LauncherPageIndex == 1 &&
                    SendDlgItemMessageA(dialog, IDC_LAUNCHER_TAB, TCM_GETCURSEL, 0, 0) == 1;
    dlg::UserClick(dialog, IDOK);
  });
  EXPECT_TRUE(open_after_no);
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(questions_.size(), 2u);
  EXPECT_EQ(questions_[0].text, LauncherNoModeText());
  // The second button, No, is the default, so a hasty Enter does not start the game without a
  // display mode.
  EXPECT_EQ(questions_[0].type, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2);
  EXPECT_EQ(questions_[0].page, 1);                   // the page switched before the question
  EXPECT_EQ(questions_[0].caption, Cp932("エラー"));  // the system's own caption
}

TEST_F(LauncherTest, NewsAddressIsTheLocalPageOfflineAndTheServerOnline) {
  char query[256];
  // Copied into a string for use in all three addresses below.
  const std::string product = BuildInfoQuery(query);
  AppSettings.ConnectNetwork = 0;
  Run([](HWND dialog) { dlg::UserEscape(dialog); });
  ASSERT_EQ(engine_.urls.size(), 1u);
  // A reference into the log's vector: the next Run adds an address and may move the elements, so
  // it must not be used after that.
  const std::string& offline = engine_.urls[0];
  EXPECT_EQ(offline.rfind("file:///", 0), 0u) << offline;
  EXPECT_NE(offline.find("/doc/index.html?" + product + "&offline=off&title="), std::string::npos) << offline;
  // The title is the last parameter, so the end of the address, cut to the length of the escaped
  // title, has to equal it.
  EXPECT_EQ(offline.substr(offline.size() - EscapeNewsTitle(GetProductDescription()).size()),
            EscapeNewsTitle(GetProductDescription()));

  // The internet setting on but no server to ask: the local page says the
  // server could not be reached, not that the setting is off.
  AppSettings.ConnectNetwork = 1;
  Run([](HWND dialog) { dlg::UserEscape(dialog); });
  ASSERT_EQ(engine_.urls.size(), 2u);
  EXPECT_NE(engine_.urls[1].find("/doc/index.html?" + product + "&offline=unreachable&title="),
            std::string::npos)
      << engine_.urls[1];

  const char root[] = "http://news.example.invalid/launcher";
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ, root, 0);
  Run([](HWND dialog) { dlg::UserEscape(dialog); });
  ASSERT_EQ(engine_.urls.size(), 3u);
  // The root has no slash at its end, so one is put in before the query. A server address carries
  // the product query alone, without the offline and title parameters of the local page.
  EXPECT_EQ(engine_.urls[2], std::string(root) + "/?" + product);
}

// A server page that cannot be loaded gives way to the local page, and the
// reason goes to the log; a local page that fails too is not retried.
TEST_F(LauncherTest, NewsThatCannotLoadShowTheLocalPageAndAreLogged) {
  AppSettings.ConnectNetwork = 1;
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "InfoServerRoot", REG_SZ, "http://news.example.invalid/", 0);
  std::string logged;
  // The hook writes into a local string, so it has to be removed before the test returns.
  platform::set_debug_output_hook([&](std::string_view text) { logged += text; });
  Run([&](HWND dialog) {
    HWND browser = GetDlgItem(Page(dialog), IDC_NEWS_BROWSER);
    ASSERT_EQ(engine_.urls.size(), 1u);
    // Plays the browser's failure report by hand. The local page has been asked for by the time
    // this returns, which the count of two on the next line checks.
    dlg::ReportPageLoadFailed(browser, engine_.urls[0], "Error resolving \"news.example.invalid\"");
    ASSERT_EQ(engine_.urls.size(), 2u);
    // Now the local page itself fails. The address count must stay at two: trying the same page
    // again would go round forever.
    dlg::ReportPageLoadFailed(browser, engine_.urls[1], "File not found");
    dlg::UserEscape(dialog);
  });
  platform::set_debug_output_hook(nullptr);
  ASSERT_EQ(engine_.urls.size(), 2u);
  // The network setting is on, so the local page is told that the server was unreachable and not
  // that the setting is off.
  EXPECT_EQ(engine_.urls[1], LocalNewsPageUrl(news_offline_t::unreachable));
  EXPECT_NE(engine_.urls[1].find("&offline=unreachable"), std::string::npos) << engine_.urls[1];
  EXPECT_EQ(engine_.urls[1].rfind("file:///", 0), 0u) << engine_.urls[1];
  EXPECT_NE(logged.find("cannot load http://news.example.invalid/?"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Error resolving"), std::string::npos) << logged;
  EXPECT_NE(logged.find("File not found"), std::string::npos) << logged;
}

// The title comes in as CP932 but its UTF-8 bytes are escaped: あ becomes E3 81 82 and so
// "%e3%81%82". A space turns into %20 and not a plus sign, while a plus sign itself becomes %2b.
TEST(NewsTitle, EscapesQueryBytesWithLowerCaseDigitsButNotPercent) {
  const struct {
    const char* utf8;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"Game 9", "Game%209"},
      {"a&b+c,d;e=f?g@h", "a%26b%2bc%2cd%3be%3df%3fg%40h"},
      {"100%", "100%"},
      {"\"#$[\\]^`{|}", "%22%23%24%5b%5c%5d%5e%60%7b%7c%7d"},
      {"-_.~!*'()/:", "-_.~!*'()/:"},
      {"あ", "%e3%81%82"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeNewsTitle(Cp932(c.utf8)), c.escaped) << c.utf8;
}

// The zoom is dealt with once, on the first tick that finds the browser idle. The engine is made
// busy, idle, busy and idle again to show that the second load is not touched.
TEST_F(LauncherTest, ZoomWaitsWhileBusyAndStopsAfterTheFirstLoad) {
  engine_.busy = true;
  Run([&](HWND dialog) {
    HWND news = Page(dialog);
    // Ticks during the load must neither set the zoom nor use up the timer, since the page is
    // handled only once it has loaded.
    for (int tick = 0; tick < 3; ++tick) dlg::AdvanceDialogTimers(100);
    IWebBrowser2* browser = GetPageBrowser(news, IDC_NEWS_BROWSER);
    ASSERT_NE(browser, nullptr);
    // GetPageBrowser hands out a counted reference, which the caller has to give back.
    browser->Release();
    engine_.busy = false;
    dlg::AdvanceDialogTimers(100);
    // Without a background picture the browser keeps its zoom, and the
    // timer is gone: later loads are left alone.
    engine_.busy = true;
    dlg::AdvanceDialogTimers(100);
    engine_.busy = false;
    dlg::AdvanceDialogTimers(100);
    dlg::UserEscape(dialog);
  });
  EXPECT_EQ(engine_.zoom_sets, 0);
  EXPECT_EQ(engine_.zoom, 100);
}

TEST_F(LauncherTest, NewWindowLinksOnTheWebGoToTheDesktopBrowser) {
  std::vector<std::pair<std::wstring, bool>> outcomes;
  Run([&](HWND dialog) {
    HWND control = GetDlgItem(Page(dialog), IDC_NEWS_BROWSER);
    for (const wchar_t* url : {L"https://example.invalid/a", L"http://example.invalid/b",
                               L"HTTPS://example.invalid/c", L"file:///tmp/page.html", L"about:blank"})
      outcomes.emplace_back(url, dlg::RaiseNewWindow(control, url));
    dlg::UserEscape(dialog);
  });
  const std::vector<std::pair<std::wstring, bool>> expected = {
      {L"https://example.invalid/a", true},
      {L"http://example.invalid/b", true},
      {L"HTTPS://example.invalid/c", false},
      {L"file:///tmp/page.html", false},
      {L"about:blank", false},
  };
  EXPECT_EQ(outcomes, expected);
  EXPECT_EQ(platform::win32::WaitForShellOpeners(), 2);
  // Addresses left to the hosted browser are shown in place.
  ASSERT_EQ(engine_.urls.size(), 4u);
  // The log holds the news page's address first and then the three that were not sent out, in the
  // order raised, so "about:blank" stands last at index 3.
  EXPECT_EQ(engine_.urls[3], "about:blank");
  // The page disconnected the sink when it closed.
  EXPECT_EQ(GetWebEventSink()->references(), 1u);
}

// Calls the sink's Invoke directly with one property of the event wrong at a time. The sink must
// cancel the window only when the event, flags, argument count, argument types and address all
// fit.
TEST(WebEventSink, OnlyAWellFormedNewWindowEventIsHandled) {
  // This test has no fixture, so it saves and restores the opener itself.
  const std::string previous = platform::win32::SetShellOpener("true");
  struct case_t {
    DISPID id;
    // Has to equal DISPATCH_METHOD exactly: the row that adds DISPATCH_PROPERTYGET is ignored.
    WORD flags;
    // Four arguments are enough and three are not, because the cancel flag is read from index 3.
    UINT count;
    VARTYPE address_type;
    VARTYPE cancel_type;
    const wchar_t* url;
    bool cancelled;
  };
  // The cancel flag must come by reference, as it is the sink's way to answer; a plain VT_BOOL has
  // nowhere to write to.
  constexpr VARTYPE kByRefBool = VT_BYREF | VT_BOOL;
  const case_t cases[] = {
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 5, VT_BSTR, kByRefBool, L"https://x.invalid/", true},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 4, VT_BSTR, kByRefBool, L"http://x.invalid/", true},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 3, VT_BSTR, kByRefBool, L"https://x.invalid/", false},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 5, VT_BSTR, kByRefBool,
       L"https://x.invalid/", false},
      {250, DISPATCH_METHOD, 5, VT_BSTR, kByRefBool, L"https://x.invalid/", false},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 5, VT_I4, kByRefBool, L"https://x.invalid/", false},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 5, VT_BSTR, VT_BOOL, L"https://x.invalid/", false},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 5, VT_BSTR, kByRefBool, L"", false},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 5, VT_BSTR, kByRefBool, L"Https://x.invalid/", false},
      {DISPID_NEWWINDOW3, DISPATCH_METHOD, 5, VT_BSTR, kByRefBool, L"mailto:a@x.invalid", false},
  };
  CWebEvent* sink = GetWebEventSink();
  for (const case_t& c : cases) {
    std::wstring url = c.url;
    VARIANT_BOOL cancel = 0;
    VARIANTARG arguments[5]{};
    // Automation passes arguments last to first, so NewWindow3's fifth parameter, the address, is
    // at index 0 and its second, the cancel flag, at index 3.
    arguments[0].vt = c.address_type;
    // A plain buffer owned by the local string, not an allocated BSTR: it has no length in front
    // of it and must not be freed by the sink.
    arguments[0].bstrVal = url.data();
    arguments[3].vt = c.cancel_type;
    arguments[3].pboolVal = &cancel;
    DISPPARAMS parameters{arguments, nullptr, c.count, 0};
    // An ignored event is answered with S_OK too, so only the cancel flag tells whether the sink
    // acted.
    EXPECT_EQ(sink->Invoke(c.id, IID_IUnknown, 0, c.flags, &parameters, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(cancel != 0, c.cancelled) << platform::wide_to_utf8(c.url) << " " << c.count;
  }
  // One opener for each of the two rows expected to cancel; ignored events must not start any.
  EXPECT_EQ(platform::win32::WaitForShellOpeners(), 2);
  platform::win32::SetShellOpener(previous);

  // Starts as a non-null value to show that a refused interface clears the output pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(sink->QueryInterface(IID_IWebBrowser2, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(sink->QueryInterface(IID_IDispatch, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(sink));
  EXPECT_EQ(sink->Release(), 1u);  // counts only; never deleted
  EXPECT_EQ(sink->Advise(nullptr), E_INVALIDARG);
}

// No user function is set, so RunLauncher has nobody to press the button: it must wait for the
// data and then return IDOK by itself.
TEST_F(LauncherTest, HeadlessRunStartsByItselfOnceTheDataIsRead) {
  g_ready = false;
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    g_ready = true;
  });
  const INT_PTR result = RunLauncher();
  later.join();
  EXPECT_EQ(result, IDOK);
}

TEST_F(LauncherTest, SwitchingAutoUpdateOnAsksAtOnceAndAStartedUpdateEndsTheLauncher) {
  AppSettings.ConnectNetwork = 1;
  AppSettings.AutoUpdate = 0;
  // Kept outside the user function because the owners are compared after the launcher has closed;
  // by then it is only a value, no longer a window.
  HWND environment = nullptr;
  bool open_without_update = false;
  const INT_PTR result = Run([&](HWND dialog) {
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_LAUNCHER_TAB, 1));
    environment = Page(dialog);
    ASSERT_TRUE(dlg::UserClick(environment, IDC_ENV_AUTO_UPDATE));  // on: nothing new on the server
    open_without_update = dlg::IsDialogHandle(dialog);
    ASSERT_TRUE(dlg::UserClick(environment, IDC_ENV_AUTO_UPDATE));  // off: nobody is asked
    g_update_answer = 1;
    ASSERT_TRUE(dlg::UserClick(environment, IDC_ENV_AUTO_UPDATE));  // on: an update starts
  });
  EXPECT_TRUE(open_without_update);
  EXPECT_EQ(result, IDCANCEL);  // the program ends instead of starting the game
  // Three clicks but two questions: the first and third switch the box on, the second switches it
  // off. The page, not the launcher, is given as the owner.
  EXPECT_EQ(g_update_owners, (std::vector<HWND>{environment, environment}));
  EXPECT_EQ(AppSettings.AutoUpdate, 1);
  EXPECT_EQ(Dword("AutoUpdate"), 1u);
}

// ---- The environment page ---------------------------------------------------

class EnvironmentPageTest : public LauncherTest {
 protected:
  // Opens the environment page by itself, without a launcher around it, so its commands can be
  // tested directly. The base comes first because the page is filled from the registry, globals
  // and adapter prepared there.
  void SetUp() override {
    LauncherTest::SetUp();
    // The page is created here without going through ShowLauncherDialog, so its template has to be
    // registered first.
    RegisterLauncherDialogTemplates();
    page_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_ENVIRONMENT), nullptr,
                               &EnvironmentPageProc, 0);
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use page_
    // without checking it.
    ASSERT_NE(page_, nullptr);
  }
  HWND page_ = nullptr;
};

TEST_F(EnvironmentPageTest, EveryBoxIsStoredAsItsSetting) {
  struct case_t {
    int id;
    const char* name;
    DWORD after_click;
  };
  // Defaults are on except "MovieSkip"; one click flips each. Full screen
  // first: only there can the depth be chosen.
  const bool new_movie_checked = IsDlgButtonChecked(page_, IDC_ENV_NEW_MOVIE) == BST_CHECKED;
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_FULLSCREEN));
  EXPECT_EQ(Dword("Fullscreen"), 1u);
  // The order matters: the colour depth box can be used only in full screen, so it is clicked
  // before the last row switches full screen off. "EvrMode2" is stored as 1 when on and as
  // 0xFFFFFFFF, not 0, when off.
  const case_t cases[] = {
      {IDC_ENV_VSYNC, "Vsync", 0},
      {IDC_ENV_HWCURSOR, "HWCursor", 0},
      {IDC_ENV_SHADER, "ShaderEnable", 0},
      {IDC_ENV_WHEEL, "WheelEnable", 0},
      {IDC_ENV_MIPMAP, "MipMap", 0},
      {IDC_ENV_MOVIE_SKIP, "MovieSkip", 1},
      {IDC_ENV_NEW_MOVIE, "EvrMode2", new_movie_checked ? 0xFFFFFFFFu : 1u},
      {IDC_ENV_FULLCOLOR, "Fullcolor", 0},
      {IDC_ENV_FULLSCREEN, "Fullscreen", 0},
  };
  for (const case_t& c : cases) {
    ASSERT_TRUE(dlg::UserClick(page_, c.id)) << c.name;
    EXPECT_EQ(Dword(c.name), c.after_click) << c.name;
  }
  // The live globals must follow the registry, not just the stored values.
  EXPECT_EQ(ShaderEnable, 0);
  EXPECT_EQ(WheelEnable, 0);
  EXPECT_EQ(HWCursor, 0);
  EXPECT_EQ(MipMap, 0);
  EXPECT_EQ(AppSettings.MovieSkip, 1);
  // Composition cannot be switched off here: its box is disabled and its
  // value never written.
  EXPECT_EQ(dlg::ControlEnabled(page_, IDC_ENV_NO_COMPOSITION), CanDisableDesktopComposition());
  if (!CanDisableDesktopComposition()) {
    EXPECT_FALSE(Stored("DwmComposition"));
  }
}

TEST_F(EnvironmentPageTest, ResolutionChoicesAreWrittenWithTheirRefreshRate) {
  Set("Fullscreen", 1);
  adapter_.offer({{1280, 720, 60}, {1600, 900, 75}});
  // The page was filled from the fixture's modes in SetUp, so the list has to be read again after
  // the adapter's offer changes.
  RefreshDisplayModeList(page_);
  ASSERT_EQ(VisibleModeList.size(), 2u);
  // Index 1 is the second mode, 1600 x 900 at 75. All three numbers are stored, and the present
  // parameters take the new width at once.
  ASSERT_TRUE(dlg::UserSelect(page_, IDC_ENV_RESOLUTION, 1));
  EXPECT_EQ(Dword("ScreenWidth"), 1600u);
  EXPECT_EQ(Dword("ScreenHeight"), 900u);
  EXPECT_EQ(Dword("RefreshRate"), 75u);
  EXPECT_EQ(PresentParameters.BackBufferWidth, 1600u);
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_RESET_RESOLUTION));
  EXPECT_EQ(Dword("ScreenWidth"), 1280u);
  EXPECT_EQ(Dword("ScreenHeight"), 720u);
  EXPECT_EQ(Dword("RefreshRate"), 0u);
  // The expected 1920 x 1080 at 60 is not among the two modes offered above, so this button does
  // not simply choose from the visible list.
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_BEST_RESOLUTION));
  EXPECT_EQ(Dword("Fullscreen"), 1u);
  EXPECT_EQ(Dword("ScreenWidth"), 1920u);
  EXPECT_EQ(Dword("ScreenHeight"), 1080u);
  EXPECT_EQ(Dword("RefreshRate"), 60u);
  EXPECT_EQ(Dword("Fullcolor"), 1u);
  // Unlike the reset of the resolution alone, this also leaves full screen.
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_STANDARD));
  EXPECT_EQ(Dword("Fullscreen"), 0u);
  EXPECT_EQ(Dword("ScreenWidth"), 1280u);
  EXPECT_EQ(Dword("RefreshRate"), 0u);
}

TEST_F(EnvironmentPageTest, LeavingFullScreenAtDesktopSizeFallsBackToTheStandardSize) {
  const struct {
    DWORD width, height;
    DWORD expected_width;
  } cases[] = {{1920, 1080, 1280}, {1600, 900, 1600}};
  for (const auto& c : cases) {
    Set("ScreenWidth", c.width);
    Set("ScreenHeight", c.height);
    // The stored and the live size are set alike, so the step starts from the same size whichever
    // of them it reads.
    ScreenWidth = static_cast<int32_t>(c.width);
    ScreenHeight = static_cast<int32_t>(c.height);
    // Any box of the "その他" group runs the same full-screen step.
    ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_WHEEL));
    // 1920 x 1080 is the desktop's size and falls back to 1280; 1600 x 900 is smaller and stays as
    // it was.
    EXPECT_EQ(Dword("ScreenWidth"), c.expected_width) << c.width;
  }
}

TEST_F(EnvironmentPageTest, NetworkBoxGatesTheUpdateBox) {
  // Switching the default on again writes nothing new.
  AppSettings.ConnectNetwork = 0;
  RefreshNetworkGroup(page_);
  ASSERT_EQ(IsDlgButtonChecked(page_, IDC_ENV_CONNECT), BST_UNCHECKED);
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_CONNECT));
  EXPECT_EQ(AppSettings.ConnectNetwork, 1);
  // On is what a missing value means, so switching it on with nothing stored leaves the registry
  // empty. Switching it off below has to be stored, as 0.
  EXPECT_FALSE(Stored("ConnectNetwork"));
  AppSettings.ConnectNetwork = 1;
  AppSettings.AutoUpdate = 0;
  // The globals were changed behind the page's back, so the group is refreshed to bring the boxes
  // in line with them.
  RefreshNetworkGroup(page_);
  EXPECT_TRUE(dlg::ControlEnabled(page_, IDC_ENV_AUTO_UPDATE));
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_CONNECT));
  EXPECT_EQ(AppSettings.ConnectNetwork, 0);
  EXPECT_EQ(Dword("ConnectNetwork"), 0u);
  EXPECT_FALSE(dlg::ControlEnabled(page_, IDC_ENV_AUTO_UPDATE));
}

TEST_F(EnvironmentPageTest, ResetAsksFirstThenRestoresTheDefaults) {
  for (const char* name : {"Fullscreen", "Vsync", "HWCursor", "ShaderEnable", "MovieSkip", "EvrMode2",
                           "PadEnable", "PadState", "FieldReduce"})
    Set(name, 0);
  // Values that differ from the defaults, so that both a refused and a completed reset can be seen
  // in them.
  Set("ScreenWidth", 1024);
  Set("DrawMode", 3);
  AppSettings.ConnectNetwork = 0;
  answers_ = {IDNO};
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_RESET_PAGE));
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].text, EnvironmentResetQuestion());
  EXPECT_EQ(questions_[0].type, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2);
  EXPECT_EQ(Dword("DrawMode"), 3u);  // No changes nothing

  answers_ = {IDYES};
  ASSERT_TRUE(dlg::UserClick(page_, IDC_ENV_RESET_PAGE));
  // These settings are removed instead of being rewritten, so each falls back to its default. The
  // ones checked next are written out as 0 or as the standard size.
  for (const char* name : {"Fullscreen", "Fullcolor", "Vsync", "ShaderEnable", "WheelEnable", "MipMap",
                           "DwmComposition", "MovieSkip", "EvrMode2", "PadEnable", "PadState", "PadIdentity"})
    EXPECT_FALSE(Stored(name)) << name;
  for (const char* name : {"DrawMode", "DepthFormat", "FieldReduce", "CharReduce"})
    EXPECT_EQ(Dword(name), 0u) << name;
  EXPECT_EQ(Dword("ScreenWidth"), 1280u);
  EXPECT_EQ(Dword("ScreenHeight"), 720u);
  // The box is enabled: checked and on, and (being the default) not stored.
  EXPECT_FALSE(Stored("HWCursor"));
  EXPECT_EQ(HWCursor, 1);
  EXPECT_EQ(IsDlgButtonChecked(page_, IDC_ENV_HWCURSOR), BST_CHECKED);
  // Here the reset does store 1 for both network settings, unlike a click that switches the
  // network on with nothing stored.
  EXPECT_EQ(Dword("ConnectNetwork"), 1u);
  EXPECT_EQ(Dword("AutoUpdate"), 1u);
  EXPECT_EQ(ShaderEnable, 1);
  EXPECT_EQ(IsDlgButtonChecked(page_, IDC_ENV_PAD_ENABLE), BST_CHECKED);
  EXPECT_EQ(dlg::ControlText(page_, IDC_ENV_PAD_MODE), Cp932("自動"));
}

TEST_F(EnvironmentPageTest, WithTheNetworkOffTheUpdateBoxAsksNobody) {
  AppSettings.ConnectNetwork = 0;
  AppSettings.AutoUpdate = 0;
  RefreshNetworkGroup(page_);
  EXPECT_FALSE(dlg::UserClick(page_, IDC_ENV_AUTO_UPDATE));  // disabled
  // A notice that arrives all the same stores the box but asks nobody.
  CheckDlgButton(page_, IDC_ENV_AUTO_UPDATE, BST_CHECKED);
  // Calling the page procedure directly gets round the disabled box, which UserClick respects.
  // CheckDlgButton only sets the mark, so this notice is the one that runs the command.
  EXPECT_EQ(EnvironmentPageProc(page_, WM_COMMAND, MAKEWPARAM(IDC_ENV_AUTO_UPDATE, BN_CLICKED), 0), TRUE);
  EXPECT_EQ(AppSettings.AutoUpdate, 1);
  EXPECT_TRUE(g_update_owners.empty());
}

TEST_F(EnvironmentPageTest, FocusMovingOverTheScreenModeBoxesRunsTheirCommandsAgain) {
  constexpr WORD kGotFocus = 6;   // BN_SETFOCUS
  constexpr WORD kLostFocus = 7;  // BN_KILLFOCUS
  struct case_t {
    bool full_screen;
    int id;
    WORD code;
    DWORD width_after;
  };
  // A window as large as the desktop (say, after the desktop resolution
  // was lowered) falls back to 1280 x 720; full screen keeps the desktop size.
  const case_t cases[] = {
      {false, IDC_ENV_FULLSCREEN, kGotFocus, 1280}, {false, IDC_ENV_FULLSCREEN, kLostFocus, 1280},
      {false, IDC_ENV_FULLCOLOR, kGotFocus, 1280},  {false, IDC_ENV_FULLCOLOR, kLostFocus, 1280},
      {true, IDC_ENV_FULLSCREEN, kLostFocus, 1920}, {true, IDC_ENV_FULLCOLOR, kGotFocus, 1920},
  };
  // With full screen off, a stored 1920 x 1080 must become 1280 x 720 on either focus notice; with
  // full screen on, the same notice must leave it at 1920 x 1080.
  for (const case_t& c : cases) {
    Set("Fullscreen", c.full_screen ? 1 : 0);
    Set("ScreenWidth", 1920);
    Set("ScreenHeight", 1080);
    // Brings the boxes in line with the values just stored, because the command goes by the boxes'
    // state.
    RefreshDisplayModeList(page_);
    ASSERT_EQ(IsDlgButtonChecked(page_, IDC_ENV_FULLSCREEN), c.full_screen ? BST_CHECKED : BST_UNCHECKED);
    const LPARAM control = reinterpret_cast<LPARAM>(GetDlgItem(page_, c.id));
    EXPECT_EQ(EnvironmentPageProc(page_, WM_COMMAND, MAKEWPARAM(c.id, c.code), control), TRUE);
    EXPECT_EQ(Dword("ScreenWidth"), c.width_after) << c.id << " " << c.code << " " << c.full_screen;
    EXPECT_EQ(Dword("ScreenHeight"), c.width_after == 1280 ? 720u : 1080u);
    EXPECT_EQ(ScreenWidth, static_cast<int32_t>(c.width_after));
    // A focus change is not a click: the boxes keep their state.
    EXPECT_EQ(IsDlgButtonChecked(page_, IDC_ENV_FULLSCREEN), c.full_screen ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(Dword("Fullscreen"), c.full_screen ? 1u : 0u);
  }
}

TEST_F(EnvironmentPageTest, TheResolutionListHasItsOwnFontWhileThePageIsOpen) {
  const PageFontHolder& holder = EnvironmentListFont();
  HWND list = GetDlgItem(page_, IDC_ENV_RESOLUTION);
  ASSERT_EQ(holder.control(), list);
  // Copied while the page is open, because the holder forgets the handle when the page closes and
  // the test still has to show that the font was deleted.
  const HFONT font = holder.font();
  ASSERT_NE(font, nullptr);
  const LOGFONTA& lf = holder.log_font();
  EXPECT_STREQ(lf.lfFaceName, kFaceMsGothic);
  EXPECT_EQ(lf.lfHeight, 12);  // 96 dpi without a display
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfQuality, FontPresetGroup(kFontPresetMsGothic)[0].log_font.lfQuality);  // antialiased

  // Closing the page takes the font back from the list and deletes it.
  WatchSetFont(list);
  dlg::DestroyWindow(page_);
  page_ = nullptr;
  EXPECT_EQ(g_set_fonts, (std::vector<set_font_t>{{list, 0, FALSE}}));
  EXPECT_EQ(holder.font(), nullptr);
  EXPECT_EQ(holder.control(), nullptr);
  // DeleteObject fails on a handle that no longer exists, which shows that the holder had freed
  // the font itself.
  EXPECT_FALSE(DeleteObject(font)) << "already deleted";

  // The height follows the display's scale.
  dlg::PinDialogDpi(144.0f);
  HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_ENVIRONMENT), nullptr,
                                 &EnvironmentPageProc, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(holder.control(), GetDlgItem(page, IDC_ENV_RESOLUTION));
  EXPECT_EQ(holder.log_font().lfHeight, 18);
}

TEST_F(EnvironmentPageTest, AFontHolderGivesItsFontToOneControlAtATime) {
  HWND first = GetDlgItem(page_, IDC_ENV_PAD_MODE);
  HWND second = GetDlgItem(page_, IDC_ENV_PAD_DEVICE);
  WatchSetFont(first);
  WatchSetFont(second);
  // The second entry of the preset group is the bold one, so the weight checked below shows that
  // the holder keeps the settings it was given.
  const LOGFONTA lf = FontPresetGroup(kFontPresetMsGothic)[1].log_font;
  PageFontHolder holder;
  holder.Attach(first, lf, 20.0f);
  const HFONT first_font = holder.font();
  ASSERT_NE(first_font, nullptr);
  EXPECT_EQ(holder.log_font().lfWeight, FW_BOLD);
  EXPECT_EQ(holder.log_font().lfHeight, 20);
  // Attaching to another control without a Release between must first take the font back from the
  // old control and delete it.
  holder.Attach(second, lf, 20.0f);
  const HFONT second_font = holder.font();
  EXPECT_FALSE(DeleteObject(first_font)) << "the first font went with its control";
  holder.Release();
  holder.Release();  // nothing left to give back
  const auto as_wparam = [](HFONT f) { return reinterpret_cast<WPARAM>(f); };
  // The first control loses its font before the second gets one. The second Release adds no entry,
  // so the sequence ends after four notices.
  const std::vector<set_font_t> expected = {
      {first, as_wparam(first_font), FALSE},
      {first, 0, FALSE},
      {second, as_wparam(second_font), FALSE},
      {second, 0, FALSE},
  };
  EXPECT_EQ(g_set_fonts, expected);
  EXPECT_EQ(holder.font(), nullptr);

  // A control that does not exist gets nothing and nothing is made.
  holder.Attach(nullptr, lf, 20.0f);
  EXPECT_EQ(holder.font(), nullptr);
  // Attaching to a null control must not send a font message to either watched control, so the
  // count is unchanged.
  EXPECT_EQ(g_set_fonts.size(), expected.size());
}

}  // namespace
