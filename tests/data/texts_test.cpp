/*
 * Checks how texts are found by group and id, how messages lose their display tags and get names
 * filled in, and how printf style formats are vetted before use. text_document() builds one
 * document that TextsTest writes as btText and mounts before each test, so the lookups and
 * message_t(group, id) read the same data. Messages can also start from a given string, and their
 * replace calls chain, each working on the text the last one left. The format tests need no file.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/battle/btText.h"
#include "data/queries.h"
#include "support/data_fixture.h"

namespace texts_test {

using namespace plovik::battle;

// Takes the length from size(), so a zero byte inside a text would not cut it short and hide a
// difference.
std::string s(const plovik::string_t& text) { return std::string(text.c_str(), text.size()); }

// {group: {id: text or [variants]}} with the groups this file's tests use.
std::string text_document() {
  // In an object the calls come in pairs, first the key and then its value. Each child writer has
  // a block of its own, so it is destroyed before its parent takes the next entry.
  pdlWriter w(pdlWriter::object_root);
  {
    auto names = w.open_keyed_object("1");
    names.put_string("5");
    names.put_string("Slime");
    names.put_string("16777218");  // 0x01000002
    names.put_string("Pit");
    names.put_string("33554433");  // 0x02000001
    names.put_string("Herb");
    names.put_string("33554434");  // 0x02000002
    // $&, $1 and $$ have a meaning in the replacement string of a regular expression. As part of
    // an item name they must come out unchanged.
    names.put_string("$& and $1 $$");
    names.put_string("268435457");  // 0x10000001
    names.put_string("Fire");
    names.put_string("007");
    names.put_string("Seven");
  }
  {
    auto messages = w.open_keyed_object("2");
    messages.put_string("1");
    {
      auto one = messages.open_array();
      one.put_string("alone");
    }
    messages.put_string("2");
    {
      auto two = messages.open_array();
      two.put_string("first <item> and <item>");
      two.put_string("second <w<unit>>");
    }
    messages.put_string("3");
    messages.put_string("<unit> got <item>, <item2><d1><s><ix> <a1> <w>");
    messages.put_string("4");
    // A number is neither a text nor a list of variants: the id gets a warning and counts no
    // texts.
    messages.put_int(12);
    messages.put_string("5");
    { auto empty = messages.open_array(); }
  }
  // A group has to be an object, so this string gives the warning about the group type.
  w.put_string("6");
  w.put_string("not a group");
  return data_test::doc_bytes(w.finish());
}

class TextsTest : public data_test::DataTest {
 protected:
  // The base set-up goes first because file() and mount() rely on the fixture, and the file must
  // be written before it is mounted.
  void SetUp() override {
    DataTest::SetUp();
    file("btText", text_document());
    mount();
  }
};

TEST_F(TextsTest, GroupsIdsAndVariants) {
  EXPECT_EQ(s(text(1, 5)), "Slime");
  EXPECT_EQ(s(text(1, 7)), "Seven") << "ids are read as decimal numbers";
  EXPECT_EQ(s(text(1, 6)), "");
  EXPECT_EQ(s(text(9, 5)), "");
  EXPECT_EQ(text_count(1), 1);
  EXPECT_EQ(s(text_item(2, 1, 0)), "alone");
  EXPECT_EQ(s(text_item(2, 1, 1)), "");
  EXPECT_EQ(text_count(2), 2);
  EXPECT_EQ(s(text_item(2, 2, 1)), "second <w<unit>>");
  // An index past the last variant or below 0 gives an empty text; it is not clamped to a variant
  // that exists.
  EXPECT_EQ(s(text_item(2, 2, 2)), "");
  EXPECT_EQ(s(text_item(2, 2, -1)), "");
  EXPECT_EQ(text_count(3), 1);
  EXPECT_EQ(text_count(4), 0);
  EXPECT_EQ(text_count(5), 0);
  // Two warnings in all, for id 4 and group 6. The empty list of id 5 and the missing ids and
  // groups are silent.
  EXPECT_EQ(count_lines("battle\\btText("), 2u);
  EXPECT_EQ(count_lines("): warning: btText unknown value type. 4\r\n"), 1u);
  EXPECT_EQ(count_lines("): warning: btText unknown group type.\r\n"), 1u);
}

TEST_F(TextsTest, BrokenFilesWarnAndLeaveEmptyTexts) {
  struct case_t {
    const char* what;
    std::string bytes;  // empty: no file
    const char* warning;
  };
  pdlWriter array(pdlWriter::array_root);
  array.put_string("x");
  const case_t cases[] = {
      {"no file", "", "btText load error."},
      {"array root", data_test::doc_bytes(array.finish()), "btText unknown root type."},
      {"damaged", text_document().substr(0, 20), "btText unknown root type."},
  };
  for (const case_t& c : cases) {
    // SetUp() has already written a good btText, so the case without a file has to remove it.
    if (c.bytes.empty())
      remove_file("btText");
    else
      file("btText", c.bytes);
    mount();
    // The texts go with the tables' full reset; without it a case would still see the result of
    // the one before.
    plovik::data::reset_all_tables();
    EXPECT_EQ(s(text(1, 5)), "") << c.what;
    EXPECT_EQ(count_lines(std::string("): warning: ") + c.warning), 1u) << c.what;
    EXPECT_EQ(text_count(1), 0) << c.what << ": not read again";
    EXPECT_EQ(count_lines("battle\\btText("), 1u) << c.what;
  }
}

TEST_F(TextsTest, MessagesLoseTheirDisplayTags) {
  struct case_t {
    std::wstring text;
    std::wstring clean;
  };
  // The wrapper goes first: "<w" and the next ">" are dropped and the words between them stay.
  // Then "<d", "<s" or "<i" tags with at most one more character go. So "<wrap<d1>>" becomes
  // "rap<d1>" and then "rap", while "<w<d>" loses its only ">" to the wrapper and leaves "<d".
  const case_t cases[] = {
      {L"a<wword>b", L"awordb"}, {L"<d>x<s1>y<iz>", L"xy"}, {L"<w>", L""},   {L"<a1>", L"<a1>"},
      {L"<d12>", L"<d12>"},      {L"<wrap<d1>>", L"rap"},   {L"<d>>", L">"}, {L"<i", L"<i"},
      {L"<w<d>", L"<d"},
  };
  for (const case_t& c : cases) EXPECT_EQ(message_t::from_text(c.text).str(), c.clean) << c.text;
  EXPECT_EQ(message_t(3, 0).str(), L"<unit> got <item>, <item2> <a1> ");
}

TEST_F(TextsTest, NamesFillTheirPlaceholdersInColour) {
  message_t m(3, 0);
  // The id chooses the placeholder. 5 fills <unit> without colour, the first item fills <item>,
  // and the second fills <item2> because the message counts its item fills.
  m.replace_name(5).replace_name(0x02000001).replace_name(0x02000002);
  EXPECT_EQ(m.str(), L"Slime got [ffff40]Herb[], [ffff40]$& and $1 $$[] <a1> ");
  EXPECT_EQ(m.item_fills(), 2);

  message_t both(2, 0);
  // As the second item, this name goes to <item2>, which the text lacks, so it changes nothing.
  both.replace_name(0x02000001).replace_name(0x02000002);
  EXPECT_EQ(both.str(), L"first [ffff40]Herb[] and [ffff40]Herb[]")
      << "every occurrence takes the first name";

  // Trap and skill names have placeholders and colours of their own, so their order in the chain
  // does not matter here.
  EXPECT_EQ(message_t::from_text(L"<trap>!<skill>").replace_name(0x01000002).replace_name(0x10000001).str(),
            L"[40ff40]Pit[]![ff80ff]Fire[]");
  // The document has no name for this id, and the placeholder stays as written.
  EXPECT_EQ(message_t::from_text(L"<unit>").replace_name(0x20000001).str(), L"<unit>");
  // Both <num> are filled by one call, and a null colour text removes its placeholder.
  EXPECT_EQ(message_t::from_text(L"<num>/<num> <col>").replace_num(-42).replace_col(nullptr).str(),
            L"-42/-42 ");
  // The call with 8 leaves <str> alone and the one with 6 fills it. The $0 must not be read as a
  // reference to the match.
  EXPECT_EQ(message_t::from_text(L"<str>").replace(8, L"x", nullptr).replace(6, L"$0", nullptr).str(), L"$0");
  // A byte text, widened from code page 932, without colour.
  EXPECT_EQ(message_t::from_text(L"<unit>: <str>").replace_str("\x83\x58\x83\x89 $1").str(),
            L"<unit>: \u30b9\u30e9 $1");
}

TEST(FormatText, OnlyTheExpectedConversionsAreFormatted) {
  struct case_t {
    const char* format;
    const char* classes;
    bool match;
  };
  // The classes name the arguments in order, one letter for each conversion, and "%%" takes none.
  // "%*d" would take an argument more and "%n" would write through one, so both are refused.
  // Leading zeros are a flag and not part of the width, which is why the long row of zeros before
  // 12 passes.
  const case_t cases[] = {
      {" x%d", "i", true},
      {"%5.2f%%", "f", true},
      {"%s", "s", true},
      {"plain", "", true},
      {"%s", "i", false},
      {"%d %d", "i", false},
      {"%n", "i", false},
      {"%*d", "i", false},
      {"%ld", "i", false},
      {"tail %", "", false},
      {"%d", "", false},
      {"100%%", "", true},
      // Widths that would make the formatter allocate without bound.
      {"%255s", "s", true},
      {"%256s", "s", false},
      {"%999999999s", "s", false},
      {"%.1000f", "f", false},
      {"%0000000000000000000012d", "i", true},
      // The 32-bit size of some data texts, on integers only.
      {"%I32i%s", "is", true},
      {"%-4I32d", "i", true},
      {"%I32s", "s", false},
      {"%I64d", "i", false},
      {"%I3d", "i", false},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(format_conversions_match(c.format, c.classes), c.match) << c.format << " / " << c.classes;
  EXPECT_EQ(s(format_text(" x%d", "i", 12)), " x12");
  // On a mismatch no argument is read, since "%s" would take the 12 for a pointer. The format
  // itself is the result.
  EXPECT_EQ(s(format_text("%s%s", "i", 12)), "%s%s") << "left as written";
  // The 5 is padded on the right to four places, and the I32 after "%%" is plain text, so it
  // stays.
  EXPECT_EQ(s(format_text("%I32i%s|%-4I32d|100%%I32", "isi", 7, "x", 5)), "7x|5   |100%I32");
  // This step rewrites the format without formatting it, so "%%" stays doubled for the formatter
  // that comes after.
  EXPECT_EQ(s(printf_format("%I32u I32 %%I32d")), "%u I32 %%I32d") << "only inside a conversion";
}

}  // namespace texts_test
