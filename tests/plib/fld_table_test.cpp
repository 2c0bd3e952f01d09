#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "plib/fld_table.h"
#include "plib/pdl_deserialize.h"
#include "plib/resource_path.h"
#include "test_archive_util.h"

namespace fld_table_test {

using test_support::pak_writer_t;

// Little-endian, lowest byte first: 33 becomes 21 00 00 00 in hex.
std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
// A table file: magic, total size (plus `size_error`), then for "FLD1" the
// recorded record size and count, then `body` bytes.
std::string fld(const char* magic, size_t body, int size_error = 0, uint32_t record_size = 12,
                int32_t count = -1) {
  // Other magics, known or not, get the short 8-byte header of magic and size.
  const bool v1 = std::strcmp(magic, "FLD1") == 0;
  const size_t total = (v1 ? 16 : 8) + body;
  // size_error changes just the recorded size. With a 24-byte body and an error of 1, the file
  // holds 32 bytes and claims 33. The magic must have at least four characters, because exactly
  // four are copied.
  std::string file = std::string(magic, 4) + u32(static_cast<uint32_t>(total + size_error));
  // A count of -1 stands for the true number of 12-byte records. -2 is let through as it is, so
  // that a test can record a negative count; another negative value would be replaced like -1.
  if (v1) file += u32(record_size) + u32(static_cast<uint32_t>(count < 0 && count != -2 ? body / 12 : count));
  for (size_t i = 0; i < body; ++i) file += static_cast<char>(i);
  return file;
}

// Tables and documents come from an archive mounted for the test; the data
// folder itself is the executable's, as the path service builds it.
class TableTest : public GameFolderTest {
 protected:
  // The base set-up runs first, so the two folder calls after it have the last word.
  void SetUp() override {
    GameFolderTest::SetUp();
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  }
  // The pak and its single entry share the name. A failed ASSERT here leaves just this helper; the
  // calling test carries on.
  void mount(const std::string& name, const std::string& bytes) {
    write_pak(name + ".pak", pak_writer_t().add_file("data\\" + name + ".dat", bytes).build());
    ASSERT_TRUE(open(name + ".pak"));
  }
  fld_table_t load(const std::string& name, const std::string& bytes, bool header = true) {
    mount(name, bytes);
    log_.clear();
    return LoadFLDTable(name.c_str(), header, 12);
  }
};

TEST_F(TableTest, HeadersGiveTheirRecords) {
  struct case_t {
    const char* what;
    std::string file;
    bool header;
    size_t records;
    size_t first;  // offset of the first record
  };
  // Records are counted from the bytes after the header, and a remainder too short for a record is
  // ignored: 3 * 12 + 5 = 41 bytes give 3 records, and 30 bytes without a header give 2, starting
  // at offset 0.
  const case_t cases[] = {
      {"FLD0 with 5 extra bytes", fld("FLD0", 3 * 12 + 5), true, 3, 8},
      {"FLD1", fld("FLD1", 4 * 12), true, 4, 16},
      {"FLD1 without records", fld("FLD1", 0), true, 0, 0},
      {"no header", std::string(30, 'x'), false, 2, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Nothing is unmounted in this loop, so each case gets a name of its own: t0, t1 and so on.
    fld_table_t table = load("t" + std::to_string(n++), c.file, c.header);
    ASSERT_TRUE(table.block) << c.what;
    EXPECT_EQ(table.count(12), c.records) << c.what;
    if (c.records) {
      EXPECT_EQ(table.begin, table.block.get() + c.first) << c.what;
    }
    // Leftover bytes and an empty FLD1 table are accepted without a message.
    EXPECT_TRUE(log_.lines().empty()) << c.what;
  }
}

TEST_F(TableTest, HeaderFaultsAreLoggedLikeACompiler) {
  struct case_t {
    const char* what;
    std::string file;
    size_t records;
    std::vector<std::string> lines;
  };
  // The messages end with the table name given to the loader.
  const std::string n = " btTest\n";
  // The cases fix the order of the checks. Size comes before version, so ABCD with a wrong size
  // reports the size. The short header case is a 12-byte FLD0 file renamed to FLD1: its size field
  // is right, so it gets as far as the header check. A wrong record size does not stop the count
  // check, which is why one case logs two lines. When the counts differ, the smaller one is used,
  // and a negative one gives no records.
  const case_t cases[] = {
      {"7 bytes", "FLD0abc", 0, {"plib\\pdlFLD(79): error: unknown file format. btTest\n"}},
      {"size one more",
       fld("FLD0", 24, 1),
       0,
       {"plib\\pdlFLD(84): error: file size. read size:32 wrote size:33" + n}},
      {"size one more, any magic",
       fld("ABCD", 24, 1),
       0,
       {"plib\\pdlFLD(84): error: file size. read size:32 wrote size:33" + n}},
      {"unknown version", fld("FLD2", 24), 0, {"plib\\pdlFLD(125): error: unknown file version. btTest\n"}},
      {"short FLD1 header",
       fld("FLD0", 4).replace(0, 4, "FLD1"),
       0,
       {"plib\\pdlFLD(104): error: header size. read size:12 header size:16" + n}},
      {"recorded 10 holding 9",
       fld("FLD1", 9 * 12, 0, 12, 10),
       9,
       {"plib\\pdlFLD(117): warning: element count. read count:9 recorded count:10" + n}},
      {"recorded 9 holding 10",
       fld("FLD1", 10 * 12, 0, 12, 9),
       9,
       {"plib\\pdlFLD(117): warning: element count. read count:10 recorded count:9" + n}},
      {"recorded size 16",
       fld("FLD1", 9 * 12, 0, 16, 9),
       0,
       {"plib\\pdlFLD(112): error: element size. request size:12 recorded size:16" + n}},
      {"recorded size and count differ",
       fld("FLD1", 9 * 12, 0, 16, 6),
       0,
       {"plib\\pdlFLD(112): error: element size. request size:12 recorded size:16" + n,
        "plib\\pdlFLD(117): warning: element count. read count:9 recorded count:6" + n}},
      {"negative count",
       fld("FLD1", 2 * 12, 0, 12, -2),
       0,
       {"plib\\pdlFLD(117): warning: element count. read count:2 recorded count:-2" + n}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fld_table_t table = load("btTest", c.file);
    EXPECT_EQ(table.count(12), c.records);
    if (c.records == 0) {
      EXPECT_EQ(table.begin, nullptr);
    }
    EXPECT_EQ(log_.lines(), c.lines);
    // The next case writes btTest.pak again, so this one has to be unmounted first.
    UnmountPakArchives();
  }
}

TEST_F(TableTest, ShortFilesAreNeverReadPastTheirEnd) {
  // Every length of a valid file, cut short: whatever the loader says, the
  // records it gives lie inside the block (the sanitizer checks the reads).
  const std::string whole = fld("FLD1", 5 * 12);
  for (size_t length = 1; length <= whole.size(); ++length) {
    // A separate copy, so that the bytes after the cut are not simply the rest of the table.
    std::string cut = whole.substr(0, length);
    fld_records_t records =
        pdl_read_fld(reinterpret_cast<const uint8_t*>(cut.data()),
                     reinterpret_cast<const uint8_t*>(cut.data()) + cut.size(), "cut", 12);
    // A null first record means that the loader refused the buffer, and there is no range to
    // check. At the full length of 76, five records from offset 16 end exactly at 76.
    if (records.first) {
      const auto* end = reinterpret_cast<const uint8_t*>(cut.data()) + cut.size();
      EXPECT_LE(records.first + records.count * 12, end) << length;
    }
  }
  EXPECT_EQ(pdl_read_fld(nullptr, nullptr, "none", 12).first, nullptr);
}

TEST_F(TableTest, AMissingTableIsReportedOnceByTheLoader) {
  fld_table_t table = LoadFLDTable("btNothing", true, 12);
  EXPECT_FALSE(table.block);
  EXPECT_TRUE(table.empty());
  ASSERT_EQ(log_.lines().size(), 1u);
  // rfind from position 0 tests for a prefix. The folder between this prefix and the file name
  // depends on where the test runs, so it is not compared.
  EXPECT_EQ(log_.lines()[0].rfind("File not found. \"", 0), 0u);
  EXPECT_NE(log_.lines()[0].find("data\\btNothing.dat\""), std::string::npos);
}

// ---- Documents ----

const std::string kObjectA5("\x09\x17\x01\x41\x14\x05\x80", 7);  // {"A": 5}

TEST_F(TableTest, DocumentsLoadWithTheirBytes) {
  mount("doc", kObjectA5);
  // The first flag lowers the keys; the second makes a failure throw instead of giving an empty
  // root.
  pdl_loaded_t loaded = pdl_deserialize({"doc", true, true});
  ASSERT_TRUE(loaded.root.is_object());
  const pdlValue* a = loaded.root.find("a");  // the key was lower-cased
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->as_int_or(0), 5);
  // Values point into the document's bytes, so reading one after the move shows that those bytes
  // are still there for the new owner.
  pdl_loaded_t moved = std::move(loaded);
  EXPECT_EQ(moved.root.find("a")->as_int_or(0), 5);
}

TEST_F(TableTest, MissingEmptyAndDamagedDocuments) {
  struct case_t {
    const char* what;
    const char* bytes;  // null: no file
    size_t size;
    const char* required_error;
    bool logged;
  };
  // A missing file and an empty one count as failures to load and log nothing under this prefix.
  // Bytes that are present but do not decode give the other message and are logged. Sizes are
  // explicit because the bytes are not treated as C strings.
  const case_t cases[] = {
      {"missing", nullptr, 0, "can't load. doc", false},
      {"empty file", "", 0, "can't load. doc", false},
      {"scalar root", "\x03", 1, "can't deserialize. doc", true},
      {"truncated", "\x09\x17\x01\x41\x14", 5, "can't deserialize. doc", true},
      {"stray close", "\x80\x80", 2, "can't deserialize. doc", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes) mount("doc", std::string(c.bytes, c.size));
    log_.clear();
    try {
      pdl_deserialize({"doc", false, true});
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.required_error);
    }
    // The same document again as an optional one: no exception, and the root is empty even when
    // decoding failed part way.
    pdl_loaded_t optional = pdl_deserialize({"doc", false, false});
    EXPECT_TRUE(optional.root.empty());
    // The log was cleared before the throwing call, so both calls count: two lines for a damaged
    // document.
    EXPECT_EQ(log_.count("pdl_deserialize: "), c.logged ? 2u : 0u);
    UnmountPakArchives();
  }
}

TEST_F(TableTest, DataErrorsCarryTheirLineAndAreLogged) {
  try {
    RaiseDataError(42, std::runtime_error("bad row"));
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "42:bad row");
  }
  try {
    RaiseDataError(1, std::runtime_error(std::string(5000, 'x')));
  } catch (const std::exception& e) {
    // The prefix "1:" counts towards the limit, so 4093 of the 5000 characters remain, and the
    // terminator makes 4096.
    EXPECT_EQ(std::strlen(e.what()), 4095u);  // the text is cut to its buffer
  }
  // Drops what the two raised errors logged, so that the exact comparison below sees one line.
  log_.clear();
  pdl_log_deserialize_error({"btConfig", false, true}, std::runtime_error("can't load. btConfig"));
  EXPECT_EQ(log_.lines(),
            std::vector<std::string>{
                "plib\\pdlDeserialize(81): error: deserialize. can't load. btConfig \"btConfig\"\n"});
}

}  // namespace
