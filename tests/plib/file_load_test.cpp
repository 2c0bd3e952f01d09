/*
 * Checks loading whole files from disk or mounted archives, and writing them back either directly
 * or through a temporary file. Loaded blocks carry four zero bytes after their data, and a loose
 * file wins over an archive entry of the same name. A direct write truncates the target itself,
 * while a safe save writes beside it and then moves the result over it. The failure tests
 * therefore check that the old contents survive and that no temporary file stays in the folder.
 */
#include "plib/file_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "plib/safe_save.h"
#include "support/file_size_limit.h"
#include "test_archive_util.h"

namespace file_load_test {

namespace fs = std::filesystem;
using test_support::pak_writer_t;

// Adds helpers to the shared game-folder fixture, whose game_ folder, log_ and file writers the
// tests below rely on.
class FileLoadTest : public GameFolderTest {
 protected:
  std::string block_text(const void* block, size_t size) {
    return std::string(static_cast<const char*>(block), size);
  }
  // The names in a folder (OS path).
  std::vector<std::string> names_in(const fs::path& folder) {
    // Directory iteration has no fixed order, so the names are sorted before being compared with
    // an expected list.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileLoadTest, WholeFilesEndInFourZeroBytes) {
  write_loose("data/ten.dat", "0123456789");
  struct case_t {
    DWORD limit;
    DWORD size;
  };
  // A limit of 0 means no limit, and a limit beyond the file's end gives the real size, so 50
  // still yields 10. With a limit of 4 the zero bytes come right after "0123", not after the full
  // text.
  for (const case_t c : {case_t{0, 10}, case_t{4, 4}, case_t{10, 10}, case_t{50, 10}}) {
    DWORD size = 99;
    auto* block = static_cast<uint8_t*>(LoadFile("data\\ten.dat", &size, c.limit));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(block_text(block, size), std::string("0123456789").substr(0, c.size));
    for (DWORD i = 0; i < 4; ++i) EXPECT_EQ(block[size + i], 0) << "limit " << c.limit << " byte " << i;
    LocalFree(block);
  }
}

// A failed load returns null without touching the size, so a caller must test the pointer and not
// the size. A null path is logged too, with (NULL) in place of the name.
TEST_F(FileLoadTest, AMissingFileIsLoggedAndLeavesTheSizeAlone) {
  DWORD size = 1234;
  EXPECT_EQ(LoadFileW(game_path(L"data\\none.dat").c_str(), &size, 0), nullptr);
  EXPECT_EQ(size, 1234u);
  EXPECT_EQ(LoadFileW(nullptr, &size, 0), nullptr);
  const auto lines = log_.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "File not found. \"" + platform::wide_to_cp932(game_path(L"data\\none.dat")) + "\"\r\n");
  EXPECT_EQ(lines[1], "File not found. \"(NULL)\"\r\n");
}

TEST_F(FileLoadTest, ArchiveEntriesLoadAndLooseFilesOverrideThem) {
  write_pak("a.pak", pak_writer_t()
                         .add_file("data\\packed.dat", "from the archive")
                         .add_file("data\\both.dat", "archive")
                         .build());
  write_loose("data/both.dat", "disk");
  ASSERT_TRUE(MountPakArchives(game_path(L"*.pak").c_str()));
  loaded_file_t packed = LoadFileOwned("data\\packed.dat");
  ASSERT_TRUE(packed);
  EXPECT_EQ(block_text(packed.data(), packed.size()), "from the archive");
  EXPECT_EQ(packed.data()[packed.size()], 0);
  // The full path in capitals must find the same file as the relative lower-case one, and the disk
  // copy must win although the archive has an entry of that name.
  loaded_file_t both = LoadFileOwned(game_path(L"DATA\\BOTH.DAT").c_str());
  EXPECT_EQ(block_text(both.data(), both.size()), "disk");
  DWORD size = 0;
  // The limit applies to archive entries as well. LoadFile gives a bare block that the caller
  // frees with LocalFree, unlike the owning result of LoadFileOwned.
  void* prefix = LoadFile("data\\packed.dat", &size, 4);
  EXPECT_EQ(block_text(prefix, size), "from");
  LocalFree(prefix);
  // Moving passes the block on and leaves the source empty, so two objects never own the same
  // block. The size 16 is the length of "from the archive".
  loaded_file_t moved = std::move(packed);
  EXPECT_FALSE(packed);
  EXPECT_EQ(moved.size(), 16u);
}

TEST_F(FileLoadTest, OpeningForWritingMakesTheMissingFolders) {
  file_handle_t file;
  ASSERT_TRUE(file.Open(game_path(L"a\\b\\c\\new.txt").c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0));
  EXPECT_EQ(file.error(), 0u);
  EXPECT_TRUE(file.Close());
  // The first Close gives up the handle, so a second one has nothing to close and reports false.
  EXPECT_FALSE(file.Close());
  EXPECT_TRUE(fs::is_regular_file(game_ / "a/b/c/new.txt"));
  // Reading never makes folders.
  EXPECT_FALSE(file.Open(game_path(L"x\\y.txt").c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0));
  // The missing folder x gives the path error, and the failed open must not create it.
  EXPECT_EQ(file.error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(game_ / "x"));
}

TEST_F(FileLoadTest, DirectWritesCreateOrTruncate) {
  // The count is taken before the first write and compared at the end, so a handle left open by
  // any of the writes would show.
  const size_t handles = platform::open_handle_count();
  const std::wstring path = game_path(L"out\\direct.txt");
  ASSERT_TRUE(WriteFileDirect(path.c_str(), "abcdef", 6, false));
  EXPECT_EQ(scoped_home_t::read_file(game_ / "out/direct.txt"), "abcdef");
  // Two bytes go over six: without truncation the file would read "xycdef".
  ASSERT_TRUE(WriteFileDirect(path.c_str(), "xy", 2, true));
  EXPECT_EQ(scoped_home_t::read_file(game_ / "out/direct.txt"), "xy");
  ASSERT_TRUE(WriteFileDirect(path.c_str(), nullptr, 0, false));
  EXPECT_EQ(fs::file_size(game_ / "out/direct.txt"), 0u);
  // An empty write closes without a flush; the handle is gone all the same.
  ASSERT_TRUE(WriteFileDirect(path.c_str(), "zz", 2, false));
  // The size decides, not the pointer: with size 0 the given text is ignored and the file ends up
  // empty.
  ASSERT_TRUE(WriteFileDirect(path.c_str(), "ignored", 0, false));
  EXPECT_EQ(fs::file_size(game_ / "out/direct.txt"), 0u);
  EXPECT_EQ(platform::open_handle_count(), handles);
}

TEST_F(FileLoadTest, SafeSavesReplaceTheTargetAndLeaveNoTemporaryFile) {
  write_loose("save/slot.dat", "old contents");
  // The path differs from the file on disk in letter case. The save must replace slot.dat and not
  // add a second file beside it, which is why the folder is listed after each save.
  const std::wstring path = game_path(L"SAVE\\Slot.dat");
  for (bool flush : {false, true}) {
    const std::string text = flush ? "flushed save" : "new save";
    ASSERT_TRUE(SaveFileSafely(path.c_str(), text.data(), static_cast<DWORD>(text.size()), flush));
    EXPECT_EQ(scoped_home_t::read_file(game_ / "save/slot.dat"), text);
    EXPECT_EQ(names_in(game_ / "save"), std::vector<std::string>{"slot.dat"});
  }
  // No data makes an empty file; so does a size of 0.
  ASSERT_TRUE(SaveFileSafely(path.c_str(), nullptr, 5, false));
  EXPECT_EQ(fs::file_size(game_ / "save/slot.dat"), 0u);
  // Refills the file first; it is already empty, so a save that did nothing would otherwise pass
  // the size check below.
  write_loose("save/slot.dat", "again");
  ASSERT_TRUE(SaveFileSafely(path.c_str(), "ignored", 0, false));
  EXPECT_EQ(fs::file_size(game_ / "save/slot.dat"), 0u);
  EXPECT_EQ(names_in(game_ / "save"), std::vector<std::string>{"slot.dat"});
}

TEST_F(FileLoadTest, SafeSavesMakeAMissingFolder) {
  const std::wstring path = game_path(L"new\\deep\\file.dat");
  ASSERT_TRUE(SaveFileSafely(path.c_str(), "made", 4, true));
  EXPECT_EQ(scoped_home_t::read_file(game_ / "new/deep/file.dat"), "made");
  EXPECT_EQ(names_in(game_ / "new/deep"), std::vector<std::string>{"file.dat"});
}

// This failure comes at the last step, after the data has been written, so cleaning up the
// temporary file is what is tested here.
TEST_F(FileLoadTest, AFailedMoveKeepsTheTargetAndRemovesTheTemporaryFile) {
  // The target is a folder: the move over it fails.
  fs::create_directories(game_ / "save/slot.dat/inside");
  EXPECT_FALSE(SaveFileSafely(game_path(L"save\\slot.dat").c_str(), "data", 4, false));
  EXPECT_TRUE(fs::is_directory(game_ / "save/slot.dat/inside"));
  EXPECT_EQ(names_in(game_ / "save"), std::vector<std::string>{"slot.dat"});
}

TEST_F(FileLoadTest, AWriteTheDiskCannotHoldKeepsTheTargetAndRemovesTheTemporaryFile) {
  // Each write fails part-way, as on a full disk, synced or not; the old
  // contents stay and nothing else is left in the folder.
  const std::string old_contents = "the previous save";
  const std::string larger(4096, 'n');
  for (bool flush : {false, true}) {
    // Writes the old contents again on each turn, so the second pass does not depend on what the
    // first one left.
    write_loose("save/slot.dat", old_contents);
    {
      // 4,096 bytes against a limit of 1,024 make the write stop part-way. The inner block ends
      // the limit object's life before the next turn writes its files.
      test_support::file_size_limit_t limit(1024);
      ASSERT_TRUE(limit.set());
      EXPECT_FALSE(SaveFileSafely(game_path(L"save\\slot.dat").c_str(), larger.data(),
                                  static_cast<DWORD>(larger.size()), flush))
          << flush;
      // A direct write has no temporary file to fall back on, so it can only report the failure;
      // part of direct.dat may remain.
      EXPECT_FALSE(WriteFileDirect(game_path(L"save\\direct.dat").c_str(), larger.data(),
                                   static_cast<DWORD>(larger.size()), flush))
          << flush;
    }
    EXPECT_EQ(scoped_home_t::read_file(game_ / "save/slot.dat"), old_contents) << flush;
    // Removes what the direct write may have left, so the listing below shows only the safe save's
    // doing. Removing a file that does not exist is no error.
    fs::remove(game_ / "save/direct.dat");
    EXPECT_EQ(names_in(game_ / "save"), std::vector<std::string>{"slot.dat"}) << flush;
  }
}

// The file itself is writable but its folder is not, so no temporary file can be made although a
// direct write would work. The save must fail rather than fall back to writing over the only good
// copy.
TEST_F(FileLoadTest, NoTemporaryFileMeansNoWriteOverAnExistingTarget) {
  // The superuser could create the temporary file despite the permissions, and the save would then
  // succeed.
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
  write_loose("locked/slot.dat", "precious");
  fs::permissions(game_ / "locked/slot.dat", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(game_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(SaveFileSafely(game_path(L"locked\\slot.dat").c_str(), "lost?", 5, false));
  // Gives the folder its permissions back so that its contents can be deleted afterwards. The
  // check above is an EXPECT, so this line runs even when it fails.
  fs::permissions(game_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(scoped_home_t::read_file(game_ / "locked/slot.dat"), "precious");
}

}  // namespace
