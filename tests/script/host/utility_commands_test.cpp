// The scripts' small services: draws and the lottery against a seeded engine,
// folder listings over a temporary tree, the existence tests, and the text
// input request through dialog 261 driven in memory.
#include "script/host/utility_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "platform/dialog/headless_driver.h"
#include "plib/xorshift.h"
#include "script/scene/scene.h"
#include "script/text/text_input_dialog.h"
#include "support/temp_folder.h"

namespace utility_commands_test {

namespace dlg = platform::dialog;

// With all four state words fixed, a failing draw repeats from run to run.
constexpr plovik::Xorshift::xorshift_t<128> kSeed{17, 4711, 99, 123456};

// The engine seeded, and the next draw r as the commands see it.
uint32_t seed_and_peek() {
  // The engine is one process-wide object, so it is put back to kSeed before each peek. The local
  // copy is then advanced in its place, and the command under test draws the same r next.
  plovik::Xorshift::global() = kSeed;
  plovik::Xorshift::xorshift_t<128> copy = kSeed;
  // The mask clears the top bit, so r lies in 0..INT_MAX and the signed expectations below never
  // start from a negative r.
  return copy.next() & 0x7FFFFFFFu;
}

TEST(ScriptRandom, DrawsFollowTheBoundsRules) {
  struct case_t {
    int32_t a, b;
    int64_t (*expected)(int64_t r);
  };
  // Equal bounds act as a modulus: 5, 5 gives 0..4. For 0, 0 there is nothing to divide by and the
  // answer is 0. Swapped bounds are put in order, so 3, 1 gives 1 + r % 3, that is 1..3, and -3, 2
  // spans six values. The full int range holds 2^32 values, and the expected answer is its low
  // bound. r % -7 takes the sign of r, so it lies in 0..6.
  const case_t cases[] = {
      {5, 5, [](int64_t r) { return r % 5; }},
      {0, 0, [](int64_t) -> int64_t { return 0; }},
      {3, 1, [](int64_t r) { return 1 + r % 3; }},
      {-3, 2, [](int64_t r) { return -3 + r % 6; }},
      {INT_MIN, INT_MAX, [](int64_t) -> int64_t { return INT_MIN; }},
      {-7, -7, [](int64_t r) { return r % -7; }},
  };
  // Reseeding inside the loop makes each case compare with the first draw after kSeed, whatever
  // the cases before it consumed.
  for (const case_t& c : cases) {
    const uint32_t r = seed_and_peek();
    EXPECT_EQ(Script_random(c.a, c.b), c.expected(r)) << c.a << ", " << c.b;
  }
  plovik::Xorshift::global() = kSeed;
  // Here the engine runs on without reseeding, so the inclusive range is checked over 200
  // successive draws.
  for (int i = 0; i < 200; ++i) {
    const int32_t v = Script_random(3, 1);
    ASSERT_TRUE(v >= 1 && v <= 3) << v;
  }
}

// The lottery table outlives a test, so it is cleared on both sides: entries left by other code
// would change the totals, and entries left here would leak out.
class Lottery : public ::testing::Test {
 protected:
  void SetUp() override { Script_clearlot(); }
  void TearDown() override { Script_clearlot(); }
};

TEST_F(Lottery, DrawsByWeightInTableOrder) {
  Script_setlot(10, 1);
  Script_setlot(20, 3);
  EXPECT_EQ(Script_totallot(), 4);
  // The weights 1 and 3 split b = 0..3 in the order of the setlot calls: b = 0 falls to 10, and 1,
  // 2 and 3 fall to 20. A different first seed word per round varies b.
  for (int i = 0; i < 8; ++i) {
    plovik::Xorshift::global() = plovik::Xorshift::xorshift_t<128>{17u + i, 4711, 99, 123456};
    plovik::Xorshift::xorshift_t<128> copy = plovik::Xorshift::global();
    const uint32_t b = (copy.next() & 0x7FFFFFFFu) % 4;
    EXPECT_EQ(Script_getlot(), b < 1 ? 10 : 20);
  }
}

// A total of 5 made by the second entry alone leaves 7 an empty share, so 8 wins each time. The
// answer -1 stands for no draw: an empty table, weights -4 and 4 that cancel out, and two of
// INT_MAX, whose sum 4294967294 does not fit a signed 32-bit int.
TEST_F(Lottery, ZeroWeightsNeverWinAndEmptyOrBrokenTablesDrawNothing) {
  Script_setlot(7, 0);
  Script_setlot(8, 5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Script_getlot(), 8);
  Script_clearlot();
  EXPECT_EQ(Script_getlot(), -1);
  Script_setlot(1, -4);
  Script_setlot(2, 4);
  EXPECT_EQ(Script_getlot(), -1) << "a total of 0";
  Script_clearlot();
  Script_setlot(1, INT_MAX);
  Script_setlot(2, INT_MAX);
  EXPECT_EQ(Script_getlot(), -1) << "a total beyond 32 bits does not wrap";
}

// The second argument picks the kind, 0 for files and 1 for folders. The results are bare names
// without the path, and a pattern in a folder that does not exist gives an empty list.
TEST(FindEntries, ListsVisibleFilesOrFoldersWithoutDotEntries) {
  test_support::temp_folder_t folder("find");
  ASSERT_TRUE(folder.made());
  std::ofstream(folder / "a.txt") << "a";
  std::ofstream(folder / "b.dat") << "b";
  std::ofstream(folder / ".secret") << "s";
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_directory(folder / ".cache");
  const std::string all = (folder / "*").string();
  EXPECT_EQ(FindEntries(all.c_str(), 0), (std::vector<std::string>{"a.txt", "b.dat"}));
  EXPECT_EQ(FindEntries(all.c_str(), 1), (std::vector<std::string>{"sub"}));
  const std::string some = (folder / "*.txt").string();
  EXPECT_EQ(FindEntries(some.c_str(), 0), (std::vector<std::string>{"a.txt"}));
  const std::string none = (folder / "missing" / "*").string();
  EXPECT_TRUE(FindEntries(none.c_str(), 0).empty());
}

// The name is matched without regard to case, and the kind must fit the object: the sprite answers
// to 4 but not to 3, 5 or 0.
TEST(IsExist, KindsOutsideTheTableAnswerFalse) {
  RemoveSceneObjects(nullptr);
  auto* sprite = new CSprite;
  SceneList().push_back(std::make_unique<SceneEntry>("star", sprite));
  EXPECT_TRUE(Script_is_exist("STAR", 4));
  EXPECT_FALSE(Script_is_exist("star", 3)) << "a sprite is no layer";
  EXPECT_FALSE(Script_is_exist("star", 5));
  EXPECT_FALSE(Script_is_exist("star", 0));
  RemoveSceneObjects(nullptr);
  EXPECT_STREQ(Script_GetUserIconPath(), "");
}

// The current request and the modal driver are globals, so both ends of a test reset them. Each
// test gets its own Lua state with _inputed_text registered in it.
class TextInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    CurrentTextInput.reset();
    lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_register(lua, "_inputed_text", LuaInputedText);
  }
  void TearDown() override {
    lua_close(lua);
    CurrentTextInput.reset();
    dlg::SetModalDriver(nullptr);
    dlg::ResetDialogs();
  }
  // The results of _inputed_text joined by "|".
  std::string inputed() {
    EXPECT_EQ(luaL_dostring(lua, "local a, b = _inputed_text() return tostring(a) .. '|' .. tostring(b)"), 0);
    // The text is copied into the string before the stack is cleared, because lua_tostring points
    // into a value that Lua may collect once it is off the stack.
    std::string out = lua_tostring(lua, -1);
    lua_settop(lua, 0);
    return out;
  }
  // Installs the request as the current one and hands back a second owner, so a test can still
  // read its fields after _inputed_text has taken it.
  std::shared_ptr<INPUTTEXTINFO> request(const char* prompt, const char* text) {
    CurrentTextInput = std::make_shared<INPUTTEXTINFO>();
    CurrentTextInput->prompt = prompt;
    CurrentTextInput->text = text;
    return CurrentTextInput;
  }
  lua_State* lua = nullptr;
};

// The first result of _inputed_text is -2 without a request and 1 after OK; the request is given
// up by that call, so the next one answers -2 again.
TEST_F(TextInput, OkTakesTheEditedTextAndTheRequestIsTakenOnce) {
  EXPECT_EQ(inputed(), "-2|nil");
  auto made = request("Name?", "Ann");
  int seen_state = -1;
  std::string shown_prompt, shown_text;
  // The driver plays the user while the dialog is up. The dialog call comes back after the click,
  // so the state and the control texts must be recorded in here.
  dlg::SetModalDriver([&](HWND dialog) {
    seen_state = made->state;
    shown_prompt = dlg::ControlText(dialog, IDC_TEXT_INPUT_PROMPT);
    shown_text = dlg::ControlText(dialog, IDC_TEXT_INPUT_EDIT);
    dlg::UserType(dialog, IDC_TEXT_INPUT_EDIT, "Beth");
    dlg::UserClick(dialog, IDOK);
  });
  EXPECT_EQ(ShowTextInputDialog(nullptr, made.get()), IDOK);
  EXPECT_EQ(seen_state, 2);
  EXPECT_EQ(shown_prompt, "Name?");
  EXPECT_EQ(shown_text, "Ann");
  EXPECT_TRUE(made->confirmed);
  EXPECT_EQ(inputed(), "1|Beth");
  EXPECT_EQ(inputed(), "-2|nil");
}

// The typed text is dropped on Cancel: Lua gets 0 and the text the request came with.
TEST_F(TextInput, CancelKeepsTheDefaultTextUnconfirmed) {
  auto made = request("Name?", "Ann");
  dlg::SetModalDriver([&](HWND dialog) {
    dlg::UserType(dialog, IDC_TEXT_INPUT_EDIT, "ignored");
    dlg::UserClick(dialog, IDCANCEL);
  });
  EXPECT_EQ(ShowTextInputDialog(nullptr, made.get()), IDCANCEL);
  EXPECT_EQ(made->state, 2);
  EXPECT_EQ(inputed(), "0|Ann");
}

TEST_F(TextInput, OkWithoutARequestBeepsAndStaysOpen) {
  bool still_open = false;
  dlg::SetModalDriver([&](HWND dialog) {
    dlg::UserClick(dialog, IDOK);
    still_open = dlg::OpenDialogs().size() == 1;
    // OK did not close the dialog, so Cancel has to, or the modal call would not come back.
    dlg::UserClick(dialog, IDCANCEL);
  });
  ShowTextInputDialog(nullptr, nullptr);
  EXPECT_TRUE(still_open);
}

}  // namespace
