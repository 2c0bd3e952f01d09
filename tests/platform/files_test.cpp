/*
 * Checks Win32 file calls, made with backslashed paths in any letter case, against what is really
 * on the host's file system. The tests prepare and inspect files through std::filesystem and
 * streams and use the platform calls for the step under test, so the two sides check each other.
 * The file tests share a fixture that gives each its own temporary folder and turns relative names
 * into game paths. Many failures are told apart by GetLastError, which has to be read before
 * another call can replace it. The wildcard matcher is also tested alone, without files.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/last_error.h"
#include "platform/base/path_map.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "support/temp_folder.h"

namespace files_test {

namespace fs = std::filesystem;

// A fresh folder for one test, named in the game's form for the calls.
class FilesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(temp_.made()); }
  // The game path of a name under the folder ("a\\b" stays backslashed).
  std::wstring game(const std::wstring& relative) const {
    // An empty name gives the folder's own path with a backslash at its end, ready for a name to
    // be appended.
    return platform::game_path_from_os(root_.string()) + L"\\" + relative;
  }
  void write(const fs::path& relative, const std::string& text) const {
    // Makes the parent folders first, so writing "sub.pak/x" also creates a folder named sub.pak.
    fs::create_directories((root_ / relative).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next call looks for it.
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  // Gives an empty string for a missing file as well as for an empty one.
  std::string read(const fs::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Asks for size bytes and cuts the text to what arrived, so a short read shows as a shorter
  // string and the end of the file as an empty one.
  std::string read_handle(HANDLE h, DWORD size) const {
    std::string text(size, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, text.data(), size, &got, nullptr));
    text.resize(got);
    return text;
  }

  // Must stay declared before root_, which is initialised from its path.
  test_support::temp_folder_t temp_{"files"};
  const fs::path root_ = temp_.path();
};

TEST_F(FilesTest, BackslashPathsAndAnyLetterCaseReachTheFile) {
  write("data/Sub/file.txt", "hello");
  for (const wchar_t* name : {L"data\\Sub\\file.txt", L"DATA\\sub\\FILE.TXT", L"Data/SUB\\File.Txt"}) {
    HANDLE h =
        CreateFileW(game(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << platform::wide_to_utf8(name);
    EXPECT_EQ(read_handle(h, 16), "hello");
    EXPECT_TRUE(CloseHandle(h));
  }
}

TEST_F(FilesTest, CreatingUnderAnotherCaseUsesTheExistingFolderAndFile) {
  write("save/slot.dat", "old");
  HANDLE h =
      CreateFileW(game(L"SAVE\\SLOT.DAT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The open succeeds and still sets this code, which is how CREATE_ALWAYS tells the caller that
  // the file was there before.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "new", 3, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(read("save/slot.dat"), "new");
  EXPECT_FALSE(fs::exists(root_ / "SAVE"));
  // Exactly one entry in the folder: the other spelling led to the existing file and made no
  // second one beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "save"), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, CodePage932NamesWhoseSecondByteIsABackslash) {
  // "表" is 0x95 0x5C in code page 932: its second byte must not split the path.
  const std::string name = platform::wide_to_cp932(game(L"")) + "\x95\x5c.txt";
  // CREATE_NEW makes the file, so the check below sees the name exactly as the path conversion
  // produced it.
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(fs::exists(root_ / u8"表.txt"));
}

TEST_F(FilesTest, AFoundFileOpensByItsSystemPath) {
  write("data/Sub/file.txt", "hello");
  fs::create_directories(root_ / "data/Folder");
  // An exact name and a wildcard search both give the real path.
  for (const wchar_t* name : {L"DATA\\sub\\FILE.TXT", L"data\\SUB\\f*.TXT"}) {
    WIN32_FIND_DATAW found;
    std::string os_path;
    ASSERT_TRUE(platform::find_first_file(game(name), &found, &os_path)) << platform::wide_to_utf8(name);
    // The path comes back in the spelling on disk, not in the one searched for, and can be opened
    // without another search for the letter case.
    EXPECT_EQ(os_path, (root_ / "data/Sub/file.txt").string());
    HANDLE h = platform::open_found_file(os_path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(read_handle(h, 16), "hello");
    EXPECT_TRUE(CloseHandle(h));
  }
  std::string folder;
  // The find data may be null when only the path is wanted. Folders are found too, which gives the
  // first failing case below its path.
  ASSERT_TRUE(platform::find_first_file(game(L"data\\folder"), nullptr, &folder));
  const struct {
    std::string os_path;
    LONG error;
  } failures[] = {{folder, ERROR_ACCESS_DENIED},
                  {(root_ / "data/Sub/gone.txt").string(), ERROR_FILE_NOT_FOUND},
                  {"", ERROR_PATH_NOT_FOUND}};
  for (const auto& c : failures) {
    EXPECT_EQ(platform::open_found_file(c.os_path, GENERIC_READ, OPEN_EXISTING, 0), INVALID_HANDLE_VALUE)
        << c.os_path;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.os_path;
  }
}

TEST_F(FilesTest, OpenFailuresReportTheSystemCodes) {
  write("file.txt", "x");
  fs::create_directories(root_ / "folder");
  struct failure_t {
    const wchar_t* name;
    DWORD creation;
    LONG error;
  };
  // The codes separate a missing last name from a missing parent: missing.txt lacks only the file,
  // while "no\such" lacks the folders. CREATE_ALWAYS does not make parent folders, and a file used
  // as a folder counts as a bad path. CREATE_NEW must notice an existing file under another letter
  // case.
  const failure_t cases[] = {
      {L"missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {L"no\\such\\folder.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {L"no\\such\\folder.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {L"file.txt\\below.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {L"FILE.TXT", CREATE_NEW, ERROR_FILE_EXISTS},
      {L"folder", OPEN_EXISTING, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    HANDLE h =
        CreateFileW(game(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.creation, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << platform::wide_to_utf8(c.name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << platform::wide_to_utf8(c.name);
  }
}

TEST_F(FilesTest, PointerSizeAndShortReads) {
  write("ten.bin", "0123456789");
  HANDLE h = CreateFileW(game(L"ten.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Seeded so that the zero below must have been written by the call.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  EXPECT_EQ(read_handle(h, 100), "6789");  // a read past the end stops there and succeeds
  EXPECT_EQ(read_handle(h, 4), "");
  // Three bytes before the end of ten is offset 7, where the next read finds "7" and moves on to
  // 8.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  EXPECT_EQ(read_handle(h, 1), "7");
  // A target before the start fails and leaves the pointer where it was.
  EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // The refused seek aimed at 8 - 100. Reading "8" shows that the pointer did not move.
  EXPECT_EQ(read_handle(h, 1), "8");
  LARGE_INTEGER at;
  at.QuadPart = 2;
  LARGE_INTEGER now;
  EXPECT_TRUE(SetFilePointerEx(h, at, &now, FILE_BEGIN));
  EXPECT_EQ(now.QuadPart, 2);
  // Reading needs no write access, flushing does.
  EXPECT_FALSE(FlushFileBuffers(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(FilesTest, ClosedAndForeignHandlesAreRefused) {
  write("a.txt", "a");
  HANDLE h = CreateFileW(game(L"a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(h));
  char c;
  // Seeded so that the check for zero shows that a failed read still resets the count.
  DWORD got = 5;
  EXPECT_FALSE(ReadFile(h, &c, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  // A value that no open returned must be refused, not followed as a pointer.
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(uintptr_t{0x12345679})));
  // Searches close only with FindClose, files never with it.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(game(L"*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(search));
  EXPECT_TRUE(FindClose(search));
  HANDLE file = CreateFileW(game(L"a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(FindClose(file));
  // Succeeds only because the refused FindClose left the file handle open.
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, SearchesListMatchesInUpperCaseNameOrder) {
  // The files are created out of order, b.pak first, so the sorted result cannot come from the
  // order of creation. The names readme and d.txt must be left out, and sub.pak becomes a folder
  // that matches like a file.
  for (const char* name : {"b.pak", "A.PAK", "c.Pak", "readme", "d.txt", "sub.pak/x"}) write(name, "x");
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(game(L"*.pak").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    names.push_back(platform::wide_to_utf8(found.cFileName));
    if (names.back() == "sub.pak") {
      EXPECT_TRUE(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    } else {
      EXPECT_EQ(found.nFileSizeLow, 1u);
    }
  } while (FindNextFileW(search, &found));
  // Read before FindClose, which could change it. This code marks the normal end of a search
  // rather than a fault.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(search);
  EXPECT_EQ(names, (std::vector<std::string>{"A.PAK", "b.pak", "c.Pak", "sub.pak"}));

  // A name without a dot matches "*.*"; a plain name is found in any case.
  search = FindFirstFileW(game(L"read*.*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(found.cFileName, L"readme");
  FindClose(search);
  WIN32_FIND_DATAA bytes;
  search = FindFirstFileA(platform::wide_to_cp932(game(L"D.TXT")).c_str(), &bytes);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The name comes back as it is on disk, although the search was in capitals.
  EXPECT_STREQ(bytes.cFileName, "d.txt");
  FindClose(search);
  // A folder without a match gives a different code from a folder that does not exist.
  EXPECT_EQ(FindFirstFileW(game(L"*.none").c_str(), &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(game(L"nowhere\\*").c_str(), &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, FilesMadeBehindTheCachesBackAreFoundInAnyCase) {
  // The listing of "data" is cached by the first lookup; files made there
  // afterwards by someone else must still be found case-blind.
  write("data/one.txt", "1");
  EXPECT_NE(GetFileAttributesW(game(L"DATA\\ONE.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
  // Each round adds a file after the lookup of the round before, so a listing kept from that
  // lookup is already out of date.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "late" + std::to_string(i) + ".txt";
    write("data/" + name, "x");
    std::wstring upper = L"DATA\\LATE" + std::to_wstring(i) + L".TXT";
    EXPECT_NE(GetFileAttributesW(game(upper).c_str()), INVALID_FILE_ATTRIBUTES) << name;
  }
  fs::remove(root_ / "data/one.txt");
  // The cache must notice a removal as well and not answer from the old listing.
  EXPECT_EQ(GetFileAttributesW(game(L"DATA\\ONE.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, MoveDeleteAndAttributes) {
  write("from.txt", "payload");
  write("target.txt", "old");
  fs::create_directories(root_ / "folder");
  // Without the replace flag an existing target stops the move, and both files stay as they were.
  EXPECT_FALSE(MoveFileExW(game(L"from.txt").c_str(), game(L"target.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(read("target.txt"), "old");
  EXPECT_TRUE(MoveFileExW(game(L"FROM.TXT").c_str(), game(L"TARGET.TXT").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(read("target.txt"), "payload");
  EXPECT_FALSE(fs::exists(root_ / "from.txt"));
  // The replaced file keeps its spelling on disk; the capitals in the call do not create a new
  // name.
  EXPECT_FALSE(fs::exists(root_ / "TARGET.TXT"));
  // A folder is never replaced by a file.
  EXPECT_FALSE(MoveFileExW(game(L"target.txt").c_str(), game(L"folder").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  EXPECT_EQ(GetFileAttributesW(game(L"Folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(game(L"target.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(GetFileAttributesW(game(L"missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // DeleteFileW is for files only, so the folder is refused.
  EXPECT_FALSE(DeleteFileW(game(L"folder").c_str()));
  EXPECT_TRUE(DeleteFileW(game(L"Target.Txt").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "target.txt"));
  EXPECT_FALSE(DeleteFileW(game(L"target.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, FolderChainsAndTemporaryNames) {
  // Makes all missing levels in one call and returns its code directly, so GetLastError is not
  // needed here.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, game(L"a\\b\\c").c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(root_ / "a/b/c"));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, game(L"A\\B\\C").c_str(), nullptr), ERROR_ALREADY_EXISTS);
  // The levels a and b exist and are entered whatever their case. The new ones, D and e, take the
  // spelling given.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, game(L"A\\b\\D\\e").c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(root_ / "a/b/D/e"));
  // Unlike the call above, this one makes only the last level and fails when x is missing.
  EXPECT_FALSE(CreateDirectoryW(game(L"x\\y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // GetTempFileNameW gets no length for its output, so the buffers must have room for MAX_PATH
  // characters.
  wchar_t first[MAX_PATH], second[MAX_PATH];
  // Only the first three characters of the prefix count, so KESX and KES give names that start
  // alike. A unique number of 0 lets the call choose one and create the file, which keeps the
  // second name from matching the first.
  UINT n1 = GetTempFileNameW(game(L"a").c_str(), L"KESX", 0, first);
  UINT n2 = GetTempFileNameW(game(L"a").c_str(), L"KES", 0, second);
  ASSERT_NE(n1, 0u);
  ASSERT_NE(n2, 0u);
  EXPECT_NE(std::wstring(first), std::wstring(second));
  for (const wchar_t* name : {first, second}) {
    std::string os = platform::os_path_from_game(name);
    EXPECT_TRUE(fs::is_regular_file(os)) << os;
    std::string file = fs::path(os).filename().string();
    EXPECT_EQ(file.substr(0, 3), "KES");
    EXPECT_EQ(file.substr(file.size() - 4), ".TMP");
  }
  EXPECT_EQ(GetTempFileNameW(game(L"nowhere").c_str(), L"KES", 0, first), 0u);
}

TEST(Wildcards, MatchCaseBlindWithStarsAndMarks) {
  struct case_t {
    const wchar_t* pattern;
    const wchar_t* name;
    bool match;
  };
  // A star may stand for nothing, while a question mark needs exactly one character, so "g?me*"
  // takes GAME but not gme. The whole name has to match: "*.pak" refuses a name ending in ".pa",
  // and an empty pattern takes only an empty name.
  const case_t cases[] = {
      {L"*", L"", true},
      {L"*", L"anything", true},
      {L"*.pak", L"GAME01.PAK", true},
      {L"*.pak", L"game01.pa", false},
      {L"g?me*", L"GAME", true},
      {L"g?me*", L"gme", false},
      {L"a*b*c", L"aXbYbZc", true},
      {L"a*b*c", L"aXbYbZ", false},
      {L"?", L"", false},
      {L"", L"", true},
      {L"", L"a", false},
      {L"**a", L"bba", true},
      {L"\uff41*", L"\uff21bc", true},  // full-width letters have case too
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match)
        << platform::wide_to_utf8(c.pattern) << " / " << platform::wide_to_utf8(c.name);
  // Long runs of stars stay fast (no exponential backtracking).
  std::wstring stars(200, L'*');
  // The closing b is nowhere among the 5000 letters, so no way of sharing them out between the 200
  // stars can succeed, and a matcher that tried each one would not finish.
  stars += L"b";
  EXPECT_FALSE(platform::wildcard_match(stars, std::wstring(5000, L'a')));
}

}  // namespace
