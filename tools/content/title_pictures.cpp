// The "title-pictures" family: the title screen's pictures, drawn here.
//   title_back   1280 × 720  the backdrop: a night gradient with a band of light
//   title_logo   512 × 128   the sample's name on a clear ground
//   title_menu   512 × 256   four buttons of 256 × 64 in rows: normal at x 0,
//                            hovered at x 256
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands.h"
#include "output.h"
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

// UTF-8 text centred in a box; nothing when no face can be found (the
// picture keeps its ground).
void text(picture_t& picture, const std::string& utf8, int left, int top, int width, int height, int size,
          rgba_t colour) {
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

void fill(picture_t& p, int left, int top, int width, int height, rgba_t colour) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) p.at(x, y) = colour;
}

picture_t back() {
  picture_t p(1280, 720);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double v = double(y) / p.height;
      const double band = std::exp(-std::pow((y - 430.0 - 60 * std::sin(x / 200.0)) / 40.0, 2));
      p.at(x, y) = {uint8_t(10 + 30 * v + 120 * band), uint8_t(14 + 40 * v + 90 * band),
                    uint8_t(40 + 80 * v + 60 * band), 255};
    }
  return p;
}

picture_t logo() {
  picture_t p(512, 128);
  text(p, "試しの物語", 0, 0, 512, 128, 72, {250, 240, 210, 255});
  return p;
}

picture_t menu() {
  picture_t p(512, 256);
  const char* labels[4] = {"はじめから", "つづきから", "終了", "スタッフロール"};
  for (int row = 0; row < 4; ++row)
    for (int look = 0; look < 2; ++look) {
      const int left = look * 256, top = row * 64;
      fill(p, left + 8, top + 6, 240, 52, look == 0 ? rgba_t{20, 30, 60, 170} : rgba_t{60, 80, 150, 220});
      fill(p, left + 8, top + 56, 240, 2, {200, 210, 255, 255});
      text(p, labels[row], left, top, 256, 64, 32,
           look == 0 ? rgba_t{230, 230, 240, 255} : rgba_t{255, 250, 200, 255});
    }
  return p;
}

}  // namespace

int DrawTitlePictures(const char* folder) {
  const named_picture_t pictures[] = {{"title_back", back()}, {"title_logo", logo()}, {"title_menu", menu()}};
  for (const named_picture_t& picture : pictures)
    if (!WriteContentFile(std::string(folder) + "/" + picture.name + ".png", EncodePng(picture.picture)))
      return 1;
  return 0;
}

}  // namespace content

// Font look-ups keep fontconfig's caches until exit: not ours to free, and no
// reason to fail a sanitizer build of the content.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
