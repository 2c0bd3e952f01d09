// The variable viewer: the "_variable.esc" list (the heading, comment lines,
// comments found further on, "end") and the dialog that shows the values,
// driven in memory.
#include "script/host/variable_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/special_folders.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/dialog/list_view.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/host/script_vars.h"
#include "script/host/variable_list.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

namespace variable_viewer_test {

namespace dlg = platform::dialog;

// "グローバル変数インデックス" in code page 932.
const std::string kHeading =
    "\x83O\x83\x8D\x81[\x83o\x83\x8B\x95\xCF\x90\x94\x83"
    "C\x83\x93\x83"
    "f\x83"
    "b\x83N\x83X";

using list_t = std::vector<std::pair<std::string, std::string>>;

// Turns the entries into plain pairs, so that one EXPECT_EQ compares names, comments and order
// together.
list_t parse(const std::string& text) {
  list_t out;
  for (const variable_entry_t& e :
       ParseVariableList(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    out.emplace_back(e.name, e.comment);
  return out;
}

// When First borrows the comment of Third, the names passed on the way are used up, so the list
// goes on with Fourth. A name cannot start with a digit: 9y yields y. In the double-byte case the
// second byte 0x41 is also the letter A, so the parser must step over both bytes of a character or
// it would report a false name.
TEST(VariableListTest, ParsesNamesAndComments) {
  struct case_t {
    const char* what;
    std::string text;
    list_t expected;
  };
  const case_t cases[] = {
      {"nothing before the heading is read",
       "Before // no\r\n" + kHeading + "\r\nAfter // yes\r\n",
       {{"After", "yes"}}},
      {"no heading: nothing", "Name // comment\r\n", {}},
      {"a heading inside a longer line does not count", "x" + kHeading + "\nName // c\n", {}},
      {"the heading may end with a tab", kHeading + "\tName\t//\tc\n", {{"Name", "c"}}},
      {"comment lines are skipped", kHeading + "\n// Fake // x\nReal //r\n", {{"Real", "r"}}},
      {"slashes, spaces and tabs before a comment go",
       kHeading + "\nA ///  \t text here\n",
       {{"A", "text here"}}},
      {"a name without a comment takes the next one's",
       kHeading + "\nFirst\nSkipped\nThird // third's\nFourth // own\n",
       {{"First", "third's"}, {"Fourth", "own"}}},
      {"without any comment after it the comment is empty", kHeading + "\nLast\n", {{"Last", ""}}},
      {"end stops the list", kHeading + "\nA // a\nend\nB // b\n", {{"A", "a"}}},
      {"names with digits and underscores", kHeading + "\n_x9 // 1\n9y // 2\n", {{"_x9", "1"}, {"y", "2"}}},
      {"a double-byte character is not read as letters",
       kHeading + "\n\x83\x41\x83Z // katakana\nB // b\n",
       {{"B", "b"}}},
      {"a comment runs to CR or LF", kHeading + "\nA // one\rB // two\n", {{"A", "one"}, {"B", "two"}}},
      {"a comment at the end of the file", kHeading + "\nA // tail", {{"A", "tail"}}},
  };
  for (const case_t& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.what;
  // A null buffer gives an empty list even with a nonzero size, so the pointer must be tested
  // before the length is used.
  EXPECT_TRUE(ParseVariableList(nullptr, 10).empty());
}

// Script variables, mounted archives and the viewer window are shared by the whole process. SetUp
// starts from empty variables and dialogs, and TearDown undoes what a test opened or mounted.
class VariableViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    LocalScriptVars().clear();
  }
  void TearDown() override {
    // A test may end with the viewer still open. It is closed by message while the dialog layer
    // still knows it, before ResetDialogs.
    if (HWND viewer = VariableViewerWindow()) dlg::SendMessageA(viewer, WM_CLOSE, 0, 0);
    dlg::ResetDialogs();
    LocalScriptVars().clear();
    UnmountPakArchives();
    CloseArchiveEvents();
  }
  // Packs the list under its script path into an archive in the test's home folder and opens it,
  // so the viewer reads it as a game resource. A failing ASSERT here leaves this helper but not
  // the calling test.
  void mount(const std::string& list) {
    test_support::pak_writer_t pak;
    pak.add_file("script\\_variable.esc", list);
    const auto file = home_.path() / "vars.pak";
    ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
  }
  static std::vector<std::vector<std::string>> rows() {
    return dlg::ListViewRows(GetDlgItem(VariableViewerWindow(), kVariableViewerList));
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the archives opened from
  // this folder are unmounted before it goes.
  scoped_home_t home_;
};

// Follows one viewer from opening to closing: the rows come in list order, the values are those at
// the time of opening, and a later refresh brings in the changes.
TEST_F(VariableViewerTest, ListsTheVariablesWithTheirValues) {
  mount(kHeading + "\r\nMusicNo // the track\r\nGold // money\r\nUnset // never set\r\nend\r\n");
  SetScriptVar("MusicNo", 3);
  SetScriptVar("Gold", -2);
  HWND viewer = OpenVariableViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(OpenVariableViewer(), viewer);  // one viewer at a time
  char caption[32] = {};
  dlg::GetWindowTextA(viewer, caption, sizeof caption);
  EXPECT_STREQ(caption, "Value List");
  const auto columns = dlg::ListViewColumns(GetDlgItem(viewer, kVariableViewerList));
  // This must be an ASSERT, since the loop below indexes the five expected entries by the real
  // column count.
  ASSERT_EQ(columns.size(), 5u);
  const std::vector<std::pair<std::string, int>> expected_columns = {
      {"No.", 0}, {"Name", 120}, {"Dec", 40}, {"Hex", 80}, {"Comment", 200}};
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].text, expected_columns[i].first);
    EXPECT_EQ(columns[i].width, expected_columns[i].second);
  }
  using rows_t = std::vector<std::vector<std::string>>;
  // The Hex column shows the 32 bits in eight lower-case digits, so -2 reads fffffffe. Unset has
  // no value in the script variables and shows 0 instead of being left out.
  EXPECT_EQ(rows(), (rows_t{{"0", "MusicNo", "3", "00000003", "the track"},
                            {"1", "Gold", "-2", "fffffffe", "money"},
                            {"2", "Unset", "0", "00000000", "never set"}}));

  // WM_USER rewrites the value columns.
  SetScriptVar("MusicNo", 0);
  // 0x7FFFFFFF is 2147483647, the largest 32-bit int, so both value columns are checked at their
  // limit.
  SetScriptVar("Unset", 0x7FFFFFFF);
  RefreshVariableViewer();
  EXPECT_EQ(rows()[0][2], "0");
  EXPECT_EQ(rows()[2][2], "2147483647");
  EXPECT_EQ(rows()[2][3], "7fffffff");

  // Closing also clears the stored window handle. A stale handle would make the refresh below
  // write to a destroyed window.
  dlg::SendMessageA(viewer, WM_CLOSE, 0, 0);
  EXPECT_EQ(VariableViewerWindow(), nullptr);
  RefreshVariableViewer();  // nothing to refresh: no effect
}

// Nothing is mounted here, so the list cannot be read. The viewer treats that as an empty list: no
// rows, but the five columns are still set up.
TEST_F(VariableViewerTest, WithoutTheListTheViewerStillOpens) {
  HWND viewer = OpenVariableViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(dlg::ListViewColumns(GetDlgItem(viewer, kVariableViewerList)).size(), 5u);
}

}  // namespace
