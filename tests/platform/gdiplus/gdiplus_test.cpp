// The GDI+ and GDI font layer over FreeType and fontconfig: face mapping,
// measuring, coverage in the green channel, metrics and enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdiplus/backend/font_engine.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus_test {

// CP932 face names.
const char kMsGothic[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
const char kMsPGothic[] = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
const char kMsMincho[] = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
const char kMeiryo[] = "\x83\x81\x83\x43\x83\x8a\x83\x49";
const char kBizUdGothic[] = "BIZ UD\x83\x53\x83\x56\x83\x62\x83\x4e";

// The copy stops at 31 bytes, and the zeroed structure supplies the terminator for a longer name.
// An empty face is meaningful to the enumeration tests, which use it to ask for all families.
LOGFONTA log_font(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE charset = SHIFTJIS_CHARSET) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// Starts GDI+ for each test and provides a graphics object for measuring, made without a window,
// and a string format. Tests get fonts from font() and sizes from measure(); the fixture owns
// those fonts. Since the format is new for each test, a test may change its ranges freely.
class GdiPlusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    ASSERT_EQ(GdipCreateFromHWND(nullptr, &measure_), Ok);
    ASSERT_EQ(GdipCreateStringFormat(0, 0x400, &format_), Ok);
    // First character, length one: the range tests measure just the first character of their text.
    const CharacterRange range{0, 1};
    ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, 1, &range), Ok);
  }
  // Everything made through GDI+ is released before the shutdown that ends its use.
  void TearDown() override {
    for (GpFont* font : fonts_) GdipDeleteFont(font);
    GdipDeleteStringFormat(format_);
    GdipDeleteGraphics(measure_);
    GdiplusShutdown(token_);
  }
  // Returns null after a recorded failure, so callers assert on the result before using it. The
  // font is deleted in TearDown, not by the caller.
  GpFont* font(const char* face, LONG height, LONG weight = FW_NORMAL) {
    const LOGFONTA lf = log_font(face, height, weight);
    GpFont* made = nullptr;
    EXPECT_EQ(GdipCreateFontFromLogfontA(nullptr, &lf, &made), Ok);
    if (made) fonts_.push_back(made);
    return made;
  }
  // The length of -1 means the text ends at its terminator. The layout is far larger than any text
  // measured here, so lines break only where the text has a line break.
  RectF measure(GpFont* f, const wchar_t* text) {
    const RectF layout{0, 0, 1000, 1000};
    RectF box{};
    EXPECT_EQ(GdipMeasureString(measure_, text, -1, f, &layout, format_, &box, nullptr, nullptr), Ok);
    return box;
  }

  ULONG_PTR token_ = 0;
  GpGraphics* measure_ = nullptr;
  GpStringFormat* format_ = nullptr;
  std::vector<GpFont*> fonts_;
};

// A refused start must leave the library unstarted, which the failing brush shows; the same call
// succeeds after a proper start. This holds only if no other start is still open, so each test has
// to shut down what it started.
TEST(GdiplusStartupTest, VersionAndInitialisationAreChecked) {
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  input.GdiplusVersion = 2;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
  GpBrush* brush = nullptr;
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), GdiplusNotInitialized);
  input.GdiplusVersion = 1;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), Ok);
  GdipDeleteBrush(brush);
  GdiplusShutdown(token);
}

TEST(FontEngineTest, GameFacesMapToFixedAndProportionalJapaneseFaces) {
  // The extension is part of the match on purpose: "ipag.ttf" does not occur in "ipagp.ttf", so
  // the fixed and proportional faces cannot be mistaken for each other.
  struct row_t {
    const char* face;
    const char* file_part;
  } rows[] = {{kMsGothic, "ipag.ttf"}, {kBizUdGothic, "ipag.ttf"},
              {kMsMincho, "ipam.ttf"}, {kMsPGothic, "ipagp.ttf"},
              {kMeiryo, "ipagp.ttf"},  {"\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9", "ipamp.ttf"}};
  for (const row_t& row : rows) {
    // Debian installs the faces behind alternatives links.
    const std::string file =
        std::filesystem::canonical(platform::gdiplus::resolved_file(log_font(row.face, -20))).string();
    EXPECT_NE(file.find(row.file_part), std::string::npos) << file;
  }
  // A Latin face resolves to some installed face.
  EXPECT_FALSE(platform::gdiplus::resolved_file(log_font("Arial", -20, FW_NORMAL, ANSI_CHARSET)).empty());
}

TEST_F(GdiPlusTest, FontFromLogFontIsInWorldUnitsWithTheCharacterHeight) {
  GpFont* f = font(kMsGothic, -20);
  ASSERT_NE(f, nullptr);
  // Begins as a different unit, so the check below proves that the call stored its answer.
  Unit unit = UnitPixel;
  REAL size = 0, height = 0;
  EXPECT_EQ(GdipGetFontUnit(f, &unit), Ok);
  EXPECT_EQ(unit, UnitWorld);
  EXPECT_EQ(GdipGetFontSize(f, &size), Ok);
  EXPECT_FLOAT_EQ(size, 20.0f);
  EXPECT_EQ(GdipGetFontHeight(f, measure_, &height), Ok);
  // The font height is a line height, so it may exceed the 20-unit character height, but by less
  // than half.
  EXPECT_GE(height, 20.0f);
  EXPECT_LT(height, 30.0f);
}

// One sixth of 24 is 4, on both sides 8. The padding is added once per string, not per character:
// "A" gives 12 + 8 = 20 and "AA" gives 24 + 8 = 32.
TEST_F(GdiPlusTest, MeasuredWidthsCarryOneSixthEmPaddingOnBothSides) {
  GpFont* f = font(kMsGothic, -24);
  ASSERT_NE(f, nullptr);
  // The fixed-pitch face: full-width characters one em, ASCII half an em.
  EXPECT_NEAR(measure(f, L"\u3042").Width, 24.0f + 8.0f, 0.6f);
  EXPECT_NEAR(measure(f, L"A").Width, 12.0f + 8.0f, 0.6f);
  EXPECT_NEAR(measure(f, L"AA").Width, 24.0f + 8.0f, 0.6f);
  // Trailing white space is not measured.
  EXPECT_NEAR(measure(f, L"A ").Width, measure(f, L"A").Width, 0.01f);
  // Two lines are twice as tall.
  EXPECT_NEAR(measure(f, L"A\nB").Height, 2.0f * measure(f, L"A").Height, 0.01f);
}

TEST_F(GdiPlusTest, CharacterRangeRegionStartsAfterThePadding) {
  GpFont* f = font(kMsGothic, -24);
  ASSERT_NE(f, nullptr);
  GpRegion* region = nullptr;
  ASSERT_EQ(GdipCreateRegion(&region), Ok);
  const RectF layout{10, 5, 1000, 1000};
  const WCHAR text[] = L"W";
  // Here the length is given explicitly, and the count of regions has to match the single range
  // set on the format.
  ASSERT_EQ(GdipMeasureCharacterRanges(measure_, text, 1, f, &layout, format_, 1, &region), Ok);
  BOOL empty = TRUE;
  EXPECT_EQ(GdipIsEmptyRegion(region, measure_, &empty), Ok);
  EXPECT_FALSE(empty);
  Rect bounds{};
  EXPECT_EQ(GdipGetRegionBoundsI(region, measure_, &bounds), Ok);
  EXPECT_EQ(bounds.X, 14);  // 10 + floor(24 / 6)
  EXPECT_EQ(bounds.Y, 5);
  // Half an em for a Latin letter in the fixed-pitch face; unlike the measured string width, the
  // region leaves the padding out.
  EXPECT_EQ(bounds.Width, 12);
  // A lone space is trailing white space: an empty region.
  const WCHAR space[] = L" ";
  // The region still holds the previous result, so finding it empty shows that the call replaces
  // the contents and does not add to them.
  ASSERT_EQ(GdipMeasureCharacterRanges(measure_, space, 1, f, &layout, format_, 1, &region), Ok);
  EXPECT_EQ(GdipIsEmptyRegion(region, measure_, &empty), Ok);
  EXPECT_TRUE(empty);
  // A range past the text is refused.
  const CharacterRange past{1, 1};
  // Starts at index 1, the end of a one-character text. Setting the range succeeds, as no text is
  // known yet; only measuring can refuse it.
  ASSERT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format_, 1, &past), Ok);
  EXPECT_EQ(GdipMeasureCharacterRanges(measure_, text, 1, f, &layout, format_, 1, &region), InvalidParameter);
  GdipDeleteRegion(region);
}

TEST_F(GdiPlusTest, ProportionalFaceHasNarrowerLatinThanFixedFace) {
  GpFont* fixed = font(kMsGothic, -24);
  GpFont* proportional = font(kMsPGothic, -24);
  ASSERT_TRUE(fixed && proportional);
  // The padding depends only on the size, which is equal here, so the difference comes from the
  // advances.
  EXPECT_LT(measure(proportional, L"i").Width, measure(fixed, L"i").Width);
}

// The extremes start out of reach, so the first lit pixel sets all four; with no ink the minimum
// stays above the maximum. The levels are the distinct non-zero green values, in order of
// appearance.
struct ink_t {
  int pixels = 0;
  int min_x = 1 << 20, min_y = 1 << 20, max_x = -1, max_y = -1;
  std::vector<int> levels;
};

// Draws one character white on black and reads the green channel back.
ink_t draw_and_read(GpFont* f, TextRenderingHint hint, const wchar_t* text, GpStringFormat* format) {
  // Only EXPECT checks are used in here, because the ASSERT forms can return only from a function
  // without a result.
  ink_t ink;
  GpBitmap* bitmap = nullptr;
  // With no stride and no pixel memory passed in, the bitmap allocates its own.
  EXPECT_EQ(GdipCreateBitmapFromScan0(64, 64, 0, PixelFormat16bppRGB565, nullptr, &bitmap), Ok);
  GpGraphics* graphics = nullptr;
  EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  GpBrush *white = nullptr, *black = nullptr;
  GdipCreateSolidFill(0xFFFFFFFF, &white);
  GdipCreateSolidFill(0xFF000000, &black);
  EXPECT_EQ(GdipSetTextRenderingHint(graphics, hint), Ok);
  EXPECT_EQ(GdipGraphicsClear(graphics, 0xFFFFFFFF), Ok);
  // Has to cover the whole bitmap: a pixel left white by the clear above would be counted as ink.
  EXPECT_EQ(GdipFillRectangleI(graphics, black, 0, 0, 64, 64), Ok);
  const RectF layout{0, 0, 64, 64};
  EXPECT_EQ(GdipDrawString(graphics, text, -1, f, &layout, format, white), Ok);
  const Rect all{0, 0, 64, 64};
  BitmapData data{};
  EXPECT_EQ(GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat16bppRGB565, &data), Ok);
  // Drawing into a locked bitmap is refused.
  EXPECT_EQ(GdipDrawString(graphics, text, -1, f, &layout, format, white), ObjectBusy);
  for (int y = 0; y < 64; ++y) {
    const auto* row =
        reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < 64; ++x) {
      // In RGB565 green takes bits 5 to 10 and runs to 63, red the top five bits and runs to 31.
      const int g = (row[x] >> 5) & 63;
      const int r = row[x] >> 11;
      // Red has half the range of green, so it is doubled: full white gives 62 against 63, and the
      // tolerance of 2 absorbs the lost bit.
      EXPECT_LE(std::abs(r * 2 - g), 2) << "white text keeps its channels in step";
      if (g == 0) continue;
      ++ink.pixels;
      ink.min_x = std::min(ink.min_x, x), ink.max_x = std::max(ink.max_x, x);
      ink.min_y = std::min(ink.min_y, y), ink.max_y = std::max(ink.max_y, y);
      if (std::find(ink.levels.begin(), ink.levels.end(), g) == ink.levels.end()) ink.levels.push_back(g);
    }
  }
  // The pixels are read in place, so the lock ends only after the loop, and before the graphics
  // and the bitmap are released.
  GdipBitmapUnlockBits(bitmap, &data);
  GdipDeleteBrush(white);
  GdipDeleteBrush(black);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  return ink;
}

TEST_F(GdiPlusTest, DrawnGlyphCoverageLiesInsideItsCell) {
  GpFont* f = font(kMsGothic, -32);
  ASSERT_NE(f, nullptr);
  const ink_t ink = draw_and_read(f, TextRenderingHintAntiAlias, L"\u6f22", format_);  // a kanji
  EXPECT_GT(ink.pixels, 100);
  // Pen starts 1/6 em in; the glyph stays within its em box and the cell.
  EXPECT_GE(ink.min_x, 4);
  // The em is 32 pixels, so the pen starts at 5.33. The bound is 5 + 32 + 1 = 38, one pixel of
  // slack on the right, as the lower bound of 4 allows on the left.
  EXPECT_LE(ink.max_x, 5 + 32 + 1);
  EXPECT_LE(ink.max_y, 34);
  EXPECT_GT(ink.levels.size(), 4u) << "antialiased edges have intermediate coverage";
}

TEST_F(GdiPlusTest, SingleBitHintGivesOnlyFullCoverage) {
  GpFont* f = font(kMsGothic, -32);
  ASSERT_NE(f, nullptr);
  const ink_t ink = draw_and_read(f, TextRenderingHintSingleBitPerPixelGridFit, L"A", format_);
  EXPECT_GT(ink.pixels, 20);
  // A single level means no partly covered pixel exists, and 63 is full green.
  ASSERT_EQ(ink.levels.size(), 1u);
  EXPECT_EQ(ink.levels[0], 63);
}

TEST_F(GdiPlusTest, CharactersTheFaceLacksComeFromAFallbackFace) {
  GpFont* f = font(kMsGothic, -32);
  ASSERT_NE(f, nullptr);
  // U+2603 (snowman) is not in the IPA faces.
  const ink_t ink = draw_and_read(f, TextRenderingHintAntiAlias, L"\u2603", format_);
  // Any ink will do, since which face supplies the character depends on the fonts installed.
  EXPECT_GT(ink.pixels, 0);
}

TEST_F(GdiPlusTest, BitmapLockChecksItsArea) {
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(10, 10, 0, PixelFormat16bppRGB565, nullptr, &bitmap), Ok);
  BitmapData data{};
  // Starts inside but ends at 15, past the 10-pixel edge; such an area is refused, not cut down.
  const Rect outside{5, 5, 10, 10};
  EXPECT_EQ(GdipBitmapLockBits(bitmap, &outside, ImageLockModeRead, PixelFormat16bppRGB565, &data),
            InvalidParameter);
  const Rect inside{2, 3, 4, 4};
  ASSERT_EQ(GdipBitmapLockBits(bitmap, &inside, ImageLockModeRead, PixelFormat16bppRGB565, &data), Ok);
  EXPECT_EQ(data.Width, 4u);
  // The stride is that of the whole bitmap, 10 pixels of 2 bytes, not the 8 bytes of the locked
  // width. Readers must step by it from row to row.
  EXPECT_EQ(data.Stride, 20);
  // One lock at a time: a second is refused even for the same area, and so is an unlock without a
  // lock.
  EXPECT_EQ(GdipBitmapLockBits(bitmap, &inside, ImageLockModeRead, PixelFormat16bppRGB565, &data),
            WrongState);
  EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
  EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), WrongState);
  GdipDisposeImage(bitmap);
  GpBitmap* odd = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(0, 10, 0, PixelFormat16bppRGB565, nullptr, &odd), InvalidParameter);
}

// TMPF_FIXED_PITCH is named backwards in the Windows interface: the bit is set for variable pitch.
// The comparison with row.variable is therefore right as it stands.
TEST(GdiTest, TextMetricsTellFixedFromVariablePitch) {
  struct row_t {
    const char* face;
    bool variable;
  } rows[] = {{kMsGothic, false}, {kMsPGothic, true}, {kMeiryo, true}};
  for (const row_t& row : rows) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const LOGFONTA lf = log_font(row.face, -20);
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    // A fresh context here answers null, as no font has been selected into it yet.
    EXPECT_EQ(previous, nullptr);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0, row.variable);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);

    // A call without a buffer returns the size needed. It exceeds the structure because the name
    // strings are stored behind it.
    const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRICA));
    // Words, not bytes, so that the structure is aligned; the division rounds up, so 5 bytes would
    // take 2 words.
    std::vector<uint32_t> buffer((size + 3) / 4);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    EXPECT_EQ(GetOutlineTextMetricsA(dc, sizeof(OUTLINETEXTMETRICA) - 1, otm), size)
        << "too small: size only";
    ASSERT_EQ(GetOutlineTextMetricsA(dc, size, otm), size);
    EXPECT_EQ(otm->otmTextMetrics.tmAscent, tm.tmAscent);
    // otmpFaceName is an offset in bytes from the start of the structure. The name is the one
    // asked for, not that of the installed face it maps to.
    EXPECT_STREQ(reinterpret_cast<const char*>(otm) + otm->otmpFaceName, row.face);
    EXPECT_EQ(SelectObject(dc, font), font);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
  }
}

TEST(GdiTest, ForeignOrDeletedHandlesAreRefused) {
  // A context another layer made (painting) has no font of ours selected.
  HDC foreign = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1000));
  const LOGFONTA lf = log_font(kMsGothic, -20);
  HFONT font = CreateFontIndirectA(&lf);
  EXPECT_EQ(SelectObject(foreign, font), nullptr);
  // 0 is a refusal, against the 1 that a context of this layer gets at the end of the test.
  EXPECT_EQ(ReleaseDC(nullptr, foreign), 0);
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(foreign, &tm)) << "the default font answers";

  // Deleting a selected font deselects it; a second delete is refused.
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
  // The context stays usable after its font is gone, as metrics can still be read from it.
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(GdiTest, BoldFaceIsWiderThanRegular) {
  HDC dc = GetDC(nullptr);
  const LOGFONTA regular = log_font(kMsPGothic, -30, FW_NORMAL);
  const LOGFONTA bold = log_font(kMsPGothic, -30, FW_BOLD);
  platform::gdiplus::sized_font_t r, b;
  ASSERT_TRUE(platform::gdiplus::make_sized_font(regular, &r));
  ASSERT_TRUE(platform::gdiplus::make_sized_font(bold, &b));
  // The advances are read from the font engine directly, so the comparison holds without drawing
  // or padding.
  EXPECT_GT(platform::gdiplus::glyph_advance(b, U'H', false),
            platform::gdiplus::glyph_advance(r, U'H', false));
  ReleaseDC(nullptr, dc);
}

// Names are kept as they come, duplicates included, so the size also tells how many calls were
// made.
struct found_t {
  std::vector<std::string> names;
};
// The walk has no state of its own for the caller, so the collecting object travels in the LPARAM.
// A non-zero result asks for the next face.
int collect(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM user) {
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  reinterpret_cast<found_t*>(user)->names.emplace_back(lf->lfFaceName);
  return 1;
}

TEST(GdiTest, EnumerationReportsOnlyInstalledFamilies) {
  HDC dc = GetDC(nullptr);
  found_t found;
  LOGFONTA lf = log_font("IPAGothic", 0, 0, DEFAULT_CHARSET);
  // The enumeration returns the last callback's result, 1 from collect; the stopping callback
  // further down makes it 0.
  EXPECT_EQ(EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0), 1);
  ASSERT_EQ(found.names.size(), 1u);
  EXPECT_EQ(found.names[0], "IPAGothic");

  // The game's name of a face that is not installed here is not reported,
  // although drawing with it maps to an installed face.
  found.names.clear();
  lf = log_font(kBizUdGothic, 0, 0, DEFAULT_CHARSET);
  EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0);
  EXPECT_TRUE(found.names.empty());

  // Every Japanese family, once each; a callback returning 0 stops the walk.
  found.names.clear();
  // An empty face asks for the families of the character set, so the Japanese one must be found,
  // and DejaVu Sans, which does not serve that set, must not.
  lf = log_font("", 0, 0, SHIFTJIS_CHARSET);
  EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0);
  EXPECT_NE(std::find(found.names.begin(), found.names.end(), "IPAPGothic"), found.names.end());
  EXPECT_EQ(std::find(found.names.begin(), found.names.end(), "DejaVu Sans"), found.names.end());
  int calls = 0;
  // Captures nothing, so it converts to the plain function pointer the call takes; the counter is
  // reached through the LPARAM instead.
  auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM user) {
    ++*reinterpret_cast<int*>(user);
    return 0;
  };
  EXPECT_EQ(EnumFontFamiliesExA(dc, &lf, stop, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  ReleaseDC(nullptr, dc);
}

// What one enumeration reported: face, charset and cell height of each call.
struct reported_t {
  // One string per call, parts joined by "|", such as "IPAGothic|128|" followed by the height, so
  // whole reports compare as plain vectors.
  std::vector<std::string> rows;
};
int note_row(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD, LPARAM user) {
  reinterpret_cast<reported_t*>(user)->rows.push_back(std::string(lf->lfFaceName) + "|" +
                                                      std::to_string(lf->lfCharSet) + "|" +
                                                      std::to_string(tm->tmHeight));
  return 1;
}

// A named enumeration looks its family up alone; it reports exactly what the
// walk of every family reports under that name, letter case and blanks
// included (fontconfig's own listing ignores both).
TEST(GdiTest, NamedEnumerationEqualsTheFullWalkFilteredByName) {
  HDC dc = GetDC(nullptr);
  const std::string ipa_gothic_japanese = "IPA\x83\x53\x83\x56\x83\x62\x83\x4e";  // IPAゴシック
  // The last column guards against a hollow success: if both enumerations returned nothing they
  // would be equal. The counts depend on the IPA and DejaVu fonts being installed.
  const struct {
    std::string face;
    BYTE charset;
    size_t expected;
  } cases[] = {
      {"IPAGothic", DEFAULT_CHARSET, 1},
      {"IPAGothic", SHIFTJIS_CHARSET, 1},
      {ipa_gothic_japanese, DEFAULT_CHARSET, 1},
      {"ipagothic", DEFAULT_CHARSET, 0},
      {"IPA Gothic", DEFAULT_CHARSET, 0},
      {"DejaVu Sans", DEFAULT_CHARSET, 1},
      {"DejaVu Sans", SHIFTJIS_CHARSET, 0},
      {kBizUdGothic, DEFAULT_CHARSET, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face + " charset " + std::to_string(c.charset));
    LOGFONTA lf = log_font(c.face.c_str(), 0, 0, c.charset);
    reported_t named;
    EnumFontFamiliesExA(dc, &lf, note_row, reinterpret_cast<LPARAM>(&named), 0);
    lf = log_font("", 0, 0, c.charset);
    reported_t all;
    EnumFontFamiliesExA(dc, &lf, note_row, reinterpret_cast<LPARAM>(&all), 0);
    // The separator belongs to the prefix compared, so "DejaVu Sans" does not also take the rows
    // of "DejaVu Sans Mono". Order counts too, as the vectors are compared element by element.
    std::vector<std::string> filtered;
    for (const std::string& row : all.rows)
      if (row.compare(0, c.face.size() + 1, c.face + "|") == 0) filtered.push_back(row);
    EXPECT_EQ(named.rows, filtered);
    EXPECT_EQ(named.rows.size(), c.expected);
  }
  ReleaseDC(nullptr, dc);
}

}  // namespace
