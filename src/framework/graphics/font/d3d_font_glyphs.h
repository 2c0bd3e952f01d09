// How one glyph token of a text is shown: the page and rectangle it is drawn
// from and how far it moves the cursor. Shared by drawing and measuring.
#pragma once

#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/d3d_font_detail.h"

namespace d3d_font_detail {

struct glyph_source_t {
  D3DTexture* page = nullptr;  // null: nothing to draw
  RECT rect{};
  RECT ink{};  // the part of `rect` with any alpha
  float advance = 0.0f;
  bool from_ascii = false;
  bool sound_mark = false;  // overlaps the glyph before it
  bool missing = false;     // not rendered yet and `render` was false: nothing else is set
};

// A glyph token's character, passed by value: the draw loop keeps it in
// registers instead of writing the whole token out for each call.
struct glyph_code_t {
  uint32_t value;  // the character code, as the token's
  bool single;     // one byte (else a two-byte character)
};
inline glyph_code_t GlyphCode(const markup_token_t& token) { return {token.value, token.length == 1}; }

// Whether the rules take the character from the glyph cache.
bool UsesCache(const D3DFont::SSharedObject& object, glyph_code_t glyph, bool drawing);

// Renders the character into the glyph cache when the rules need a cell and
// it is absent (without `render`, reports it missing instead). Without
// `drawing` (measuring) a fixed-pitch font renders only the characters whose
// advance comes from their cell.
glyph_source_t ResolveGlyph(D3DFont::SSharedObject& object, glyph_code_t glyph, uint32_t draw_flags,
                            bool drawing, bool render = true);

}  // namespace d3d_font_detail
