// Text and filled boxes in the content compiler's pictures: the text is
// drawn with the game's own glyph engine.
#include <algorithm>
#include <cstring>
#include <string>

#include "picture.h"
#include "platform/base/text_codec.h"
#include "platform/gdiplus/backend/font_engine.h"

namespace content {

namespace {

struct pen_t {
  picture_t* picture;
  rgba_t colour;
};

void plot(void* context, int x, int y, int coverage) {
  auto* pen = static_cast<pen_t*>(context);
  picture_t& p = *pen->picture;
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || coverage <= 0) return;
  rgba_t& d = p.at(x, y);
  const int a = pen->colour.a * coverage / 255;
  auto mix = [a](uint8_t under, uint8_t over) { return uint8_t((over * a + under * (255 - a)) / 255); };
  d = {mix(d.r, pen->colour.r), mix(d.g, pen->colour.g), mix(d.b, pen->colour.b),
       uint8_t(std::min(255, a + d.a * (255 - a) / 255))};
}

}  // namespace

void DrawPictureText(picture_t& picture, const std::string& utf8, int left, int top, int width, int height,
                     int size, rgba_t colour) {
  LOGFONTA lf{};
  lf.lfHeight = -size;
  lf.lfWeight = 700;
  lf.lfCharSet = 128;
  std::strcpy(lf.lfFaceName, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
  platform::gdiplus::sized_font_t font;
  if (!platform::gdiplus::make_sized_font(lf, &font)) return;
  const std::wstring codes = platform::utf8_to_wide(utf8);
  float advance = 0;
  for (wchar_t c : codes) advance += platform::gdiplus::glyph_advance(font, char32_t(c), true);
  float pen_x = left + (width - advance) / 2;
  const float baseline = top + (height + font.ascent - font.descent) / 2;
  pen_t pen{&picture, colour};
  for (wchar_t c : codes) {
    platform::gdiplus::render_glyph(font, char32_t(c), false, pen_x, baseline, plot, &pen);
    pen_x += platform::gdiplus::glyph_advance(font, char32_t(c), true);
  }
}

void FillPicture(picture_t& p, int left, int top, int width, int height, rgba_t colour) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) p.at(x, y) = colour;
}

}  // namespace content

// Font look-ups keep fontconfig's caches until exit: not ours to free, and no
// reason to fail a sanitizer build of the content.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
