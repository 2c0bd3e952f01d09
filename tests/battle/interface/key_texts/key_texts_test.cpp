/*
 * Turns a command's bound keys into display text and checks each stage: joining single names,
 * naming one device's keys, adding the alternative and the combination, and replacing pad button
 * names through regular expressions. The code under test reads its bindings, texts and devices
 * from globals, so the fixture points these at its own objects before each test and takes them
 * back afterwards. The substitution list is built from the texts on first use and then kept, so a
 * test that needs other patterns must set its texts before the first substitution. The last tests
 * exercise the list alone and the hooks through which scripts and the camp reach it.
 */
#include "battle/interface/key_texts/key_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/battle_services.h"
#include "battle/interface/key_texts/key_substitution.h"
#include "battle/key_config.h"
#include "framework/input/di_application.h"
#include "support/battle_texts.h"
#include "support/log_lines.h"

// Declared at global scope on purpose: inside the test namespace it would name another function
// and not link.
void register_battle_interface();

namespace key_texts_test {

using plovik::string_t;
using plovik::battle::key_config_t;
using namespace plovik::Interface;

// The device kinds double as element indexes into the generic texts: for 344, element 2 is
// "Arrows" and element 3 is "Stick".
constexpr int32_t kKeyboard = 2;
constexpr int32_t kPad = 3;

// Keyboard key names (group 5, by DirectInput code), pad button names
// (group 6, by button), which are also the substitution patterns for the
// replacements of group 7, and the generic texts (group 0, elements by
// input kind).
test_support::battle_texts_t texts() {
  // The gaps matter. Text 360 has one element, so the keyboard finds nothing at index 2, and group
  // 7 has no entry 3, so "B4" has a pattern name but no replacement.
  return {
      {0,
       {{342, {"menu", "menu mouse", "menu keys", "menu pad"}},
        {344, {"move", "move mouse", "Arrows", "Stick"}},
        {360, {"A / B"}}}},
      {5,
       {{0x01, {"Esc"}},
        {0x1C, {"Enter"}},
        {0x0F, {"Tab"}},
        {0x39, {"Space"}},
        {0x2A, {"Shift"}},
        {0x1D, {"Ctrl"}},
        {0xC7, {"Home"}},
        {0xCF, {"End"}},
        {0x11, {"W"}},
        {0x1E, {"A"}},
        {0x1F, {"S"}},
        {0x20, {"D"}},
        {0xC8, {"Up"}},
        {0xCB, {"Left"}},
        {0xD0, {"Down"}},
        {0xCD, {"Right"}}}},
      {6, {{0, {"B1"}}, {1, {"B2"}}, {2, {"B3"}}, {3, {"B4"}}}},
      {7, {{0, {"Cross"}}, {1, {"Circle"}}, {2, {"Square"}}}},
  };
}

class KeyTexts : public ::testing::Test {
 protected:
  // The configuration is installed by address, so a test may call bind() or set_directions() later
  // and the next text follows the change. The reset comes with the new texts because a
  // substitution list left from an earlier test would keep that test's patterns.
  void SetUp() override {
    // Keys 1 to 8 on the keyboard and the pad (button index + 1).
    bind(1, 0x1C, 1);
    bind(2, 0x0F, 2);
    bind(3, 0x39, 3);
    // Pad numbers are stored one above the button index, so 0 matches no name of group 6 and this
    // key has only its keyboard side.
    bind(4, 0x01, 0);
    bind(5, 0x2A, 4);
    bind(6, 0x1D, 1);
    bind(7, 0xC7, 0);
    bind(8, 0xCF, 0);
    key_config_t::install(&config);
    test_support::set_battle_texts(texts());
    reset_key_substitutions();
    saved_devices = g_DIApplication;
    g_DIApplication = &devices;
  }
  // The globals hold addresses of fixture members, so they must let go of them before the fixture
  // is destroyed.
  void TearDown() override {
    g_DIApplication = saved_devices;
    devices.xinput = nullptr;
    reset_key_substitutions();
    plovik::battle::texts().reset();
    key_config_t::install(nullptr);
  }

  void bind(int32_t code, uint8_t key, uint8_t button) { *config.binding(code) = {key, button}; }
  void attach_pad() {
    pad.user_index = 0;
    devices.xinput = &pad;
    devices.device_flags |= DIAPP_PAD;
  }
  // The first direction set: left, up, right, down.
  void set_directions(uint8_t left, uint8_t up, uint8_t right, uint8_t down) {
    // Left sits in the lowest byte and down in the highest: 0xCB, 0xC8, 0xCD, 0xD0 pack to
    // 0xD0CDC8CB. Down is cast first because a byte of 0x80 or more shifted by 24 does not fit a
    // signed int.
    config.directions[0] = left | up << 8 | right << 16 | static_cast<uint32_t>(down) << 24;
  }

  key_config_t config;
  DIApplication devices;
  DIXInputRecord pad{};
  DIApplication* saved_devices = nullptr;
};

TEST_F(KeyTexts, JoiningSkipsEmptyAndRepeatedTextsAndParenthesizesOnlySeveral) {
  struct case_t {
    std::vector<string_t> parts;
    bool parenthesize;
    const char* expected;
  };
  // Parentheses depend on how many texts are left after the dropping, not on how many came in:
  // "A", "A" leaves one and gets none. A repeat need not be adjacent, as "A", "B", "A" shows.
  const case_t cases[] = {
      {{"A", "B"}, true, "(A / B)"}, {{"A", "B", "C"}, false, "A / B / C"}, {{"A", "A"}, true, "A"},
      {{"", "B", ""}, true, "B"},    {{"A", "B", "A"}, true, "(A / B)"},    {{"", ""}, true, ""},
  };
  for (const case_t& c : cases) {
    // The function takes a braced list whose length is fixed in the source, so the two lengths
    // need a call each.
    const string_t joined = c.parts.size() == 2
                                ? join_key_texts({c.parts[0], c.parts[1]}, c.parenthesize)
                                : join_key_texts({c.parts[0], c.parts[1], c.parts[2]}, c.parenthesize);
    EXPECT_EQ(joined, c.expected) << c.parts[0] << "|" << c.parts[1];
  }
}

TEST_F(KeyTexts, EqualKeyNamesAreNamedOnceWithoutParentheses) {
  // Key 8 gets the code of key 7, so both names are "Home" and one remains.
  bind(8, 0xC7, 0);
  EXPECT_EQ(device_key_text(350, kKeyboard, true), "Home");
  bind(8, 0xCF, 0);
  EXPECT_EQ(device_key_text(350, kKeyboard, true), "(Home / End)");
  EXPECT_EQ(device_key_text(350, kKeyboard, false), "Home / End");
  // The keyboard names Escape beside key 6; the pad names its button only.
  EXPECT_EQ(device_key_text(348, kKeyboard, true), "(Ctrl / Esc)");
  EXPECT_EQ(device_key_text(348, kPad, true), "B1");
}

TEST_F(KeyTexts, DirectionKeysAreNamedOnlyForAChangedKeyboardLayout) {
  EXPECT_EQ(plovik::battle::key_text_table_t().keyboard_layout(), 0xD0CDC8CBu);
  EXPECT_EQ(device_key_text(344, kKeyboard, true), "Arrows") << "the default layout: the generic text";

  set_directions(0x1E, 0x11, 0x20, 0x1F);  // A, W, D, S
  EXPECT_EQ(plovik::battle::key_text_table_t().keyboard_layout(), 0x1F20111Eu);
  // The arguments above are in storage order, left, up, right, down, while the text goes up, left,
  // down, right. One-letter names take neither separators nor parentheses, even though parentheses
  // are asked for.
  EXPECT_EQ(device_key_text(344, kKeyboard, true), "WASD") << "up, left, down, right run together";
  EXPECT_EQ(device_key_text(344, kPad, true), "Stick") << "the pad always has the generic text";

  // Longer names are alternatives; repeats stay.
  set_directions(0xCB, 0xC8, 0xCB, 0xD0);
  // The right direction carries Left's code here. Unlike join_key_texts, this path keeps the
  // second "Left", so each of the four directions has its place in the text.
  EXPECT_EQ(device_key_text(344, kKeyboard, true), "(Up / Left / Down / Left)");
  EXPECT_EQ(device_key_text(344, kKeyboard, false), "Up / Left / Down / Left");
}

TEST_F(KeyTexts, CommandTextsAddTheAlternativeAndTheCombination) {
  struct case_t {
    key_text_mode_t mode;
    int32_t command;
    const char* expected;
  };
  // A mode is the device kind, the modifier and the strip flag. For 343 on the keyboard, modifier
  // 2 puts Enter (key 1) before Space (key 3) and adds Tab (key 2) as the combination; modifier 0
  // leaves Space alone. A command without any text gives "-", not an empty string.
  const case_t cases[] = {
      {{kKeyboard, 2, false}, 343, "Enter / Space + Tab"},
      {{kKeyboard, 1, false}, 343, "Enter / Space + menu"},  // modifier 1: the combination's generic text
      {{kKeyboard, 0, false}, 343, "Space"},
      {{kPad, 2, false}, 343, "B1 / B3 + B2"},
      {{kKeyboard, 2, false}, 345, "Enter + Arrows"},
      {{kKeyboard, 2, false}, 346, "Esc + Arrows"},
      {{kKeyboard, 2, false}, 347, "Shift + Arrows"},
      {{kKeyboard, 2, false}, 342, "Tab"},
      {{0, 2, false}, 343, "-"},  // no device: generic texts only, and 343 has none
      {{1, 2, false}, 342, "menu mouse"},
      {{0, 0, true}, 360, "A"},  // strip: from the first "/" on
      {{0, 0, false}, 360, "A / B"},
      {{kKeyboard, 0, false}, 360, "-"},  // the keyboard's element of the generic text is missing
      {{kKeyboard, 0, false}, 999, "-"},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(command_key_text(c.mode, c.command), c.expected)
        << c.command << " kind " << c.mode.kind << " modifier " << c.mode.modifier;

  // The alternative and the combination are added after the strip.
  bind(7, 0xC7, 0);
  bind(8, 0xCF, 0);
  // Keys 7 and 8 join to "Home / End", and the strip cuts that from the slash on.
  EXPECT_EQ(command_key_text({kKeyboard, 0, true}, 350), "Home");
}

TEST_F(KeyTexts, PadNamesAreSubstitutedOnlyForThePadKindWithAPadAttached) {
  // Key 2 is bound to the pad's second button ("B2" -> "Circle").
  EXPECT_EQ(command_key_text({kPad, 0, false}, 342), "B2") << "no pad attached";
  attach_pad();
  EXPECT_EQ(command_key_text({kPad, 0, false}, 342), "Circle");
  EXPECT_EQ(command_key_text({kPad, 2, false}, 343), "Cross / Square + Circle");
  // A keyboard key with a name the patterns match stays.
  test_support::battle_texts_t named = texts();
  // Tab is renamed to a text the pad patterns match. The pad is still attached, so only the
  // keyboard kind keeps the name from becoming "Circle".
  named[5][0x0F] = {"B2"};
  test_support::set_battle_texts(named);
  EXPECT_EQ(command_key_text({kKeyboard, 0, false}, 342), "B2");

  std::string camp = "B1 then B3, B4";
  substitute_key_names(camp);
  EXPECT_EQ(camp, "Cross then Square, B4");
}

TEST_F(KeyTexts, ABadPatternIsSkippedWithALogLineAndTheOthersApply) {
  test_support::battle_texts_t bad = texts();
  // The bracket is never closed, so this is no valid regular expression. Two of the three pairs
  // remain.
  bad[6][0] = {"[B1"};
  test_support::set_battle_texts(bad);
  test_support::log_lines_t log;
  string_t text("B1 B2 B3");
  // No pad is attached in this test: the direct call substitutes regardless, and the condition on
  // the pad belongs to command_key_text.
  substitute_key_names(text);
  EXPECT_EQ(text, "B1 Circle Square");
  EXPECT_EQ(log.count("does not compile"), 1u);
  EXPECT_EQ(key_substitutions().size(), 2u);
  substitute_key_names(text);
  EXPECT_EQ(log.count("does not compile"), 1u) << "the list is built once";
}

TEST(KeySubstitution, OverLongPairsAndTextsAreLeftAloneWithALogLine) {
  test_support::log_lines_t log;
  key_substitution_t list;
  // One length limit holds for the pattern and for the replacement, and a refused pair leaves the
  // list unchanged.
  EXPECT_FALSE(list.add(std::wstring(key_substitution_t::kMaxPatternLength + 1, L'a'), L"b"));
  EXPECT_FALSE(list.add(L"a", std::wstring(key_substitution_t::kMaxPatternLength + 1, L'b')));
  EXPECT_EQ(log.count("is longer than"), 2u);
  ASSERT_TRUE(list.add(L"a", L"bb"));

  std::wstring long_text(key_substitution_t::kMaxTextLength + 1, L'a');
  const std::wstring original = long_text;
  list.apply(long_text);
  EXPECT_EQ(long_text, original);
  EXPECT_EQ(log.count("its key names stay"), 1u);

  // A text the replacement would double past the bound stays as it was.
  std::wstring growing(key_substitution_t::kMaxTextLength / 2 + 1, L'a');
  // Each "a" becomes "bb", so half the limit plus one ends above the limit. The whole text is then
  // given back as it was, not cut or half replaced.
  const std::wstring before = growing;
  list.apply(growing);
  EXPECT_EQ(growing, before);
  EXPECT_EQ(log.count("grew past"), 1u);

  // The limit itself is allowed: half of it doubles to exactly the full length. The expectation
  // needs kMaxTextLength to be even.
  std::wstring fits(key_substitution_t::kMaxTextLength / 2, L'a');
  list.apply(fits);
  EXPECT_EQ(fits, std::wstring(key_substitution_t::kMaxTextLength, L'b'));
}

TEST(KeySubstitution, PairsApplyInOrderToEveryMatchAndTheListHoldsTen) {
  key_substitution_t list;
  // The second pair works on the result of the first: "B1" becomes "P1" and then "Cross", while
  // "B2" stops at "P2". In the other order "P1" would remain.
  ASSERT_TRUE(list.add(L"B([0-9])", L"P$1"));
  ASSERT_TRUE(list.add(L"P1", L"Cross"));
  std::wstring text = L"B1 / B2";
  list.apply(text);
  EXPECT_EQ(text, L"Cross / P2");
  // Two pairs are in already, so these eight fill the list. Equal pairs are not merged; each takes
  // a place.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(list.add(L"x", L"y"));
  EXPECT_FALSE(list.add(L"x", L"y"));
  EXPECT_EQ(list.size(), key_substitution_t::kMaxPairs);
}

TEST_F(KeyTexts, TheWiringGivesTheScriptsControlTextsAndTheCampPadNames) {
  // Registration replaces these process-wide hooks, so their former values are kept and put back
  // for the tests that follow.
  const auto saved_factory = screen_factory();
  const auto saved_loader = puppet_loader();
  register_battle_interface();
  const char* text = plovik::battle::services().control_text(kKeyboard, 2, false, 343);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Enter / Space + Tab");
  EXPECT_STREQ(plovik::battle::services().control_text(kKeyboard, 0, false, 999), "-");
  std::string names = "B1";
  replace_pad_button_names(names);
  EXPECT_EQ(names, "Cross");

  // With its source removed, control_text returns null instead of "-", so a caller can tell
  // missing wiring from a command without text.
  plovik::battle::control_text_source() = nullptr;
  interface_t::key_name_substituter() = nullptr;
  screen_factory() = saved_factory;
  puppet_loader() = saved_loader;
  EXPECT_EQ(plovik::battle::services().control_text(kKeyboard, 2, false, 343), nullptr);
  names = "B1";
  replace_pad_button_names(names);
  EXPECT_EQ(names, "B1") << "without the wiring the text stays";
}

}  // namespace key_texts_test
