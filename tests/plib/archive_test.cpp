/*
 * Checks archive mounting, lookup and reading against .pak files built on the spot in a game
 * folder. A typical test lets pak_writer_t produce the bytes, stores them with write_pak, mounts
 * them with mount_all or open, and then looks entries up or reads them back through read_entry.
 * Mounted archives are shared state, so tests that mount several times unmount and close the
 * events between rounds. Later tests damage an index or its packed data on purpose and check the
 * log, and the last one drives the directory tree alone, without files.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/threads.h"
#include "plib/archive.h"
#include "plib/archive_directory.h"
#include "plib/file_load.h"
#include "test_archive_util.h"

namespace archive_test {

using test_support::kDefaultWriteTime;
using test_support::pak_writer_t;

constexpr uint64_t kOlder = kDefaultWriteTime;
// File times count steps of 100 nanoseconds, so ten million of them make one second.
constexpr uint64_t kNewer = kDefaultWriteTime + 10'000'000;  // one second later

// Adds a read helper to the shared game folder fixture, so that tests can compare an entry with a
// plain string.
class ArchiveTest : public GameFolderTest {
 protected:
  // The bytes of an archive entry, read through the directory.
  std::string read_entry(const std::wstring& path) {
    DWORD size = 0;
    // The call without a buffer only asks for the size, which the second call then needs. Separate
    // marker texts tell an entry that cannot be found from one that is found but cannot be
    // unpacked.
    if (!ReadArchiveEntry(path.c_str(), nullptr, 0, &size)) return "<missing>";
    std::string text(size, '\0');
    DWORD count = 0;
    if (!ReadArchiveEntry(path.c_str(), text.data(), size, &count)) return "<failed>";
    // Keeps only the bytes that were reported as read, so a short read shows up as a shorter text.
    text.resize(count);
    return text;
  }
};

TEST_F(ArchiveTest, TheNewestCopyWinsWhicheverArchiveHoldsIt) {
  struct case_t {
    uint64_t first_time, second_time;
    const char* expected;
  };
  // Equal times keep the copy of the archive mounted first (name order).
  const case_t cases[] = {{kNewer, kOlder, "first"}, {kOlder, kNewer, "second"}, {kOlder, kOlder, "first"}};
  for (const auto& c : cases) {
    write_pak("a.pak", pak_writer_t().add_file("data\\same.dat", "first", c.first_time).build());
    write_pak("b.pak", pak_writer_t().add_file("data\\same.dat", "second", c.second_time).build());
    for (int repeat = 0; repeat < 5; ++repeat) {  // whichever index thread runs first
      ASSERT_TRUE(mount_all());
      EXPECT_EQ(read_entry(L"data\\same.dat"), c.expected);
      // Every round mounts from scratch. The archives are unmounted first and their events closed
      // after that, the order kept throughout these tests.
      UnmountPakArchives();
      CloseArchiveEvents();
    }
  }
}

TEST_F(ArchiveTest, FoldersOfSeveralArchivesAreMerged) {
  write_pak("a.pak",
            pak_writer_t().add_file("data\\one.dat", "1").add_file("data\\deep\\x\\y.dat", "y").build());
  // The folder is spelled DATA here and data in the first archive, yet both must end up as one
  // folder holding the files of each.
  write_pak("b.pak", pak_writer_t().add_file("DATA\\two.dat", "2").add_folder("empty").build());
  ASSERT_TRUE(mount_all());
  EXPECT_EQ(read_entry(L"data\\one.dat"), "1");
  EXPECT_EQ(read_entry(L"data\\two.dat"), "2");
  EXPECT_EQ(read_entry(L"data\\deep\\x\\y.dat"), "y");
  file_entry_t entry;
  ASSERT_TRUE(FindArchiveEntry(L"empty", &entry));
  EXPECT_TRUE(entry.attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindArchiveEntry(L"data\\three.dat", &entry));
  // A file cannot act as a folder in the middle of a path, and an empty path finds nothing, not
  // even the root.
  EXPECT_FALSE(FindArchiveEntry(L"data\\one.dat\\below", &entry));
  EXPECT_FALSE(FindArchiveEntry(L"", &entry));
}

TEST_F(ArchiveTest, LookupsIgnoreCaseSeparatorsAndTheGameFolderPrefix) {
  write_pak("game01.pak", pak_writer_t().add_file("Data\\BtFloor.dat", "floor", kNewer).build());
  ASSERT_TRUE(mount_all());
  // The spellings vary case, slash direction and doubled separators, and the last two add the full
  // path of the game folder in front.
  const std::wstring paths[] = {L"data\\btfloor.dat",
                                L"DATA\\BTFLOOR.DAT",
                                L"data/BtFloor.dat",
                                L"data\\\\btFloor.dat",
                                game_path(L"data\\btfloor.dat"),
                                platform::utf8_to_wide(game_.string()) + L"/DATA/btfloor.DAT"};
  for (const auto& path : paths) {
    file_entry_t entry;
    ASSERT_TRUE(FindArchiveEntry(path.c_str(), &entry)) << platform::wide_to_utf8(path);
    // The entry carries only its last path part, in upper case, however the archive or the caller
    // spelled it.
    EXPECT_EQ(entry.path, L"BTFLOOR.DAT");
    EXPECT_EQ(entry.size, 5u);
    EXPECT_EQ(platform::filetime_value(entry.last_write), kNewer);
    EXPECT_EQ(read_entry(path), "floor");
  }
  // A folder that only starts like the game folder is not inside it.
  EXPECT_FALSE(FindArchiveEntry((game_wide_ + L"x\\data\\btfloor.dat").c_str(), nullptr));
}

// The second byte 0x5C is also the ASCII backslash, so splitting the raw bytes at backslashes
// would tear these names apart. The literals are written in two pieces because A is a hex digit
// and would otherwise be read as part of the escape before it.
TEST_F(ArchiveTest, NamesInCodePage932KeepTheirBackslashTrailBytes) {
  // "表" (0x95 0x5C) as a folder name and "ソ" (0x83 0x5C) in a file name.
  write_pak("a.pak", pak_writer_t()
                         .add_file("\x95\x5c\\\x83\x5c"
                                   "A.txt",
                                   "kana")
                         .build());
  ASSERT_TRUE(mount_all());
  EXPECT_EQ(read_entry(L"\u8868\\\u30bda.TXT"), "kana");
  EXPECT_TRUE(
      FileExists("\x95\x5c\\\x83\x5c"
                 "a.txt"));
}

TEST_F(ArchiveTest, WildcardLookupsTakeTheFirstMatchingKey) {
  write_pak("a.pak", pak_writer_t()
                         .add_file("data\\b.dat", "b")
                         .add_file("data\\a.dat", "a")
                         .add_file("data\\readme", "r")
                         .build());
  ASSERT_TRUE(mount_all());
  file_entry_t entry;
  // b.dat was added first, but A.DAT comes first among the sorted keys and is the one returned.
  ASSERT_TRUE(FindArchiveEntry(L"data\\*.dat", &entry));
  EXPECT_EQ(entry.path, L"A.DAT");
  ASSERT_TRUE(FindArchiveEntry(L"data\\read*.*", &entry));  // no dot: matched as "README."
  EXPECT_EQ(entry.path, L"README");
  ASSERT_TRUE(FindArchiveEntry(L"data\\?.DAT", &entry));
  EXPECT_FALSE(FindArchiveEntry(L"data\\*.png", &entry));
  EXPECT_TRUE(MatchWildcard(L"*.D?T", L"b.dat"));
  // A question mark stands for exactly one character, and "dt" has none between its letters.
  EXPECT_FALSE(MatchWildcard(L"*.D?T", L"b.dt"));
}

TEST_F(ArchiveTest, ALooseFileAlwaysWins) {
  write_pak("a.pak", pak_writer_t().add_file("data\\same.dat", "archive", kNewer).build());
  // The two contents differ in length, 6 bytes against 7, so the size alone tells which copy a
  // lookup found.
  write_loose("data/same.dat", "loose!");
  ASSERT_TRUE(mount_all());
  file_entry_t entry;
  bool from_archive = true;
  ASSERT_TRUE(FindFileEntry(L"DATA\\SAME.DAT", &entry, &from_archive));
  EXPECT_FALSE(from_archive);
  EXPECT_EQ(entry.size, 6u);
  // For a loose file the path is the full one, with the name spelled as the caller asked for it
  // and not as it is on disk.
  EXPECT_EQ(entry.path, game_path(L"DATA\\SAME.DAT"));
  file_entry_a_t bytes;
  ASSERT_TRUE(FileExists("data\\same.dat", &bytes, &from_archive));
  EXPECT_EQ(bytes.path, platform::wide_to_cp932(game_path(L"data\\same.dat")));
  EXPECT_FALSE(from_archive);

  // No new mount follows: the next lookup has to notice that the loose file is gone and fall back
  // to the archive.
  std::filesystem::remove(game_ / "data/same.dat");
  ASSERT_TRUE(FindFileEntry(L"data\\same.dat", &entry, &from_archive));
  EXPECT_TRUE(from_archive);
  EXPECT_EQ(entry.size, 7u);
  EXPECT_FALSE(FindFileEntry(L"data\\other.dat", &entry, &from_archive));
  // The flag is also true after a lookup that finds nothing, so it means something only when the
  // call succeeds.
  EXPECT_TRUE(from_archive);
}

TEST_F(ArchiveTest, ShortBuffersGetThePrefix) {
  std::string text(200000, 'x');  // several read pieces
  text += "tail";
  write_pak("a.pak", pak_writer_t().add_file("big.bin", text).add_file("empty.bin", "").build());
  ASSERT_TRUE(open("a.pak"));
  DWORD count = 0;
  // Without a buffer the call succeeds and reports the full size, here 200004.
  ASSERT_TRUE(ReadArchiveEntry(L"big.bin", nullptr, 0, &count));
  EXPECT_EQ(count, text.size());
  std::string part(10, '\0');
  // A buffer that is too small is no error: it receives the first 10 bytes, and the count gives
  // what was written, not the size of the entry.
  ASSERT_TRUE(ReadArchiveEntry(L"big.bin", part.data(), 10, &count));
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(part, "xxxxxxxxxx");
  EXPECT_EQ(read_entry(L"big.bin"), text);
  EXPECT_EQ(read_entry(L"empty.bin"), "");
  char c;
  EXPECT_FALSE(ReadArchiveEntry(L"nothing.bin", &c, 1, &count));
}

TEST_F(ArchiveTest, AFoundEntryIsReadWhereTheLookupFoundIt) {
  write_pak("a.pak", pak_writer_t().add_file("data\\one.dat", "first entry").add_folder("data\\sub").build());
  ASSERT_TRUE(mount_all());
  file_entry_t entry;
  bool from_archive = false;
  // The entry filled in here remembers where the data lies, and the reads below are given that
  // place together with the path.
  ASSERT_TRUE(FindFileEntry(L"DATA\\ONE.DAT", &entry, &from_archive));
  ASSERT_TRUE(from_archive);
  DWORD count = 0;
  ASSERT_TRUE(ReadArchiveEntry(L"data\\one.dat", entry, nullptr, 0, &count));
  EXPECT_EQ(count, 11u);
  std::string text(count, '\0');
  ASSERT_TRUE(ReadArchiveEntry(L"data\\one.dat", entry, text.data(), count, &count));
  EXPECT_EQ(text, "first entry");
  file_entry_a_t bytes;
  ASSERT_TRUE(FileExists("data\\one.dat", &bytes));
  std::string prefix(5, '\0');
  ASSERT_TRUE(ReadArchiveEntry(L"data\\one.dat", bytes, prefix.data(), 5, &count));
  EXPECT_EQ(prefix, "first");

  // A folder has no bytes; a disk file has no place in an archive.
  file_entry_t folder;
  ASSERT_TRUE(FindFileEntry(L"data\\sub", &folder));
  char c;
  EXPECT_FALSE(ReadArchiveEntry(L"data\\sub", folder, &c, 1, &count));
  write_loose("data/loose.dat", "disk");
  file_entry_t loose;
  ASSERT_TRUE(FindFileEntry(L"data\\loose.dat", &loose));
  // A filled os_path marks an entry that came from the disk, which the archive reader must refuse.
  EXPECT_FALSE(loose.os_path.empty());
  EXPECT_FALSE(ReadArchiveEntry(L"data\\loose.dat", loose, &c, 1, &count));

  // After unmounting, a place found before is not read, even when another
  // archive now sits at the same number.
  UnmountPakArchives();
  CloseArchiveEvents();
  write_pak("a.pak", pak_writer_t().add_file("other.dat", "another archive's bytes").build());
  ASSERT_TRUE(mount_all());
  EXPECT_FALSE(ReadArchiveEntry(L"data\\one.dat", entry, text.data(), 11, &count));
}

TEST_F(ArchiveTest, WithoutArchivesEverythingIsReadyAndMissing) {
  // With nothing to mount, mounting still counts as a success, and there is no index to wait for.
  EXPECT_TRUE(mount_all());
  EXPECT_TRUE(ArchivesReady());
  EXPECT_FALSE(FindArchiveEntry(L"data\\x.dat", nullptr));
}

TEST_F(ArchiveTest, ArchivesBeyondOneWaitAreAllIndexedAndReady) {
  // More archives than one wait can take (64).
  for (int i = 0; i < 70; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "game%02d.pak", i);
    // Each archive brings one file of its own into the shared data folder, so an index left out
    // would show as a missing number.
    write_pak(name,
              pak_writer_t().add_file("data\\f" + std::to_string(i) + ".dat", std::to_string(i)).build());
  }
  ASSERT_TRUE(mount_all());
  // Lookups right after mounting see every index, without waiting for ready.
  for (int i = 0; i < 70; ++i)
    EXPECT_EQ(read_entry(L"data\\f" + std::to_wstring(i) + L".dat"), std::to_string(i)) << i;
  EXPECT_TRUE(ArchivesReady());
}

TEST_F(ArchiveTest, ReadsFromManyThreadsAtOnceGetTheirOwnBytes) {
  pak_writer_t writer;
  std::vector<std::string> texts;
  for (int i = 0; i < 8; ++i) {
    // Every entry has its own letter, length and closing digit, so bytes from another thread's
    // read cannot pass as the right ones.
    std::string text(70000 + i * 1000, static_cast<char>('a' + i));
    text += std::to_string(i);
    texts.push_back(std::move(text));
    std::string name = "f";
    name += std::to_string(i);
    writer.add_file(name, texts.back());
  }
  write_pak("a.pak", writer.build());
  ASSERT_TRUE(mount_all());
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives them.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // In the same round the eight threads ask for eight different entries, and over 20 rounds
        // each thread reads all of them. Thread 3 in round 6 reads entry 1.
        const int i = (t + round) % 8;
        const std::wstring name = L"F" + std::to_wstring(i);
        std::string out(texts[i].size(), '\0');
        DWORD count = 0;
        if (!ReadArchiveEntry(name.c_str(), out.data(), static_cast<DWORD>(out.size()), &count) ||
            out != texts[i])
          wrong.fetch_add(1);
      }
    });
  }
  // All threads must be finished before the count is final and before the texts they refer to go
  // away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---- Damaged archives ----

struct damage_t {
  // Shown as the trace label when a case fails.
  const char* name;
  const char* logged;  // part of the logged reason
  // Changes the unpacked index or the header fields before the file is put together. Damage that
  // has to be made in the finished bytes goes into patch instead, which may stay null.
  void (*apply)(pak_writer_t::layout_t& layout, pak_writer_t::header_t& header);
  void (*patch)(std::vector<uint8_t>& file) = nullptr;  // after assembly
};

// The top level has two entries, data and top.txt, and data\sub has one child. The damaged counts
// rely on this: 3 at the top level and 2 in the subfolder are each one too many.
pak_writer_t sample_writer() {
  pak_writer_t writer;
  writer.add_file("data\\a.dat", "alpha").add_file("data\\sub\\b.dat", "beta").add_file("top.txt", "top");
  return writer;
}

// Within a record the rows use offset 0 for the data position, 8 for the file size or child count,
// 16 for the packed size and 52 for the name. The position ~0 - 2 is three below the wrap to zero,
// so adding a packed size of three or more gives a small sum, and comparing only that sum with the
// file size would miss it. The size 0xFFFFFFFF fits in 32 bits and is refused for being out of
// proportion to its packed bytes, while 1 << 33 does not fit at all.
const damage_t kDamages[] = {
    {"wrong magic", "not an archive", [](auto&, auto& h) { h.magic[0] = 'Z'; }},
    {"field at offset 10", "unknown archive format", [](auto&, auto& h) { h.must_be_zero = 1; }},
    {"index header past the end", "index header", [](auto&, auto&) {},
     [](std::vector<uint8_t>& f) { f[4] = f[5] = 0xFF; }},
    {"packed index past the end", "past the end of the file",
     [](auto&, auto& h) { h.packed_size = 1 << 30; }},
    {"unpacked size too small", "inflate", [](auto& l, auto& h) { h.unpacked_size = l.index.size() - 1; }},
    {"unpacked size too large", "inflate", [](auto& l, auto& h) { h.unpacked_size = l.index.size() + 1; }},
    {"unpacked size beyond any deflate", "sizes out of range",
     [](auto&, auto& h) { h.unpacked_size = 0xFFFFFFF0; }},
    {"top-level count too large", "damaged index", [](auto&, auto& h) { h.top_count = 3; }},
    {"top-level count huge", "sizes out of range", [](auto&, auto& h) { h.top_count = 0x7FFFFFFF; }},
    {"child count past the end", "child count",
     [](auto& l, auto&) { l.set_u64(l.record("data") + 8, 1000); }},
    {"child count one too many", "damaged index",
     [](auto& l, auto&) { l.set_u64(l.record("data\\sub") + 8, 2); }},
    {"name without its zero", "name past the end", [](auto& l, auto&) { l.index.back() = 'x'; }},
    {"empty name", "empty name", [](auto& l, auto&) { l.index[l.record("top.txt") + 52] = 0; }},
    {"data offset past the end", "entry data past the end",
     [](auto& l, auto&) { l.set_u64(l.record("top.txt"), 1ull << 40); }},
    {"packed size past the end", "entry data past the end",
     [](auto& l, auto&) { l.set_u64(l.record("top.txt") + 16, 100000); }},
    {"offset overflowing with its size", "entry data past the end",
     [](auto& l, auto&) { l.set_u64(l.record("top.txt"), ~0ull - 2); }},
    {"file size beyond its packed size", "entry size out of range",
     [](auto& l, auto&) { l.set_u64(l.record("top.txt") + 8, 0xFFFFFFFFull); }},
    {"file size over 32 bits", "entry size out of range",
     [](auto& l, auto&) { l.set_u64(l.record("top.txt") + 8, 1ull << 33); }},
};

TEST_F(ArchiveTest, DamagedArchivesAreLoggedSkippedAndSignalled) {
  for (const damage_t& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    pak_writer_t::layout_t layout = sample_writer().layout();
    pak_writer_t::header_t header;
    // The order matters: apply works on the separate parts, assemble joins them, and patch can
    // then overwrite bytes of the result.
    damage.apply(layout, header);
    std::vector<uint8_t> file = pak_writer_t::assemble(layout, header);
    if (damage.patch) damage.patch(file);
    write_pak("a.pak", file);
    // A sound archive after it in name order is not mounted either.
    write_pak("b.pak", pak_writer_t().add_file("later.txt", "later").build());
    // The log is emptied for each case, so the single line expected below belongs to this damage
    // alone.
    log_.clear();
    EXPECT_FALSE(mount_all());
    EXPECT_TRUE(ArchivesReady());  // the failed archive's event was signalled
    EXPECT_FALSE(FindArchiveEntry(L"data\\a.dat", nullptr));
    EXPECT_FALSE(FindArchiveEntry(L"top.txt", nullptr));
    EXPECT_FALSE(FindArchiveEntry(L"later.txt", nullptr));
    const auto lines = log_.lines();
    // ASSERT guards the accesses to lines[0] that follow.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("OpenPakArchive: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(damage.logged), std::string::npos) << lines[0];
    // The line has to end with the quoted archive path and a line break, so the reason stands
    // before it.
    EXPECT_NE(lines[0].find("a.pak\"\r\n"), std::string::npos) << lines[0];
    // The cleanup is needed after a failed mount too, since the next case mounts an archive of the
    // same name.
    UnmountPakArchives();
    CloseArchiveEvents();
  }
}

TEST_F(ArchiveTest, DeeplyNestedFoldersAreRefused) {
  std::string path;
  // 200 nested folders lie beyond the depth accepted, while the eight used further down lie within
  // it.
  for (int i = 0; i < 200; ++i) path += "d\\";
  write_pak("a.pak", pak_writer_t().add_file(path + "x", "x").build());
  EXPECT_FALSE(open("a.pak"));
  EXPECT_EQ(log_.count("nested too deep"), 1u);
  // A reasonable depth is fine.
  write_pak("b.pak", pak_writer_t().add_file("a\\b\\c\\d\\e\\f\\g\\h\\x", "x").build());
  EXPECT_TRUE(open("b.pak"));
  EXPECT_EQ(read_entry(L"a\\b\\c\\d\\e\\f\\g\\h\\x"), "x");
}

TEST_F(ArchiveTest, DamagedEntryDataFailsTheReadWithALogLine) {
  pak_writer_t::layout_t layout = pak_writer_t().add_file("bad.bin", std::string(5000, 'q')).layout();
  // Only the packed bytes are overwritten. The index stays whole, so the archive opens, the size
  // query succeeds and the damage appears when the entry is unpacked.
  for (size_t i = 0; i < layout.data.size(); ++i) layout.data[i] = static_cast<uint8_t>(0xFF - i);
  write_pak("a.pak", pak_writer_t::assemble(layout, {}));
  ASSERT_TRUE(open("a.pak"));
  EXPECT_EQ(read_entry(L"bad.bin"), "<failed>");
  // Exactly one line is expected from the two calls in read_entry. It is counted before LoadFileW
  // below tries the same entry again.
  EXPECT_EQ(log_.count("ReadArchiveEntry: damaged entry data \"bad.bin\""), 1u);
  EXPECT_EQ(LoadFileW(L"bad.bin", nullptr, 0), nullptr);
}

TEST_F(ArchiveTest, TruncatedEntryDataIsNotTakenAsComplete) {
  // The packed data is cut short; its record still fits the file.
  std::string text(3000, 'z');
  text += "end";
  pak_writer_t::layout_t layout = pak_writer_t().add_file("cut.bin", text).layout();
  const size_t at = layout.record("cut.bin");
  // Offset 16 of the record is the packed size. A smaller value passes the bounds checks made on
  // opening, so the read itself must notice that unpacking stops short of the 3003 bytes promised.
  layout.set_u64(at + 16, 4);  // only the first four packed bytes
  write_pak("a.pak", pak_writer_t::assemble(layout, {}));
  ASSERT_TRUE(open("a.pak"));
  EXPECT_EQ(read_entry(L"cut.bin"), "<failed>");
}

TEST(ArchiveDirectory, MergeModesDecideBetweenCopies) {
  using namespace plovik::pak;
  // Builds a list with one entry whose size equals its time, so that the size left in the tree
  // tells which copy was kept.
  auto entries = [](uint64_t time) {
    entry_t e;
    e.key = L"X";
    e.record.last_write = time;
    e.record.size = time;
    return std::vector<entry_t>{e};
  };
  struct case_t {
    int mode;
    uint64_t second_time;
    uint64_t kept;
  };
  // The first copy always has time 3. Newest takes a 5 but not a 1, keep holds on to 3 even
  // against the newer 5, and replace takes the 1 although it is older.
  const case_t cases[] = {
      {merge_newest, 5, 5}, {merge_newest, 1, 3}, {merge_keep, 5, 3}, {merge_replace, 1, 1}};
  for (const auto& c : cases) {
    directory_tree_t tree;
    // The tree is empty at this point, so the entry goes in without a rival, and the mode under
    // test is used only by the second merge.
    tree.merge(entries(3), 1, 0, merge_newest);
    tree.merge(entries(c.second_time), 1, 1, c.mode);
    const node_t* node = tree.find(L"X", nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->record.size, c.kept) << c.mode << " " << c.second_time;
  }
}

}  // namespace
