/*
 * Exercises a buffer of recently typed characters that can be asked whether it ends with a given
 * word. The buffer is global state behind free functions, so the fixture empties it before and
 * after each test by asking about a null word. Tests push text in one character at a time, then
 * check both the answer and the text left behind, because a successful question may use up what
 * was typed.
 */
#include "app/window/typed_words.h"

#include <gtest/gtest.h>

#include <string>

namespace typed_words_test {

class TypedWordsTest : public ::testing::Test {
 protected:
  void SetUp() override { TypedTextEndsWith(nullptr); }
  void TearDown() override { TypedTextEndsWith(nullptr); }
  static void Type(const std::string& text) {
    for (char c : text) AppendTypedChar(c);
  }
};

TEST_F(TypedWordsTest, WordsMatchTheEndOfTheTypedText) {
  struct case_t {
    const char* typed;
    const char* word;
    bool matches;
  } cases[] = {
      {"xxquillomex", "quillomex", true},
      {"QuilLOMEX", "quillomex", true},  // mixed case typed, lower-case word
      {"quillomex", "QUILLOMEX", true},
      {"quillomexy", "quillomex", false},  // must be the very end
      {"mex", "quillomex", false},         // longer than what was typed
      {"", "a", false},
      {"t_visible", "visible", true},
      {"a\x82\xa0", "\x82\xa0", true},  // bytes beyond ASCII compare as they are
  };
  for (const case_t& c : cases) {
    // The rows share one buffer, and a miss leaves its text there, so without this the next row
    // would start with the last row's characters.
    TypedTextEndsWith(nullptr);
    Type(c.typed);
    EXPECT_EQ(TypedTextEndsWith(c.word), c.matches) << c.typed << " / " << c.word;
    // A match empties the buffer; a miss keeps it.
    EXPECT_EQ(std::string(TypedText()), c.matches ? "" : c.typed) << c.typed << " / " << c.word;
  }
}

TEST_F(TypedWordsTest, AMatchMustBeTypedAgainUnlessKept) {
  Type("visible");
  // With false as the second argument a match leaves the buffer as it was, so the same word
  // matches again in another case; with true, as below, the match empties it.
  EXPECT_TRUE(TypedTextEndsWithKeep("visible", false));
  EXPECT_TRUE(TypedTextEndsWithKeep("VISIBLE", false));
  EXPECT_EQ(std::string(TypedText()), "visible");
  EXPECT_TRUE(TypedTextEndsWith("visible"));
  EXPECT_FALSE(TypedTextEndsWith("visible"));
  Type("visible");
  EXPECT_TRUE(TypedTextEndsWithKeep("visible", true));
  EXPECT_STREQ(TypedText(), "");
}

TEST_F(TypedWordsTest, NullClearsAndNeverMatches) {
  Type("abc");
  EXPECT_FALSE(TypedTextEndsWith(nullptr));
  EXPECT_STREQ(TypedText(), "");
  EXPECT_FALSE(TypedTextEndsWithKeep("abc", false));
}

TEST_F(TypedWordsTest, OnlyTheLast79CharactersAreKept) {
  std::string typed;
  // A cycling alphabet makes a wrong cut visible: the kept text has to start at index 100 -
  // kTypedTextCapacity, and a shift by one would change every letter.
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('a' + i % 26);
  Type(typed);
  EXPECT_EQ(std::string(TypedText()), typed.substr(100 - kTypedTextCapacity));
  EXPECT_TRUE(TypedTextEndsWithKeep(typed.substr(100 - kTypedTextCapacity).c_str(), false));
  // One character more than the buffer holds can't match, even though all of it was really typed.
  EXPECT_FALSE(TypedTextEndsWithKeep(typed.substr(100 - kTypedTextCapacity - 1).c_str(), false));
  AppendTypedChar('\0');  // not a character
  EXPECT_EQ(std::string(TypedText()).size(), kTypedTextCapacity);
}

}  // namespace
