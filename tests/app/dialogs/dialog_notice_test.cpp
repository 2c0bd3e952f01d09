// The unclean-exit notice driven without a display.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/unclean_exit_notice.h"
#include "platform/base/local_heap.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/shell.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "plib/previous_log.h"
#include "plib/registry.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

namespace dialog_notice_test {

namespace dlg = platform::dialog;

// What the clipboard holds now (empty when it holds nothing).
std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return "<clipboard busy>";
  const char* text = static_cast<const char*>(GetClipboardData(CF_TEXT));
  std::string copy = text != nullptr ? text : "";
  CloseClipboard();
  return copy;
}

class NoticeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    platform::registry_reset();
    ResetLogFilePath();
    InstallFolderTables();
    // The desktop's opener is a script that writes down what it was given.
    opened_ = home_.path() / "opened.txt";
    const auto opener = home_.path() / "opener.sh";
    scoped_home_t::write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    previous_opener_ = platform::win32::SetShellOpener(opener.string());
    // Something left on the clipboard must be replaced.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      char* stale = static_cast<char*>(LocalAlloc(LPTR, 6));
      std::memcpy(stale, "stale", 6);
      if (!SetClipboardData(CF_TEXT, stale)) LocalFree(stale);
      CloseClipboard();
    }
    WriteRegistryDword(1, "main", "SafetyQuit");
  }
  void TearDown() override {
    dlg::ResetDialogs();
    platform::win32::WaitForShellOpeners();
    platform::win32::SetShellOpener(previous_opener_);
    UnmountPakArchives();
    CloseArchiveEvents();
    platform::registry_reset();
    ResetLogFilePath();
  }
  // The document files come from an archive, as a game folder may ship them.
  void ShipDocuments(const std::vector<std::pair<std::string, std::string>>& files) {
    test_support::pak_writer_t pak;
    for (const auto& [name, text] : files) pak.add_file("doc\\" + name, text);
    const std::vector<uint8_t> bytes = pak.build();
    scoped_home_t::write_file(home_.path() / "docs.pak", std::string(bytes.begin(), bytes.end()));
    const std::wstring pattern = platform::utf8_to_wide((home_.path() / "docs.pak").string());
    std::wstring game_pattern = pattern;
    for (wchar_t& c : game_pattern)
      if (c == L'/') c = L'\\';
    ASSERT_TRUE(MountPakArchives(game_pattern.c_str()));
  }

  INT_PTR Run(std::function<void(HWND)> driver) {
    dlg::SetModalDriver(std::move(driver));
    return RunUncleanExitNotice();
  }

  // The links the opener was given, once every opener has ended.
  std::vector<std::string> Opened() {
    platform::win32::WaitForShellOpeners();
    std::vector<std::string> lines;
    std::string all = scoped_home_t::read_file(opened_);
    size_t start = 0;
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(all.substr(start, end - start));
    return lines;
  }

  scoped_home_t home_;
  std::filesystem::path opened_;
  std::string previous_opener_;
};

TEST_F(NoticeDialogTest, ShowsTheEmergencyTextAndHidesTheManual) {
  const std::string notice = platform::utf8_to_cp932("前回は正しく終了しませんでした。");
  ShipDocuments({{"emergency.txt", notice}});
  std::string text;
  std::string title;
  bool manual_visible = true;
  bool other_buttons = false;
  Run([&](HWND dialog) {
    text = dlg::ControlText(dialog, IDC_NOTICE_TEXT);
    title = dlg::DialogTitle(dialog);
    manual_visible = dlg::ControlVisible(dialog, IDC_NOTICE_MANUAL);
    other_buttons = dlg::ControlVisible(dialog, IDOK) && dlg::ControlVisible(dialog, IDCANCEL) &&
                    dlg::ControlVisible(dialog, IDC_NOTICE_SUPPORT_MAIL);
    dlg::UserClick(dialog, IDCANCEL);
  });
  // Nothing was kept in this run: the notice says so after its text.
  EXPECT_EQ(text, notice + "\r\n\r\n" + KeptLogNoticeLine());
  EXPECT_NE(platform::cp932_to_utf8(KeptLogNoticeLine()).find("残せませんでした"), std::string::npos);
  EXPECT_EQ(title, GetProductDescription());
  EXPECT_FALSE(manual_visible);
  EXPECT_TRUE(other_buttons);
}

// The copy of the previous run's log is named by its full path, so the
// player can find it after the log itself has been emptied.
TEST_F(NoticeDialogTest, NamesTheKeptLogOfThePreviousRun) {
  scoped_home_t::write_file(home_.user_folder() / "ostrawen_9.log", "the last run\r\n");
  ASSERT_TRUE(KeepPreviousLog());
  const std::filesystem::path kept = home_.user_folder() / "ostrawen_9.old.log";
  EXPECT_EQ(scoped_home_t::read_file(kept), "the last run\r\n");
  std::string text;
  std::string leave;
  Run([&](HWND dialog) {
    text = platform::cp932_to_utf8(dlg::ControlText(dialog, IDC_NOTICE_TEXT));
    leave = platform::cp932_to_utf8(dlg::ControlText(dialog, IDCANCEL));
    dlg::UserClick(dialog, IDCANCEL);
  });
  EXPECT_EQ(text, "前回のログは次のファイルに残してあります。\r\n" + kept.string());
  // The button that ends the program says so.
  EXPECT_EQ(leave, "終了する(&X)");
}

TEST_F(NoticeDialogTest, AnswersAndWhatTheyWrite) {
  struct case_t {
    int button;
    INT_PTR result;
    DWORD safety_quit;
  } cases[] = {
      {IDOK, IDOK, 0},          // start the game: no notice again if start-up is then abandoned
      {IDCANCEL, IDCANCEL, 1},  // back to the desktop: nothing written
  };
  for (const case_t& c : cases) {
    WriteRegistryDword(1, "main", "SafetyQuit");
    bool log_line_only = false;
    EXPECT_EQ(Run([&](HWND dialog) {
                // No emergency.txt shipped: only where the log is.
                log_line_only = dlg::ControlText(dialog, IDC_NOTICE_TEXT) == KeptLogNoticeLine();
                dlg::UserClick(dialog, c.button);
              }),
              c.result);
    EXPECT_TRUE(log_line_only);
    EXPECT_EQ(ReadMainSetting("SafetyQuit", 99), c.safety_quit) << c.button;
  }
}

TEST_F(NoticeDialogTest, SupportMailKeepsTheDialogOpen) {
  ASSERT_TRUE(RecreateLogFile());
  LogText("a line of the log\n");
  ShipDocuments({{"support.txt", "SUPPORT"}});
  int open_after_mail = 0;
  EXPECT_EQ(Run([&](HWND dialog) {
              dlg::UserClick(dialog, IDC_NOTICE_SUPPORT_MAIL);
              open_after_mail = static_cast<int>(dlg::OpenDialogs().size());
              dlg::UserEnter(dialog);
            }),
            IDOK);
  EXPECT_EQ(open_after_mail, 1);
  const std::string clipboard = ClipboardText();
  EXPECT_NE(clipboard.find("a line of the log"), std::string::npos);
  ASSERT_GE(clipboard.size(), 7u);
  EXPECT_EQ(clipboard.substr(clipboard.size() - 7), "SUPPORT");
  const std::vector<std::string> opened = Opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], platform::cp932_to_utf8(SupportMailLink()));
}

TEST_F(NoticeDialogTest, SupportMailTextAndLink) {
  // No log yet: the clipboard is emptied, the mail still opens.
  EXPECT_EQ(SupportMailClipboardText(), "");
  SendSupportMail(nullptr);
  EXPECT_EQ(ClipboardText(), "");
  EXPECT_EQ(Opened().size(), 1u);

  // A log without "support.txt" goes alone.
  ASSERT_TRUE(RecreateLogFile());
  LogText("only the log\n");
  const std::string log_only = SupportMailClipboardText();
  EXPECT_EQ(log_only.rfind("only the log\n", 0), 0u);
  EXPECT_EQ(log_only.find("TAIL"), std::string::npos);
  // With it, the support text follows the whole log.
  ShipDocuments({{"support.txt", "TAIL"}});
  const std::string both = SupportMailClipboardText();
  EXPECT_EQ(both.rfind(log_only, 0), 0u);
  ASSERT_GE(both.size(), 4u);
  EXPECT_EQ(both.substr(both.size() - 4), "TAIL");

  const std::string expected = std::string("mailto:") + kSupportMailAddress +
                               "?subject=" + GetProductDescription() +
                               platform::utf8_to_cp932(
                                   ":サポート依頼&body=%0D%0ACtrlキーを押しながら、Vを押してください。%0D%0A"
                                   "前回動作時のレポートが貼り付けられます。%0D%0A");
  EXPECT_EQ(SupportMailLink(), expected);
}

}  // namespace dialog_notice_test
