// The font rules that need no device: description normalising, contrast,
// colour-code arithmetic, the markup reader, stripping and the coverage
// conversion into page texels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/d3d_font_detail.h"
#include "framework/graphics/font/font_presets.h"

namespace d3d_font_markup_test {

using namespace d3d_font_detail;

// Each row runs NormaliseDesc once. A zero width becomes half the height but at least 1, so height
// 1 gives 1 / 2 = 0 and then 1, while a given width such as 7 stays. A negative height comes out
// positive, and qualities 0 and 5 come out as 4 while 3 is kept.
TEST(D3DFontDescTest, NormalisingHeightWidthQualityAndPageSize) {
  struct row_t {
    LONG height, width;
    BYTE quality;
    int32_t style, page;
    LONG want_height, want_width;
    BYTE want_quality;
    int32_t want_page;
  } rows[] = {
      {-20, 0, 0, 0, 0, 20, 10, 4, 256},   {-20, 0, 0, 1, 0, 20, 10, 4, 512},
      {20, 0, 3, 2, 0, 20, 10, 3, 512},    {100, 0, 4, 3, 0, 100, 50, 4, 2048},
      {100, 0, 4, 0, 0, 100, 50, 4, 1280}, {1, 0, 5, 0, 0, 1, 1, 4, 256},
      {300, 7, 4, 0, 0, 300, 7, 4, 2048},   // eight pages of 256 at most
      {12, 0, 4, 0, 1024, 12, 6, 4, 1024},  // a given page size stays
  };
  for (const row_t& row : rows) {
    D3DFontDesc desc{};
    desc.log_font.lfHeight = row.height;
    desc.log_font.lfWidth = row.width;
    desc.log_font.lfQuality = row.quality;
    // Bits above the low two are mixed into the style, so the call has to split them: the style
    // must come back as the row gave it and the rest must land in flags, which start at 0.
    desc.style = row.style | 0x2000100;
    uint32_t flags = 0;
    int32_t page = row.page;
    NormaliseDesc(&desc, &flags, &page);
    EXPECT_EQ(desc.log_font.lfHeight, row.want_height) << row.height;
    EXPECT_EQ(desc.log_font.lfWidth, row.want_width) << row.height;
    EXPECT_EQ(desc.log_font.lfQuality, row.want_quality) << row.height;
    EXPECT_EQ(page, row.want_page) << row.height << " style " << row.style;
    EXPECT_EQ(desc.style, row.style);
    EXPECT_EQ(flags, 0x2000100u);
  }
}

// Heights 1 and 5 give the same 168, so the value levels off for small fonts. From there it falls
// to 102 at height 29 and drops straight to 0 at 30. Weight 599 still counts as normal and 700 as
// bold; the rows leave the exact border between them open.
TEST(D3DFontDescTest, ContrastFallsWithHeightAndVanishesForBoldOrSingleBit) {
  struct row_t {
    LONG height, weight;
    BYTE quality;
    int32_t contrast;
  } rows[] = {{5, 400, 4, 168}, {1, 400, 4, 168}, {20, 400, 4, 127}, {29, 400, 4, 102}, {30, 400, 4, 0},
              {40, 400, 4, 0},  {20, 700, 4, 0},  {20, 599, 4, 127}, {20, 400, 3, 0}};
  for (const row_t& row : rows) {
    LOGFONTA lf{};
    lf.lfHeight = row.height;
    lf.lfWeight = row.weight;
    lf.lfQuality = row.quality;
    EXPECT_EQ(ContrastFor(lf), row.contrast) << row.height << "/" << row.weight;
  }
}

TEST(D3DFontDescTest, LogFontEqualityComparesFaceAsText) {
  LOGFONTA a = MakeLogFont(400, 128, 4, "abc");
  LOGFONTA b = a;
  b.lfFaceName[10] = 'x';  // bytes after the terminator do not count
  EXPECT_TRUE(SameLogFont(a, b));
  // Descriptions that compare equal must hash alike, or a lookup by hash would miss an existing
  // entry; the stray byte must therefore stay out of the hash too.
  EXPECT_EQ(LogFontHash(a), LogFontHash(b));
  b.lfItalic = 1;
  EXPECT_FALSE(SameLogFont(a, b));
  // Copying a again clears both the italic flag and the stray byte, which leaves the face name as
  // the only difference.
  b = a;
  b.lfFaceName[2] = 'd';
  EXPECT_FALSE(SameLogFont(a, b));
  EXPECT_NE(LogFontHash(a), LogFontHash(b));
}

// The alpha of a code scales the default alpha instead of replacing it: 0x40 is about a quarter of
// 0xFF, so 0x80 becomes 0x20, and 0xFF leaves 0x80. A value of 0 gives the default colour and not
// black, even when the code was not empty.
TEST(D3DFontColorTest, ColourCodesTakeTheDefaultAlpha) {
  struct row_t {
    uint32_t value;
    bool empty;
    uint32_t flags;
    D3DCOLOR want;
  } rows[] = {
      {0xFF0000, false, 0, 0x80FF0000},    // no alpha given
      {0x00FF0000, false, 0, 0x80FF0000},  // eight digits with alpha 0 read as six
      {0x40FF0000, false, 0, 0x20FF0000}, {0xFFFF0000, false, 0, 0x80FF0000},
      {0, true, 0, 0x80FFFFFF},  // "[]"
      {0, false, 0, 0x80FFFFFF},          {0x00FF00, false, kD3DFontIgnoreColors, 0x80FFFFFF},
  };
  for (const row_t& row : rows)
    EXPECT_EQ(ColorFromCode(row.value, row.empty, 0x80FFFFFF, row.flags), row.want) << std::hex << row.value;
}

TEST(D3DFontColorTest, IconColourIsWhiteOrTheGreyOfTheText) {
  EXPECT_EQ(IconColor(0x80123456, 0), 0x80FFFFFFu);
  // (max + min) / 2 of 0x12, 0x34, 0x56 = (0x56 + 0x12) / 2 = 0x34.
  EXPECT_EQ(IconColor(0x80123456, kD3DFontGreyIcons), 0x80343434u);
  // (0xFF + 0) / 2 is 127 in whole numbers, hence 0x7F; the alpha of the text passes through
  // unchanged.
  EXPECT_EQ(IconColor(0xFFFF0000, kD3DFontGreyIcons), 0xFF7F7F7Fu);
}

// 21 is the last status with a name. 22 and -1 step over either end of the range, so a lookup has
// to check both bounds before it picks a name.
TEST(D3DFontStatusTest, StatusNames) {
  EXPECT_STREQ(GdiplusStatusName(0), "Ok");
  EXPECT_STREQ(GdiplusStatusName(14), "Font Family Not Found");
  EXPECT_STREQ(GdiplusStatusName(18), "Gdiplus Not Initialized");
  EXPECT_STREQ(GdiplusStatusName(21), "Profile Not Found");
  EXPECT_STREQ(GdiplusStatusName(22), "Unknown Status");
  EXPECT_STREQ(GdiplusStatusName(-1), "Unknown Status");
}

// Tokens of a text as a compact description; with `plain_first` each plain
// character is taken by next_plain() as the draw loop takes it, the rest by
// next(), which must describe the text alike.
std::string tokens(const std::string& text, bool tags, bool plain_first = false) {
  markup_reader_t reader(text.data(), text.data() + text.size(), tags);
  std::string out;
  char buffer[64];
  for (;;) {
    // The start is kept so that the length next_plain() reports can be checked against how far the
    // reader really moved.
    const char* at = reader.position();
    uint32_t value = 0;
    int32_t length = 0;
    // When next_plain() refuses, the reader must still stand where it was, because next() then
    // reads the same characters.
    if (plain_first && reader.next_plain(&value, &length)) {
      snprintf(buffer, sizeof(buffer), "%X.", value);
      out += buffer;
      // No wanted text contains this marker, so a wrong length makes the comparison in the test
      // fail.
      if (reader.position() != at + length) out += "(length?)";
      continue;
    }
    const markup_token_t t = reader.next();
    if (t.kind == markup_token_t::end) break;
    switch (t.kind) {
      case markup_token_t::line_break:
        out += "/";
        break;
      case markup_token_t::color:
        // The "e" tells an empty code from a written zero: "[]" becomes "[0e]" where "[0]" would
        // become "[0]".
        snprintf(buffer, sizeof(buffer), "[%X%s]", t.value, t.empty ? "e" : "");
        out += buffer;
        break;
      case markup_token_t::icon:
        snprintf(buffer, sizeof(buffer), "{%X}", t.value);
        out += buffer;
        break;
      case markup_token_t::tag:
        // The token holds its angle in radians. Dividing by pi / 180 gives degrees again, and
        // printing without decimals hides the float rounding.
        snprintf(buffer, sizeof(buffer), "<%s%.0f:%g,%g>", t.empty ? "e" : "", t.angle / 0.017453292f,
                 t.shift_x, t.shift_y);
        out += buffer;
        break;
      case markup_token_t::glyph:
        snprintf(buffer, sizeof(buffer), "%X.", t.value);
        out += buffer;
        break;
      default:
        break;
    }
  }
  return out;
}

// A double-byte glyph keeps its lead byte in the low half: 0x82 0xA0 reads as A082. Letters past F
// are not refused in a colour code: z counts 35, so "zz" is 35 * 16 + 35 = 595 = 0x253. A carriage
// return with a line feed is one break, either alone is one as well, and a zero byte inside the
// range is skipped.
TEST(D3DFontMarkupTest, ReaderTokens) {
  struct row_t {
    std::string text;
    bool tags;
    std::string want;
  } rows[] = {
      {"A\r\nB\rC\nD", false, "41./42./43./44."},
      {"[ff00ff]A[]B", false, "[FF00FF]41.[0e]42."},
      {"[zz]A", false, "[253]41."},        // a letter counts as its position plus 10
      {"[12 A", false, "[12]41."},         // another character ends the code and is dropped
      {"[12\x82\xa0]", false, "[12]5D."},  // also a double-byte one; "]" is then a glyph
      {"[12", false, "[12]"},              // cut short by the end
      {"{1F}x", false, "{1F}78."},
      {"\\[A", false, "5B.41."},
      {"\\\\", false, "5C."},
      {"<90>", false, "3C.39.30.3E."},
      {"<90:50>A<>B", true, "<90:0,50>41.<e0:0,0>42."},
      {"<-45:10,-20>", true, "<-45:10,-20>"},
      {"<30junk>A", true, "<30:0,0>41."},
      {std::string("A\0B", 3), false, "41.42."},
      {"\x82\xa0\xb1", false, "A082.B1."},
      {"\x82", false, "82."},  // a lead byte at the end stands alone
      // A trail byte is never markup, nor a zero byte after a lead byte its end.
      {"\x81[A]", false, "5B81.41.5D."},
      {std::string("\x82\0A", 3), false, "82.41."},
      {"\x01"
       "A",
       false, "1.41."},
  };
  for (const row_t& row : rows) {
    EXPECT_EQ(tokens(row.text, row.tags), row.want) << row.text;
    // Taking plain characters through the fast path must give the very same tokens, otherwise
    // drawing could disagree with code that uses next() alone.
    EXPECT_EQ(tokens(row.text, row.tags, true), row.want) << row.text;
  }
}

// Transform tags are stripped without any flag, unlike in the reader, where they are markup only
// on request. An escaping backslash goes too, but the bracket it protects stays in the text.
TEST(D3DFontMarkupTest, StripMarkupKeepsTextAndLineBreaks) {
  struct row_t {
    std::string text, want;
  } rows[] = {
      {"[FF0000]Red[] and {1F}icon", "Red and icon"},
      {"A\r\nB\rC\nD", "A\r\nB\rC\nD"},
      {"<90:50>turned<>", "turned"},
      {"\\[not a code]", "[not a code]"},
      {"\x82\xa0[00FF00]\x82\xa2", "\x82\xa0\x82\xa2"},
      {"", ""},
  };
  for (const row_t& row : rows) {
    // Stripping only removes bytes, so the text length plus one for the terminator is enough. The
    // filling is not zero, so the terminator must come from StripMarkup itself.
    std::vector<char> out(row.text.size() + 1, '#');
    D3DFont::StripMarkup(out.data(), row.text.data(), row.text.data() + row.text.size());
    EXPECT_EQ(std::string(out.data()), row.want) << row.text;
  }
}

// Coverage is the six-bit green value g, which becomes the eight-bit alpha 4 * g + 3: 1 gives 7
// and 32 gives 131. Zero stays wholly zero. Narrow formats keep the top bits of that alpha, so 131
// is 8 in four bits, 2 in two and 1 in one, while 7 fades to alpha 0 but keeps its white.
TEST(D3DFontPageTest, CoverageBecomesWhiteTexelsWithAlpha) {
  // RGB565 pixels with green 0, 1, 32, 63 and a red-only pixel (no coverage).
  const uint16_t pixels[5] = {0, 1 << 5, 32 << 5, 63 << 5, 31 << 11};
  const uint8_t* source = reinterpret_cast<const uint8_t*>(pixels);
  struct row_t {
    D3DFORMAT format;
    uint32_t want[5];
  } rows[] = {
      {D3DFMT_A8, {0, 7, 131, 255, 0}},
      {D3DFMT_A4L4, {0, 0x0F, 0x8F, 0xFF, 0}},
      {D3DFMT_A8L8, {0, 0x07FF, 0x83FF, 0xFFFF, 0}},
      {D3DFMT_A4R4G4B4, {0, 0x0FFF, 0x8FFF, 0xFFFF, 0}},
      {D3DFMT_A8R8G8B8, {0, 0x07FFFFFF, 0x83FFFFFF, 0xFFFFFFFF, 0}},
      {D3DFMT_A2B10G10R10, {0, 0x3FFFFFFF, 0xBFFFFFFF, 0xFFFFFFFF, 0}},
      {D3DFMT_A1R5G5B5, {0, 0x7FFF, 0xFFFF, 0xFFFF, 0}},
  };
  for (const row_t& row : rows) {
    const int32_t bytes = PageTexelBytes(row.format);
    ASSERT_GT(bytes, 0);
    // Filled with 0xAA so that texels without coverage must be written as zero and not merely
    // skipped.
    std::vector<uint8_t> out(5 * bytes, 0xAA);
    // The source pitch is 5 pixels of 2 bytes, and the last argument, contrast 0, leaves the
    // coverage as it is.
    ConvertCoverage(source, 10, out.data(), 5 * bytes, 5, 1, row.format, 0);
    for (int i = 0; i < 5; ++i) {
      uint32_t texel = 0;
      // The bytes are joined low byte first, so one loop can compare texels of one, two or four
      // bytes.
      for (int b = 0; b < bytes; ++b) texel |= static_cast<uint32_t>(out[i * bytes + b]) << (8 * b);
      EXPECT_EQ(texel, row.want[i]) << "format " << row.format << " pixel " << i;
    }
  }
}

TEST(D3DFontPageTest, InkBoxHoldsTheTexelsWithAlphaOnly) {
  // A 4 x 3 page per format: texels with colour but no alpha bits at (0, 0)
  // and (3, 2), alpha at (1, 1) and (2, 1); the box asked for starts at (1, 0).
  struct row_t {
    D3DFORMAT format;
    // One value sets the colour bits with no alpha; the other holds at least the lowest alpha bit,
    // so the faintest possible ink must already count.
    uint32_t colour_only, with_alpha;
  } rows[] = {
      {D3DFMT_A8, 0, 0x01},
      {D3DFMT_A4L4, 0x0F, 0x1F},
      {D3DFMT_A8L8, 0x00FF, 0x01FF},
      {D3DFMT_A4R4G4B4, 0x0FFF, 0x1FFF},
      {D3DFMT_A1R5G5B5, 0x7FFF, 0x8000},
      {D3DFMT_A8R8G8B8, 0x00FFFFFF, 0x01000000},
      {D3DFMT_A2B10G10R10, 0x3FFFFFFF, 0x40000000},
  };
  for (const row_t& row : rows) {
    const int32_t bytes = PageTexelBytes(row.format);
    std::vector<uint8_t> page(static_cast<size_t>(4 * 3 * bytes), 0);
    auto put = [&](int x, int y, uint32_t texel) {
      for (int b = 0; b < bytes; ++b)
        page[static_cast<size_t>((y * 4 + x) * bytes + b)] = static_cast<uint8_t>(texel >> (8 * b));
    };
    put(0, 0, row.colour_only);
    // This texel lies inside the box asked for: if colour counted as ink, the result would stretch
    // to right 4 and bottom 3.
    put(3, 2, row.colour_only);
    put(1, 1, row.with_alpha);
    put(2, 1, row.with_alpha);
    const RECT ink = InkBox(page.data(), 4 * bytes, row.format, RECT{1, 0, 4, 3});
    // The result is in page coordinates, not relative to the box asked for, and its right and
    // bottom edges are exclusive: ink in columns 1 and 2 gives 1 to 3.
    EXPECT_EQ(ink.left, 1) << "format " << row.format;
    EXPECT_EQ(ink.top, 1) << "format " << row.format;
    EXPECT_EQ(ink.right, 3) << "format " << row.format;
    EXPECT_EQ(ink.bottom, 2) << "format " << row.format;
    // Colour without alpha is no ink: an empty box at the corner.
    const RECT none = InkBox(page.data(), 4 * bytes, row.format, RECT{3, 2, 4, 3});
    EXPECT_EQ(none.left, 3) << "format " << row.format;
    EXPECT_EQ(none.right, 3) << "format " << row.format;
    EXPECT_EQ(none.top, 2) << "format " << row.format;
    EXPECT_EQ(none.bottom, 2) << "format " << row.format;
  }
}

TEST(D3DFontPageTest, ContrastBoostsCoverageUpToFull) {
  const uint16_t pixels[3] = {10 << 5, 40 << 5, 63 << 5};
  uint8_t out[3];
  // Contrast works as a percentage on the six-bit coverage, before it is widened. Without the cap
  // 67 would become 67 * 4 + 3 = 271, which no longer fits in a byte and would wrap to a faint 15.
  ConvertCoverage(reinterpret_cast<const uint8_t*>(pixels), 6, out, 3, 3, 1, D3DFMT_A8, 168);
  EXPECT_EQ(out[0], 16 * 4 + 3);  // 10 * 168 / 100 = 16
  EXPECT_EQ(out[1], 255);         // 67 capped at 63
  EXPECT_EQ(out[2], 255);
}

}  // namespace d3d_font_markup_test
