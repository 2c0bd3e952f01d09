/*
 * Checks the table that says how a speaker's name is shown. The helpers build raw records and join
 * them, the parser turns the bytes into entries, and the lookup and format functions work on those
 * entries. The cases cover input that is cut short, lacks terminators or carries an unusable
 * format.
 */
#include "script/message/speaker_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace speaker_names_test {

namespace L = speaker_name_layout;

// Each text has 32 bytes, with the name at 0 and the format at 32. The rest stays zero, so a text
// shorter than 32 bytes is terminated.
std::vector<uint8_t> record(const char* name, const char* format, int32_t indent, int32_t attribute) {
  std::vector<uint8_t> out(L::kSize, 0);
  std::memcpy(out.data(), name, std::min<size_t>(std::strlen(name), 32));
  std::memcpy(out.data() + 32, format, std::min<size_t>(std::strlen(format), 32));
  plovik::layout::write(out.data(), L::indent, indent);
  plovik::layout::write(out.data(), L::attribute, attribute);
  return out;
}

// Records follow one another with no header, so their number comes from the size alone.
std::vector<uint8_t> file_of(std::initializer_list<std::vector<uint8_t>> records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

TEST(SpeakerNames, RecordsAndLookups) {
  std::vector<uint8_t> bytes =
      file_of({record("*", "%s", 0, -1), record("Aki", "[%s]", 2, 0x112233), record("Aki", "<%s>", 5, 0)});
  bytes.resize(bytes.size() + 6);  // a trailing partial record is ignored
  const auto names = ParseSpeakerNames(bytes.data(), bytes.size());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1].format, "[%s]");
  EXPECT_EQ(names[1].indent, 2);
  EXPECT_EQ(names[1].attribute, 0x112233);
  EXPECT_EQ(FormatSpeakerName(names[1], "Aki"), "[Aki]");
  // The result points into the vector and holds only as long as the vector is unchanged.
  EXPECT_EQ(FindSpeakerNameIn(names, "Aki"), &names[1]);  // the earlier of two
  EXPECT_EQ(FindSpeakerNameIn(names, "*"), &names[0]);    // the default is never compared
  EXPECT_EQ(FindSpeakerNameIn(names, "Ren"), &names[0]);
  EXPECT_EQ(FindSpeakerNameIn(names, nullptr), &names[0]);

  // 150 bytes hold two records.
  EXPECT_EQ(ParseSpeakerNames(bytes.data(), 150).size(), 2u);
  // Too short for one record: the default table.
  const auto fallback = ParseSpeakerNames(bytes.data(), 71);
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fallback[0].name, "*");
  EXPECT_EQ(fallback[0].format, "%s");
  EXPECT_EQ(fallback[0].attribute, -1);
}

TEST(SpeakerNames, FormatsOtherThanOneTextAreReplaced) {
  struct row_t {
    const char* format;
    bool usable;
  };
  // A usable format takes exactly one text; "%%" is a literal percent sign and does not count.
  // "%s%" fails for the lone percent at its end.
  const row_t rows[] = {{"%s", true},    {"[%s] %%", true}, {"%s%s", false}, {"%d", false},
                        {"%n%s", false}, {"plain", false},  {"%s%", false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(IsSingleTextFormat(row.format), row.usable);
    const auto bytes = record("x", row.format, 0, 0);
    EXPECT_EQ(ParseSpeakerNames(bytes.data(), bytes.size())[0].format, row.usable ? row.format : "%s");
  }
}

TEST(SpeakerNames, FieldsWithoutTheirEndAreCut) {
  std::vector<uint8_t> bytes(L::kSize, 'A');  // no terminator in either text field
  const auto names = ParseSpeakerNames(bytes.data(), bytes.size());
  // The 32nd byte is kept for the terminator, which leaves 31. The format, cut the same way,
  // contains no "%s" and is replaced.
  EXPECT_EQ(names[0].name, std::string(31, 'A'));
  EXPECT_EQ(names[0].format, "%s");
  // A shown name never passes 255 bytes.
  EXPECT_EQ(FormatSpeakerName({"n", "%s", 0, -1}, std::string(400, 'b')).size(), 255u);
}

}  // namespace
