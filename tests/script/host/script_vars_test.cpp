/*
 * Checks the script variable tables and the byte block that stores them. A variable is eight
 * bytes, seen either as two 32-bit integers or as one double. The block builder makes input by
 * hand, so reading and refreshing are tested against bytes that did not come from the writer. The
 * local and global tables are shared by the whole process, so the fixture empties both around each
 * test; the list of memory names is not emptied.
 */
#include "script/host/script_vars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace script_vars_test {

// A block from (name, first, second) entries, with the size field given or
// computed.
std::vector<uint8_t> block(const std::vector<std::tuple<std::string, int32_t, int32_t>>& entries,
                           int64_t size_field = -1, uint32_t magic = kScriptVarBlockMagic) {
  std::vector<uint8_t> out(12);
  // Writes the lowest byte first whatever the machine's byte order. It indexes the vector anew on
  // each call, so growing it between calls does no harm.
  auto put = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  for (const auto& [name, first, second] : entries) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.resize(out.size() + 8);
    put(out.size() - 8, uint32_t(first));
    put(out.size() - 4, uint32_t(second));
  }
  put(0, magic);
  put(4, 1);
  put(8, uint32_t(size_field < 0 ? out.size() : size_field));
  return out;
}

class ScriptVars : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalScriptVars().clear();
    GlobalScriptVars().clear();
  }
  // Leaves both tables empty for whichever test comes next, as other suites use the same tables.
  void TearDown() override { SetUp(); }
};

TEST_F(ScriptVars, TheTwoViewsShareTheSameEightBytes) {
  EXPECT_EQ(GetScriptVar("never"), 0);
  EXPECT_FALSE(Script_HasVar("never")) << "reading does not create";
  SetScriptVar("a", 5);
  EXPECT_EQ(Script_GetVarB2nd("a"), 0);
  Script_SetVarB("b", 5, 7);
  EXPECT_EQ(GetScriptVar("b"), 5);
  EXPECT_EQ(GetScriptVarPair("b"), std::make_pair(5, 7));
  Script_SetVarF("f", 1.5);
  // The double 1.5 is 3FF80000 00000000 in hex. Its low half is the first integer, 0, and its high
  // half the second, 1073217536. The pair written to g below makes the same double from the other
  // side.
  EXPECT_EQ(GetScriptVar("f"), 0);
  EXPECT_EQ(Script_GetVarB2nd("f"), 1073217536);
  EXPECT_EQ(Script_GetVarF("f"), 1.5);
  Script_SetVarB("g", 0, 0x3FF80000);
  EXPECT_EQ(Script_GetVarF("g"), 1.5);
  SetScriptVar("Result", 1);
  EXPECT_FALSE(Script_HasVar("result")) << "names differ by case";
  Script_EraseVar("Result");
  EXPECT_FALSE(Script_HasVar("Result"));
  Script_EraseVar("absent");
}

TEST_F(ScriptVars, TheGlobalTableIsItsOwn) {
  Script_SetGlobalVar("x", 9);
  EXPECT_EQ(Script_GetGlobalVar("x"), 9);
  EXPECT_TRUE(Script_HasGlobalVar("x"));
  EXPECT_FALSE(Script_HasVar("x"));
  EXPECT_EQ(Script_GetGlobalVar("y"), 0);
}

TEST_F(ScriptVars, MemoryNamesOnlyGrowAndStayDistinct) {
  AddDefaultMemoryVarNames();
  AddMemoryVarName("Extra");
  AddMemoryVarName("Extra");
  // Adding the defaults again, after Extra, must neither repeat them nor change the order.
  AddDefaultMemoryVarNames();
  const std::vector<std::string>& names = MemoryVarNames();
  // At least five and not exactly five, because names added by earlier tests in the same process
  // are still in the list.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"SystemFlag", "CompleteFlag", "MazeClear", "MazeID", "Extra"}));
  EXPECT_TRUE(IsMemoryVarName("MazeID"));
  EXPECT_FALSE(IsMemoryVarName("mazeid"));
}

TEST_F(ScriptVars, WrittenBlockHasTheDocumentedBytes) {
  Script_SetVarB("A", 1, 2);
  std::vector<uint8_t> buffer = {0xEE};  // the block is appended after what is there
  ASSERT_TRUE(WriteScriptVarBlock(buffer));
  // The size field says 22 although the buffer holds 23 bytes: it counts from the start of the
  // block and leaves out the byte that was already there.
  const std::vector<uint8_t> expected = {0xEE, 'S', 'C', 'R', ' ', 1, 0, 0, 0, 22, 0, 0,
                                         0,    'A', 0,   1,   0,   0, 0, 2, 0, 0,  0};
  EXPECT_EQ(buffer, expected);
  LocalScriptVars().clear();
  std::vector<uint8_t> empty;
  WriteScriptVarBlock(empty);
  // An empty table still yields a complete header with size 12.
  EXPECT_EQ(empty, block({}));
}

TEST_F(ScriptVars, BlocksReadBackInKeyOrderAndTheFirstEntryWins) {
  Script_SetVarB("zeta", -1, 4);
  Script_SetVarF("alpha", 2.25);
  std::vector<uint8_t> written;
  WriteScriptVarBlock(written);
  // The stale entry has to be gone afterwards: reading replaces the table and does not merge into
  // it.
  ScriptVarTable table = {{"stale", {}}};
  ASSERT_TRUE(ReadScriptVarBlock(table, written.data(), written.size()));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.begin()->first, "alpha");
  EXPECT_EQ(table["alpha"].real(), 2.25);
  EXPECT_EQ(table["zeta"].first(), -1);

  // The block repeats the name n, first with 1 and then with 2, and the 1 has to stay.
  const std::vector<uint8_t> twice = block({{"n", 1, 0}, {"n", 2, 0}});
  ASSERT_TRUE(ReadScriptVarBlock(table, twice.data(), twice.size()));
  EXPECT_EQ(table["n"].first(), 1);
}

// Saves are user files: every damaged form is refused and leaves the target empty.
TEST_F(ScriptVars, DamagedBlocksAreRefusedWithAnEmptyTable) {
  std::vector<uint8_t> name_runs_out = block({{"abc", 1, 2}});
  name_runs_out.resize(12 + 2);  // the name has no end inside the bytes
  std::vector<uint8_t> value_cut = block({{"abc", 1, 2}});
  value_cut.resize(value_cut.size() - 3);
  std::vector<uint8_t> size_field_cut = block({{"abc", 1, 2}, {"d", 3, 4}});
  // Gives 20, while the entry abc ends at 12 + 4 + 8 = 24. The bytes are all there, so only the
  // size field can cause the refusal. Setting the low byte is enough, as the true size of 34
  // leaves the upper bytes zero.
  size_field_cut[8] = 12 + 4 + 4;  // ends inside the first entry's value
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"another magic", block({{"a", 1, 2}}, -1, 0x20524354)},
      {"size field below the header", block({{"a", 1, 2}}, 11)},
      {"shorter than a header", std::vector<uint8_t>{'S', 'C', 'R', ' ', 1, 0}},
      {"name without its end", name_runs_out},
      {"value bytes missing", value_cut},
      {"size field ends inside an entry", size_field_cut},
  };
  for (const auto& c : cases) {
    // The entry put in beforehand shows that a refusal clears the table instead of leaving old
    // values in it.
    ScriptVarTable table = {{"kept?", {}}};
    EXPECT_FALSE(ReadScriptVarBlock(table, c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_TRUE(table.empty()) << c.what;
    std::vector<uint8_t> copy = c.bytes;
    // The source holds names that occur in these blocks, so a refresh that wrote before finding
    // the damage would change the copy. It has to refuse with no byte altered.
    EXPECT_FALSE(RefreshScriptVarBlock(copy.data(), copy.size(), {{"a", {}}, {"abc", {}}})) << c.what;
    EXPECT_EQ(copy, c.bytes) << c.what;
  }
}

// A size field beyond the bytes held reads the whole entries that are held.
TEST_F(ScriptVars, TheWalkStopsAtTheBytesHeld) {
  // The block is 22 bytes long but claims 4000. Unlike a cut entry this is accepted, because the
  // bytes held end exactly where an entry ends.
  const std::vector<uint8_t> bytes = block({{"a", 1, 2}}, 4000);
  ScriptVarTable table;
  ASSERT_TRUE(ReadScriptVarBlock(table, bytes.data(), bytes.size()));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table["a"].second(), 2);
}

TEST_F(ScriptVars, RefreshOverwritesOnlyNamesTheSourceHolds) {
  std::vector<uint8_t> bytes = block({{"A", 1, 2}, {"B", 3, 4}});
  ScriptVarTable source;
  source["B"].set_pair(30, 40);
  source["C"].set_pair(5, 6);
  // Values are overwritten in place and the block cannot grow, so B changes, A stays and C is left
  // out.
  ASSERT_TRUE(RefreshScriptVarBlock(bytes.data(), bytes.size(), source));
  EXPECT_EQ(bytes, block({{"A", 1, 2}, {"B", 30, 40}})) << "no entry added for C";

  ScriptVarTable unrelated;
  unrelated["Z"].set_pair(1, 1);
  const std::vector<uint8_t> before = bytes;
  // Success does not mean that something was written: a source without a matching name also
  // returns true. An empty source is the exception and returns false.
  EXPECT_TRUE(RefreshScriptVarBlock(bytes.data(), bytes.size(), unrelated));
  EXPECT_EQ(bytes, before);
  EXPECT_FALSE(RefreshScriptVarBlock(bytes.data(), bytes.size(), ScriptVarTable{}));
}

}  // namespace
