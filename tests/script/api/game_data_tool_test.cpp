// The content compiler's game-data families refuse a damaged source with its
// line and leave nothing behind; a good one comes out in the layout the
// game's readers take.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

#ifdef MAKE_CONTENT_TOOL

namespace game_data_tool_test {

class GameDataTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  // Runs "make_content ARGS in.txt out.dat" on `text`; the exit status, and
  // what the tool said on standard error in `said`.
  int run(const std::string& args, const std::string& text) {
    std::ofstream(temp_ / "in.txt", std::ios::binary) << text;
    const std::string command = std::string("\"") + MAKE_CONTENT_TOOL + "\" " + args + " \"" +
                                (temp_ / "in.txt").string() + "\" \"" + (temp_ / "out.dat").string() +
                                "\" 2>\"" + (temp_ / "said.txt").string() + "\"";
    const int status = std::system(command.c_str());
    std::ifstream said_file(temp_ / "said.txt");
    said.assign(std::istreambuf_iterator<char>(said_file), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<uint8_t> output() {
    std::ifstream in(temp_ / "out.dat", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  test_support::temp_folder_t temp_{"game-data-tool"};
  std::string said;
};

TEST_F(GameDataTool, DamagedSourcesAreRefusedAtTheirLine) {
  const struct {
    const char* args;
    std::string text;
    const char* line;  // where the report points
  } cases[] = {
      {"data-table unit", "[1]\ntype = 7\ncolour = 3\n", ":3: no field 'colour'"},
      {"data-table unit", "type = 7\n", ":1: a field before the first record"},
      {"data-table unit", "[0x10\n", ":1: a record starts with [id]"},
      {"data-table unit", "[ten]\n", ":1: 'ten' is no record id"},
      {"data-table unit", "[1]\nbase = 1 2 3 4 5\n", ":2: base holds 4 values"},
      {"data-table unit", "[1]\ntype = seven\n", ":2: 'seven' is no value for type"},
      {"data-table unit", "[1]\nvalet_min_level = 256\n", ":2: '256' is no value"},
      {"data-table level", "[3]\n", ":1: records of this table have no id"},
      {"data-table image", "[1]\nfile = " + std::string(40, 'a') + "\n", ":2: file holds at most 31 bytes"},
      {"data-table master", "[1]\nentries = 0x10000001 1\n", ":2: entries is: skill"},
      {"data-table stone", "[1]\n", "no table kind 'stone'"},
      {"data-table actor", "[1]\nidle_motion = STANDSTANDSTAND\n", ":2: idle_motion holds at most 11 bytes"},
      {"data-table actor", "[1]\nfigure_kind = 'SS'\n", ":2: ''SS'' is no value for figure_kind"},
      {"data-table chcode", "[2]\ncode = 0 1 2 3 4 5 6\n", ":2: code holds 6 values"},
      {"battle-text", "0 = a\n", ":1: a text before the first [group]"},
      {"battle-text", "[1]\n5 = a\n5 = b\n", ":3: the id 5 is given twice"},
      {"battle-text", "[1]\n5 = \xF0\x9F\x98\x80\n", ":2: "},
      {"battle-config", "63 = 1\n", ":1: id 63 holds a block marker"},
      {"battle-config", "3 = three\n", ":1: 'three' is no number"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(temp_ / "out.dat");
    EXPECT_EQ(run(c.args, c.text), 1) << c.args << " " << c.text;
    EXPECT_NE(said.find(c.line), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(temp_ / "out.dat")) << c.text;
  }
}

TEST_F(GameDataTool, ARecordGoesWhereItsLayoutSays) {
  ASSERT_EQ(run("data-table shop", "[7]\nitem = 0x02000001 -1\n[7]\n"), 0) << said;
  const std::vector<uint8_t> bytes = output();
  ASSERT_EQ(bytes.size(), 16u + 2 * 20);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FLD1");
  const auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(u32(4), 56u);  // total size
  EXPECT_EQ(u32(8), 20u);  // record size
  EXPECT_EQ(u32(12), 2u);  // records
  EXPECT_EQ(u32(16), 7u);  // id
  EXPECT_EQ(u32(20), 0x02000001u);
  EXPECT_EQ(u32(24), 0xFFFFFFFFu);
  EXPECT_EQ(u32(28), 0u);  // slots not given stay 0
  EXPECT_EQ(u32(36), 7u);  // the second record
}

// A figure row: its kind spelled as a character code, its names bounded by
// their fields, its reals and its flag byte where the screen reads them.
TEST_F(GameDataTool, AFigureRowGoesWhereItsLayoutSays) {
  ASSERT_EQ(run("data-table actor",
                "[0x201]\nfigure_kind = 'M'\nsprite = -1\nname = KAPPA\nidle_motion = STAND\n"
                "folder_switch = -1\nscale = 4.5\nwidth_factor = 0.8\nflags = 0x14\n"),
            0)
      << said;
  const std::vector<uint8_t> bytes = output();
  ASSERT_EQ(bytes.size(), 16u + 96);
  const auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  const auto real = [&](size_t at) {
    float value = 0;
    const uint32_t bits = u32(at);
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  const size_t row = 16;
  EXPECT_EQ(u32(row), 0x201u);
  EXPECT_EQ(u32(row + 4), uint32_t{'M'});
  EXPECT_EQ(u32(row + 8), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + row + 12)), "KAPPA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + row + 36)), "STAND");
  EXPECT_EQ(u32(row + 48), 0xFFFFFFFFu);
  EXPECT_EQ(real(row + 56), 4.5f);
  EXPECT_EQ(real(row + 76), 0.8f);
  EXPECT_EQ(real(row + 80), 0.0f) << "a real not given stays 0";
  EXPECT_EQ(bytes[row + 92], 0x14u);
}

// An image font's rows: glyphs in the entries of one row, a kerning pair in
// a row of its own, each word where the glyph reader takes it.
TEST_F(GameDataTool, GlyphRowsGoWhereTheirLayoutSays) {
  ASSERT_EQ(run("data-table chcode",
                "[3]\ncode = 7 8\nimage_id = 10307 10308\nbearing = 4 4\nadvance = 11 11\nwidth = 20 20\n"
                "[3]\ncode = 0xFFFFFFFF\nkerning_first = 7\nkerning_second = 1\nkerning_adjustment = -1.5\n"),
            0)
      << said;
  const std::vector<uint8_t> bytes = output();
  ASSERT_EQ(bytes.size(), 16u + 2 * 124);
  const auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  const auto real = [&](size_t at) {
    float value = 0;
    const uint32_t bits = u32(at);
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  const size_t row = 16, pairs = 16 + 124;
  EXPECT_EQ(u32(row), 3u);
  EXPECT_EQ(u32(row + 4), 7u);
  EXPECT_EQ(u32(row + 8), 10307u);
  EXPECT_EQ(real(row + 12), 4.0f);
  EXPECT_EQ(real(row + 16), 11.0f);
  EXPECT_EQ(real(row + 20), 20.0f);
  EXPECT_EQ(u32(row + 24), 8u) << "the second entry, 20 bytes on";
  EXPECT_EQ(u32(row + 28), 10308u);
  EXPECT_EQ(u32(row + 44), 0u) << "entries not given stay 0";
  EXPECT_EQ(u32(pairs), 3u);
  EXPECT_EQ(u32(pairs + 4), 0xFFFFFFFFu);
  EXPECT_EQ(u32(pairs + 8), 7u | 1u << 16) << "the two codes, 16 bits each";
  EXPECT_EQ(real(pairs + 12), -1.5f);
}

// An item's effect amounts are floats over the same words as the interface
// values, so a skill source names whichever reading it means.
TEST_F(GameDataTool, ASkillsAmountsAreWrittenAsFloats) {
  ASSERT_EQ(run("data-table skill", "[0x02000004]\ntype = 14\nparam = 7\namount = 0 1.5 0\n"), 0) << said;
  const std::vector<uint8_t> bytes = output();
  ASSERT_EQ(bytes.size(), 16u + 84);
  const auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(u32(16), 0x02000004u);
  EXPECT_EQ(u32(16 + 28), 14u);
  EXPECT_EQ(u32(16 + 32), 7u);
  EXPECT_EQ(u32(16 + 52), 0u);
  float second = 0;
  const uint32_t bits = u32(16 + 56);
  std::memcpy(&second, &bits, sizeof second);
  EXPECT_EQ(second, 1.5f);
}

// A grant's fourth value is an integer word, or a real when spelled with a
// point (a computer-controlled unit's weight for the skill).
TEST_F(GameDataTool, AGrantsValueIsAnIntegerOrAReal) {
  ASSERT_EQ(
      run("data-table master", "[0x201]\nentries = 0x10000009 1 99 50.0\nentries = 0x10000001 2 99 7\n"), 0)
      << said;
  const std::vector<uint8_t> bytes = output();
  ASSERT_EQ(bytes.size(), 16u + 128);
  const auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  const size_t first = 16 + 8;  // the entries start at +8
  EXPECT_EQ(u32(first), 0x10000009u);
  float weight = 0;
  const uint32_t bits = u32(first + 8);
  std::memcpy(&weight, &bits, sizeof weight);
  EXPECT_EQ(weight, 50.0f);
  EXPECT_EQ(u32(first + 12), 0x10000001u);
  EXPECT_EQ(u32(first + 12 + 8), 7u);
  EXPECT_EQ(run("data-table master", "[0x201]\nentries = 0x10000009 1 99 5.0.0\n"), 1);
}

}  // namespace game_data_tool_test

#endif  // MAKE_CONTENT_TOOL
