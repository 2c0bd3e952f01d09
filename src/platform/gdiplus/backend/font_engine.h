// The FreeType side of the GDI and GDI+ layers: the game's face names mapped
// to installed faces through fontconfig, loaded faces kept for the life of
// the process, a fallback face for characters a face lacks, and glyph
// advances and coverage at a pixel size. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/gdi_font_types.h"

namespace platform::gdiplus {

struct resolved_face_t;

// A resolved face at a character (em) height in pixels.
struct sized_font_t {
  const resolved_face_t* face = nullptr;
  float em = 0.0f;
  bool bold = false;    // drawn emboldened (the face has no bold of its own)
  bool italic = false;  // drawn slanted
  float ascent = 0.0f;  // pixels above the baseline
  float descent = 0.0f;
  bool fixed_pitch = false;  // monospaced, or the dual widths of CJK faces
  int32_t max_advance = 0;   // widest advance in the face, pixels
};

// Makes sure the font configuration lists a face: when it lists none (no
// configuration, or one naming no folder), the system's font folders are
// added to it. Every step is logged. False when still no face is found.
// GTK's text goes through the same configuration, so the dialog view asks
// before it starts.
bool ensure_usable_fonts();

// A LOGFONT's face at its height: a negative height is the character height, a
// positive one the cell height; 0 takes 16 pixels. False when no face at all
// can be found.
bool make_sized_font(const LOGFONTA& log_font, sized_font_t* out);

// Advance width in pixels of one character. `grid_fit` uses hinted whole-pixel
// advances; otherwise design advances. 0 for a character no face has.
float glyph_advance(const sized_font_t& font, char32_t code, bool grid_fit);

// Coverage of one character: `plot(x, y, coverage 0-255)` per covered pixel,
// the pen at (pen_x, baseline_y). `mono` renders one bit per pixel.
using coverage_plot_t = void (*)(void* context, int x, int y, int coverage);
bool render_glyph(const sized_font_t& font, char32_t code, bool mono, float pen_x, float baseline_y,
                  coverage_plot_t plot, void* context);

// The UTF-8 names of every installed family (each family's every name), or,
// with `family` given, of the faces fontconfig lists under that name only
// (its listing ignores letter case and blanks, so the visitor still compares
// exactly): a lookup of one name costs no walk of every installed face.
void for_each_installed_family(void (*visit)(void* context, const std::string& utf8_name, bool japanese),
                               void* context, const std::string& family = {});

// The installed family file chosen for a face name (tests and logs).
std::string resolved_file(const LOGFONTA& log_font);

}  // namespace platform::gdiplus
