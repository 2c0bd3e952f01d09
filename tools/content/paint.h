// Soft-edged painting into the content compiler's pictures: colours laid
// over what is there with a coverage, shapes sampled 4 × 4 times a pixel.
#pragma once

#include <cstdint>

#include "picture.h"

namespace content {

// a + (b - a) × t on each colour channel; a's alpha.
rgba_t mixed_colour(rgba_t a, rgba_t b, double t);

// `colour` laid over the pixel with `coverage` (0..1) of its alpha; pixels
// outside the picture are left alone.
void paint_over(picture_t& p, int x, int y, rgba_t colour, double coverage);

// Fills the pixels of the box [x0, x1) × [y0, y1) where `inside` holds, with
// 4 × 4 samples a pixel for soft edges.
template <class F>
void paint_fill(picture_t& p, int x0, int y0, int x1, int y1, rgba_t colour, F&& inside) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      paint_over(p, x, y, colour, hits / 16.0);
    }
}

void paint_ellipse(picture_t& p, double cx, double cy, double rx, double ry, rgba_t colour);

// A bar `width` wide from (x0, y0) to (x1, y1), with round ends.
void paint_bar(picture_t& p, double x0, double y0, double x1, double y1, double width, rgba_t colour);

// The body colour of a sample unit by its character number (as in its
// sprite's name chNNN); false for a number that is no sample unit's.
bool UnitColour(int number, rgba_t* colour);

}  // namespace content
