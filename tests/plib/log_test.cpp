/*
 * Checks the log writers against a temporary home folder, comparing the file's bytes with the text
 * sent to the debugger. The log path is global state: it is unknown after ResetLogFilePath and
 * becomes known through GetLogFilePath or RecreateLogFile, and until then lines do not reach a
 * file. The fixture resets the path and hooks the debug output before each test, and open_log
 * brings the log to the state in which lines are written. The last two tests format header lines
 * directly and need no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "plib/resource_path.h"
#include "support/scoped_home.h"

namespace log_test {

class LogTest : public ::testing::Test {
 protected:
  // home_ is a member and so already exists here. A path kept from an earlier test would point
  // into that test's home, hence the reset.
  void SetUp() override {
    InstallFolderTables();
    ResetLogFilePath();
    platform::set_debug_output_hook([this](std::string_view text) { debug_ += text; });
  }
  // The hook captures this fixture and must be gone before the fixture is destroyed. LogEnabled is
  // global, and one test turns it off.
  void TearDown() override {
    platform::set_debug_output_hook(nullptr);
    ResetLogFilePath();
    LogEnabled = 1;
  }
  // Computes the path and makes its folder, as start-up does when it
  // recreates the log file.
  std::filesystem::path open_log() {
    std::filesystem::create_directories(home_.user_folder());
    GetLogFilePath();
    return home_.user_folder() / "ostrawen_9.log";
  }
  std::string log_text() { return scoped_home_t::read_file(home_.user_folder() / "ostrawen_9.log"); }

  scoped_home_t home_;
  std::string debug_;
};

TEST_F(LogTest, PathIsTheLogNameInTheUserFolder) {
  EXPECT_FALSE(LogFilePathKnown());
  std::wstring expected = platform::game_path_from_os(home_.path().string()) +
                          L"\\Documents\\KestimarWorks\\ostrawen_9_trial\\ostrawen_9.log";
  // The call itself makes the path known. The home folder is converted to the game's backslash
  // form before the fixed part is added.
  EXPECT_EQ(std::wstring(GetLogFilePath()), expected);
  EXPECT_TRUE(LogFilePathKnown());
}

TEST_F(LogTest, AShorterPathAfterALongerOneKeepsNothingOfIt) {
  const std::string home = home_.path().string();
  const std::string longer = home + "/a_much_longer_home_folder_than_the_first_one";
  // Long and short homes alternate, so each short path is written after a longer one, and a tail
  // left in a reused buffer would show in the comparison.
  for (const std::string& h : {longer, home, longer + "/x", home}) {
    SCOPED_TRACE(h);
    // Forgets the stored path, so that the next call works it out from the new HOME.
    ResetLogFilePath();
    setenv("HOME", h.c_str(), 1);
    const std::wstring expected =
        platform::game_path_from_os(h) + L"\\Documents\\KestimarWorks\\ostrawen_9_trial\\ostrawen_9.log";
    EXPECT_EQ(std::wstring(GetLogFilePath()), expected);
    EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::USER_ANY, L"ostrawen_9.log")), expected);
  }
  // Puts back the fixture's own home before the tear-down.
  setenv("HOME", home.c_str(), 1);
}

TEST_F(LogTest, RecreatingEmptiesTheFileAndMakesTheFolder) {
  // No folder was made beforehand. This call creates it and also settles the path, so the next
  // line reaches the file without open_log.
  ASSERT_TRUE(RecreateLogFile());
  EXPECT_TRUE(std::filesystem::exists(home_.user_folder() / "ostrawen_9.log"));
  LogPrintf("previous run");
  EXPECT_EQ(log_text(), "previous run\r\n");
  ASSERT_TRUE(RecreateLogFile());
  EXPECT_EQ(log_text(), "");
}

TEST_F(LogTest, LineBeforeThePathIsKnownReachesOnlyTheDebugger) {
  // With the folder in place, a missing file can be put down to the unknown path alone.
  std::filesystem::create_directories(home_.user_folder());
  LogPrintf("early %d", 1);
  EXPECT_EQ(debug_, "early 1\r\n");
  EXPECT_FALSE(std::filesystem::exists(home_.user_folder() / "ostrawen_9.log"));
}

TEST_F(LogTest, LinesAreAppendedWithLineEnds) {
  open_log();
  LogPrintf("%s: %s", "DSSound::PlayAndRelease", "DSERR_BUFFERLOST");
  // LogText adds no line end, so the next LogPrintf continues on the same line and closes it with
  // CR LF.
  LogText("CPU Number of    ");
  LogPrintf("Physical cores:     %d", 4);
  EXPECT_EQ(log_text(),
            "DSSound::PlayAndRelease: DSERR_BUFFERLOST\r\nCPU Number of    Physical cores:     4\r\n");
  EXPECT_EQ(debug_, log_text());
}

TEST_F(LogTest, SwitchOffSilencesTheFormattedWritersButNotTheRawOne) {
  open_log();
  LogEnabled = 0;
  LogPrintf("narrow %d", 1);
  LogPrintfW(L"wide %d", 2);
  LogText("text");
  EXPECT_EQ(debug_, "");
  EXPECT_EQ(log_text(), "");
  // The raw writer does not look at LogEnabled and adds nothing, so the caller supplies the line
  // end.
  AppendLogText("raw\r\n");
  EXPECT_EQ(debug_, "raw\r\n");
  EXPECT_EQ(log_text(), "raw\r\n");
}

TEST_F(LogTest, EmptyOrNullRawTextWritesNothingAnywhere) {
  open_log();
  AppendLogText("");
  AppendLogText(nullptr);
  EXPECT_EQ(debug_, "");
  // Empty text does not even create the file.
  EXPECT_FALSE(std::filesystem::exists(home_.user_folder() / "ostrawen_9.log"));
}

TEST_F(LogTest, OverlongLinesAreCutBeforeTheLineEnd) {
  open_log();
  std::string long_line(70000, 'x');
  // A marker at each thousandth character makes a lost or repeated stretch visible, not just a
  // wrong length.
  for (size_t i = 0; i < long_line.size(); i += 1000) long_line[i] = 'y';
  LogPrintf("%s", long_line.c_str());
  EXPECT_EQ(log_text(), long_line.substr(0, 65531) + "\r\n");

  // The path stays known, so the wide line starts a new file and can be compared alone.
  std::filesystem::remove(home_.user_folder() / "ostrawen_9.log");
  std::wstring wide(70000, L'w');
  LogPrintfW(L"%s", wide.c_str());
  // Each w is one byte in code page 932, so the wide limit shows up as the same 65531 bytes.
  EXPECT_EQ(log_text(), std::string(65531, 'w') + "\r\n");
}

TEST_F(LogTest, WideLinesFollowTheWindowsFormatRulesAndBecomeCodePage932) {
  open_log();
  // %s is wide text, %S byte text (932), %c a wide character.
  LogPrintfW(L"%s|%S|%c|%5d|%-4s|", L"お知らせ", "\x83\x5c", L'警', 42, L"ab");
  // The four characters of the first argument become eight bytes. The %S bytes pass unchanged,
  // although the second one has the code of a backslash. %5d pads 42 on the left to five places
  // and %-4s pads ab on the right to four.
  EXPECT_EQ(log_text(), "\x82\xa8\x92\x6d\x82\xe7\x82\xb9|\x83\x5c|\x8c\x78|   42|ab  |\r\n");
}

TEST_F(LogTest, LinesFromTwoThreadsStayWhole) {
  open_log();
  auto writer = [](char tag) {
    std::string body(200, tag);
    for (int i = 0; i < 200; ++i) LogPrintf("%s", body.c_str());
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  std::string text = log_text();
  size_t lines = 0;
  // Each pass consumes one line: the body moves pos past the CR LF and the loop header counts.
  for (size_t pos = 0; pos < text.size(); ++lines) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    ASSERT_EQ(line.size(), 200u);
    // A line torn by the other thread would have the wrong length or mix both letters.
    EXPECT_TRUE(line == std::string(200, 'a') || line == std::string(200, 'b'));
    pos = end + 2;
  }
  EXPECT_EQ(lines, 400u);
}

TEST_F(LogTest, HeaderLinesInOrder) {
  open_log();
  WriteLogHeader();
  std::string text = log_text();
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::string("Product:         ") + GetProductDescription() + " Ver.1.00 ");
  EXPECT_EQ(lines[1].substr(0, 17), "Time:            ");
  // The label takes 17 characters, and the time 19 plus 6 for the offset. The clock value itself
  // cannot be predicted, so just the length is checked.
  EXPECT_EQ(lines[1].size(), 17u + 25u);  // 2024-01-02T03:04:05+09:00
  EXPECT_EQ(lines[2], std::string("ExecutePath:     ") + GetModulePath().c_str());
  // The log is written in code page 932, so the expected path is converted too. The folder line
  // ends with a backslash, and the log name follows it directly in the next line.
  std::string user =
      platform::wide_to_cp932(platform::game_path_from_os(home_.user_folder().string())) + "\\";
  EXPECT_EQ(lines[3], "WritePath:       " + user);
  EXPECT_EQ(lines[4], "LogPath:         " + user + "ostrawen_9.log");
}

TEST(LogFormatTest, TimeLineOffsets) {
  struct {
    // Minutes to add to local time to get UTC, so the printed sign is the opposite: -540 gives
    // +09:00, and 210 is 3 * 60 + 30 and gives -03:30. Under an hour the sign must survive a zero
    // hour, as in 30 to -00:30.
    int32_t bias;
    const char* expected;
  } cases[] = {
      {-540, "+09:00"}, {-330, "+05:30"}, {210, "-03:30"}, {0, "+00:00"}, {30, "-00:30"}, {-765, "+12:45"},
  };
  log_time_t t{2024, 1, 2, 3, 4, 5};
  for (const auto& c : cases) {
    char line[128];
    FormatLogTimeLine(line, sizeof line, t, true, c.bias);
    EXPECT_EQ(std::string(line), std::string("Time:            2024-01-02T03:04:05") + c.expected) << c.bias;
  }
  char line[128];
  // With the flag off the line ends in Z and the bias of -540 has no effect.
  FormatLogTimeLine(line, sizeof line, t, false, -540);
  EXPECT_STREQ(line, "Time:            2024-01-02T03:04:05Z");
}

TEST(LogFormatTest, ProductLineVersionLetter) {
  char line[256];
  // The minor version is padded to two digits. The last number becomes a letter, 1 for a and 3 for
  // c, while 0 leaves a space, so the line keeps its width.
  EXPECT_STREQ(FormatLogProductLine(line, sizeof line, "ostrawen_9 trial", 1, 2, 0),
               "Product:         ostrawen_9 trial Ver.1.02 ");
  EXPECT_STREQ(FormatLogProductLine(line, sizeof line, "ostrawen_9 trial", 1, 2, 3),
               "Product:         ostrawen_9 trial Ver.1.02c");
  EXPECT_STREQ(FormatLogProductLine(line, sizeof line, "x", 2, 15, 1), "Product:         x Ver.2.15a");
}

}  // namespace
