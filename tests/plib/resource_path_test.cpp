/*
 * Checks how a folder id and a name become a full path in game form, with backslashes: narrow
 * paths start at the executable's folder, wide ones at the user's documents or temporary folder. A
 * table row supplies the format, the extension for names without one, and another row to use when
 * the file is found neither on disk nor in an opened archive. Results live in a small set of
 * buffers that later calls overwrite, so the tests copy them into strings before comparing, except
 * where the reuse itself is under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/base/debug_output.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "plib/module_info.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

namespace resource_path_test {

// The executable's folder in game form, with its trailing backslash.
std::string executable_folder() {
  std::string exe = GetModulePath().to_std_string();
  // Adding 1 keeps the backslash. With no backslash at all, rfind gives npos, npos + 1 wraps to 0,
  // and the result is an empty string.
  return exe.substr(0, exe.rfind('\\') + 1);
}

// Turns a path of the host system into the form the functions under test return, so that expected
// and actual text can be compared directly.
std::wstring game_form(const std::filesystem::path& path) {
  return platform::game_path_from_os(path.string());
}

class ResourcePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set again for each test because the tables are shared by the process and one test replaces
    // the sub folder with nothing.
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    platform::set_debug_output_hook([this](std::string_view text) { debug_ += text; });
  }
  // The hook captured this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { platform::set_debug_output_hook(nullptr); }

  scoped_home_t home_;
  std::string debug_;
};

TEST_F(ResourcePathTest, ReadRowsBuildFromTheExecutableFolder) {
  const std::string folder = executable_folder();
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DATA, "btFloor")), folder + "data\\btFloor.dat");
  // The argument goes through the row's own format: this row pads the number to two digits, so 3
  // becomes bgm03a.
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::BGM, 3)), folder + "music\\bgm03a.wav");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::ARCHIVE, 0)), folder + "game00.pak");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::MAP_WAY_MESH, "f01")),
            folder + "mesh\\map\\f01way.x");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::MODEL, "hero")), folder + "model\\hero.model.json");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DOC, "manual.pdf")), folder + "doc\\manual.pdf");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DOC, "readme")), folder + "doc\\readme");
  // A name with an extension keeps it; the rows only fill in a missing one.
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::PICTURE, "title.bmp")), folder + "bmp\\title.bmp");
  // The program's own texts pass as they are.
  plovik::string_t name = "btConfig";
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DATA, name)), folder + "data\\btConfig.dat");
  // The same row reached by naming the table and the id 5 directly instead of the enumerator.
  EXPECT_EQ(std::string(GetResourcePath(kResourceFolderTable, 5, "x")), folder + "data\\x.dat");
}

TEST_F(ResourcePathTest, MissingFileFallsBackToTheNextRow) {
  const std::string folder = executable_folder();
  // No such file exists under any extension, so the path comes from the last row of the chain. A
  // returned path therefore does not prove that the file is there.
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::SOUND, "no_such_sound")),
            folder + "sound\\no_such_sound.wav");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::SHADER, "none")), folder + "shader\\none.fx");
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::ARTICULATED, "none")),
            folder + "articulated\\none.bpj");
}

// A row holds its id, the base folder, the format, the default extension and the id of the row to
// use if the file is missing. A fallback of -1 ends the chain, and an id of -1 ends the table.
TEST_F(ResourcePathTest, ExistingFileKeepsItsRowAndTheFallbackIsNotTested) {
  // A table of our own in the user folder, so the test can make the files.
  static const user_folder_row_t table[] = {
      {0, FOLDER_BASE_USER, L"sound\\%s", L".ogg", 1},
      {1, FOLDER_BASE_USER, L"sound\\%s", L".wav", -1},
      {-1, 0, nullptr, nullptr, -1},
  };
  const std::wstring user = game_form(home_.user_folder());
  scoped_home_t::write_file(home_.user_folder() / "sound" / "hit.ogg", "ogg");
  EXPECT_EQ(std::wstring(GetUserPathW(table, 0, L"hit")), user + L"\\sound\\hit.ogg");
  // The disk is searched without regard to case, as the content expects.
  EXPECT_EQ(std::wstring(GetUserPathW(table, 0, L"HIT")), user + L"\\sound\\HIT.ogg");
  // Neither exists: the fallback's path is given all the same.
  EXPECT_EQ(std::wstring(GetUserPathW(table, 0, L"miss")), user + L"\\sound\\miss.wav");
}

TEST_F(ResourcePathTest, FallbackLooksInTheArchivesToo) {
  static const resource_folder_row_t table[] = {
      {0, FOLDER_BASE_USER, "sound\\%s", ".ogg", 1},
      {1, FOLDER_BASE_USER, "sound\\%s", ".wav", -1},
      {-1, 0, nullptr, nullptr, -1},
  };
  // The archive's entries are taken relative to the folder it serves.
  std::filesystem::create_directories(home_.user_folder());
  const std::wstring base = game_form(home_.user_folder());
  // Narrow paths are CP932 text, so the expected base is converted to the same encoding.
  const std::string user = platform::wide_to_cp932(base);
  // Must name the folder before the lookups: the entry sound\packed.ogg is found only as that
  // folder followed by the entry's name.
  SetArchiveBaseFolder(base.c_str());
  test_support::pak_writer_t pak;
  pak.add_file("sound\\packed.ogg", "ogg data");
  ASSERT_TRUE(test_support::write_bytes((home_.user_folder() / "a.pak").string(), pak.build()));
  ASSERT_TRUE(OpenPakArchive((base + L"\\a.pak").c_str(), nullptr));
  // The .ogg exists only inside the archive, so keeping row 0 here shows that the archive was
  // searched; "loose" is in neither place and moves on to row 1.
  EXPECT_EQ(std::string(GetResourcePath(table, 0, "packed")), user + "\\sound\\packed.ogg");
  EXPECT_EQ(std::string(GetResourcePath(table, 0, "loose")), user + "\\sound\\loose.wav");
  // The opened archives and the base folder outlive this test unless undone. Once they are gone,
  // the same name falls back to .wav.
  UnmountPakArchives();
  CloseArchiveEvents();
  SetArchiveBaseFolder(nullptr);
  EXPECT_EQ(std::string(GetResourcePath(table, 0, "packed")), user + "\\sound\\packed.wav");
}

// SAVE and SAVE_ROOT share the format save%03d.dat, so 7 gives save007.dat, but SAVE_ROOT leaves
// out the sub folder set by the fixture. An empty text yields the folder itself with its trailing
// backslash.
TEST_F(ResourcePathTest, WriteRowsBuildFromTheDocumentsFolder) {
  const std::wstring documents = game_form(home_.path() / "Documents");
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::SAVE, 7)),
            documents + L"\\KestimarWorks\\ostrawen_9_trial\\save\\save007.dat");
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::SAVE_ROOT, 7)), documents + L"\\save\\save007.dat");
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::USER_ANY, L"")),
            documents + L"\\KestimarWorks\\ostrawen_9_trial\\");
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::EDIT, L"layout.txt")),
            documents + L"\\KestimarWorks\\ostrawen_9_trial\\edit\\layout.txt");
  // Wide formats take wide text by %s.
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::USER_ANY, L"ss\\画面.png")),
            documents + L"\\KestimarWorks\\ostrawen_9_trial\\ss\\画面.png");
}

TEST_F(ResourcePathTest, SubFolderIsABackslashWithoutAText) {
  const std::wstring documents = game_form(home_.path() / "Documents");
  // Null and an empty text behave alike: the sub folder shrinks to the single backslash that joins
  // documents to the row's own part.
  SetFolderTables(nullptr);
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::SAVE, 1)), documents + L"\\save\\save001.dat");
  SetFolderTables(L"");
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::SAVE, 1)), documents + L"\\save\\save001.dat");
}

TEST_F(ResourcePathTest, DocumentsFolderComesFromTheUserDirsFile) {
  scoped_home_t::write_file(home_.path() / ".config" / "user-dirs.dirs",
                            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::SAVE_ROOT, 2)),
            game_form(home_.path() / "Dokumente") + L"\\save\\save002.dat");
  // XDG_CONFIG_HOME moves the file, and is read at each call.
  std::filesystem::path config = home_.path() / "elsewhere";
  scoped_home_t::write_file(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  // No other step is needed after this: the next call looks up the variable and reads the file it
  // now leads to. An absolute /srv/docs turns into \srv\docs, without a drive letter.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(std::wstring(GetUserPathW(USER_FOLDER::SAVE_ROOT, 2)), L"\\srv\\docs\\save\\save002.dat");
}

// An empty result means that no usable entry was found. The value must be quoted, closed and
// absolute once $HOME or ${HOME} is replaced, and the variable's name must match whole, so $HOMEX
// and XDG_DOCUMENTS_DIRS do not count. Spaces around the equals sign and a trailing slash are
// dropped, and of two entries the later one wins.
TEST(UserDirsTest, DocumentsEntry) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
      {"  XDG_DOCUMENTS_DIR = \"${HOME}/My Docs/\"", "/home/u/My Docs"},
      {"XDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", "/data/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"", "/home/u/a\"b"},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/docs\"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated", ""},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/commented\"", ""},
      {"XDG_DOCUMENTS_DIRS=\"$HOME/other\"", ""},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
      {"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"", "/home/u/second"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::documents_folder_from_user_dirs(c.text, "/home/u"), c.expected) << c.text;
}

TEST_F(ResourcePathTest, TemporaryRowsUseTmpdir) {
  wchar_t out[kPathBufferSize];
  const std::wstring temp = game_form(home_.path() / "tmp");
  // "update" has no extension and gets .tmp from its row; "setup.exe" below keeps its own.
  ASSERT_NE(MakeUserDataPath(out, "update"), nullptr);
  EXPECT_EQ(std::wstring(out), temp + L"\\ostrawen_9\\update.tmp");
  ASSERT_NE(MakeUserDataPath(out, "setup.exe"), nullptr);
  EXPECT_EQ(std::wstring(out), temp + L"\\ostrawen_9\\setup.exe");
  // Without the variable the base is /tmp, in game form \tmp.
  unsetenv("TMPDIR");
  ASSERT_NE(MakeUserDataPath(out, "x"), nullptr);
  EXPECT_EQ(std::wstring(out), L"\\tmp\\ostrawen_9\\x.tmp");
}

// A result stays intact for the next three calls of its kind on the same thread; the fourth one
// writes into its buffer again. Code that needs a path for longer has to copy it.
TEST_F(ResourcePathTest, FourRotatingBuffersPerThread) {
  char* first = GetResourcePath(RESOURCE_FOLDER::DATA, "one");
  char* second = GetResourcePath(RESOURCE_FOLDER::DATA, "two");
  char* third = GetResourcePath(RESOURCE_FOLDER::DATA, "three");
  char* fourth = GetResourcePath(RESOURCE_FOLDER::DATA, "four");
  EXPECT_EQ(std::string(first), executable_folder() + "data\\one.dat");
  // The fifth call comes round to the first buffer, so first now reads as "five" while second is
  // still untouched.
  char* fifth = GetResourcePath(RESOURCE_FOLDER::DATA, "five");
  EXPECT_EQ(fifth, first);
  EXPECT_EQ(std::string(first), executable_folder() + "data\\five.dat");
  EXPECT_NE(second, third);
  EXPECT_NE(third, fourth);
  EXPECT_EQ(std::string(second), executable_folder() + "data\\two.dat");

  // Another thread has buffers of its own: this thread's results survive.
  char* other = nullptr;
  std::thread([&] {
    for (int i = 0; i < 4; ++i) other = GetResourcePath(RESOURCE_FOLDER::DATA, "other");
  }).join();
  // The thread that filled this buffer has ended, so only the address is compared and the text is
  // not read.
  EXPECT_NE(other, first);
  EXPECT_NE(other, second);
  EXPECT_EQ(std::string(second), executable_folder() + "data\\two.dat");

  // Wide paths rotate on their own.
  wchar_t* w1 = GetUserPathW(USER_FOLDER::SAVE, 1);
  for (int i = 0; i < 3; ++i) GetUserPathW(USER_FOLDER::SAVE, 2);
  EXPECT_EQ(GetUserPathW(USER_FOLDER::SAVE, 3), w1);
  // Five narrow calls were made on this thread, the last into the first buffer. The wide calls in
  // between did not advance that count, so the sixth lands in the second.
  EXPECT_EQ(GetResourcePath(RESOURCE_FOLDER::DATA, "six"), second);
}

TEST_F(ResourcePathTest, UnknownIdOrNoTableLogsAndGivesNull) {
  // The warning shows what the buffer held: here the path made four calls ago.
  for (int i = 0; i < 4; ++i) GetResourcePath(RESOURCE_FOLDER::DATA, "seen");
  debug_.clear();
  EXPECT_EQ(GetResourcePath(kResourceFolderTable, 99, "x"), nullptr);
  // The failing call takes the oldest of the four buffers but writes no path to it, so the message
  // quotes the text left there.
  EXPECT_EQ(debug_, "Warning: File not found. \"" + executable_folder() + "data\\seen.dat\"\r\n");
  debug_.clear();
  EXPECT_EQ(GetResourcePath(nullptr, 5, "x"), nullptr);
  EXPECT_EQ(GetUserPathW(nullptr, 1, 3), nullptr);
  EXPECT_EQ(GetUserPathW(kUserFolderTable, -1, 3), nullptr);
  EXPECT_NE(debug_.find("Warning: File not found."), std::string::npos);

  // A caller's buffer with no terminator is not read past its end.
  debug_.clear();
  std::string garbage(kPathBufferSize, 'g');
  // The buffer is full of letters with no zero in kPathBufferSize characters, so the message shows
  // (NULL) in place of its content.
  EXPECT_EQ(FormatResourcePath(garbage.data(), kResourceFolderTable, 77), nullptr);
  EXPECT_EQ(debug_, "Warning: File not found. \"(NULL)\"\r\n");
  debug_.clear();
  // Here the id and name are fine and the missing buffer alone makes the call fail, with the same
  // message as a bad id.
  EXPECT_EQ(FormatResourcePath(nullptr, kResourceFolderTable, 5, "x"), nullptr);
  EXPECT_EQ(debug_, "Warning: File not found. \"(NULL)\"\r\n");
}

TEST_F(ResourcePathTest, CallerBuffersAndLongNames) {
  char out[kPathBufferSize];
  ASSERT_EQ(FormatResourcePath(out, RESOURCE_FOLDER::SPRITE, "face"), out);
  EXPECT_EQ(std::string(out), executable_folder() + "sprite\\face.spr");
  // The relative name is cut at 1,024 characters, as the formatter does there;
  // the extension still fits.
  std::string long_name(5000, 'n');
  ASSERT_EQ(FormatResourcePath(out, RESOURCE_FOLDER::ANY, long_name.c_str()), out);
  // This row adds no folder and no extension, so all 1,024 characters come from the name.
  EXPECT_EQ(std::string(out), executable_folder() + std::string(1024, 'n'));
  ASSERT_EQ(FormatResourcePath(out, RESOURCE_FOLDER::DATA, long_name.c_str()), out);
  // The limit covers the row's folder as well: "data\" takes 5 of the 1,024 characters and leaves
  // 1,019 for the name. The extension is added after the cut and is not lost.
  EXPECT_EQ(std::string(out), executable_folder() + "data\\" + std::string(1019, 'n') + ".dat");
}

TEST_F(ResourcePathTest, DoubleByteNamesAreSteppedWhole) {
  const std::string folder = executable_folder();
  // 0x83 0x5C is one character whose second byte is a backslash: it does not
  // start a new component, so "x.y<it>" has an extension already.
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DATA, "x.y\x83\x5c")), folder + "data\\x.y\x83\x5c");
  // With no dot in the name the extension is added after the whole character, whose second byte
  // stays part of the name.
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DATA, "\x83\x5c")), folder + "data\\\x83\x5c.dat");
  // A dot in a folder name is no extension of the file.
  EXPECT_EQ(std::string(GetResourcePath(RESOURCE_FOLDER::DATA, "v1.2\\table")),
            folder + "data\\v1.2\\table.dat");
}

}  // namespace
