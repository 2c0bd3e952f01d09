// The keyword tokenizer: separators, quotes, comments, push-back, code page 932
// stepping, line numbers in error lines and the keyword table.
#include "field/text_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped_home.h"

namespace text_loader_test {

// Collects every token; "@back" pushes itself back once and is then read
// again; "@fail" reports an error line with its message.
class token_list_t final : public CTextLoader {
 public:
  // The name given to the base class opens each error line, which is why the expected lines below
  // begin with CTokens.
  token_list_t() : CTextLoader("CTokens") {}
  bool Parse(const char* first) override {
    parsed = true;
    bool pushed = false;
    // The first token arrives as an argument and the rest come from NextToken until it returns
    // null. A text without tokens passes null at once, so the loop body is skipped and the result
    // is still true.
    for (const char* t = first; t; t = NextToken()) {
      tokens.emplace_back(t);
      // After PushBack the next NextToken returns the same word again. The flag lets it through
      // the second time; without it the loop would never end.
      if (std::string(t) == "@back" && !pushed) {
        PushBack();
        pushed = true;
        continue;
      }
      // Cleared after any other pass, so that a later @back in the same text is pushed back once
      // as well.
      pushed = false;
      if (std::string(t) == "@fail") {
        Error("bad %s", "thing");
        return false;
      }
      if (std::string(t) == "@failend") {
        // Steps past @failend so that Current names the token after it, or no token when the text
        // ends there.
        NextToken();
        Error("%s", Current());
        return false;
      }
    }
    return true;
  }
  // Catches the finished error lines so the tests can compare them whole.
  void Report(const char* text) override { lines.emplace_back(text); }
  // The length is passed along with the pointer, so a text with a zero byte inside reaches the
  // loader complete and the loader itself has to stop there.
  bool parse(const std::string& text) { return ParseText(text.data(), text.size()); }

  // Stays false when Parse was never called, which tells an unreadable file from one without
  // tokens.
  bool parsed = false;
  std::vector<std::string> tokens;
  std::vector<std::string> lines;
};

using tokens_t = std::vector<std::string>;

TEST(TextLoaderTokens, SeparatorsQuotesAndCommentsCutTheText) {
  const struct {
    const char* name;
    std::string text;
    tokens_t tokens;
  } cases[] = {
      {"separators", "a, b\tc\r\nd\re\nf", {"a", "b", "c", "d", "e", "f"}},
      {"quoted name keeps blanks and commas",
       "@texture \"my tex, 1.png\" x",
       {"@texture", "my tex, 1.png", "x"}},
      {"empty quotes", "a \"\" b", {"a", "", "b"}},
      {"unclosed quote runs to the end", "a \"b c", {"a", "b c"}},
      {"comment to the end of the line", "a // b c\r\nd", {"a", "d"}},
      {"comment on the last line ends the stream", "a\n// last line", {"a"}},
      {"comment after CR only", "a //x\rb", {"a", "b"}},
      {"// inside a token is ordinary", "a//b c", {"a//b", "c"}},
      {"a zero byte ends the text", std::string("a b\0c d", 7), {"a", "b"}},
      {"only separators and comments", " ,\r\n// x\n\t", {}},
  };
  for (const auto& c : cases) {
    token_list_t loader;
    EXPECT_TRUE(loader.parse(c.text)) << c.name;
    // Parse has to be called even for the last case, where there is no token to hand over.
    EXPECT_TRUE(loader.parsed) << c.name;
    EXPECT_EQ(loader.tokens, c.tokens) << c.name;
  }
}

// The pair 81 2C stays inside its token, so n, the pair and a come out as one word, and the 5C
// trail byte does not act on the closing quote after it.
TEST(TextLoaderTokens, DoubleByteCharactersAreNeverSplit) {
  // 0x81 0x2C: a lead byte whose second byte is a comma's code; 0x95 0x5C
  // (a kanji with a backslash trail byte) next to a quote.
  const std::string text = "n\x81,a b \"\x95\x5c\" c";
  token_list_t loader;
  EXPECT_TRUE(loader.parse(text));
  EXPECT_EQ(loader.tokens, (tokens_t{"n\x81,a", "b", "\x95\x5c", "c"}));
}

// Stepping two bytes over a lead byte must not jump past the terminator when no second byte
// follows. The lone byte is kept as the end of the last token, also inside an unclosed quote.
TEST(TextLoaderTokens, ALeadByteAtTheVeryEndStopsAtTheTerminator) {
  for (const std::string& text : {std::string("abc\x81"), std::string("\x81"), std::string("a \"\x81")}) {
    token_list_t loader;
    EXPECT_TRUE(loader.parse(text));
    ASSERT_FALSE(loader.tokens.empty());
    EXPECT_EQ(loader.tokens.back().back(), '\x81');
  }
}

TEST(TextLoaderTokens, APushedBackTokenComesAgain) {
  token_list_t loader;
  EXPECT_TRUE(loader.parse("x @back y"));
  EXPECT_EQ(loader.tokens, (tokens_t{"x", "@back", "@back", "y"}));
}

TEST(TextLoaderErrors, LineNumbersCountEachKindOfBreakOnce) {
  const struct {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"first line", "@fail", 1},     {"LF", "a\nb\n@fail", 3},
      {"CR", "a\rb\r@fail", 3},       {"CRLF counts once", "a\r\nb\r\n@fail", 3},
      {"mixed", "a\r\n\n\r@fail", 4}, {"after a comment", "// c\r\n@fail", 2},
  };
  for (const auto& c : cases) {
    token_list_t loader;
    EXPECT_FALSE(loader.parse(c.text)) << c.name;
    ASSERT_EQ(loader.lines.size(), 1u) << c.name;
    EXPECT_EQ(loader.lines[0], "CTokens: error: file(*): line(" + std::to_string(c.line) + "): bad thing")
        << c.name;
  }
}

TEST(TextLoaderErrors, PastTheEndTheLastLineIsNamed) {
  const struct {
    std::string text;
    int line;
  } cases[] = {{"@failend", 1}, {"a\n@failend", 2}, {"a\n@failend\n", 2}, {"a\r\n@failend\r\n\r\n", 3}};
  for (const auto& c : cases) {
    token_list_t loader;
    EXPECT_FALSE(loader.parse(c.text));
    ASSERT_EQ(loader.lines.size(), 1u);
    EXPECT_EQ(loader.lines[0], "CTokens: error: file(*): line(" + std::to_string(c.line) + "): null")
        << c.text;
  }
}

TEST(TextLoaderErrors, TheMessageIsDataAndALongLineIsCut) {
  token_list_t loader;
  // A format directive inside a token must arrive unchanged.
  EXPECT_FALSE(loader.parse("@failend %s%n%d"));
  ASSERT_EQ(loader.lines.size(), 1u);
  EXPECT_EQ(loader.lines[0], "CTokens: error: file(*): line(1): %s%n%d");

  token_list_t long_one;
  // The cut applies to the message alone: of the 10000 characters 4095 remain, and the prefix with
  // file and line comes on top in full.
  EXPECT_FALSE(long_one.parse("@failend " + std::string(10000, 'x')));
  ASSERT_EQ(long_one.lines.size(), 1u);
  // The message buffer holds 4095 characters.
  EXPECT_EQ(long_one.lines[0].size(), std::string("CTokens: error: file(*): line(1): ").size() + 4095);
}

TEST(TextLoaderFile, AFileIsReadAndItsPathNamedAMissingOrEmptyOneIsFalse) {
  scoped_home_t home;
  const std::filesystem::path folder = home.path();
  const std::string path = (folder / "model.txt").string();
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // LoadFile opens it. The next line writes nothing and leaves an empty file.
  std::ofstream(path, std::ios::binary) << "a\n@fail";
  std::ofstream((folder / "empty.txt").string(), std::ios::binary);

  token_list_t loader;
  // Until a file is loaded the path is an asterisk, the same one that error lines show for text
  // parsed from memory.
  EXPECT_EQ(loader.path(), "*");
  EXPECT_FALSE(loader.LoadFile(path.c_str()));
  ASSERT_EQ(loader.lines.size(), 1u);
  EXPECT_EQ(loader.lines[0], "CTokens: error: file(" + path + "): line(2): bad thing");

  for (const char* name : {"empty.txt", "missing.txt"}) {
    token_list_t other;
    EXPECT_FALSE(other.LoadFile((folder / name).string().c_str()));
    // Neither file gets as far as Parse, and neither produces an error line; the return value is
    // the only sign.
    EXPECT_FALSE(other.parsed) << name;
    EXPECT_TRUE(other.lines.empty());
  }
}

TEST(TextLoaderClasses, OnlyTheFirstByteDecides) {
  token_list_t loader;
  const struct {
    const char* token;
    bool number, decimal, directive, comment;
  } cases[] = {
      {"12ab", true, true, false, false}, {"+1", true, true, false, false},
      {"-x", true, true, false, false},   {".5", false, true, false, false},
      {"a1", false, false, false, false}, {"@blend", false, false, true, false},
      {"//c", false, false, false, true}, {"/x", false, false, false, false},
  };
  // The rest of the token is not checked: 12ab and -x both count as numbers. A decimal may also
  // begin with a dot, as .5 does, and a comment needs both slashes, so /x is none.
  for (const auto& c : cases) {
    EXPECT_EQ(loader.IsNumber(c.token), c.number) << c.token;
    EXPECT_EQ(loader.IsDecimal(c.token), c.decimal) << c.token;
    EXPECT_EQ(loader.IsDirective(c.token), c.directive) << c.token;
    EXPECT_EQ(loader.IsComment(c.token), c.comment) << c.token;
  }
}

TEST(ExtendKeywords, TheTableIsLookedUpIgnoringCase) {
  const struct {
    const char* token;
    int index;
  } cases[] = {
      {"@texture", 0},  {"@TEXTURE", 0}, {"Alpha", 5},  {"ALPHA2", 9},          {"add0", 17},
      {"@bumpmap", 37}, {"@multi", 40},  {"multi", 14}, {"@Light_Disable", 50}, {"landscape", 58},
      {"@glare", 78},   {"@glares", 79}, {"", 79},      {"alph", 79},
  };
  // The at sign is part of the word: multi is 14 and @multi is 40. The value 79 stands for no
  // match, which the empty word, the partial word alph and a null pointer all give.
  for (const auto& c : cases) EXPECT_EQ(LookupExtendKeyword(c.token), c.index) << c.token;
  EXPECT_EQ(LookupExtendKeyword(nullptr), 79);
  // Every word finds its own index: no word shadows a later one.
  for (int i = 0; i < kExtendKeywordCount; ++i) EXPECT_EQ(LookupExtendKeyword(ExtendKeywordTable[i]), i);
}

}  // namespace
