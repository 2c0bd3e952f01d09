/*
 * Implements a part of the flat GDI+ interface on plain heap structs: text measuring and drawing,
 * solid fills and RGB565 bitmaps. Measuring and drawing share lay_out, which gives each character
 * a box, so measured ranges agree with where the glyphs land; drawing hands the boxes to the font
 * engine, whose callback blends coverage into the image. A graphics without an image accepts
 * drawing calls and does nothing. GdiplusStartup has to come first, because the calls that create
 * fonts, formats, brushes and bitmaps check a shared flag. While a bitmap is locked, drawing on it
 * is refused.
 */
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/backend/font_engine.h"

using platform::gdiplus::sized_font_t;

struct GpFont {
  LOGFONTA log_font;
  // Filled in before the font is handed out, so the other calls can use it unchecked.
  sized_font_t sized;
};
struct GpStringFormat {
  INT flags;
  // Checked against a text only in GdipMeasureCharacterRanges, since no text is known when they
  // are set.
  std::vector<CharacterRange> ranges;
};
struct GpRegion {
  bool empty = true;
  // One bounding rectangle, in the same coordinates as the layout; it counts only while `empty` is
  // false.
  RectF rect{};
};
struct GpBrush {
  ARGB color;
};
struct GpImage {
  // Stride is in bytes and may exceed two bytes per pixel times the width. Rows run from the top
  // down.
  INT width = 0, height = 0, stride = 0;
  PixelFormat format = PixelFormat16bppRGB565;
  std::vector<uint8_t> pixels;
  bool locked = false;
};
struct GpGraphics {
  // Borrowed from the caller and null for a window's graphics; the image has to outlive its use
  // here.
  GpImage* target = nullptr;
  TextRenderingHint hint = TextRenderingHintSystemDefault;
  Unit unit = UnitDisplay;
  REAL scale = 1.0f;
};

namespace {

bool started = false;
constexpr INT kMeasureTrailingSpaces = 0x800;

// 0x3000 is the full-width ideographic space. The same test decides what is trimmed at line ends
// and what is never drawn.
bool is_space(WCHAR c) { return c == L' ' || c == L'\t' || c == 0x3000 || c == L'\r' || c == L'\n'; }
bool grid_fit(const GpGraphics* g) {
  // Picks whole-pixel advances over design advances. The system default hint and a missing
  // graphics both take design advances.
  return g && (g->hint == TextRenderingHintSingleBitPerPixelGridFit ||
               g->hint == TextRenderingHintAntiAliasGridFit || g->hint == TextRenderingHintClearTypeGridFit);
}
bool mono(const GpGraphics* g) {
  return g && (g->hint == TextRenderingHintSingleBitPerPixelGridFit ||
               g->hint == TextRenderingHintSingleBitPerPixel);
}
float line_height(const GpFont* font) { return font->sized.ascent + font->sized.descent; }
// Space left at each side of a line: an em of 24 gives 4 pixels. lay_out adds it on the left and
// GdipMeasureString takes that off and adds both sides, so they must use the same value.
float padding(const GpFont* font) { return font->sized.em / 6.0f; }

INT text_length(const WCHAR* text, INT length) {
  // A negative length means the text ends at its null character.
  if (length >= 0) return length;
  INT n = 0;
  while (text[n]) ++n;
  return n;
}

// The box of every character as the layout places it: x from the padded
// left edge, one line per line feed; trailing white space of a line is not
// measured unless the format asks for it.
struct char_box_t {
  float x, y, width;
  // False for line breaks and trimmed trailing space, which keep their place but add nothing to
  // measured sizes.
  bool measured;
};
std::vector<char_box_t> lay_out(const GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                const RectF& layout, const GpStringFormat* format, int* lines) {
  // One box per character, line breaks included, so a text index is also a box index.
  std::vector<char_box_t> boxes(static_cast<size_t>(length));
  bool trailing = format && (format->flags & kMeasureTrailingSpaces);
  // Only the layout's corner is used: lines end at line feeds, not at its width.
  float pen = layout.X + padding(font);
  float y = layout.Y;
  INT line_start = 0;
  *lines = length > 0 ? 1 : 0;
  auto close_line = [&](INT end) {
    if (trailing) return;
    // Walks back from the line's end: in "ab" followed by two spaces, indexes 3 and 2 are unmarked
    // and the walk stops at "b". The line_start bound keeps a blank line from reaching into the
    // one before it.
    for (INT i = end; i > line_start && is_space(text[i - 1]); --i)
      boxes[static_cast<size_t>(i - 1)].measured = false;
  };
  for (INT i = 0; i < length; ++i) {
    WCHAR c = text[i];
    if (c == L'\n') {
      boxes[static_cast<size_t>(i)] = {pen, y, 0.0f, false};
      close_line(i);
      pen = layout.X + padding(font);
      y += line_height(font);
      line_start = i + 1;
      // A line feed at the very end still opens a line, so "a" plus a line feed counts 2.
      ++*lines;
      continue;
    }
    // A carriage return takes no width, so a CR LF pair breaks the line just once.
    float advance = c == L'\r' ? 0.0f
                               : platform::gdiplus::glyph_advance(font->sized, static_cast<char32_t>(c),
                                                                  grid_fit(graphics));
    boxes[static_cast<size_t>(i)] = {pen, y, advance, c != L'\r'};
    pen += advance;
  }
  // The last line has no line feed to close it.
  close_line(length);
  return boxes;
}

uint16_t to_565(ARGB color) {
  uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  // Scales each channel to the nearest step: red 128 gives (128 * 31 + 127) / 255 = 16, and 255
  // gives 31. The alpha byte is dropped.
  return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                               ((b * 31 + 127) / 255));
}

int mix(int from, int to, int alpha) {
  int delta = (to - from) * alpha;
  // Rounds the size of the change and then restores its sign, so rising and falling blends behave
  // alike: at alpha 128, 0 towards 31 moves by 16 to 16, and 31 towards 0 moves by 16 to 15.
  return from + (delta >= 0 ? (delta + 127) / 255 : -((-delta + 127) / 255));
}

// Source-over of `color` at `coverage` (0-255) onto one RGB565 pixel.
void blend_565(uint16_t* pixel, ARGB color, int coverage) {
  // The colour's own alpha scales the coverage: 128 with an alpha of 128 gives 64. Zero leaves the
  // pixel alone and 255 stores the colour without mixing.
  int alpha = coverage * static_cast<int>(color >> 24) / 255;
  if (alpha <= 0) return;
  uint16_t target = to_565(color);
  if (alpha >= 255) {
    *pixel = target;
    return;
  }
  int r = mix(*pixel >> 11, target >> 11, alpha);
  // Green has six bits where red and blue have five, hence the different mask. Mixing stays at
  // these depths.
  int g = mix((*pixel >> 5) & 63, (target >> 5) & 63, alpha);
  int b = mix(*pixel & 31, target & 31, alpha);
  *pixel = static_cast<uint16_t>(r << 11 | g << 5 | b);
}

uint16_t* pixel_at(GpImage* image, int x, int y) {
  // The stride counts bytes, so the row offset is added before the cast and `x` after it: y = 2,
  // stride 8 and x = 3 land at byte 16 + 6 = 22. The caller checks the bounds.
  return reinterpret_cast<uint16_t*>(image->pixels.data() + static_cast<size_t>(y) * image->stride) + x;
}

struct plot_context_t {
  GpImage* image;
  ARGB color;
};
void plot(void* context, int x, int y, int coverage) {
  auto* c = static_cast<plot_context_t*>(context);
  // Glyphs are cut at the image's edges only, not at the layout rectangle.
  if (x < 0 || y < 0 || x >= c->image->width || y >= c->image->height) return;
  blend_565(pixel_at(c->image, x, y), c->color, coverage);
}

}  // namespace

GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  // Checked before the flag is set, so a refused version does not start anything.
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (output) *output = {};
  started = true;
  *token = 1;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  // The flag is no counter: one shutdown with a nonzero token ends every earlier startup. Existing
  // objects are not freed.
  if (token != 0) started = false;
}

GpStatus GdipCreateFontFromLogfontA(HDC, const LOGFONTA* log_font, GpFont** font) {
  if (!log_font || !font) return InvalidParameter;
  if (!started) return GdiplusNotInitialized;
  // Held by a unique_ptr so that a failed face lookup frees the font and leaves the caller's
  // pointer untouched.
  auto made = std::make_unique<GpFont>();
  made->log_font = *log_font;
  if (!platform::gdiplus::make_sized_font(*log_font, &made->sized)) return FontFamilyNotFound;
  *font = made.release();
  return Ok;
}

GpStatus GdipDeleteFont(GpFont* font) {
  delete font;
  return Ok;
}

GpStatus GdipGetFontUnit(GpFont* font, Unit* unit) {
  if (!font || !unit) return InvalidParameter;
  *unit = UnitWorld;
  return Ok;
}

GpStatus GdipGetFontSize(GpFont* font, REAL* size) {
  if (!font || !size) return InvalidParameter;
  *size = font->sized.em;
  return Ok;
}

GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics*, REAL* height) {
  if (!font || !height) return InvalidParameter;
  *height = line_height(font);
  return Ok;
}

GpStatus GdipCreateStringFormat(INT flags, LANGID, GpStringFormat** format) {
  if (!format) return InvalidParameter;
  if (!started) return GdiplusNotInitialized;
  *format = new GpStringFormat{flags, {}};
  return Ok;
}

GpStatus GdipDeleteStringFormat(GpStringFormat* format) {
  delete format;
  return Ok;
}

GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, INT count,
                                                      const CharacterRange* ranges) {
  if (!format || count < 0 || count > 32 || (count > 0 && !ranges)) return InvalidParameter;
  // Replaces any earlier ranges; a count of 0 clears them, and then `ranges` may be null.
  format->ranges.assign(ranges, ranges + count);
  return Ok;
}

GpStatus GdipCreateFromHWND(HWND, GpGraphics** graphics) {
  if (!graphics) return InvalidParameter;
  if (!started) return GdiplusNotInitialized;
  *graphics = new GpGraphics;
  return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  if (!image || !graphics) return InvalidParameter;
  // Refused while the caller holds the pixels through a lock.
  if (image->locked) return ObjectBusy;
  *graphics = new GpGraphics;
  (*graphics)->target = image;
  return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  delete graphics;
  return Ok;
}

GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
  if (!graphics || hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
    return InvalidParameter;
  graphics->hint = hint;
  return Ok;
}

GpStatus GdipSetPageUnit(GpGraphics* graphics, Unit unit) {
  if (!graphics) return InvalidParameter;
  graphics->unit = unit;
  return Ok;
}

GpStatus GdipSetPageScale(GpGraphics* graphics, REAL scale) {
  // Written as a negated comparison so that NaN is refused as well; `scale <= 0` would let it
  // through.
  if (!graphics || !(scale > 0.0f)) return InvalidParameter;
  graphics->scale = scale;
  return Ok;
}

GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
  if (!graphics) return InvalidParameter;
  if (!graphics->target) return Ok;
  if (graphics->target->locked) return ObjectBusy;
  // Overwrites instead of blending, so the colour's alpha has no effect here, unlike in
  // GdipFillRectangleI.
  uint16_t value = to_565(color);
  // Goes row by row over the visible width, leaving the padding bytes of the stride as they are.
  for (int y = 0; y < graphics->target->height; ++y)
    std::fill_n(pixel_at(graphics->target, 0, y), graphics->target->width, value);
  return Ok;
}

GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
  if (!graphics || !brush || width < 0 || height < 0) return InvalidParameter;
  GpImage* image = graphics->target;
  if (!image) return Ok;
  if (image->locked) return ObjectBusy;
  int left = std::max(x, 0), top = std::max(y, 0);
  // The sum is made in 64 bits because x + width can pass the int range, as with 2000000000 twice;
  // the image edge then brings it back. With x = -5 and a width of 20, columns 0 to 14 are filled.
  int right = std::min<int64_t>(static_cast<int64_t>(x) + width, image->width);
  int bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, image->height);
  for (int row = top; row < bottom; ++row)
    for (int column = left; column < right; ++column)
      blend_565(pixel_at(image, column, row), brush->color, 255);
  return Ok;
}

// Drawing writes straight into the image, so there is nothing queued to send.
GpStatus GdipFlush(GpGraphics* graphics, INT) { return graphics ? Ok : InvalidParameter; }

GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds,
                           INT* code_points_fitted, INT* lines_filled) {
  if (!graphics || !text || !font || !layout || !bounds) return InvalidParameter;
  length = text_length(text, length);
  int lines = 0;
  std::vector<char_box_t> boxes = lay_out(graphics, text, length, font, *layout, format, &lines);
  float width = 0.0f;
  // The widest right edge, taken from the padded left edge. With an em of 24 at X = 0, one
  // character 12 wide sits at 4 and gives 4 + 12 - 0 - 4 = 12; both paddings then make the bounds
  // 20 wide. An empty text keeps the paddings but has height 0.
  for (const char_box_t& box : boxes)
    if (box.measured) width = std::max(width, box.x + box.width - layout->X - padding(font));
  *bounds = {layout->X, layout->Y, width + 2.0f * padding(font),
             static_cast<float>(lines) * line_height(font)};
  // The whole text counts as fitted, because the layout never cuts any off.
  if (code_points_fitted) *code_points_fitted = length;
  if (lines_filled) *lines_filled = lines;
  return Ok;
}

GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                    const RectF* layout, const GpStringFormat* format, INT region_count,
                                    GpRegion** regions) {
  if (!graphics || !text || !font || !layout || !format || !regions) return InvalidParameter;
  // The caller supplies one existing region for each range; extra ones are left alone.
  if (region_count < static_cast<INT>(format->ranges.size())) return InvalidParameter;
  length = text_length(text, length);
  int lines = 0;
  std::vector<char_box_t> boxes = lay_out(graphics, text, length, font, *layout, format, &lines);
  for (size_t r = 0; r < format->ranges.size(); ++r) {
    const CharacterRange& range = format->ranges[r];
    // Checked range by range, so a failure can leave the earlier regions already updated.
    if (range.First < 0 || range.Length < 0 || range.First + range.Length > length) return InvalidParameter;
    GpRegion* region = regions[r];
    if (!region) return InvalidParameter;
    // Reset first, so a region can be used again for another measurement.
    region->empty = true;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (INT i = range.First; i < range.First + range.Length; ++i) {
      const char_box_t& box = boxes[static_cast<size_t>(i)];
      // A range made up only of trimmed spaces or line breaks therefore ends as an empty region.
      if (!box.measured || box.width <= 0.0f) continue;
      float b = box.y + line_height(font);
      if (region->empty) {
        left = box.x, top = box.y, right = box.x + box.width, bottom = b;
        region->empty = false;
      } else {
        // Grows a single box, so a range that spans two lines covers the full height of both.
        left = std::min(left, box.x), top = std::min(top, box.y);
        right = std::max(right, box.x + box.width), bottom = std::max(bottom, b);
      }
    }
    region->rect = {left, top, right - left, bottom - top};
  }
  return Ok;
}

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brush) {
  if (!graphics || !text || !font || !layout || !brush) return InvalidParameter;
  GpImage* image = graphics->target;
  if (!image) return Ok;
  if (image->locked) return ObjectBusy;
  length = text_length(text, length);
  int lines = 0;
  std::vector<char_box_t> boxes = lay_out(graphics, text, length, font, *layout, format, &lines);
  plot_context_t context{image, brush->color};
  for (INT i = 0; i < length; ++i) {
    // Skipping a space does not shift what follows, as each box already holds its own position.
    if (is_space(text[i])) continue;
    const char_box_t& box = boxes[static_cast<size_t>(i)];
    // The box gives the top of the line, so the ascent is added to reach the baseline the engine
    // expects.
    platform::gdiplus::render_glyph(font->sized, static_cast<char32_t>(text[i]), mono(graphics), box.x,
                                    box.y + font->sized.ascent, plot, &context);
  }
  return Ok;
}

GpStatus GdipCreateRegion(GpRegion** region) {
  if (!region) return InvalidParameter;
  *region = new GpRegion;
  return Ok;
}

GpStatus GdipDeleteRegion(GpRegion* region) {
  delete region;
  return Ok;
}

GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics*, BOOL* empty) {
  if (!region || !empty) return InvalidParameter;
  *empty = region->empty ? TRUE : FALSE;
  return Ok;
}

GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics*, Rect* bounds) {
  if (!region || !bounds) return InvalidParameter;
  if (region->empty) {
    *bounds = {};
    return Ok;
  }
  // Edges round to the nearest pixel, so a run of equal advances gives equal
  // widths whatever the fractional padding.
  int left = static_cast<int>(std::lround(region->rect.X));
  int top = static_cast<int>(std::lround(region->rect.Y));
  // The right edge is rounded, not the width: X = 4.4 and width 12 give 4 and 16. Neighbouring
  // ranges that meet at 16.4 both use 16, so no gap opens between them.
  int right = static_cast<int>(std::lround(region->rect.X + region->rect.Width));
  int bottom = static_cast<int>(std::lround(region->rect.Y + region->rect.Height));
  *bounds = {left, top, right - left, bottom - top};
  return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  if (!brush) return InvalidParameter;
  if (!started) return GdiplusNotInitialized;
  *brush = new GpBrush{color};
  return Ok;
}

GpStatus GdipDeleteBrush(GpBrush* brush) {
  delete brush;
  return Ok;
}

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap) {
  // Pixels supplied by the caller are refused; the image always owns its memory.
  if (!bitmap || width <= 0 || height <= 0 || scan0 || width > 32768 || height > 32768)
    return InvalidParameter;
  if (format != PixelFormat16bppRGB565) return NotImplemented;
  if (!started) return GdiplusNotInitialized;
  // Rows are padded to a multiple of 4 bytes: a width of 3 needs 6 and takes 8.
  INT row = (width * 2 + 3) & ~3;
  // A negative stride fails here too, being smaller than any row.
  if (stride != 0 && stride < row) return InvalidParameter;
  auto image = std::make_unique<GpImage>();
  image->width = width;
  image->height = height;
  image->stride = stride ? stride : row;
  image->format = format;
  image->pixels.assign(static_cast<size_t>(image->stride) * height, 0);
  *bitmap = image.release();
  return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
  // A graphics made from this image keeps a plain pointer to it, so none may be used for drawing
  // afterwards.
  delete image;
  return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
  if (!image || !width) return InvalidParameter;
  *width = static_cast<UINT>(image->width);
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
  if (!image || !height) return InvalidParameter;
  *height = static_cast<UINT>(image->height);
  return Ok;
}

GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, UINT flags, PixelFormat format,
                            BitmapData* data) {
  if (!bitmap || !data) return InvalidParameter;
  if (bitmap->locked) return WrongState;
  if (flags & ImageLockModeUserInputBuf) return NotImplemented;
  // No conversion is done, so the caller must ask for the image's own format.
  if (format != bitmap->format) return NotImplemented;
  Rect area = rect ? *rect : Rect{0, 0, bitmap->width, bitmap->height};
  if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 ||
      area.X + area.Width > bitmap->width || area.Y + area.Height > bitmap->height)
    return InvalidParameter;
  data->Width = static_cast<UINT>(area.Width);
  data->Height = static_cast<UINT>(area.Height);
  // The stride of the whole image even for a smaller area, because Scan0 points into the image's
  // own rows.
  data->Stride = bitmap->stride;
  data->PixelFormat = format;
  // Nothing is copied: what the caller writes is in the image at once, and unlocking only has to
  // clear the flag.
  data->Scan0 = pixel_at(bitmap, area.X, area.Y);
  data->Reserved = 0;
  bitmap->locked = true;
  return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data) {
  if (!bitmap || !data) return InvalidParameter;
  if (!bitmap->locked) return WrongState;
  bitmap->locked = false;
  return Ok;
}
