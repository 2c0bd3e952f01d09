// Description rules and the colour arithmetic of the markup.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/font/d3d_font_detail.h"

namespace d3d_font_detail {

// Brings a font description into one normal form and derives from it the page size, the coverage
// boost and a hash and equality for lookups. NormaliseDesc runs first: the page size and
// ContrastFor expect the positive height it leaves. The colour functions serve D3DFont::Draw,
// which calls both again at each colour code. Apart from the metrics lookup for automatic styles,
// nothing here touches shared state.
int32_t ChoosePageSize(int32_t height, int32_t style) {
  const float h = static_cast<float>(height);
  // Height 60 gives 60 / 25 + 0.5 = 2.9, cut to 2, so 1024 here; the other branch gives 3.6, cut
  // to 3, so 768. Both stop at 2048.
  if (style & (kD3DFontStyleNoAscii | kD3DFontStyleProportional))
    return std::min(std::max(static_cast<int32_t>(h / 25.0f + 0.5f), 1), 4) * 512;
  return std::min(std::max(static_cast<int32_t>(h / 20.0f + 0.6f), 1), 8) * 256;
}

// A second call on the same description sets the draw flags to 0, since the first has already
// stripped those bits from the style.
void NormaliseDesc(D3DFontDesc* desc, uint32_t* draw_flags, int32_t* page_size) {
  LOGFONTA& lf = desc->log_font;
  lf.lfHeight = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  // Needs the absolute height from the step above; a negative one would always give width 1.
  if (lf.lfWidth == 0) lf.lfWidth = std::max(lf.lfHeight / 2, 1);
  if (lf.lfQuality != NONANTIALIASED_QUALITY) lf.lfQuality = ANTIALIASED_QUALITY;
  *draw_flags = static_cast<uint32_t>(desc->style) & ~7u;
  desc->style &= 7;
  if (desc->style & kD3DFontStyleAuto) {
    desc->style &= ~kD3DFontStyleAuto;
    if (!(desc->style & kD3DFontStyleProportional)) {
      const OUTLINETEXTMETRICA* metrics = OutlineMetrics(lf);
      // Despite its name in the Windows headers, this pitch bit is set for variable-pitch fonts.
      // Without metrics the style stays fixed-pitch.
      if (metrics && (metrics->otmTextMetrics.tmPitchAndFamily & 1))
        desc->style |= kD3DFontStyleNoAscii | kD3DFontStyleProportional;
    }
  }
  // Comes last because the resolved style decides which size rule applies.
  if (*page_size == 0) *page_size = ChoosePageSize(lf.lfHeight, desc->style);
}

int32_t ContrastFor(const LOGFONTA& lf) {
  if (lf.lfQuality == NONANTIALIASED_QUALITY || lf.lfWeight >= 600) return 0;
  // The boost fades with height: 12 gives 18 * 2.75 + 100 = 149, 29 gives 102, and from 30 on it
  // is 0.
  const int32_t c = static_cast<int32_t>((25 - std::max(lf.lfHeight - 5, 0)) * 2.75 + 100);
  return c > 100 ? c : 0;
}

bool SameLogFont(const LOGFONTA& a, const LOGFONTA& b) {
  return std::memcmp(&a, &b, offsetof(LOGFONTA, lfFaceName)) == 0 &&
         std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// Equal fonts under SameLogFont hash alike, as both stop at the name's terminator. Width and
// italics are left out, so equal hashes don't prove equal fonts.
uint32_t LogFontHash(const LOGFONTA& lf) {
  uint32_t hash = 2166136261u;
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) {
    hash ^= static_cast<uint8_t>(lf.lfFaceName[i]);
    hash *= 16777619u;
  }
  return hash ^ lf.lfQuality ^ static_cast<uint32_t>(lf.lfWeight) ^ static_cast<uint32_t>(lf.lfHeight);
}

D3DCOLOR ColorFromCode(uint32_t value, bool empty, D3DCOLOR default_color, uint32_t draw_flags) {
  if (empty || value == 0 || (draw_flags & kD3DFontIgnoreColors)) return default_color;
  // A code without alpha bits counts as opaque.
  if (value < 0x1000000u) value |= 0xFF000000u;
  // Text fades with its default colour: 0x80 times 0x80 gives 64.
  const uint32_t alpha = (value >> 24) * (default_color >> 24) / 255;
  return (value & 0x00FFFFFFu) | (alpha << 24);
}

D3DCOLOR IconColor(D3DCOLOR color, uint32_t draw_flags) {
  if (!(draw_flags & kD3DFontGreyIcons)) return color | 0x00FFFFFFu;
  const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  // Midpoint of the strongest and weakest channel: 200, 100, 50 gives 125.
  const uint32_t grey = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
  return (color & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}

}  // namespace d3d_font_detail

const char* GdiplusStatusName(int32_t status) {
  // The status is the index, so the order must follow the GDI+ status values.
  static const char* const kNames[] = {"Ok",
                                       "Generic Error",
                                       "Invalid Parameter",
                                       "Out Of Memory",
                                       "Object Busy",
                                       "Insufficient Buffer",
                                       "Not Implemented",
                                       "Win32 Error",
                                       "Wrong State",
                                       "Aborted",
                                       "File Not Found",
                                       "Value Overflow",
                                       "Access Denied",
                                       "Unknown Image Format",
                                       "Font Family Not Found",
                                       "Font Style Not Found",
                                       "Not True Type Font",
                                       "Unsupported Gdiplus Version",
                                       "Gdiplus Not Initialized",
                                       "Property Not Found",
                                       "Property Not Supported",
                                       "Profile Not Found"};
  if (status < 0 || status >= static_cast<int32_t>(std::size(kNames))) return "Unknown Status";
  return kNames[status];
}
