// The title's data files, the seen-name flags and their file, and the pages.
#include "system/title_data.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_folder.h"
#include "title_fixture.h"

namespace title_data_test {

using title_test::TitleTest;

// Checks the loading of the title's names, balloons, scramble code and page maxima, the seen-name
// flags with their save file, and page stepping. The loader tests pass byte arrays or small files
// in and then read the shared Title() data, where a refused load must leave the earlier values.
// The flag tests load the flag file first, because that load gives each name entry its flag byte.
// Setting a flag writes the file, and the next load reads it back and writes it again. Input is
// built here as zero-filled records, with longer names cut to the record size.
std::vector<uint8_t> name_records(const std::vector<std::string>& names) {
  std::vector<uint8_t> out(names.size() * kTitleNameRecordSize, 0);
  for (size_t i = 0; i < names.size(); ++i)
    std::memcpy(out.data() + i * kTitleNameRecordSize, names[i].data(),
                std::min(names[i].size(), kTitleNameRecordSize));
  return out;
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Starts each test with four name entries, a nonzero scramble code and a path where no file exists
// yet. Flag bytes are not set up here, so a test calls load() before it sets or reads flags.
class TitleFlags : public TitleTest {
 protected:
  void SetUp() override {
    // The base set-up replaces Title() with empty data, so it has to run before the names and the
    // scramble code are filled in.
    TitleTest::SetUp();
    const auto names = name_records({"op+ed", "castle", "*hidden", "a+b+c+d+e+f+g+h+ninth"});
    ASSERT_TRUE(LoadTitleNameBytes(names.data(), names.size()));
    Title().scramble_code = 0x9E3779B9u;
    path_ = (folder_ / "save099.dat").wstring();
  }
  bool load() { return LoadTitleFlagData(path_.c_str()); }

  test_support::temp_folder_t folder_{"title-flags"};
  std::wstring path_;
};

TEST(TitleScramble, UnscramblesWhatItScrambledAndLeavesTrailingBytes) {
  for (uint32_t mode : {1u, 2u}) {
    // 163 bytes make 40 whole 32-bit words and a 3-byte tail, which must come through unchanged.
    std::vector<uint8_t> bytes(4 * 40 + 3);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    const std::vector<uint8_t> original = bytes;
    title_scramble_t control{mode, 12345};
    ASSERT_TRUE(ScrambleTitleWords(control, bytes.size(), bytes.data(), 777));
    EXPECT_EQ(control.mode, 0u);
    EXPECT_NE(bytes, original);
    EXPECT_TRUE(std::equal(bytes.end() - 3, bytes.end(), original.end() - 3)) << "a part word stays";
    // The first call set its control's mode to 0, so undoing needs a new control with the same
    // mode and initial value; reusing the old one would change nothing.
    title_scramble_t again{mode, 12345};
    ASSERT_TRUE(ScrambleTitleWords(again, bytes.size(), bytes.data(), 777));
    EXPECT_EQ(bytes, original) << "mode " << mode;
  }
  uint8_t word[4] = {1, 2, 3, 4};
  // Mode 0 succeeds and leaves the bytes as they are, while mode 3 and a null buffer are refused.
  title_scramble_t plain{0, 5};
  EXPECT_TRUE(ScrambleTitleWords(plain, 4, word, 9));
  EXPECT_EQ(word[0], 1);
  title_scramble_t bad{3, 5};
  EXPECT_FALSE(ScrambleTitleWords(bad, 4, word, 9));
  EXPECT_FALSE(ScrambleTitleWords(plain, 4, nullptr, 9));
}

TEST_F(TitleTest, LoadersKeepTheirOldDataOnFailure) {
  const auto names = name_records({"one", "two"});
  // With 64-byte records this passes 138 bytes: two whole records and 10 bytes left over.
  ASSERT_TRUE(LoadTitleNameBytes(names.data(), names.size() + 10));  // a part record is dropped
  EXPECT_EQ(Title().names, (std::vector<std::string>{"one", "two"}));
  // One byte less than a record is a failure, and the two names loaded above survive it.
  EXPECT_FALSE(LoadTitleNameBytes(names.data(), 63));
  EXPECT_FALSE(LoadTitleNameBytes(nullptr, 0));
  EXPECT_EQ(Title().names.size(), 2u);

  // A record filled to its end without a terminator is cut at the record.
  std::vector<uint8_t> full(kTitleNameRecordSize, 'x');
  ASSERT_TRUE(LoadTitleBalloonBytes(full.data(), full.size(), false));
  EXPECT_EQ(Title().balloons, std::vector<std::string>{std::string(64, 'x')});
  EXPECT_TRUE(LoadTitleBalloonBytes(nullptr, 0, true)) << "a missing balloon file is fine";
  EXPECT_EQ(Title().balloons.size(), 1u);
  EXPECT_FALSE(LoadTitleBalloonBytes(full.data(), 10, false));

  // The code is read low byte first from the first four bytes, giving 0x12345678; the fifth byte
  // has no effect.
  const uint8_t code[5] = {0x78, 0x56, 0x34, 0x12, 0};
  EXPECT_FALSE(LoadTitleScrambleBytes(code, 3));
  EXPECT_EQ(Title().scramble_code, 0u);
  ASSERT_TRUE(LoadTitleScrambleBytes(code, 5));
  EXPECT_EQ(Title().scramble_code, 0x12345678u);

  // A failed page load leaves the name list and the page table alone.
  SetTitleMode(0);
  EXPECT_FALSE(LoadTitlePageBytes(code, 3));
  EXPECT_EQ(Title().names.size(), 2u);
  EXPECT_EQ(GetTitleMode(), 0);
  // Two little-endian 32-bit values, 3 and 5, replace the maxima of modes 0 and 1. The 9 set for
  // mode 2 lies beyond the loaded data and stays, and a successful load also puts the mode back to
  // -1.
  const uint8_t pages[8] = {3, 0, 0, 0, 5, 0, 0, 0};
  SetTitleMode(2);
  SetTitlePageMax(9);
  ASSERT_TRUE(LoadTitlePageBytes(pages, 8));
  EXPECT_EQ(Title().pages.page_max, (std::vector<int32_t>{3, 5, 9})) << "later entries stay";
  EXPECT_EQ(GetTitleMode(), -1);
}

TEST_F(TitleTest, FilesByPath) {
  test_support::temp_folder_t folder("title-files");
  // Missing and empty are separate cases: the balloon loader accepts a missing file but refuses an
  // empty one.
  const std::string missing = (folder / "none.dat").string(), empty = (folder / "empty.dat").string();
  std::ofstream(empty).close();
  const std::string names = (folder / "names.dat").string();
  const auto records = name_records({"a", "b"});
  std::ofstream(names, std::ios::binary).write(reinterpret_cast<const char*>(records.data()), 128);
  EXPECT_TRUE(LoadTitleBalloonData(missing.c_str())) << "no balloon file: nothing to show";
  EXPECT_FALSE(LoadTitleBalloonData(empty.c_str()));
  EXPECT_FALSE(LoadTitleNameData(missing.c_str()));
  EXPECT_FALSE(LoadTitleScrambleData(empty.c_str()));
  EXPECT_FALSE(LoadTitlePageData(missing.c_str()));
  ASSERT_TRUE(LoadTitleNameData(names.c_str()));
  // Names and balloons share one record format, so the same file serves both loaders.
  ASSERT_TRUE(LoadTitleBalloonData(names.c_str()));
  EXPECT_EQ(Title().balloons, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TitleFlags, SetNamesAreSavedReadBackAndRewrittenWithANewInitialValue) {
  ASSERT_TRUE(load()) << "a missing file: every flag clear";
  EXPECT_EQ(Title().flag_bits, (std::vector<uint8_t>{0, 0, 0, 0}));
  // "ED" is the second part of entry 0, "op+ed", so it sets bit 1 and the byte becomes 2. "castle"
  // is the first part of entry 1 and sets bit 0, giving 1.
  EXPECT_TRUE(SetMeFlag("ED", true)) << "letter case ignored";
  EXPECT_TRUE(SetMeFlag("ed", true)) << "already set";
  EXPECT_TRUE(SetMeFlag("castle", true));
  EXPECT_FALSE(SetMeFlag("nowhere", true));
  EXPECT_FALSE(SetMeFlag("*hidden", true));
  EXPECT_FALSE(SetMeFlag("", true));
  EXPECT_EQ(Title().flag_bits, (std::vector<uint8_t>{2, 1, 0, 0}));

  const std::vector<uint8_t> first = read_file(path_);
  ASSERT_GE(first.size(), 8u);
  EXPECT_EQ(first[0], 2) << "written scrambled with mode 2";
  EXPECT_EQ(first.size(), 8u + 3 + 7) << "\"ED\" once and \"castle\", each with its zero byte";

  // Clearing the flags in memory first proves that the values checked next came from the file.
  Title().flag_bits.assign(4, 0);
  ASSERT_TRUE(load());
  EXPECT_EQ(Title().flag_bits, (std::vector<uint8_t>{2, 1, 0, 0}));
  EXPECT_TRUE(FindFlag("ed"));
  EXPECT_FALSE(FindFlag("op"));
  const std::vector<uint8_t> second = read_file(path_);
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second, first) << "every load writes again with a fresh initial value";
  ASSERT_TRUE(load());
  EXPECT_EQ(Title().flag_bits, (std::vector<uint8_t>{2, 1, 0, 0}));
}

TEST_F(TitleFlags, FlagFilesThatCannotBeTrusted) {
  struct case_t {
    const char* what;
    std::vector<uint8_t> bytes;
    bool result;
  };
  // The first four bytes hold the mode, low byte first, and names begin after byte 8. A file too
  // short for that counts as a success, an unknown mode does not.
  const case_t cases[] = {
      {"shorter than 10 bytes", {0, 0, 0, 0, 0, 0, 0, 0, 'e'}, true},
      {"a bad mode", {7, 0, 0, 0, 0, 0, 0, 0, 'e', 'd', 0}, false},
      {"a plain name without terminator", {0, 0, 0, 0, 0, 0, 0, 0, 'e', 'd'}, true},
  };
  // The order matters: the check after the loop reads the flags left by the last case, whose "ed"
  // sets bit 1 of entry 0. The temporary stream closes at the end of its statement, so load() sees
  // the whole file.
  for (const case_t& c : cases) {
    std::ofstream(std::filesystem::path(path_), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    EXPECT_EQ(load(), c.result) << c.what;
  }
  EXPECT_EQ(Title().flag_bits[0], 2) << "the unterminated last name still counts";

  // Without a scramble code the load fails and leaves no flag bytes at all, not even cleared ones.
  Title().scramble_code = 0;
  EXPECT_FALSE(load());
  EXPECT_TRUE(Title().flag_bits.empty());
}

TEST_F(TitleFlags, ANinthNameIsAnErrorAndEndsItsEntry) {
  ASSERT_TRUE(load());
  // "h" is the eighth part of entry 3 and takes the top bit, 0x80, so one byte has no room for a
  // ninth. The false argument does not clear the flag: the bit is still set.
  EXPECT_TRUE(SetMeFlag("h", false));
  EXPECT_EQ(Title().flag_bits[3], 0x80);
  EXPECT_FALSE(SetMeFlag("ninth", false));
  EXPECT_FALSE(FindFlag("ninth"));
}

TEST_F(TitleFlags, Save99BytesAreBoundedByTheFlagCount) {
  ASSERT_TRUE(load());
  // 0x1FF reads back as 0xFF, the largest value a flag byte can hold. With four entries index 4 is
  // one past the end, so the write is dropped and the read gives 0, as it does for -1.
  SetSave99Flag(1, 0x1FF);
  EXPECT_EQ(GetSave99Flag(1), 0xFF);
  SetSave99Flag(4, 1);
  EXPECT_EQ(GetSave99Flag(4), 0);
  EXPECT_EQ(GetSave99Flag(-1), 0);
}

TEST_F(TitleTest, StepTitlePageWraps) {
  struct case_t {
    int32_t max, page, step, expected;
  };
  // Pages run from 1 to the maximum. Going above it lands on 1 (3 + 1), and going below 1 lands on
  // the maximum (1 - 1 gives 3). An unset page counts as -1, so a step of +1 reaches 0 and wraps
  // to 3 as well.
  const case_t cases[] = {
      {3, 3, 1, 1}, {3, 1, -1, 3}, {3, -1, -1, 3}, {3, 2, 1, 3}, {3, 2, -1, 1}, {3, -1, 1, 3}, {3, 0, 1, 1},
  };
  for (const case_t& c : cases) {
    // A fresh table keeps the page of the previous case from leaking into the cases that need an
    // unset page.
    Title().pages = TitlePageTable{};
    SetTitleMode(1);
    SetTitlePageMax(c.max);
    if (c.page != -1) SetTitlePage(c.page);
    StepTitlePage(c.step);
    EXPECT_EQ(GetTitlePage(), c.expected) << c.page << " + " << c.step;
  }
  Title().pages = TitlePageTable{};
  EXPECT_EQ(GetTitlePage(), -1);
  SetTitlePage(4);
  StepTitlePage(1);
  EXPECT_EQ(GetTitlePage(), -1) << "nothing happens while the mode is negative";
  SetTitleMode(0);
  SetTitlePage(2);
  StepTitlePage(1);
  EXPECT_EQ(GetTitlePage(), 2) << "no page maximum for the mode";
}

}  // namespace
