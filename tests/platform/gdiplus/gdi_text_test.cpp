// Text measured and drawn by the GDI face into DIB sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdiplus/backend/font_engine.h"
#include "platform/gdiplus/gdi.h"

namespace gdi_text_test {

// Compares what the GDI text calls measure and draw with a reference built here from the font
// engine's own advances and glyph coverage. The fixture supplies a memory context with a 12-pixel
// font. A test that draws first calls select_bitmap, then reads the result straight from the DIB
// section's memory. The reference blends the same glyphs into a plain vector, so drawing can be
// compared pixel by pixel. The last test needs no context and checks which bitmap descriptions are
// accepted.
const char kUiGothic[] = "MS UI Gothic";

// A negative height asks for the character height, a positive one for the cell height, so -12
// means a 12-pixel em. The character set stays 0, which is ANSI_CHARSET.
LOGFONTA ui_font(LONG height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, kUiGothic);
  return lf;
}

// The sign of the height picks the row order: negative is top-down, positive bottom-up. The
// default depth and compression are those the last test expects to be accepted.
BITMAPINFO dib_info(LONG width, LONG height, WORD bits = 32, DWORD compression = BI_RGB) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits;
  info.bmiHeader.biCompression = compression;
  return info;
}

// A memory context with a font and a DIB section selected, freed at the end.
class GdiTextTest : public ::testing::Test {
 protected:
  // No bitmap is selected here, and the test of refused drawing relies on that for its first call.
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    const LOGFONTA lf = ui_font(-12);
    font_ = CreateFontIndirectA(&lf);
    ASSERT_NE(font_, nullptr);
    SelectObject(dc_, font_);
  }
  // The context must go first: a bitmap still selected into one cannot be deleted, and the check
  // on DeleteObject would fail.
  void TearDown() override {
    DeleteDC(dc_);
    if (bitmap_) {
      EXPECT_TRUE(DeleteObject(bitmap_));
    }
    DeleteObject(font_);
  }
  // Overwrites bitmap_, so a caller that already has one must delete it first. The returned
  // pointer addresses the first row in memory, which is the bottom row of the picture when the
  // height is positive, and it is good only while the bitmap lives.
  uint32_t* select_bitmap(LONG width, LONG height, uint32_t fill) {
    const BITMAPINFO info = dib_info(width, height);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(bitmap_, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the picture is one run of width times |height|
    // values: 120 by 20 gives 2400.
    std::fill(pixels, pixels + width * std::abs(height), fill);
    SelectObject(dc_, bitmap_);
    return pixels;
  }

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  // Stays null in tests that draw nothing; TearDown then has no bitmap to delete.
  HBITMAP bitmap_ = nullptr;
};

// Handed to reference_plot through its untyped context pointer. The colour is 0xRRGGBB, the layout
// of the DIB's pixels, not the reversed byte order of a COLORREF.
struct reference_t {
  std::vector<uint32_t>* pixels;
  int width, height;
  uint32_t colour;
};

// What the glyph renderer gives blended over the pixels, rows top-down.
void reference_plot(void* context, int x, int y, int coverage) {
  auto* t = static_cast<reference_t*>(context);
  // Glyphs may reach over the edges, so plots outside the picture are dropped; without coverage
  // the pixel keeps its old value, alpha included.
  if (x < 0 || y < 0 || x >= t->width || y >= t->height || coverage <= 0) return;
  uint32_t& p = (*t->pixels)[static_cast<size_t>(y * t->width + x)];
  const int a = std::min(coverage, 255);
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const int under = static_cast<int>((p >> shift) & 0xFF),
              over = static_cast<int>((t->colour >> shift) & 0xFF);
    // The division truncates, and the test compares exactly, so a different rounding would show.
    // For example 0x30 over 0xF0 at coverage 128 gives (48 * 128 + 240 * 127) / 255 = 143.
    out |= static_cast<uint32_t>((over * a + under * (255 - a)) / 255) << shift;
  }
  p = out;
}

// Lays the text out as the drawing call is expected to: the pen starts at x and moves by each
// glyph's advance. The font description must stay the same as the one in SetUp, or the two
// pictures differ.
std::vector<uint32_t> reference_text(const std::wstring& text, int x, int y, uint32_t colour, int width,
                                     int height, uint32_t fill) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height), fill);
  platform::gdiplus::sized_font_t font;
  EXPECT_TRUE(platform::gdiplus::make_sized_font(ui_font(-12), &font));
  reference_t target{&pixels, width, height, colour};
  float pen = static_cast<float>(x);
  for (wchar_t c : text) {
    // The y given is the top of the cell, while the renderer is passed the baseline, hence the
    // added ascent.
    platform::gdiplus::render_glyph(font, c, false, pen, static_cast<float>(y) + font.ascent, reference_plot,
                                    &target);
    pen += platform::gdiplus::glyph_advance(font, c, true);
  }
  return pixels;
}

TEST_F(GdiTextTest, DrawnTextIsTheGlyphCoverageInTheTextColourForEitherRowOrder) {
  const std::wstring text = L"File \u30D5\u30A1\u30A4\u30EB";
  constexpr int kWidth = 120, kHeight = 20;
  constexpr uint32_t kBar = 0xFFF0F0F0;
  // 0x3070D0 here and RGB(0x30, 0x70, 0xD0) below are the same colour; as a COLORREF the latter is
  // 0x00D07030.
  const std::vector<uint32_t> expected = reference_text(text, 3, 4, 0x3070D0, kWidth, kHeight, kBar);
  // Without this check two blank pictures would compare equal and the test would pass.
  ASSERT_NE(expected, std::vector<uint32_t>(expected.size(), kBar)) << "the text drew nothing";
  for (LONG sign : {-1, 1}) {
    SCOPED_TRACE(sign < 0 ? "top-down" : "bottom-up");
    if (bitmap_) {
      DeleteDC(dc_);  // frees the bitmap for deletion
      EXPECT_TRUE(DeleteObject(bitmap_));
      dc_ = CreateCompatibleDC(nullptr);
      // The new context knows nothing of the fixture's font, so it is selected again before
      // drawing.
      SelectObject(dc_, font_);
    }
    uint32_t* pixels = select_bitmap(kWidth, sign * kHeight, kBar);
    SetTextColor(dc_, RGB(0x30, 0x70, 0xD0));
    SetBkMode(dc_, TRANSPARENT);
    ASSERT_TRUE(ExtTextOutW(dc_, 3, 4, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr));
    for (int y = 0; y < kHeight; ++y) {
      // In a bottom-up bitmap the top picture row lies last in memory: y = 0 is row 19 of 20.
      const uint32_t* row = pixels + (sign < 0 ? y : kHeight - 1 - y) * kWidth;
      ASSERT_TRUE(std::equal(row, row + kWidth, expected.begin() + y * kWidth)) << "row " << y;
    }
  }
}

TEST_F(GdiTextTest, ExtentIsTheSumOfWholePixelAdvancesAndTheCellHeight) {
  platform::gdiplus::sized_font_t font;
  ASSERT_TRUE(platform::gdiplus::make_sized_font(ui_font(-12), &font));
  const std::wstring cases[] = {L"", L"i", L"Window", L"\u8868\u793A(V)"};
  for (const std::wstring& text : cases) {
    float advances = 0.0f;
    for (wchar_t c : text) advances += platform::gdiplus::glyph_advance(font, c, true);
    // Starting at -1 shows that the call writes both fields, even for the empty text, whose width
    // is 0 but whose height is still a full cell.
    SIZE size{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size));
    EXPECT_EQ(size.cx, static_cast<LONG>(advances + 0.5f));
    // Ascent and descent are rounded apart: 10.4 and 2.4 would give 12, while rounding their sum
    // of 12.8 would give 13.
    EXPECT_EQ(size.cy, std::lround(font.ascent) + std::lround(font.descent));
  }
  SIZE size;
  EXPECT_FALSE(GetTextExtentPoint32W(dc_, nullptr, 3, &size));
  EXPECT_FALSE(GetTextExtentPoint32W(dc_, L"a", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32W(nullptr, L"a", 1, &size));
}

TEST_F(GdiTextTest, ClippingAndOpaqueBackgroundKeepToTheRectangle) {
  constexpr int kWidth = 40, kHeight = 16;
  // Starting from zero alpha makes an untouched pixel differ from any opaque one.
  uint32_t* pixels = select_bitmap(kWidth, -kHeight, 0x00000000);
  SetBkColor(dc_, RGB(0x11, 0x22, 0x33));
  SetTextColor(dc_, RGB(0xFF, 0xFF, 0xFF));
  const RECT box = {4, 2, 20, 12};
  // The right and bottom edges are exclusive, so the box covers x 4 to 19 and y 2 to 11, 160
  // pixels.
  auto inside = [&](int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
  };
  // The background alone: exactly the rectangle, opaque.
  ASSERT_TRUE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &box, L"", 0, nullptr));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(pixels[y * kWidth + x], inside(x, y) ? 0xFF112233u : 0u) << x << "," << y;
  // Text wider than the rectangle is cut at its edges.
  const std::wstring text = L"WWWWWWWW";
  // The background from the call before is still there, so inside the box any other colour is ink,
  // and outside it each pixel must still be 0.
  ASSERT_TRUE(
      ExtTextOutW(dc_, 0, 0, ETO_CLIPPED, &box, text.c_str(), static_cast<UINT>(text.size()), nullptr));
  int drawn = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = pixels[y * kWidth + x];
      if (!inside(x, y))
        ASSERT_EQ(p, 0u) << x << "," << y;
      else
        drawn += p != 0xFF112233u;
    }
  EXPECT_GT(drawn, 0);
  // Text wholly off the bitmap draws nothing and does not fail.
  std::vector<uint32_t> before(pixels, pixels + kWidth * kHeight);
  ASSERT_TRUE(ExtTextOutW(dc_, -500, 900, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), pixels));
}

TEST_F(GdiTextTest, DrawingNeedsABitmapAndRefusesWhatItCannotHonour) {
  const std::wstring text = L"a";
  const INT spacing[] = {5};
  EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, 0, nullptr, text.c_str(), 1, nullptr)) << "no bitmap selected";
  select_bitmap(8, 8, 0);
  EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, 0, nullptr, text.c_str(), 1, spacing)) << "spacing";
  EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, ETO_CLIPPED, nullptr, text.c_str(), 1, nullptr)) << "no rectangle";
  EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, 0, nullptr, nullptr, 1, nullptr)) << "no text";
  EXPECT_FALSE(ExtTextOutW(nullptr, 0, 0, 0, nullptr, text.c_str(), 1, nullptr));
  // The refusal leaves the bitmap intact, so TearDown can delete it once the context is gone.
  EXPECT_FALSE(DeleteObject(bitmap_)) << "still selected";
  // The colour calls answer with the previous value; a bad mode is refused.
  EXPECT_EQ(SetTextColor(dc_, RGB(1, 2, 3)), 0u);
  EXPECT_EQ(SetTextColor(dc_, 0), RGB(1, 2, 3));
  EXPECT_EQ(SetBkMode(dc_, TRANSPARENT), OPAQUE);
  // A refused mode answers 0 and changes nothing: the next call still reports TRANSPARENT as the
  // previous mode.
  EXPECT_EQ(SetBkMode(dc_, 7), 0);
  EXPECT_EQ(SetBkMode(dc_, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetTextColor(nullptr, 0), 0u);
}

TEST(GdiDibSectionTest, OnlyWhole32BitUncompressedBitmapsAreMade) {
  struct case_t {
    const char* name;
    BITMAPINFO info;
    UINT usage;
    HANDLE section;
    bool made;
  };
  BITMAPINFO short_header = dib_info(4, 4);
  // Less than the 40 bytes of a BITMAPINFOHEADER.
  short_header.bmiHeader.biSize = 12;
  const case_t cases[] = {
      {"bottom-up", dib_info(4, 3), DIB_RGB_COLORS, nullptr, true},
      {"top-down", dib_info(4, -3), DIB_RGB_COLORS, nullptr, true},
      {"24-bit", dib_info(4, 3, 24), DIB_RGB_COLORS, nullptr, false},
      {"bit fields", dib_info(4, 3, 32, 3), DIB_RGB_COLORS, nullptr, false},
      {"zero width", dib_info(0, 3), DIB_RGB_COLORS, nullptr, false},
      {"zero height", dib_info(4, 0), DIB_RGB_COLORS, nullptr, false},
      {"huge", dib_info(100000, 3), DIB_RGB_COLORS, nullptr, false},
      {"palette usage", dib_info(4, 3), 1, nullptr, false},
      {"file section", dib_info(4, 3), DIB_RGB_COLORS, reinterpret_cast<HANDLE>(1), false},
      {"short header", short_header, DIB_RGB_COLORS, nullptr, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-null start value shows that a refused call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    HBITMAP bitmap = CreateDIBSection(nullptr, &c.info, c.usage, &bits, c.section, 0);
    EXPECT_EQ(bitmap != nullptr, c.made);
    EXPECT_EQ(bits != nullptr, c.made);
    if (!bitmap) continue;
    // Both accepted cases are 4 by 3 pixels of 4 bytes, 48 bytes in all; an accepted case of
    // another size would need another count here.
    std::memset(bits, 0xAB, 4 * 3 * 4);  // the whole picture is writable
    EXPECT_TRUE(DeleteObject(bitmap));
  }
  const BITMAPINFO info = dib_info(2, 2);
  // A caller that gives no place for the pixel pointer is refused, as is one without a
  // description.
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

}  // namespace
