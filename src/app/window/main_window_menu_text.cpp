// Text of the drawn menu bar through the glyph renderer.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/window/main_window.h"
#include "platform/base/text_codec.h"
#include "platform/gdiplus/font_engine.h"
#include "platform/win32/menu_bar.h"

namespace {

constexpr int kMenuTextPixels = 12;

const platform::gdiplus::sized_font_t* menu_font() {
  static platform::gdiplus::sized_font_t font;
  static const bool made = [] {
    LOGFONTA log_font{};
    log_font.lfHeight = -kMenuTextPixels;
    log_font.lfWeight = 400;
    std::strcpy(log_font.lfFaceName, "MS UI Gothic");
    return platform::gdiplus::make_sized_font(log_font, &font);
  }();
  return made ? &font : nullptr;
}

int measure(const std::string& text) {
  const auto* font = menu_font();
  if (!font) return static_cast<int>(text.size()) * 7;
  float width = 0.0f;
  for (wchar_t c : platform::cp932_to_wide(text)) width += platform::gdiplus::glyph_advance(*font, c, true);
  return static_cast<int>(width + 0.5f);
}

struct target_t {
  uint32_t* pixels;
  int width, height;
  uint32_t colour;
};

// Blends the text colour over the bar by the glyph's coverage.
void plot(void* context, int x, int y, int coverage) {
  auto* t = static_cast<target_t*>(context);
  if (x < 0 || y < 0 || x >= t->width || y >= t->height || coverage <= 0) return;
  uint32_t& p = t->pixels[static_cast<size_t>(y) * static_cast<size_t>(t->width) + static_cast<size_t>(x)];
  const int a = std::min(coverage, 255);
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const int under = static_cast<int>((p >> shift) & 0xFF),
              over = static_cast<int>((t->colour >> shift) & 0xFF);
    out |= static_cast<uint32_t>((over * a + under * (255 - a)) / 255) << shift;
  }
  p = out;
}

void paint(const std::string& text, int x, int y, uint32_t colour, uint32_t* pixels, int width, int height) {
  const auto* font = menu_font();
  if (!font) return;
  target_t target{pixels, width, height, colour};
  float pen = static_cast<float>(x);
  const float baseline = static_cast<float>(y) + font->ascent;
  for (wchar_t c : platform::cp932_to_wide(text)) {
    platform::gdiplus::render_glyph(*font, c, false, pen, baseline, plot, &target);
    pen += platform::gdiplus::glyph_advance(*font, c, true);
  }
}

}  // namespace

void InstallMenuBarText() { platform::win32::SetMenuTextRenderer(measure, paint); }
