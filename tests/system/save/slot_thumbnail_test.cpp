/*
 * Builds small bitmaps in memory and checks the 132-byte record that ties a thumbnail to its slot
 * and carries its text. InsertThumbnailRecord adds the record, ThumbnailRecordOffset finds it, and
 * ExtractThumbnailRecord checks it and gives back the plain bitmap. PlainLabelText, which strips
 * markup from labels, is tested on its own.
 */
#include "system/save/slot_thumbnail.h"

#include <gtest/gtest.h>

#include "plib/crc32.h"

namespace slot_thumbnail_test {

std::vector<uint8_t> bitmap(uint16_t bits, size_t pixels) {
  // A colour table takes four bytes an entry: at 8 bits 256 x 4 = 1024, so the pixels start at
  // 1078.
  const size_t palette = bits <= 8 ? (size_t{1} << bits) * 4 : 0;
  std::vector<uint8_t> b(54 + palette + pixels, 0x11);
  b[0] = 'B';
  b[1] = 'M';
  const uint32_t offset = static_cast<uint32_t>(54 + palette);
  for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  b[14] = 40;
  // Left at the 0x11 filling, these bytes would make biSize 0x11111128 instead of 40.
  b[15] = b[16] = b[17] = 0;
  b[28] = static_cast<uint8_t>(bits);
  b[29] = 0;
  return b;
}

TEST(SlotThumbnail, TheRecordGoesInAtThePixelsAndComesOutAgain) {
  for (uint16_t bits : {uint16_t(8), uint16_t(24), uint16_t(32)}) {
    const std::vector<uint8_t> plain = bitmap(bits, 12);
    const std::vector<uint8_t> file = InsertThumbnailRecord(plain, 7, true, "text");
    ASSERT_EQ(file.size(), plain.size() + 132);
    const int64_t at = ThumbnailRecordOffset(file);
    ASSERT_GE(at, 0);
    EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + 4), "DWSS");
    // The CRC fills the record's last four bytes, low byte first.
    EXPECT_EQ(Crc32(file.data() + at), uint32_t(file[at + 128]) | uint32_t(file[at + 129]) << 8 |
                                           uint32_t(file[at + 130]) << 16 | uint32_t(file[at + 131]) << 24);
    thumbnail_contents_t contents;
    ASSERT_TRUE(ExtractThumbnailRecord(file, 7, contents)) << bits;
    EXPECT_EQ(contents.bitmap, plain);
    EXPECT_EQ(contents.text, "text");
    EXPECT_TRUE(contents.small);
    EXPECT_FALSE(ExtractThumbnailRecord(file, 8, contents)) << "another slot's";
    std::vector<uint8_t> damaged = file;
    damaged[at + 40] ^= 1;
    EXPECT_FALSE(ExtractThumbnailRecord(damaged, 7, contents)) << "CRC";
  }
}

TEST(SlotThumbnail, OffsetsPastTheFileAreRefused) {
  std::vector<uint8_t> file = InsertThumbnailRecord(bitmap(24, 4), 1, false, "");
  thumbnail_contents_t contents;
  std::vector<uint8_t> big_info = file;
  big_info[17] = 0x7F;  // biSize far beyond the file
  EXPECT_FALSE(ExtractThumbnailRecord(big_info, 1, contents));
  EXPECT_EQ(ThumbnailRecordOffset(big_info), -1);
  std::vector<uint8_t> palette = file;
  // The file has 54 + 4 + 132 = 190 bytes, while an 8-bit table would put the pixels at 1078.
  palette[28] = 8;  // a colour table the file does not hold
  EXPECT_EQ(ThumbnailRecordOffset(palette), -1);
  EXPECT_FALSE(ExtractThumbnailRecord(std::span(file).first(54), 1, contents));
  // With no room for pixels, insertion reports failure by an empty result.
  EXPECT_TRUE(InsertThumbnailRecord(std::span(file).first(54), 1, false, "").empty());
}

TEST(SlotThumbnail, TheTextIsCutAtWholeCharacters) {
  std::string text(105, 'a');
  text += "\x82\xa0\x82\xa0";  // two double-byte characters: the first would end at 107
  const std::vector<uint8_t> file = InsertThumbnailRecord(bitmap(24, 4), 1, false, text);
  thumbnail_contents_t contents;
  ASSERT_TRUE(ExtractThumbnailRecord(file, 1, contents));
  // Keeping 106 bytes would leave the lead byte 0x82 without its trail byte.
  EXPECT_EQ(contents.text, std::string(105, 'a'));
}

// A brace pair keeps what precedes its slash and vanishes whole without one; left open, it still
// keeps its base. An open square bracket drops the rest.
TEST(PlainLabelText, RubyBracketsAndLineBreaksGo) {
  struct case_t {
    const char* in;
    const char* out;
  } cases[] = {
      {"{base/reading}x", "basex"},
      {"{gone}x", "x"},
      {"a{base/reading", "abase"},
      {"a{b", "ab"},
      {"a[code]b", "ab"},
      {"a[open", "a"},
      {"a\r\nb", "ab"},
      {"\x83[x", "\x83[x"},  // "[" as a trail byte is no code
      {"{\x95\x5c/x}", "\x95\x5c"},
  };
  for (const case_t& c : cases) EXPECT_EQ(PlainLabelText(c.in), c.out) << c.in;
}

}  // namespace
