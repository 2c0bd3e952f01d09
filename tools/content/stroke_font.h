// A small line-drawn font for the pictures of numbers and labels: each
// character is a few strokes on a 4 × 6 grid, drawn anti-aliased at any
// cell size with a dark rim, so that it needs no font on the building
// machine and reads at a few pixels high.
#pragma once

#include "picture.h"

namespace content {

struct stroke_style_t {
  double stroke;  // the strokes' width in pixels
  double rim;     // the rim's width on each side of a stroke
  rgba_t top;     // the strokes' colour at the top of the cell,
  rgba_t bottom;  // running to this one at its foot
  rgba_t rim_colour;
};

// The characters the font has: the digits, "/%+-" and "ABDFHILMNPSTUv".
bool HasStrokeGlyph(char c);

// Character `c` fitted into the cell [left, left + width) × [top, top +
// height), the rim included; nothing for a character the font lacks.
void DrawStrokeGlyph(picture_t& p, char c, int left, int top, int width, int height,
                     const stroke_style_t& style);

// A line of characters, each in a cell `width` × `height`, `advance` apart.
void DrawStrokeText(picture_t& p, const char* text, int left, int top, int width, int height, int advance,
                    const stroke_style_t& style);

}  // namespace content
