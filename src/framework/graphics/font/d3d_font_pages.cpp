// Building a glyph object: rendering parameters, the packed ASCII page, the
// glyph cache page with its cells, and rendering a character into a cell.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font_detail.h"
#include "platform/base/text_codec.h"

namespace d3d_font_detail {

// Glyphs are drawn by GDI+ in white on a black RGB565 scratch bitmap, whose green bits then become
// alpha in a Direct3D texture. BuildGlyphObject packs printable ASCII onto a page of its own, or
// just measures it, and derives the cell size from the font. FindOrRender later fills cache cells
// one character at a time through the same upload step. The cell size and cells_per_page must be
// set before AddCachePage, and cell_index must keep naming the cell that holds each code.
int32_t PageTexelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8:
    case D3DFMT_A4L4:
      return 1;
    case D3DFMT_A8L8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A1R5G5B5:
      return 2;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A2B10G10R10:
      return 4;
    default:
      return 0;
  }
}

// Reads the six green bits of each pixel as coverage from 0 to 63. Zero coverage writes an
// all-zero texel; other pixels get full colour bits, so only alpha varies between them.
void ConvertCoverage(const uint8_t* source, int32_t source_pitch, uint8_t* target, int32_t target_pitch,
                     int32_t width, int32_t height, D3DFORMAT format, int32_t contrast) {
  const int32_t bytes = PageTexelBytes(format);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<ptrdiff_t>(y) * source_pitch;
    uint8_t* out = target + static_cast<ptrdiff_t>(y) * target_pitch;
    for (int32_t x = 0; x < width; ++x, out += bytes) {
      const uint32_t pixel = static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8);
      uint32_t g = (pixel >> 5) & 63;
      uint32_t texel = 0;
      if (g != 0) {
        // Contrast is a percentage, and 0 leaves coverage alone: at 150, 40 becomes 60 and 50 is
        // capped at 63.
        if (contrast) g = std::min<uint32_t>(g * static_cast<uint32_t>(contrast) / 100, 63);
        switch (format) {
          case D3DFMT_A8:
            // Stretches six bits to eight: 63 gives 255 and 1 gives 7.
            texel = g * 4 + 3;
            break;
          case D3DFMT_A4L4:
            texel = (g / 4) << 4 | 0xF;
            break;
          case D3DFMT_A8L8:
          case D3DFMT_A8R3G3B2:
            texel = (g * 4 + 3) << 8 | 0xFF;
            break;
          case D3DFMT_A4R4G4B4:
            texel = (g / 4) << 12 | 0xFFF;
            break;
          case D3DFMT_A8R8G8B8:
            texel = (g * 4 + 3) << 24 | 0xFFFFFF;
            break;
          case D3DFMT_A2B10G10R10:
            texel = (g / 16) << 30 | 0x3FFFFFFF;
            break;
          case D3DFMT_A1R5G5B5:
            // One alpha bit is left, so coverage of 32 and more is solid and the rest is clear.
            texel = (g / 32) << 15 | 0x7FFF;
            break;
          default:
            break;
        }
      }
      for (int32_t b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(texel >> (8 * b));
    }
  }
}

// Tests the alpha bits of each texel in the box; right and bottom of the result lie one past the
// last inked texel.
RECT InkBox(const uint8_t* texels, int32_t pitch, D3DFORMAT format, const RECT& box) {
  uint32_t alpha = 0;
  switch (format) {
    case D3DFMT_A8:
      alpha = 0xFF;
      break;
    case D3DFMT_A4L4:
      alpha = 0xF0;
      break;
    case D3DFMT_A8L8:
    case D3DFMT_A8R3G3B2:
      alpha = 0xFF00;
      break;
    case D3DFMT_A4R4G4B4:
      alpha = 0xF000;
      break;
    case D3DFMT_A1R5G5B5:
      alpha = 0x8000;
      break;
    case D3DFMT_A8R8G8B8:
      alpha = 0xFF000000u;
      break;
    case D3DFMT_A2B10G10R10:
      alpha = 0xC0000000u;
      break;
    default:
      return box;  // unknown layout: all of it counts
  }
  const int32_t bytes = PageTexelBytes(format);
  // The box starts inside out, so the first inked texel sets all four sides.
  RECT ink{box.right, box.bottom, box.left, box.top};
  for (LONG y = box.top; y < box.bottom; ++y) {
    const uint8_t* row = texels + static_cast<ptrdiff_t>(y) * pitch;
    for (LONG x = box.left; x < box.right; ++x) {
      uint32_t texel = 0;
      for (int32_t b = 0; b < bytes; ++b) texel |= static_cast<uint32_t>(row[x * bytes + b]) << (8 * b);
      if (!(texel & alpha)) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x + 1);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  // Still inside out means no ink was found; the answer is an empty box at the top left corner.
  if (ink.left >= ink.right) return RECT{box.left, box.top, box.left, box.top};
  return ink;
}

}  // namespace d3d_font_detail

namespace {

using namespace d3d_font_detail;

// A character's box: its measurable range, or the measured string when the
// range is empty (white space).
void measure_char(GpGraphics* graphics, GpFont* font, WCHAR c, Rect* out) {
  // The layout is far larger than a character, so nothing wraps or is cut off while measuring.
  const RectF layout{0.0f, 0.0f, 4096.0f, 4096.0f};
  GpRegion* region = nullptr;
  BOOL empty = TRUE;
  if (GdipCreateRegion(&region) == Ok &&
      GdipMeasureCharacterRanges(graphics, &c, 1, font, &layout, CharacterRangeFormat(), 1, &region) == Ok &&
      GdipIsEmptyRegion(region, graphics, &empty) == Ok && !empty) {
    GdipGetRegionBoundsI(region, graphics, out);
  } else {
    RectF box{};
    GdipMeasureString(graphics, &c, 1, font, &layout, CharacterRangeFormat(), &box, nullptr, nullptr);
    *out = {static_cast<INT>(box.X), static_cast<INT>(box.Y), static_cast<INT>(std::lround(box.Width)),
            static_cast<INT>(std::lround(box.Height))};
  }
  if (region) GdipDeleteRegion(region);
}

struct pack_input_t {
  GpGraphics* measure;
  GpFont* font;
  // Zero means each character keeps its own measured width.
  int32_t fixed_width;
  GpGraphics* target;  // null: only check that everything fits
};

// Lays printable ASCII out on a W x W page; D3DERR_MOREDATA when it does not fit.
HRESULT pack_ascii(const pack_input_t& in, int32_t side, RECT* table, int32_t* tallest) {
  // The gap grows with the page: 5 pixels on a side of 128 and 8 on 256.
  const int32_t gap = side / 40 + 2;
  int32_t x = 0, y = 0, row = 0;
  for (int32_t c = 32; c <= 126; ++c) {
    const WCHAR wc = static_cast<WCHAR>(c);
    Rect bounds{};
    measure_char(in.measure, in.font, wc, &bounds);
    // The 2 extra pixels are padding, which the advance leaves out again.
    const int32_t width = (in.fixed_width ? in.fixed_width : bounds.Width) + 2;
    const int32_t height = bounds.Height;
    // The value is not reset when a row wraps, so rows step down by the tallest character met so
    // far.
    row = std::max(row, height);
    *tallest = std::max(*tallest, height);
    if (x + gap + width > side) {
      y += row;
      x = 0;
    }
    // The table is only partly written at this point; the caller repeats the pass with a larger
    // side.
    if (y + row > side) return D3DERR_MOREDATA;
    // The origin is moved so that the measured left edge lands one pixel inside the cell. With x 0
    // and bounds.X 3, px is -2: the text is drawn at 0 instead and left moves to 2, which keeps
    // the one-pixel margin.
    const int32_t px = x - bounds.X + 1, py = y - bounds.Y;
    const int32_t left = x + (px < 0 ? -px : 0);
    y += py < 0 ? -py : 0;
    if (in.target) {
      const RectF layout{static_cast<REAL>(std::max(px, 0)), static_cast<REAL>(std::max(py, 0)),
                         static_cast<REAL>(side), static_cast<REAL>(side)};
      GdipDrawString(in.target, &wc, 1, in.font, &layout, CharacterRangeFormat(), WhiteBrush());
    }
    table[c - 32] = {left, y, left + width, y + height};
    x = left + gap + width;
  }
  return S_OK;
}

// The first page format the device makes exactly.
HRESULT create_page(int32_t side, bool antialiased, const char* name, D3DTexture** out) {
  const bool per_stage_constant =
      g_D3DApp && (g_D3DApp->caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT);
  D3DFORMAT formats[8];
  int count = 0;
  // A8 is tried first, but only on a device with per-stage constants.
  if (per_stage_constant) formats[count++] = D3DFMT_A8;
  // Antialiased text prefers eight alpha bits to four; plain text tries the one-byte format first.
  formats[count++] = antialiased ? D3DFMT_A8L8 : D3DFMT_A4L4;
  formats[count++] = antialiased ? D3DFMT_A4L4 : D3DFMT_A8L8;
  for (D3DFORMAT f : {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5})
    formats[count++] = f;
  HRESULT hr = E_FAIL;
  *out = nullptr;
  for (int i = 0; i < count; ++i) {
    D3DTexture* page = nullptr;
    hr = CreateD3DTexture(&page, static_cast<UINT>(side), static_cast<UINT>(side), 0, formats[i],
                          D3DPOOL_MANAGED);
    if (FAILED(hr)) continue;
    // A page that comes back in another format is released and counted as a failure, so hr does
    // not stay a success if this was the last candidate.
    if (page->format != formats[i]) {
      page->Release();
      hr = D3DERR_WRONGTEXTUREFORMAT;
      continue;
    }
    SetResourceName(page, name);
    *out = page;
    return S_OK;
  }
  return hr;
}

// Converts a locked RGB565 area into the page at `rect` and finds the ink of
// each of the `count` glyph boxes in it (page coordinates).
HRESULT upload(D3DTexture* page, const BitmapData& bits, const RECT& rect, int32_t contrast,
               const RECT* boxes, RECT* inks, int32_t count) {
  IDirect3DTexture9* texture = page->texture2d();
  if (!texture) return E_FAIL;
  D3DLOCKED_RECT locked{};
  // Locking just the rectangle makes pBits point at its top left corner, which is why the boxes
  // below are shifted into local coordinates and the ink is shifted back.
  HRESULT hr = texture->LockRect(0, &locked, &rect, 0);
  if (FAILED(hr)) return hr;
  auto* texels = static_cast<uint8_t*>(locked.pBits);
  ConvertCoverage(static_cast<const uint8_t*>(bits.Scan0), bits.Stride, texels, locked.Pitch,
                  rect.right - rect.left, rect.bottom - rect.top, page->format, contrast);
  for (int32_t i = 0; i < count; ++i) {
    const RECT& b = boxes[i];
    const RECT local{b.left - rect.left, b.top - rect.top, b.right - rect.left, b.bottom - rect.top};
    RECT ink = InkBox(texels, locked.Pitch, page->format, local);
    inks[i] = {ink.left + rect.left, ink.top + rect.top, ink.right + rect.left, ink.bottom + rect.top};
  }
  texture->UnlockRect(0);
  return S_OK;
}

void release_page(D3DTexture*& page) {
  if (page) page->Release();
  page = nullptr;
}

bool is_white_space(WCHAR c) { return c == L' ' || c == L'\t' || c == 0x3000; }

}  // namespace

D3DFont::SSharedObject::SSharedObject() = default;

D3DFont::SSharedObject::~SSharedObject() {
  release_page(ascii_page);
  for (D3DTexture*& page : cache_pages) release_page(page);
}

// S_FALSE means no page was added, because the limit is reached or a page holds no cells. It
// passes SUCCEEDED, so a caller that needs new cells must compare with S_OK.
HRESULT D3DFont::SSharedObject::AddCachePage() {
  if (static_cast<int32_t>(cache_pages.size()) >= kMaxCachePages ||
      (cells_per_page <= 0 && !cache_pages.empty()))
    return S_FALSE;
  const LOGFONTA& lf = desc.log_font;
  char name[64];
  snprintf(name, sizeof(name), "SJIS:%.32s(%d,%d)", lf.lfFaceName, static_cast<int>(lf.lfWidth),
           static_cast<int>(lf.lfHeight));
  D3DTexture* page = nullptr;
  const HRESULT hr = create_page(page_size, lf.lfQuality != NONANTIALIASED_QUALITY, name, &page);
  if (FAILED(hr)) return hr;
  const auto index = static_cast<int32_t>(cache_pages.size());
  cache_pages.push_back(page);
  glyph_cell_t empty{};
  empty.page = index;
  // New cells go at the end, so a cell's number divided by cells_per_page gives its page.
  cells.insert(cells.end(), static_cast<size_t>(std::max(cells_per_page, 0)), empty);
  return S_OK;
}

// Builds the pages of a glyph object whose description and rendering
// parameters are set.
HRESULT BuildGlyphObject(D3DFont::SSharedObject* object, int32_t page_size) {
  LOGFONTA& lf = object->desc.log_font;
  object->page_size = page_size;
  GpFont* font = CachedGdiplusFont(lf);
  if (!font) return E_FAIL;
  GpGraphics* measure = nullptr;
  if (GdipCreateFromHWND(g_D3DApp ? g_D3DApp->main_window : nullptr, &measure) != Ok) return E_FAIL;
  // Measuring uses the same rendering hint as drawing, so the boxes match the glyphs drawn later.
  GdipSetTextRenderingHint(measure, static_cast<TextRenderingHint>(object->hint));
  GdipSetPageUnit(measure, UnitPixel);
  GdipSetPageScale(measure, 1.0f);
  const int32_t fixed_width = FixedPitchWidth(lf);
  char name[64];

  if (!(object->desc.style & kD3DFontStyleNoAscii)) {
    // Without a target the packing is a dry run. The side doubles from 128 until all 95 characters
    // fit; if 8192 is still too small, hr stays D3DERR_MOREDATA and no ASCII page is made.
    pack_input_t in{measure, font, fixed_width, nullptr};
    int32_t side = 128, tallest = 0;
    HRESULT hr = S_OK;
    while ((hr = pack_ascii(in, side, object->ascii, &tallest)) == D3DERR_MOREDATA && side < 8192) side *= 2;
    std::copy(std::begin(object->ascii), std::end(object->ascii), std::begin(object->ascii_ink));
    snprintf(name, sizeof(name), "ANSI:%.32s(%d)", lf.lfFaceName, static_cast<int>(lf.lfHeight));
    if (SUCCEEDED(hr))
      hr = create_page(side, lf.lfQuality != NONANTIALIASED_QUALITY, name, &object->ascii_page);
    GpGraphics* target = nullptr;
    GpBitmap* bitmap = SUCCEEDED(hr) ? ScratchBitmap(side, side, &target) : nullptr;
    if (bitmap) {
      GdipSetTextRenderingHint(target, static_cast<TextRenderingHint>(object->hint));
      GdipFillRectangleI(target, BlackBrush(), 0, 0, side, side);
      in.target = target;
      tallest = 0;
      pack_ascii(in, side, object->ascii, &tallest);
      // Drawing may still be queued, so it is finished before the pixels are read.
      GdipFlush(target, 0);
      const Rect area{0, 0, side, side};
      BitmapData bits{};
      if (GdipBitmapLockBits(bitmap, &area, ImageLockModeRead, PixelFormat16bppRGB565, &bits) == Ok) {
        // Whole rectangles stand in as ink until upload finds the real boxes.
        std::copy(std::begin(object->ascii), std::end(object->ascii), std::begin(object->ascii_ink));
        if (FAILED(upload(object->ascii_page, bits, RECT{0, 0, side, side}, object->contrast, object->ascii,
                          object->ascii_ink, 95)))
          release_page(object->ascii_page);
        GdipBitmapUnlockBits(bitmap, &bits);
      } else {
        release_page(object->ascii_page);
      }
      object->tallest = tallest;
    } else {
      release_page(object->ascii_page);
    }
  }
  int32_t measured_tallest = 0;
  // Without a page the table still supplies widths for advances and a line height, so every entry
  // is just a size at 0, 0.
  if (!object->ascii_page) {
    for (int32_t c = 32; c <= 126; ++c) {
      Rect bounds{};
      measure_char(measure, font, static_cast<WCHAR>(c), &bounds);
      const int32_t width = (fixed_width ? fixed_width : bounds.Width) + 2;
      object->ascii[c - 32] = {0, 0, width, bounds.Height};
      measured_tallest = std::max(measured_tallest, static_cast<int32_t>(bounds.Height));
    }
    object->tallest = measured_tallest;
  }

  // Cells are sized for every font: inline icons take the cell size too.
  Unit unit = UnitWorld;
  GdipGetFontUnit(font, &unit);
  if (unit != UnitWorld) {
    // lfWidth is an average width, and a full-width character takes two of them: 8 gives a cell of
    // 16.
    object->cell_width = 2 * (lf.lfWidth ? lf.lfWidth : lf.lfHeight);
    object->cell_height = std::max(static_cast<int32_t>(lf.lfHeight), measured_tallest);
  } else {
    REAL size = 0.0f, height = 0.0f;
    GdipGetFontSize(font, &size);
    GdipGetFontHeight(font, measure, &height);
    // Adding 0.99 before the cast rounds up: 15.3 becomes 16, and 16.0 stays 16.
    object->cell_width = static_cast<int32_t>(size + 0.99f);
    object->cell_height = std::max(measured_tallest, static_cast<int32_t>(height + 0.99f));
  }
  if (lf.lfWeight >= 600) object->cell_width += 1;
  // Slanted glyphs lean out of their box, so the cell grows by a quarter of the width of two
  // spaces.
  if (lf.lfItalic) {
    const RectF layout{0.0f, 0.0f, 4096.0f, 4096.0f};
    RectF box{};
    GdipMeasureString(measure, L"  ", 2, font, &layout, CharacterRangeFormat(), &box, nullptr, nullptr);
    object->cell_width += static_cast<int32_t>(0.25f * box.Width);
  }
  GdipDeleteGraphics(measure);
  // Both sizes are divisors below, so neither may be zero.
  object->cell_width = std::max(object->cell_width, 1);
  object->cell_height = std::max(object->cell_height, 1);

  // A font with charset 0 and an ASCII page gets no cache, and its cells stay empty.
  if (lf.lfCharSet != 0 || !object->ascii_page) {
    // A page of 512 with cells 16 wide and 20 high holds 25 rows of 32, or 800 cells.
    object->cells_per_page = (page_size / object->cell_height) * (page_size / object->cell_width);
    // Reserving room for the full number of pages keeps pointers to cells valid when AddCachePage
    // appends more.
    object->cells.reserve(static_cast<size_t>(std::max(object->cells_per_page, 0)) * D3DFont::kMaxCachePages);
    HRESULT hr = object->AddCachePage();
    if (FAILED(hr)) return hr;
  }
  object->tallest = std::max(object->tallest, object->cell_height);
  return S_OK;
}

// A hit returns at once and does not renew the cell's age, so eviction follows the order of
// rendering, not of use. The result is null only when the object has no cells.
D3DFont::glyph_cell_t* D3DFont::SSharedObject::FindOrRender(int32_t code) {
  if (cells.empty()) return nullptr;
  const int32_t found = cell_index.find(code);
  if (found >= 0) return &cells[static_cast<size_t>(found)];

  // Oldest rendered first: ages count down from each render; a free cell
  // has age 0. With none free, another page is taken while the limit allows.
  for (glyph_cell_t& cell : cells) {
    // A cell starts at 32766 and loses one with each later render, so after three more it is at
    // 32763 and the lowest age is the oldest.
    if (cell.age != 0) --cell.age;
  }
  size_t victim = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].age == 0) {
      victim = i;
      break;
    }
    if (cells[i].age < cells[victim].age) victim = i;
  }
  // No cell is free, so the first cell of a new page is taken. If no page can be added, the oldest
  // cell is overwritten.
  if (cells[victim].age != 0) {
    const size_t first_new = cells.size();
    if (AddCachePage() == S_OK) victim = first_new;
  }
  glyph_cell_t& cell = cells[victim];
  // Position within the page: with 800 cells to a page, cell 870 is slot 70. With 32 columns of 16
  // by 20 that is column 6 of row 2, at x 96 and y 40.
  const size_t slot = victim % static_cast<size_t>(cells_per_page);
  D3DTexture* page = page_of(cell);
  const int32_t columns = std::max(page_size / cell_width, 1);
  const int32_t x = cell_width * static_cast<int32_t>(slot % static_cast<size_t>(columns));
  const int32_t y = cell_height * static_cast<int32_t>(slot / static_cast<size_t>(columns));

  // Undoes the markup reader's packing, lead byte first: 0xA082 becomes 0x82 0xA0.
  char bytes[2] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF)};
  const bool single = code < 0x100;
  WCHAR wide[2] = {0, 0};
  // A code that cannot be converted is shown as a question mark.
  if (MultiByteToWideChar(932, 0, bytes, single ? 1 : 2, wide, 2) <= 0) wide[0] = L'?';
  const LOGFONTA& lf = desc.log_font;
  const float height = static_cast<float>(lf.lfHeight);
  const bool space = is_white_space(wide[0]);

  GpGraphics* graphics = nullptr;
  GpBitmap* bitmap = ScratchBitmap(cell_width, cell_height, &graphics);
  GpFont* font = CachedGdiplusFont(lf);
  bool measured = false;
  RectF box{};
  if (graphics) GdipSetTextRenderingHint(graphics, static_cast<TextRenderingHint>(hint));
  // A space in a fixed-pitch font needs no measuring: it advances half a cell as a single byte and
  // a whole one otherwise.
  if (graphics && font && (!space || proportional())) {
    const RectF layout{0.0f, 0.0f, 4096.0f, 4096.0f};
    measured = GdipMeasureString(graphics, wide, 1, font, &layout, CharacterRangeFormat(), &box, nullptr,
                                 nullptr) == Ok;
  }
  float advance;
  if (space && !measured) {
    advance = static_cast<float>(cell_width) * (single ? 0.5f : 1.0f);
  } else if (!measured) {
    advance = static_cast<float>(cell_width);
  } else {
    // GDI+ pads a measured string at both ends, so a third of the height is taken off: a box 32
    // wide at height 24 gives 8 less, or 24. The result never exceeds the cell.
    const float width = box.Width - (space ? 0.0f : height / 3.0f);
    advance = std::min(std::floor(width), static_cast<float>(cell_width));
  }

  if (bitmap && font) {
    // The scratch bitmap still holds the last glyph, so the cell's area is blacked out first.
    GdipFillRectangleI(graphics, BlackBrush(), 0, 0, cell_width, cell_height);
    // Starting a sixth of the height to the left hides the leading padding: -4 at height 24.
    const RectF layout{-height / 6.0f, 0.0f, measured ? box.Width : advance,
                       measured ? box.Height : static_cast<float>(cell_height)};
    GdipDrawString(graphics, wide, 1, font, &layout, CharacterRangeFormat(), WhiteBrush());
    GdipFlush(graphics, 0);
    const Rect area{0, 0, cell_width, cell_height};
    BitmapData bits{};
    if (GdipBitmapLockBits(bitmap, &area, ImageLockModeRead, PixelFormat16bppRGB565, &bits) != Ok)
      return &cell;
    cell.rect = {x, y, x + static_cast<LONG>(bits.Width), y + static_cast<LONG>(bits.Height)};
    // The whole cell counts as ink if upload fails before it finds the real box.
    cell.ink = cell.rect;
    upload(page, bits, cell.rect, contrast, &cell.rect, &cell.ink, 1);
    GdipBitmapUnlockBits(bitmap, &bits);
  } else {
    return &cell;
  }
  // The old code must leave the index before cell.code changes, or looking it up would find the
  // new character's glyph. Code 0 marks a cell with nothing to remove.
  if (cell.code != 0) cell_index.erase(cell.code, static_cast<int32_t>(victim));
  cell.age = 32766;
  cell.code = code;
  cell.advance = advance;
  cell_index.set(code, static_cast<int32_t>(victim));
  return &cell;
}
