// Glyph fonts on a device: glyph objects and their sharing, pages and cells,
// measuring, the glyph cache's recycling, drawing and inline icons.
#include <algorithm>
#include <cmath>
#include <string>

#include "d3d_font_fixture.h"
#include "platform/d3d9/device_extras.h"

namespace d3d_font_test {

using font_test::desc_of;
using platform::d3d9::call_t;

// CP932 texts.
const std::string kKa = "\x82\xa9";      // か
const std::string kA = "\x82\xa0";       // あ
const std::string kKanji = "\x8a\xbf";   // 漢
const std::string kVoiced = "\x81\x4a";  // ゛
// A single byte although it is above 0x7F: 0xB1 is no lead byte in CP932, so code that tests only
// the high bit would wrongly swallow the next character.
const std::string kHalfWidthA = "\xb1";  // ｱ (half-width katakana)

// Builds on the fixture's font and device helpers. Most tests clear the recorded device calls,
// draw, and then judge the result by the kind and size of the calls, which needs no real pixels.
class D3DFontTest : public font_test::font_fixture_t {
 protected:
  // Fixed pitch with an ASCII page. A page size of 0 leaves the choice to the normalising step,
  // which gives 256 at height 20.
  D3DFont* gothic(LONG height = 20, int32_t page = 0) { return make(desc_of(kFaceMsGothic, height), page); }
  // These style bits do away with the ASCII page, so Latin letters go through the glyph cache as
  // well and advance by their own widths.
  D3DFont* proportional(LONG height = 20, int32_t page = 0) {
    return make(desc_of(kFaceMeiryo, height, kD3DFontStyleNoAscii | kD3DFontStyleProportional), page);
  }

  // Counts from the last clear_recorded_calls(), so a test has to clear right before the draw it
  // wants to judge.
  size_t count_calls(call_t kind) {
    auto calls = platform::d3d9::recorded_calls(device_);
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.call == kind; }));
  }
};

TEST_F(D3DFontTest, GdiplusStartsOnce) {
  // The fixture started it.
  EXPECT_FALSE(GDIPLUS::Initialize());
  // Initialize() returns true only when it really starts GDI+. The test ends with it running
  // again, as the fixture had left it.
  GDIPLUS::Shutdown();
  EXPECT_TRUE(GDIPLUS::Initialize());
}

TEST_F(D3DFontTest, FixedPitchFontHasBothPagesAndCellsFromTheFontSize) {
  D3DFont* font = gothic();
  ASSERT_NE(font, nullptr);
  const D3DFont::SSharedObject* g = font->shared();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->desc.log_font.lfHeight, 20);
  EXPECT_EQ(g->desc.log_font.lfWidth, 10);
  EXPECT_EQ(g->page_size, 256);
  EXPECT_EQ(g->hint, 4);
  EXPECT_EQ(g->contrast, 127);
  ASSERT_NE(g->ascii_page, nullptr);
  ASSERT_NE(g->cache_page(), nullptr);
  // The ASCII page is named by height alone, the cache page by width and height.
  EXPECT_STREQ(g->ascii_page->log_name(""), (std::string("ANSI:") + kFaceMsGothic + "(20)").c_str());
  EXPECT_STREQ(g->cache_page()->log_name(""), (std::string("SJIS:") + kFaceMsGothic + "(10,20)").c_str());
  EXPECT_EQ(g->cell_width, 20);
  EXPECT_GE(g->cell_height, 20);
  EXPECT_LE(g->cell_height, 24);
  // Only whole cells count, so both divisions drop the remainder: with a cell height of 22, a page
  // holds 11 rows of 12 cells, 132 in all.
  EXPECT_EQ(g->cells_per_page, (256 / g->cell_height) * (256 / g->cell_width));
  EXPECT_EQ(g->cells.size(), static_cast<size_t>(g->cells_per_page)) << "one page until it is full";
  EXPECT_GE(g->tallest, g->cell_height);
  // The ASCII entries lie on the page, each its glyph width plus 2.
  for (int c = 0; c < 95; ++c) {
    const RECT& r = g->ascii[c];
    if (c == 0) continue;  // the space has no range of its own: measured as a string
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, g->ascii_page->texture_width);
    EXPECT_LE(r.bottom, g->ascii_page->texture_height);
    EXPECT_EQ(r.right - r.left, 12) << "fixed pitch: half the em plus 2, character " << (c + 32);
  }
}

// A font may have an ASCII page and no cache page, so cache_page() can be null and code that uses
// it has to allow for that. Single-bit quality also brings hint 1 in place of 4, and no contrast.
TEST_F(D3DFontTest, LatinFontWithoutCharacterSetHasNoCachePage) {
  D3DFont* font = make(desc_of(kFaceArial, 13, 0, ANSI_CHARSET, NONANTIALIASED_QUALITY));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->shared()->hint, 1);
  EXPECT_EQ(font->shared()->contrast, 0);
  EXPECT_NE(font->shared()->ascii_page, nullptr);
  EXPECT_EQ(font->shared()->cache_page(), nullptr);
  // Double-byte characters draw nothing but still take a cell.
  EXPECT_EQ(extent(font, kA).cx, 0 + font->shared()->cell_width);
}

TEST_F(D3DFontTest, EqualDescriptionsShareOneGlyphObject) {
  D3DFont* first = gothic();
  D3DFont* second = gothic();
  ASSERT_TRUE(first && second);
  // Fonts are separate objects but point to the same glyph object, so a character rendered for one
  // is ready for the other.
  EXPECT_EQ(first->shared(), second->shared());
  // A larger page than the shared one needs its own object; a smaller one reuses.
  D3DFont* larger = gothic(20, 512);
  D3DFont* smaller = gothic(20, 128);
  EXPECT_NE(larger->shared(), first->shared());
  // Both existing objects have pages large enough for this request, so either may serve; the test
  // does not fix which one the search finds first.
  EXPECT_TRUE(smaller->shared() == first->shared() || smaller->shared() == larger->shared());
  D3DFont* bold = make(desc_of(kFaceMsGothic, 20, 0, SHIFTJIS_CHARSET, ANTIALIASED_QUALITY, FW_BOLD));
  EXPECT_NE(bold->shared(), first->shared());
  EXPECT_EQ(bold->shared()->contrast, 0);
  // A bold cell is one pixel wider than the 20 of the normal weight, so the two could not share a
  // page grid even if their glyphs matched.
  EXPECT_EQ(bold->shared()->cell_width, 21);
}

TEST_F(D3DFontTest, ReusedGlyphObjectKeepsItsRenderedCells) {
  D3DFont* font = gothic();
  extent(font, kKanji);
  EXPECT_TRUE(font->shared()->cell_index.empty()) << "fixed pitch: measuring renders nothing";
  font->Draw(0, 0, nullptr, 0, kKanji.data(), kKanji.data() + 2, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr,
             nullptr);
  // The key holds the lead byte 0x8A in its low half and the trail byte 0xBF in its high half, as
  // the markup reader delivers it.
  EXPECT_EQ(font->shared()->cell_index.count(0xBF8A), 1u);
  // A weak pointer does not keep the glyph object alive. Had the object been dropped, lock() would
  // give null and the comparison below would fail.
  std::weak_ptr<D3DFont::SSharedObject> weak = font->glyph;
  D3DFont* again = gothic();
  EXPECT_EQ(again->shared(), weak.lock().get());
  EXPECT_EQ(again->shared()->cell_index.count(0xBF8A), 1u);
}

// The automatic style is settled while the font is made: the stored description holds the style it
// turned into and no longer the automatic bit. A variable-pitch face becomes proportional without
// an ASCII page, and that also raises the page size to 512.
TEST_F(D3DFontTest, StyleBitTwoFollowsThePitchOfTheFace) {
  D3DFont* fixed = make(desc_of(kFaceMsGothic, 20, kD3DFontStyleAuto));
  D3DFont* variable = make(desc_of(kFaceMeiryo, 20, kD3DFontStyleAuto));
  ASSERT_TRUE(fixed && variable);
  EXPECT_EQ(fixed->shared()->desc.style, 0);
  EXPECT_EQ(variable->shared()->desc.style, kD3DFontStyleNoAscii | kD3DFontStyleProportional);
  EXPECT_EQ(variable->shared()->ascii_page, nullptr);
  EXPECT_EQ(variable->shared()->page_size, 512);
}

TEST_F(D3DFontTest, StyleBitsAboveTwoBecomeDrawFlags) {
  D3DFont* font = make(desc_of(kFaceMsGothic, 20, 0x1000000 | 0x800 | kD3DFontStyleProportional));
  ASSERT_NE(font, nullptr);
  // The high bits stay with the font while the glyph object keeps only the low style bits, so
  // flags that merely affect drawing do not become part of the shared description.
  EXPECT_EQ(font->draw_flags, 0x1000800u);
  EXPECT_EQ(font->shared()->desc.style, kD3DFontStyleProportional);
}

TEST_F(D3DFontTest, FixedPitchExtents) {
  D3DFont* font = gothic();
  // The height of a line is read from an ASCII entry, since it depends on the metrics of the face
  // and not only on the requested 20.
  const int32_t line = font->shared()->ascii[0].bottom - font->shared()->ascii[0].top;
  const int32_t cell = font->shared()->cell_width;
  struct row_t {
    std::string text;
    LONG width;
    LONG lines;
  } rows[] = {
      {"", 0, 0},
      {"A", 12, 1},  // half a cell, plus 2 for an ASCII-page glyph
      {"AB", 22, 1},
      {kA, cell, 1},
      {kA + "A", cell + 12, 1},
      {"A\n\nB", 12, 2},  // empty lines add no height
      {"AB\r\nC\rD", 22, 3},
      {"[FF0000]A[]B", 22, 1},
      {"\\[A", 22, 1},
      {"<90>A", 52, 1},  // no tag flag: "<", "9", "0", ">" and "A" are glyphs
      {"{1F}", 0, 0},    // no icon sheet loaded
  };
  // Width is that of the widest line. A letter advances 10 and the extra 2 is counted once, not
  // per glyph: "AB" is 2 * 10 + 2 = 22, and the five glyphs of "<90>A" make 5 * 10 + 2 = 52. In
  // "AB\r\nC\rD" the first line wins with 22.
  for (const row_t& row : rows) {
    const SIZE size = extent(font, row.text);
    EXPECT_EQ(size.cx, row.width) << row.text;
    EXPECT_EQ(size.cy, row.lines * line) << row.text;
  }
  // With the tag flag, transform tags take no room.
  EXPECT_EQ(extent(font, "<90:50>A<>", kD3DFontTransformTags).cx, 12);
}

TEST_F(D3DFontTest, SoundMarksOverlapTheGlyphBeforeThemOnlyWithTheirFlag) {
  for (D3DFont* font : {gothic(), proportional()}) {
    const LONG ka = extent(font, kKa).cx;
    // A width of zero would make the overlap check below pass without proving anything.
    ASSERT_GT(ka, 0);
    // With the flag the voiced mark is laid over the kana and adds no width; without it the mark
    // advances like a character of its own.
    EXPECT_EQ(extent(font, kKa + kVoiced, kD3DFontSoundMarks).cx, ka);
    EXPECT_GT(extent(font, kKa + kVoiced).cx, ka);
  }
}

TEST_F(D3DFontTest, ProportionalAdvancesComeFromTheCacheCells) {
  D3DFont* font = proportional();
  const D3DFont::SSharedObject* g = font->shared();
  ASSERT_EQ(g->ascii_page, nullptr);
  // The two measurements run from left to right, so "i" is rendered before "W". The ages checked
  // below depend on that order.
  const LONG i = extent(font, "i").cx, w = extent(font, "W").cx;
  EXPECT_GT(i, 0);
  EXPECT_GT(w, i) << "per-glyph widths";
  // Measuring rendered both into the cache.
  EXPECT_EQ(g->cell_index.count('i'), 1u);
  EXPECT_EQ(g->cell_index.count('W'), 1u);
  // cell_index gives a position in cells, not a pointer, so the cell has to be looked up in a
  // second step.
  const auto& cell = g->cells[static_cast<size_t>(g->cell_index.find('W'))];
  EXPECT_EQ(static_cast<LONG>(cell.advance), w);
  // The newest cell stands at 32766 and each later render lowers the older ones by one, so the
  // lowest age marks the cell rendered earliest.
  EXPECT_EQ(cell.age, 32766);
  EXPECT_EQ(g->cells[static_cast<size_t>(g->cell_index.find('i'))].age, 32765) << "aged by the later render";
  // A space of a proportional font is measured, narrower than a cell.
  const LONG space = extent(font, "A A").cx - extent(font, "AA").cx;
  EXPECT_GT(space, 0);
  EXPECT_LT(space, g->cell_width);
}

TEST_F(D3DFontTest, BytesOutsidePrintableAsciiNeverUseTheAsciiTable) {
  for (D3DFont* font : {gothic(), proportional()}) {
    const D3DFont::SSharedObject* g = font->shared();
    // Half-width katakana: rendered into a cell, advancing by its width.
    const LONG kana = extent(font, kHalfWidthA).cx;
    // Even in the fixed-pitch font this character is rendered when it is merely measured, because
    // its advance comes from its cell. A kanji there needs no rendering to be measured.
    ASSERT_EQ(g->cell_index.count(0xB1), 1u);
    EXPECT_EQ(kana, static_cast<LONG>(g->cells[static_cast<size_t>(g->cell_index.find(0xB1))].advance));
    EXPECT_GT(kana, 0);
    EXPECT_LE(kana, g->cell_width);
    // Control bytes and 0x7F show nothing and take no room; a zero byte is skipped.
    const std::string controls(
        "A\x01\x7f\x1b"
        "B\0C",
        7);
    // The string is built with its length of 7, since its zero byte would otherwise end it. Its
    // literal is split after \x1b because the following B would be read as one more hex digit.
    EXPECT_EQ(extent(font, controls).cx, extent(font, "ABC").cx);
    // Bytes that show nothing must not take a cell either, or they would push real characters out
    // of a full cache.
    EXPECT_EQ(g->cell_index.count(0x01), 0u);
    EXPECT_EQ(g->cell_index.count(0x7F), 0u);
  }
}

// Distinct kanji codes: 0x88 0x9F, 0x88 0xA0, ... then on through later rows.
int32_t kanji_code(size_t i) {
  // Trail bytes run through 94 values from 0x9F to 0xFC before the lead byte goes up: index 93 is
  // 0x88 0xFC and index 94 is 0x89 0x9F.
  const auto lead = static_cast<int32_t>(0x88 + i / 94), trail = static_cast<int32_t>(0x9F + i % 94);
  // The shift binds tighter than the bitwise or, so the lead byte ends up low and the trail byte
  // high: index 0 gives 0x9F88, the key form of the cache.
  return lead | trail << 8;
}

TEST_F(D3DFontTest, CacheTakesPagesUpToTheLimitThenRecyclesTheEarliestRenderedCell) {
  // A 64-pixel page holds only a few 20-pixel cells.
  D3DFont* font = gothic(20, 64);
  D3DFont::SSharedObject* g = font->shared();
  // Three columns of 20 pixels fit in 64. The number of rows depends on the cell height of the
  // face, so the test works from the real count.
  const size_t per_page = static_cast<size_t>(g->cells_per_page);
  ASSERT_GE(per_page, 2u);
  ASSERT_LE(per_page, 9u);
  const size_t cells = per_page * D3DFont::kMaxCachePages;
  std::vector<int32_t> codes;
  for (size_t i = 0; i < cells; ++i) {
    codes.push_back(kanji_code(i));
    ASSERT_NE(g->FindOrRender(codes.back()), nullptr);
    // A page more only once every cell holds a character.
    EXPECT_EQ(g->cache_pages.size(), i / per_page + 1) << i;
  }
  ASSERT_EQ(g->cells.size(), cells);
  // Cells fill in index order, each on its page at its place in the grid.
  for (size_t i = 0; i < cells; ++i) {
    const D3DFont::glyph_cell_t& cell = g->cells[static_cast<size_t>(g->cell_index.find(codes[i]))];
    EXPECT_EQ(g->cell_index.find(codes[i]), static_cast<int32_t>(i));
    EXPECT_EQ(cell.page, static_cast<int32_t>(i / per_page));
    // Slots run along a row first and then down, so the column is the remainder and the row the
    // quotient of the slot number.
    const LONG columns = 64 / g->cell_width, slot = static_cast<LONG>(i % per_page);
    EXPECT_EQ(cell.rect.left, g->cell_width * (slot % columns));
    EXPECT_EQ(cell.rect.top, g->cell_height * (slot / columns));
  }
  for (size_t p = 1; p < g->cache_pages.size(); ++p) EXPECT_NE(g->cache_pages[p], g->cache_pages[p - 1]);
  // At the limit: a hit on the first does not refresh it, so the next new
  // character takes its cell.
  D3DFont::glyph_cell_t* first = g->FindOrRender(codes[0]);
  // The pointer leads into cells itself. It names a slot and not a character, so after a recycling
  // the same address describes another glyph.
  EXPECT_EQ(first, &g->cells[0]);
  // The code is 0x5081, lead byte 0x81. The codes used so far start at lead byte 0x88, so this one
  // cannot be in the cache yet.
  D3DFont::glyph_cell_t* fresh = g->FindOrRender(0x4081 + 0x1000);
  EXPECT_EQ(fresh, &g->cells[0]);
  // The old key has to leave the index together with its glyph, or a lookup of it would return the
  // picture of the new character.
  EXPECT_EQ(g->cell_index.count(codes[0]), 0u);
  EXPECT_EQ(g->cache_pages.size(), static_cast<size_t>(D3DFont::kMaxCachePages));
  // Then the second earliest.
  EXPECT_EQ(g->FindOrRender(0x4181 + 0x1000), &g->cells[1]);
  // Its old character comes back into the oldest cell left.
  EXPECT_EQ(g->FindOrRender(codes[0]), &g->cells[2]);
}

TEST_F(D3DFontTest, PagesCarryGlyphCoverage) {
  D3DFont* font = gothic(24);
  D3DFont::SSharedObject* g = font->shared();
  // ASCII page: ink inside the entry of "W", none in that of the space.
  auto ink = [](const std::vector<int>& alpha) {
    return std::count_if(alpha.begin(), alpha.end(), [](int a) { return a > 0; });
  };
  // The ink limits are low bounds, not exact counts, so they hold for any reasonable drawing of
  // the glyph; what matters is that the space has none.
  EXPECT_GT(ink(page_alpha(g->ascii_page, g->ascii['W' - 32])), 20);
  EXPECT_EQ(ink(page_alpha(g->ascii_page, g->ascii[0])), 0);
  // Cache page: a kanji cell has ink, also at full coverage.
  D3DFont::glyph_cell_t* cell = g->FindOrRender(0xBF8A);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->rect.right - cell->rect.left, g->cell_width);
  EXPECT_EQ(cell->rect.bottom - cell->rect.top, g->cell_height);
  const std::vector<int> alpha = page_alpha(g->cache_page(), cell->rect);
  EXPECT_GT(ink(alpha), 50);
  // Full alpha somewhere in the cell shows that the conversion reaches 255, and that strokes do
  // not come out grey throughout.
  EXPECT_EQ(*std::max_element(alpha.begin(), alpha.end()), 255);
}

// The triangle counts of the indexed draws recorded since the last clear.
std::vector<DWORD> indexed_triangle_counts(IDirect3DDevice9* device) {
  std::vector<DWORD> counts;
  for (const auto& call : platform::d3d9::recorded_calls(device)) {
    // Other device calls are passed over, including the separate kind of draw that inline icons
    // use.
    if (call.call != call_t::draw_indexed_primitive_up) continue;
    EXPECT_EQ(call.a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
    // The recorded value is the triangle count, two for each quad.
    counts.push_back(call.b);
  }
  return counts;
}

TEST_F(D3DFontTest, GlyphsOfOnePageGoOutInOneDrawWithAQuadPerOffset) {
  D3DFont* font = gothic();
  // Pages alternate: A, あ, B, い.
  const std::string text = "A" + kA + "B" + "\x82\xa2";
  // Warm: rendering a character first draws what waits on the cache page.
  font->Draw(0, 0, nullptr, 0, text.data(), nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr);
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_EQ(font->Draw(10, 10, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF,
                       nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(count_calls(call_t::draw_primitive_up), 0u);
  // Two glyphs lie on each page, so each of the two draws holds 2 * 2 = 4 triangles although the
  // pages alternate in the text. Drawing at every change of page would give four draws of 2.
  EXPECT_EQ(indexed_triangle_counts(device_), (std::vector<DWORD>{4, 4}));

  // Four x, y pairs: one pixel left, right, up and down. The count passed to Draw is the number of
  // pairs, not of floats.
  const float outline[8] = {-1, 0, 1, 0, 0, -1, 0, 1};
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_EQ(font->Draw(10, 10, outline, 4, text.data(), text.data() + text.size(), nullptr, 0, 0xFF000000,
                       nullptr, nullptr, nullptr),
            S_OK);
  // 2 glyphs * 4 offsets * 2 triangles = 16 a page. The offsets replace the plain position: a
  // further quad at the position itself would make it 20.
  EXPECT_EQ(indexed_triangle_counts(device_), (std::vector<DWORD>{16, 16}));
}

TEST_F(D3DFontTest, GlyphsWithoutInkAreLeftOutOnlyWhereThatCannotChangeAPixel) {
  D3DFont* font = gothic();
  // The space between has no ink: three quads, or two when it is left out.
  const std::string text = "A A";
  extent(font, text);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);  // as 2-D text is drawn
  struct row_t {
    const char* what;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
    // A quad whose texels all have alpha 0 can be dropped only if it would leave colour, depth and
    // stencil alone. Blending by source alpha keeps the target, and a test for alpha above 0
    // rejects the texels. Adding uses the colour whatever its alpha is, depth and stencil may be
    // written even where no colour changes, and "at or above" lets alpha 0 through.
    DWORD triangles;
  } rows[] = {
      {"no blending", {}, 6},
      {"blending by source alpha",
       {{D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}},
       4},
      {"adding",
       {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}},
       6},
      {"blending while writing depth",
       {{D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ZENABLE, TRUE},
        {D3DRS_ZWRITEENABLE, TRUE}},
       6},
      {"blending with stencil",
       {{D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_STENCILENABLE, TRUE}},
       6},
      {"alpha test above zero", {{D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}}, 4},
      {"alpha test at or above zero",
       {{D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}},
       6},
  };
  for (const row_t& row : rows) {
    for (const auto& [state, value] : row.states) device_->SetRenderState(state, value);
    platform::d3d9::clear_recorded_calls(device_);
    ASSERT_EQ(font->Draw(10, 10, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF,
                         nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(indexed_triangle_counts(device_), (std::vector<DWORD>{row.triangles})) << row.what;
    // Every state a row touched goes back to its starting value, or blending from one row would
    // decide the result of the next. Depth testing returns to off, as this test set it, and not to
    // the device's own default.
    for (const auto& [state, value] : row.states) {
      DWORD initial = 0;
      if (state == D3DRS_ALPHAFUNC) initial = D3DCMP_ALWAYS;
      if (state == D3DRS_SRCBLEND) initial = D3DBLEND_ONE;
      if (state == D3DRS_DESTBLEND) initial = D3DBLEND_ZERO;
      if (state == D3DRS_ZWRITEENABLE) initial = TRUE;
      device_->SetRenderState(state, initial);
    }
  }
  // Filtered sampling, a scale or a texture stage that does not take the
  // texel's alpha keep every quad whole.
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  auto triangles = [&](const float* scale) {
    platform::d3d9::clear_recorded_calls(device_);
    font->Draw(10, 10, nullptr, 0, text.data(), text.data() + text.size(), scale, 0, 0xFFFFFFFF, nullptr,
               nullptr, nullptr);
    return indexed_triangle_counts(device_);
  };
  EXPECT_EQ(triangles(nullptr), (std::vector<DWORD>{4}));
  const float twice[2] = {2.0f, 2.0f};
  EXPECT_EQ(triangles(twice), (std::vector<DWORD>{6}));
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  EXPECT_EQ(triangles(nullptr), (std::vector<DWORD>{6}));
  // Back to point sampling, so that the spaces around the icon are judged by what the icon does to
  // the sampler and not by this setting.
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // A scaled inline icon leaves filtered sampling behind: the space after it
  // is drawn whole, the one before it not at all.
  const std::string path =
      write_file("icons.bmp", d3dapp_test::bmp32(256, 256, d3dapp_test::solid(256, 256, 0xFFFFFFFF)));
  ASSERT_TRUE(D3DFont::LoadUserIcon(path.c_str(), 16, 16, 16));
  const std::string around_icon = " {1F} ";
  platform::d3d9::clear_recorded_calls(device_);
  font->Draw(10, 10, nullptr, 0, around_icon.data(), around_icon.data() + around_icon.size(), nullptr, 0,
             0xFFFFFFFF, nullptr, nullptr, nullptr);
  EXPECT_EQ(count_calls(call_t::draw_primitive_up), 1u) << "the icon";
  // Only one quad of 2 triangles is left. With both spaces kept there would be 4 triangles in all,
  // with both dropped none.
  EXPECT_EQ(indexed_triangle_counts(device_), (std::vector<DWORD>{2}));
  // The icon sheet belongs to the class and not to a font, so it would stay loaded for whatever is
  // drawn next.
  D3DFont::ReleaseUserIcon();
  // Both filters are put back to point first, so that the alpha operation set below is the only
  // reason for the space to be drawn.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // The stage now takes its alpha from the second argument, so a texel of alpha 0 no longer means
  // an invisible pixel.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  EXPECT_EQ(triangles(nullptr), (std::vector<DWORD>{6}));
}

TEST_F(D3DFontTest, MissingCharactersAreRenderedTogetherBeforeTheirQuadsAreDrawn) {
  D3DFont* font = gothic();
  D3DFont::SSharedObject* g = font->shared();
  // A kanji already drawn waits in a batch when the new ones are found missing.
  const std::string warm = kKanji;
  // The kanji is cached by this draw. In the text below it can be queued at once, while the kana
  // after it still have to be rendered.
  font->Draw(0, 0, nullptr, 0, warm.data(), nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr);
  const std::string text = "A" + kKanji + kA + "B" + kKa + kA;
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_EQ(
      font->Draw(0, 0, nullptr, 0, text.data(), nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
      S_OK);
  EXPECT_TRUE(g->resident(0xA082) && g->resident(0xA982));
  // The waiting kanji goes out before the two new characters are rendered;
  // then the ASCII page's two glyphs and the cache page's other three.
  EXPECT_EQ(indexed_triangle_counts(device_), (std::vector<DWORD>{2, 4, 6}));
}

TEST_F(D3DFontTest, AFullCacheFirstDrawsTheQuadsWaitingOnIt) {
  // Two cells a page: once every page is full, a new character takes the
  // cell of the earliest one rendered while that one's quad still waits.
  D3DFont* font = gothic(20, 40);
  D3DFont::SSharedObject* g = font->shared();
  // 40 / 20 gives two columns, so two cells mean a single row: the cell is taller than 20 and a
  // second row does not fit.
  ASSERT_EQ(g->cells_per_page, 2);
  const size_t cells = 2 * D3DFont::kMaxCachePages;
  std::string text;
  // The loop runs one past the capacity, so exactly one character has to take over a cell that is
  // already in use.
  for (size_t i = 0; i <= cells; ++i) {
    const int32_t code = kanji_code(i);
    // The low byte of the code is the lead byte, so it has to be written first.
    text += static_cast<char>(code & 0xFF);
    text += static_cast<char>(code >> 8);
  }
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_EQ(
      font->Draw(0, 0, nullptr, 0, text.data(), nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
      S_OK);
  // The first sixteen render together and go out a page at a time; the
  // last takes the first cell only after that.
  std::vector<DWORD> expected(D3DFont::kMaxCachePages, 4);
  expected.push_back(2);
  EXPECT_EQ(indexed_triangle_counts(device_), expected);
  // Index 0 is the cell of the first character of this same text, which proves that the cell was
  // reused within one Draw call.
  EXPECT_EQ(g->cell_index.find(kanji_code(cells)), 0);
}

TEST_F(D3DFontTest, TextOutsideTheTargetDrawsNothing) {
  D3DFont* font = gothic();
  platform::d3d9::clear_recorded_calls(device_);
  // Leaving everything out is a success and not an error, so callers need not test positions
  // before they draw.
  EXPECT_EQ(font->Draw(641, 0, nullptr, 0, "AB", nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(font->Draw(0, 481, nullptr, 0, "AB", nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
            S_OK);
  // A glyph wholly left of the target is clipped away; the next one shows.
  EXPECT_EQ(font->Draw(-13, 0, nullptr, 0, "ABC", nullptr, nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
            S_OK);
  // At x = -13 the A is 12 wide and ends at -1, outside. The B starts at -13 + 10 = -3 and still
  // reaches in, so B and C remain: two quads, 4 triangles. The list also covers both draws above,
  // which must have added nothing.
  EXPECT_EQ(indexed_triangle_counts(device_), (std::vector<DWORD>{4}));
}

TEST_F(D3DFontTest, ColourCodesAndPendingColour) {
  D3DFont* font = gothic();
  const std::string text = "A[40FF0000]B";
  // The pending colour is both input and output: a value other than 0 overrides the colour of the
  // next draw, and 0 means that none is waiting.
  D3DCOLOR pending = 0xFF00FF00, current = 0;
  font->Draw(0, 0, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0x80FFFFFF, &pending,
             &current, nullptr);
  EXPECT_EQ(pending, 0u) << "the pending colour is used once";
  // The code's alpha is scaled by the alpha 0x80 of the colour argument, giving 0x20. Scaled by
  // the pending colour's alpha 0xFF it would have stayed 0x40.
  EXPECT_EQ(current, 0x20FF0000u);
  font->Draw(0, 0, nullptr, 0, "A", nullptr, nullptr, 0, 0x80FFFFFF, &pending, &current, nullptr);
  // With nothing pending the colour argument applies again, and the colour left by the code in the
  // previous text is not carried over.
  EXPECT_EQ(current, 0x80FFFFFFu);
  font->Draw(0, 0, nullptr, 0, text.data(), text.data() + text.size(), nullptr, kD3DFontIgnoreColors,
             0x80FFFFFF, nullptr, &current, nullptr);
  // With this flag the code is still read as markup but changes nothing, so the draw ends in the
  // colour it began with.
  EXPECT_EQ(current, 0x80FFFFFFu);
}

TEST_F(D3DFontTest, ScaledOrTurnedGlyphsAreFilteredLinearlyAndStatesComeBack) {
  D3DFont* font = gothic();
  // Point sampling is set beforehand, so that both the change to linear during the draw and the
  // return afterwards can be seen.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  const float scale[2] = {2.0f, 2.0f};
  platform::d3d9::clear_recorded_calls(device_);
  font->Draw(0, 0, nullptr, 0, "AB", nullptr, scale, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr);
  bool linear = false;
  for (const auto& call : platform::d3d9::recorded_calls(device_))
    if (call.call == call_t::set_sampler_state && call.b == D3DSAMP_MINFILTER && call.c == D3DTEXF_LINEAR)
      linear = true;
  EXPECT_TRUE(linear);
  DWORD filter = 0;
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  // Draw has to hand the sampler back as it found it, since the caller's next draw uses the same
  // stage.
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
  // An A8 page carries no colour of its own, unlike the other formats. This checks that the
  // constant colour argument does not stay set on the stage after the draw.
  if (font->shared()->ascii_page->format == D3DFMT_A8) {
    DWORD arg = 0;
    device_->GetTextureStageState(0, D3DTSS_COLORARG1, &arg);
    EXPECT_NE(arg, D3DTA_CONSTANT);
  }
}

TEST_F(D3DFontTest, InlineIconsNeedALoadedSheet) {
  D3DFont* font = gothic();
  const std::string text = "{1F}A";
  // Nothing loaded: the icon is neither drawn nor counted.
  platform::d3d9::clear_recorded_calls(device_);
  font->Draw(0, 0, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF, nullptr,
             nullptr, nullptr);
  EXPECT_EQ(count_calls(call_t::draw_primitive_up), 0u);
  // The letter after the missing icon is still drawn, so the icon's markup is swallowed without
  // ending the text.
  EXPECT_EQ(count_calls(call_t::draw_indexed_primitive_up), 1u);
  // The width is that of the "A" alone, although this flag asks for icons to be counted.
  EXPECT_EQ(extent(font, text, kD3DFontExtentCountsIcons).cx, 12);

  const std::string path =
      write_file("icons.bmp", d3dapp_test::bmp32(256, 256, d3dapp_test::solid(256, 256, 0xFFFFFFFF)));
  ASSERT_TRUE(D3DFont::LoadUserIcon(path.c_str(), 16, 16, 16));
  int32_t columns = 0, rows = 0, size = 0;
  // The result is non-null only while a sheet is loaded; the grid values come back through the
  // pointers.
  ASSERT_NE(D3DFont::GetUserIconInfo(&columns, &rows, &size), nullptr);
  EXPECT_EQ(columns, 16);
  EXPECT_EQ(size, 16);
  platform::d3d9::clear_recorded_calls(device_);
  font->Draw(0, 0, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF, nullptr,
             nullptr, nullptr);
  EXPECT_EQ(count_calls(call_t::draw_primitive_up), 1u) << "the icon";
  EXPECT_EQ(count_calls(call_t::draw_indexed_primitive_up), 1u);
  // An icon takes a whole cell whatever its size in the sheet: 20 for the cell and 12 for the "A"
  // make 32, not 16 + 12.
  EXPECT_EQ(extent(font, text, kD3DFontExtentCountsIcons).cx, font->shared()->cell_width + 12);
  EXPECT_EQ(extent(font, text).cx, 12) << "icons counted only with their flag";
  // Hidden icons still advance; a blank sheet neither draws nor advances.
  platform::d3d9::clear_recorded_calls(device_);
  font->Draw(0, 0, nullptr, 0, text.data(), text.data() + text.size(), nullptr, kD3DFontHideIcons, 0xFFFFFFFF,
             nullptr, nullptr, nullptr);
  EXPECT_EQ(count_calls(call_t::draw_primitive_up), 0u);
  // The blank sheet belongs to this font. Passed to the measuring call, it takes precedence over
  // the loaded sheet, which is still there.
  font->SetBlankIconSheet(16);
  EXPECT_EQ(extent(font, text, kD3DFontExtentCountsIcons, font->icon_sheet).cx, 12);

  D3DFont::ReleaseUserIcon();
  // Null is allowed for values the caller does not want.
  EXPECT_EQ(D3DFont::GetUserIconInfo(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(D3DFontTest, IconSheetFromFileTakesItsGridFromTheImage) {
  const std::string path =
      write_file("sheet.bmp", d3dapp_test::bmp32(64, 32, d3dapp_test::solid(64, 32, 0xFFFFFFFF)));
  auto sheet = D3DFont_UserIcon::FromFile(path.c_str(), 16);
  // The grid is the image size divided by the icon size: 64 / 16 = 4 columns and 32 / 16 = 2 rows.
  EXPECT_EQ(sheet->columns, 4);
  EXPECT_EQ(sheet->rows, 2);
  auto missing = D3DFont_UserIcon::FromFile((path + ".none").c_str(), 16);
  // A missing file still yields a sheet object, so callers test its texture and not the pointer.
  // Its grid is 1 x 1 and not 0 x 0, which keeps divisions by it possible.
  EXPECT_EQ(missing->texture, nullptr);
  EXPECT_EQ(missing->columns, 1);
  EXPECT_EQ(missing->rows, 1);
}

TEST_F(D3DFontTest, ReleaseAllEmptiesTheFontList) {
  D3DFont* font = nullptr;
  ASSERT_EQ(CreateD3DFont(&font, desc_of(kFaceMsGothic, 16), 0), S_OK);
  AddRefD3DFont(font);  // a holder that never lets go
  EXPECT_EQ(std::count(D3DFontList().begin(), D3DFontList().end(), font), 1);
  D3DFont::ReleaseAll();
  // The list drops the font even though a reference is still out. The pointer is only compared
  // here and not followed, as the font may be gone after ReleaseAll.
  EXPECT_EQ(std::count(D3DFontList().begin(), D3DFontList().end(), font), 0);
}

TEST_F(D3DFontTest, DrawTextUsesTheFontsOwnColours) {
  D3DFont* font = gothic();
  // DrawText takes no colour arguments. It uses the font's own pending colour and leaves the last
  // colour in the font, so consecutive calls influence each other.
  font->pending_color = 0xFF123456;
  ASSERT_EQ(D3DFont::DrawText(font, 0, 0, "A[00FF00]B"), S_OK);
  EXPECT_EQ(font->pending_color, 0u);
  EXPECT_EQ(font->current_color, 0xFF00FF00u);
}

TEST_F(D3DFontTest, GdiplusFontCacheDropsTheLeastRecentlyUsedBeyondThirtyTwo) {
  std::vector<LOGFONTA> fonts;
  // Forty different heights are asked for, more than the cache may keep, so it must have dropped
  // some by the end.
  for (LONG height = 10; height < 50; ++height) {
    fonts.push_back(desc_of(kFaceMsGothic, height).log_font);
    ASSERT_NE(d3d_font_detail::CachedGdiplusFont(fonts.back()), nullptr);
    // The bound is 33 and not 32 because the font just added may stand on top of the 32 that are
    // kept.
    EXPECT_LE(d3d_font_detail::GdiplusFontCacheSize(), 33u);
  }
  // A positive and a negative height are the same character height.
  LOGFONTA negative = fonts.back();
  negative.lfHeight = -negative.lfHeight;
  // Equal pointers show that the sign is removed before the lookup; otherwise the same font would
  // take two places in the cache.
  EXPECT_EQ(d3d_font_detail::CachedGdiplusFont(negative), d3d_font_detail::CachedGdiplusFont(fonts.back()));
}

TEST_F(D3DFontTest, OtherFacesSitOnTheBaselineOfTheDefaultFace) {
  ASSERT_EQ(CurrentFontPresetGroup(), kFontPresetMsGothic);
  EXPECT_EQ(D3DFont::BaselineOffset(desc_of(kFaceMsGothic, 20)), 0);
  // Height 0 has no size to measure, and the result is an offset of 0 even for a face that differs
  // from the default.
  EXPECT_EQ(D3DFont::BaselineOffset(desc_of(kFaceArial, 0, 0, ANSI_CHARSET)), 0);
  auto ascent = [](const char* face, BYTE charset) {
    // A negative height asks GDI for the character height without internal leading, so the ascents
    // are compared at the same size the fonts here are made with.
    const LOGFONTA lf = desc_of(face, -20, 0, charset).log_font;
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectA(&lf);
    SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return tm.tmAscent;
  };
  const int32_t arial = D3DFont::BaselineOffset(desc_of(kFaceArial, 20, 0, ANSI_CHARSET));
  // The offset is the default face's ascent less that of this face. A face with the smaller ascent
  // gets a positive offset, which lowers it until both baselines meet.
  EXPECT_EQ(arial, ascent(kFaceMsGothic, SHIFTJIS_CHARSET) - ascent(kFaceArial, ANSI_CHARSET));
  EXPECT_NE(arial, 0) << "the Latin face stands in with other metrics here";
  D3DFont* font = make(desc_of(kFaceArial, 20, 0, ANSI_CHARSET));
  // The offset is worked out once for the glyph object, so all fonts sharing it sit on the same
  // line.
  EXPECT_EQ(font->shared()->baseline_offset, arial);
}

TEST_F(D3DFontTest, FailedIconLoadStillSetsTheGrid) {
  // The load fails but the grid of 8 columns, 4 rows and size 32 is stored all the same, so the
  // size queries answer even without a texture.
  EXPECT_FALSE(D3DFont::LoadUserIcon("no such icons.png", 8, 4, 32));
  int32_t columns = 0, rows = 0, size = 0;
  EXPECT_EQ(D3DFont::GetUserIconInfo(&columns, &rows, &size), nullptr);
  EXPECT_EQ(columns, 8);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(size, 32);
  D3DFont::ReleaseUserIcon();
  D3DFont::GetUserIconInfo(&columns, &rows, &size);
  // Releasing also resets the grid, here from 8 columns of size 32 to the usual 16 of size 16.
  EXPECT_EQ(columns, 16);
  EXPECT_EQ(size, 16);
}

// Real pixels: a text drawn on the GL device leaves white ink where it stands.
class D3DFontPixelTest : public D3DFontTest {
 protected:
  void SetUp() override {
    // gl_ selects the GL device, so it has to be set before the base SetUp makes one.
    gl_ = true;
    D3DFontTest::SetUp();
  }
};

TEST_F(D3DFontPixelTest, TextLeavesInkWhereItIsDrawnAndFewDrawCalls) {
  D3DFont* font = gothic(24);
  ASSERT_NE(font, nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Modulating multiplies the page's alpha by that of the text colour, so the blending above sees
  // the shape of the glyph.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  const std::string text = "WW" + kKanji + kA;
  // Rendering into the cache page while its quads wait in a batch flushes
  // the batch: count on a warm cache.
  extent(font, text);
  font->Draw(100, 100, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF, nullptr,
             nullptr, nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Read after the clear, so that the difference taken below covers the second, warm draw.
  const uint64_t before = platform::d3d9::gl_draw_count(device_);
  ASSERT_EQ(font->Draw(100, 100, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF,
                       nullptr, nullptr, nullptr),
            S_OK);
  device_->EndScene();
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(&width);
  const uint64_t draws = platform::d3d9::gl_draw_count(device_) - before;
  EXPECT_LE(draws, 2u) << "one batch per page";
  int inside = 0, outside = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    // One colour channel is enough to judge white on black, and the limit leaves out the faint
    // edges of the strokes.
    if ((pixels[i] & 0xFF) < 0x40) continue;
    // Two letters of 12 and two double-byte characters of 24 take about 72 columns, so the box of
    // 96 by 30 leaves room at the right for overhang.
    const bool in_box = x >= 100 && x < 100 + 4 * 24 && y >= 100 && y < 100 + 30;
    (in_box ? inside : outside)++;
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

TEST_F(D3DFontPixelTest, AShortTextAfterALongOneDrawsOnlyItsOwnGlyphs) {
  // The page batches keep their arrays between texts: nothing of the long
  // text may come back with the short one.
  D3DFont* font = gothic(24);
  ASSERT_NE(font, nullptr);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  const std::string long_text = "WWWWWWWW" + kKanji + kA + kKanji + kA + "\nWWWW" + kKa + kKa;
  const std::string short_text = "W" + kKanji;
  // Measuring a fixed-pitch font renders no kanji, so the long draw below may still split its
  // batches; here only the final pixels matter.
  extent(font, long_text);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  ASSERT_EQ(font->Draw(100, 100, nullptr, 0, long_text.data(), long_text.data() + long_text.size(), nullptr,
                       0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
            S_OK);
  device_->EndScene();
  // The long text is wiped from the target, so bright pixels found later can only come from the
  // second draw.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  ASSERT_EQ(font->Draw(100, 100, nullptr, 0, short_text.data(), short_text.data() + short_text.size(),
                       nullptr, 0, 0xFFFFFFFF, nullptr, nullptr, nullptr),
            S_OK);
  device_->EndScene();
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(&width);
  int inside = 0, outside = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    if ((pixels[i] & 0xFF) < 0x40) continue;
    // The short text needs 12 + 24 = 36 columns and the box allows 48. The long one reaches to
    // about x = 292 and has a second line, so quads left over from it would count as outside.
    const bool in_box = x >= 100 && x < 100 + 2 * 24 && y >= 100 && y < 100 + 30;
    (in_box ? inside : outside)++;
  }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(D3DFontPixelTest, GlyphsTrimmedToTheirInkLeaveTheSamePixels) {
  D3DFont* font = gothic(24);
  ASSERT_NE(font, nullptr);
  // The text mixes both pages and a second line, with a descender, a space without ink, thin
  // glyphs and a sound mark that overlaps its neighbour, so the ink boxes differ widely.
  const std::string text = "Wg " + kKanji + kA + kVoiced + "\n" + kKa + ".|" + kHalfWidthA;
  // Two x, y pairs: the glyph at its own place and a copy 2 to the right and 3 down.
  const float shadow[4] = {0.0f, 0.0f, 2.0f, 3.0f};
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  extent(font, text);
  // Writing depth (always passing) keeps the quads whole; the colours must
  // come out the same either way, at whole and fractional positions, with
  // a shadow offset and partly outside the target.
  auto draw = [&](bool whole) {
    device_->SetRenderState(D3DRS_ZENABLE, whole ? TRUE : FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, whole ? TRUE : FALSE);
    // With this comparison the depth buffer never rejects a pixel, so switching depth on changes
    // how the quads are cut but not which colours should appear.
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // The background is neither black nor white, so a pixel that is wrongly darkened shows up as
    // well as one wrongly brightened.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204080, 1.0f, 0);
    device_->BeginScene();
    // The negative coordinates cut glyphs at the left and upper edges and x = 600 at the right
    // one, where trimming and clipping have to work together.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 100}, {-7, 200}, {600, 300}, {300, -5}})
      EXPECT_EQ(font->Draw(x, y, shadow, 2, text.data(), text.data() + text.size(), nullptr,
                           kD3DFontSoundMarks, 0xFFFFC060, nullptr, nullptr, nullptr),
                S_OK);
    device_->EndScene();
    return back_buffer_pixels();
  };
  const std::vector<D3DCOLOR> whole = draw(true);
  const std::vector<D3DCOLOR> trimmed = draw(false);
  ASSERT_EQ(whole.size(), trimmed.size());
  // Two empty pictures would be equal too, so enough pixels must first differ from the background.
  EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](D3DCOLOR c) { return (c & 0xFFFFFF) != 0x204080; }),
            500);
  size_t differing = 0;
  for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != trimmed[i];
  EXPECT_EQ(differing, 0u);
}

// The bounding box of bright pixels of the back buffer.
struct ink_box_t {
  // The start values lie beyond any picture, so the first bright pixel replaces all four. The
  // edges are inclusive, hence the + 1 in the sizes.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

TEST_F(D3DFontPixelTest, TransformTagsTurnAndLowerTheFollowingGlyphs) {
  D3DFont* font = gothic(40);
  ASSERT_NE(font, nullptr);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  auto ink_of = [&](const std::string& text) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    EXPECT_EQ(font->Draw(200, 100, nullptr, 0, text.data(), nullptr, nullptr, kD3DFontTransformTags,
                         0xFFFFFFFF, nullptr, nullptr, nullptr),
              S_OK);
    device_->EndScene();
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = back_buffer_pixels(&width);
    ink_box_t box;
    for (size_t i = 0; i < pixels.size(); ++i) {
      // This limit is higher than in the tests above: soft edges would blur the box by a pixel,
      // and the positions are compared to within one.
      if ((pixels[i] & 0xFF) < 0x80) continue;
      const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
    return box;
  };
  const std::string bar = "\x88\xea";  // the one-stroke kanji: a horizontal bar
  const ink_box_t plain = ink_of(bar);
  // The bar must be clearly wider than high, or a quarter turn could not be told from the box
  // alone.
  ASSERT_GT(plain.width(), 2 * plain.height()) << "a flat bar";
  const ink_box_t lowered = ink_of("<0:50>" + bar);
  // The number after the colon is a downward shift in percent of the font height: 50 percent of 40
  // is 20 pixels. The angle of 0 leaves the glyph upright.
  EXPECT_NEAR(lowered.top - plain.top, 20, 1) << "half the font height";
  EXPECT_NEAR(lowered.left, plain.left, 1);
  const ink_box_t turned = ink_of("<90>" + bar);
  EXPECT_GT(turned.height(), 2 * turned.width()) << "standing upright";
  const ink_box_t ended = ink_of("<90><>" + bar);
  // The empty tag ends the turn before the bar is drawn, so it comes out as wide as without tags;
  // a turn still in force would leave it narrow.
  EXPECT_EQ(ended.width(), plain.width());
}

}  // namespace d3d_font_test
