// Pieces of the font code shared between its files and reachable by tests:
// description rules, colour arithmetic, the markup reader, the GDI+ caches
// and the coverage conversion.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/graphics/font/d3d_font.h"
#include "platform/base/mbcs.h"
#include "platform/gdiplus/gdiplus.h"

namespace d3d_font_detail {

// --- Descriptions -----------------------------------------------------------

// Height absolute, width 0 -> max(height / 2, 1), quality other than 3 -> 4;
// bits 3 and up of the style go to `draw_flags`; bit 2 is resolved from the
// font's pitch; page size 0 is chosen from the height.
void NormaliseDesc(D3DFontDesc* desc, uint32_t* draw_flags, int32_t* page_size);
int32_t ChoosePageSize(int32_t height, int32_t style);
// The coverage boost in percent (0 = none) for an antialiased description.
int32_t ContrastFor(const LOGFONTA& log_font);
// The first 28 bytes bytewise and the face names as strings.
bool SameLogFont(const LOGFONTA& a, const LOGFONTA& b);
uint32_t LogFontHash(const LOGFONTA& log_font);

// --- Colours ----------------------------------------------------------------

// The colour a "[...]" code selects: `empty` for "[]".
D3DCOLOR ColorFromCode(uint32_t value, bool empty, D3DCOLOR default_color, uint32_t draw_flags);
// Icons take the grey of the colour (flag 0x800) or the colour with white RGB.
D3DCOLOR IconColor(D3DCOLOR color, uint32_t draw_flags);

// CP932 codes of the sound marks as little-endian 16-bit values.
constexpr int32_t kVoicedMark = 0x4A81;      // "゛"
constexpr int32_t kSemiVoicedMark = 0x4B81;  // "゜"

// --- Markup -----------------------------------------------------------------

struct markup_token_t {
  enum kind_t { end, line_break, color, icon, tag, glyph } kind = end;
  const char* bytes = nullptr;  // line_break and glyph: the bytes as they stand
  int32_t length = 0;
  uint32_t value = 0;                    // colour or icon number; glyph: the character code
  bool empty = false;                    // colour "[]", tag "<>"
  float angle = 0.0f;                    // tag: radians
  float shift_x = 0.0f, shift_y = 0.0f;  // tag: hundredths of the font height
};

// Reads a text token by token: line breaks, "[..]" colours, "{..}" icons,
// "<..>" transform tags (when `tags`), "\" escapes and glyphs; zero bytes are
// skipped. A null `end` reads up to the terminating zero.
class markup_reader_t {
 public:
  markup_reader_t(const char* text, const char* end, bool tags)
      : at_(text), end_(end ? end : text + std::strlen(text)), tags_(tags) {}
  // A plain character is read here, inline (most of a text); anything that
  // may be markup, a line break or a zero byte by next_marked().
  markup_token_t next() {
    markup_token_t token;
    const char* at = at_;
    if (!next_plain(&token.value, &token.length)) return at_ < end_ ? next_marked() : token;
    token.kind = markup_token_t::glyph;
    token.bytes = at;
    return token;
  }
  // Reads a plain character (its bytes start at position()) and gives its
  // code and length; false, reading nothing, at the end or where markup, a
  // line break or a zero byte may start. A caller that takes most characters
  // here keeps them in registers instead of passing whole tokens.
  bool next_plain(uint32_t* value, int32_t* length) {
    if (at_ >= end_) return false;
    const auto c = static_cast<unsigned char>(*at_);
    if (c < 0x20 || c == '[' || c == '{' || c == '<' || c == '\\') return false;
    if (at_ + 1 < end_ && IsCp932LeadByte(c)) {
      *length = 2;
      *value = c | static_cast<uint32_t>(static_cast<unsigned char>(at_[1])) << 8;
    } else {
      *length = 1;
      *value = c;
    }
    at_ += *length;
    return true;
  }
  const char* position() const { return at_; }

 private:
  markup_token_t next_marked();
  const char* step(const char* at) const;
  uint32_t read_hex(char close, bool* empty);
  void read_tag(markup_token_t* token);
  const char* at_;
  const char* end_;
  bool tags_;
};

// --- GDI+ side (main thread) ------------------------------------------------

// The cached GDI+ font of a LOGFONT (its height made negative); null on failure.
GpFont* CachedGdiplusFont(const LOGFONTA& log_font);
size_t GdiplusFontCacheSize();
// Outline metrics of a LOGFONT through the two-slot cache; null on failure.
const OUTLINETEXTMETRICA* OutlineMetrics(const LOGFONTA& log_font);
// The fixed-pitch width (average and maximum width within 1), else 0.
int32_t FixedPitchWidth(const LOGFONTA& log_font);
// The scratch bitmap, grown as needed, and its graphics; null on failure.
GpBitmap* ScratchBitmap(int32_t width, int32_t height, GpGraphics** graphics);
// The string format of glyph measuring: one measurable range {0, 1}.
GpStringFormat* CharacterRangeFormat();
GpBrush* WhiteBrush();
GpBrush* BlackBrush();
// Drops the GDI+ font cache, the scratch bitmap and the metric caches.
void DropGdiplusCaches();

// --- Pages --------------------------------------------------------------------

// Writes `width` x `height` texels of `format` from RGB565 coverage (green).
void ConvertCoverage(const uint8_t* source, int32_t source_pitch, uint8_t* target, int32_t target_pitch,
                     int32_t width, int32_t height, D3DFORMAT format, int32_t contrast);
// Bytes per texel of the page formats (0 for any other).
int32_t PageTexelBytes(D3DFORMAT format);
// The smallest rectangle holding every texel of `box` (page texels, `texels`
// being the page's first byte) whose alpha is not zero; an empty rectangle at
// the box's top left corner when there is none.
RECT InkBox(const uint8_t* texels, int32_t pitch, D3DFORMAT format, const RECT& box);

}  // namespace d3d_font_detail
