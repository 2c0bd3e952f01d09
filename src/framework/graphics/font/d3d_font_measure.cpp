// Which page a character comes from and how far it advances; measuring and
// stripping texts.
#include <algorithm>

#include "framework/graphics/font/d3d_font_glyphs.h"

namespace d3d_font_detail {

// Decides whether a character comes from the ASCII page or the glyph cache, and adds up advances
// to size a text. UsesCache makes the choice and ResolveGlyph turns it into a page, rectangles and
// an advance. GetTextExtent runs the markup tokens through ResolveGlyph with drawing off, so in a
// fixed-pitch font printable ASCII and two-byte characters need no cell. Measuring can still
// render into the cache and so change the glyph object. StripMarkup uses the same reader but only
// copies bytes.
bool UsesCache(const D3DFont::SSharedObject& object, glyph_code_t glyph, bool drawing) {
  const bool single = glyph.single;
  const uint32_t code = glyph.value;
  // Control bytes (the line breaks and zero bytes never get here) show nothing.
  if (single && (code < 0x20 || code == 0x7F)) return false;
  const bool printable = single && code <= 126;
  // In a proportional font the advance comes from the glyph itself, so even measuring needs the
  // cell unless the ASCII page has the character.
  if (object.proportional()) return !(printable && object.ascii_page);
  // Bytes outside printable ASCII (half-width katakana among them) have no
  // ASCII entry: the glyph cache gives both the glyph and the advance.
  if (single) return !printable || (!object.ascii_page && drawing);
  return object.desc.log_font.lfCharSet != 0 && drawing;
}

glyph_source_t ResolveGlyph(D3DFont::SSharedObject& object, glyph_code_t glyph, uint32_t draw_flags,
                            bool drawing, bool render) {
  glyph_source_t out;
  const bool single = glyph.single;
  const uint32_t code = glyph.value;
  if (single && (code < 0x20 || code == 0x7F)) return out;
  const bool printable = single && code <= 126;
  out.sound_mark =
      !single && (draw_flags & kD3DFontSoundMarks) &&
      (static_cast<int32_t>(code) == kVoicedMark || static_cast<int32_t>(code) == kSemiVoicedMark);
  const bool cached = UsesCache(object, glyph, drawing);
  float cell_advance = 0.0f;
  if (cached) {
    // A resident character's cell comes from one lookup; FindOrRender only
    // for one that is absent.
    const int32_t found = object.cell_index.find(static_cast<int32_t>(code));
    D3DFont::glyph_cell_t* cell = nullptr;
    if (found >= 0) {
      cell = &object.cells[static_cast<size_t>(found)];
    } else if (!render && !object.cells.empty()) {
      // An object without any cells does not come here, since no later render could supply the
      // character; FindOrRender then returns null and the page stays null.
      out.missing = true;
      return out;
    } else {
      cell = object.FindOrRender(static_cast<int32_t>(code));
    }
    if (cell) {
      out.page = object.page_of(*cell);
      out.rect = cell->rect;
      out.ink = cell->ink;
      cell_advance = cell->advance;
    }
  } else if (printable && object.ascii_page) {
    out.page = object.ascii_page;
    // The tables start at the space, so 'A' (65) is entry 33.
    out.rect = object.ascii[code - 32];
    out.ink = object.ascii_ink[code - 32];
    out.from_ascii = true;
  }
  // Null for anything but printable ASCII; the branches below that read it are reached only by
  // printable characters. The entry has a valid width even when there is no ASCII page.
  const RECT* entry = printable ? &object.ascii[code - 32] : nullptr;
  // Table widths include 2 pixels of padding, so an entry 12 wide advances 10. In a fixed-pitch
  // font with a nonzero charset, printable ASCII takes half a cell instead: 8 for a cell of 16.
  if (object.proportional())
    out.advance = cached ? cell_advance : static_cast<float>(entry->right - entry->left - 2);
  else if (!single)
    out.advance = static_cast<float>(object.cell_width);
  else if (!printable)
    out.advance = cell_advance;
  else
    out.advance = object.desc.log_font.lfCharSet != 0 ? static_cast<float>(object.cell_width) * 0.5f
                                                      : static_cast<float>(entry->right - entry->left - 2);
  return out;
}

}  // namespace d3d_font_detail

using namespace d3d_font_detail;

// The width is that of the widest line. Only lines with a visible glyph token add height, so blank
// lines add nothing, and a null text or glyph object gives 0 by 0.
SIZE* D3DFont::GetTextExtent(SIZE* size, const char* text, const char* end, uint32_t flags,
                             const std::shared_ptr<D3DFont_UserIcon>& holder) {
  *size = {0, 0};
  SSharedObject* object = glyph.get();
  if (!object || !text) return size;
  const float line_height = static_cast<float>(object->ascii[0].bottom - object->ascii[0].top);
  float width = 0.0f, height = 0.0f, line = 0.0f;
  bool line_has_glyph = false;
  markup_reader_t reader(text, end, (flags & kD3DFontTransformTags) != 0);
  for (markup_token_t token = reader.next(); token.kind != markup_token_t::end; token = reader.next()) {
    switch (token.kind) {
      case markup_token_t::line_break:
        line = 0.0f;
        line_has_glyph = false;
        break;
      case markup_token_t::icon:
        if (flags & kD3DFontExtentCountsIcons) {
          std::shared_ptr<D3DFont_UserIcon> sheet = holder ? holder : UserIconSheet();
          if (sheet && sheet->texture) {
            // An icon takes one cell of width but no height, and only when the sheet in use has a
            // texture.
            line += static_cast<float>(object->cell_width);
            width = std::max(width, line);
          }
        }
        break;
      case markup_token_t::glyph: {
        // Skipped before the height is counted, so a line holding only control bytes stays without
        // height.
        if (token.length == 1 && (token.value < 0x20 || token.value == 0x7F)) break;
        const glyph_source_t source = ResolveGlyph(*object, GlyphCode(token), flags, false);
        if (!source.sound_mark) line += source.advance;
        // A glyph from the ASCII page is drawn 2 pixels wider than it advances, so a line ending
        // in one needs that much more room.
        width = std::max(width, line + (source.from_ascii ? 2.0f : 0.0f));
        if (!line_has_glyph) {
          height += line_height;
          line_has_glyph = true;
        }
        break;
      }
      default:
        break;
    }
  }
  size->cx = static_cast<LONG>(width);
  size->cy = static_cast<LONG>(height);
  return size;
}

// An escape loses its backslash because the token's bytes begin after it. The output is never
// longer than the input, so the text's length plus one byte for the terminator is enough room.
char* D3DFont::StripMarkup(char* destination, const char* text, const char* end) {
  char* out = destination;
  if (text) {
    markup_reader_t reader(text, end, true);
    for (markup_token_t token = reader.next(); token.kind != markup_token_t::end; token = reader.next()) {
      if (token.kind == markup_token_t::line_break || token.kind == markup_token_t::glyph)
        out = std::copy(token.bytes, token.bytes + token.length, out);
    }
  }
  *out = '\0';
  return destination;
}
