/*
 * Draws characters by measuring how far each pixel of a cell lies from the nearest stroke. The
 * glyph table holds strokes in grid units; `DrawStrokeGlyph` scales them into the cell, cuts them
 * into segments, and turns each pixel's distance into the coverage of a rim and then of the stroke
 * over it. `DrawStrokeText` does this for each character of a line.
 */
#include "stroke_font.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "paint.h"

namespace content {

namespace {

struct point_t {
  double x, y;
};
using polyline_t = std::vector<point_t>;

// Each polyline is one pen stroke, its points joined in order. A closed shape repeats its first
// point at the end, as '0' does with (1, 0).
struct glyph_t {
  char c;
  std::initializer_list<polyline_t> lines;
};

// The strokes on the 4 × 6 grid: x to the right, y down, the cell's corners
// at (0, 0) and (4, 6).
const glyph_t kGlyphs[] = {
    {'0', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
    {'1', {{{0.8, 1.2}, {2.2, 0}, {2.2, 6}}}},
    {'2', {{{0, 1.2}, {1, 0}, {3, 0}, {4, 1}, {4, 2.2}, {0, 6}, {4, 6}}}},
    {'3', {{{0.2, 0}, {4, 0}, {1.8, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
    {'4', {{{3, 6}, {3, 0}, {0, 4.2}, {4, 4.2}}}},
    {'5', {{{4, 0}, {0.4, 0}, {0.2, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {0, 6}}}},
    {'6', {{{3.6, 0}, {1.4, 0}, {0, 1.6}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.6}, {3, 2.6}, {0, 2.6}}}},
    {'7', {{{0, 1}, {0, 0}, {4, 0}, {1.6, 6}}}},
    {'8',
     {{{1, 0}, {3, 0}, {4, 1}, {4, 1.8}, {3, 2.8}, {1, 2.8}, {0, 1.8}, {0, 1}, {1, 0}},
      {{1, 2.8}, {0, 3.8}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.8}, {3, 2.8}}}},
    {'9', {{{0.4, 6}, {2.6, 6}, {4, 4.4}, {4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2.4}, {1, 3.4}, {4, 3.4}}}},
    {'/', {{{3.6, 0}, {0.4, 6}}}},
    {'%',
     {{{4, 0.4}, {0, 5.6}},
      {{0, 0}, {1.3, 0}, {1.3, 1.6}, {0, 1.6}, {0, 0}},
      {{2.7, 4.4}, {4, 4.4}, {4, 6}, {2.7, 6}, {2.7, 4.4}}}},
    {'+', {{{2, 1.5}, {2, 4.5}}, {{0.5, 3}, {3.5, 3}}}},
    {'-', {{{0.6, 3}, {3.4, 3}}}},
    {'A', {{{0, 6}, {0, 1.5}, {1.5, 0}, {2.5, 0}, {4, 1.5}, {4, 6}}, {{0, 3.4}, {4, 3.4}}}},
    {'B',
     {{{0, 0}, {3, 0}, {4, 0.9}, {4, 1.9}, {3, 2.8}, {0, 2.8}},
      {{3, 2.8}, {4, 3.8}, {4, 5.1}, {3, 6}, {0, 6}, {0, 0}}}},
    {'D', {{{0, 0}, {0, 6}, {2.4, 6}, {4, 4.4}, {4, 1.6}, {2.4, 0}, {0, 0}}}},
    {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 2.8}, {3.2, 2.8}}}},
    {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 2.9}, {4, 2.9}}}},
    {'I', {{{1, 0}, {3, 0}}, {{2, 0}, {2, 6}}, {{1, 6}, {3, 6}}}},
    {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
    {'M', {{{0, 6}, {0, 0}, {2, 3.6}, {4, 0}, {4, 6}}}},
    {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
    {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2}, {3, 3.2}, {0, 3.2}}}},
    {'S',
     {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2.8}, {3, 3.2}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
    {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
    {'U', {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}},
    {'v', {{{0.2, 2.2}, {2, 6}, {3.8, 2.2}}}},
};

// The match is exact in case: 'v' is found, 'V' gives null.
const glyph_t* find_glyph(char c) {
  for (const glyph_t& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Projects `p` onto the line through `a` and `b`, with `t` clamped to 0..1 so that points past an
// end measure to that end; this rounds the strokes' ends and corners. A segment of no length takes
// `t` = 0, which avoids a division by zero.
double segment_distance(point_t p, point_t a, point_t b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

bool HasStrokeGlyph(char c) { return find_glyph(c) != nullptr; }

void DrawStrokeGlyph(picture_t& p, char c, int left, int top, int width, int height,
                     const stroke_style_t& style) {
  const glyph_t* glyph = find_glyph(c);
  if (!glyph) return;
  // The strokes' centres keep a stroke and rim's width from the cell's edge.
  const double pad = style.stroke / 2 + style.rim + 0.25;
  // A cell 12 wide with stroke 2 and rim 1 has a pad of 2.25, so a grid unit is (12 - 4.5) / 4 =
  // 1.875 pixels across.
  const double sx = (width - 2 * pad) / 4, sy = (height - 2 * pad) / 6;
  std::vector<std::pair<point_t, point_t>> segments;
  for (const polyline_t& line : glyph->lines)
    for (size_t i = 1; i < line.size(); ++i)
      segments.push_back({{left + pad + line[i - 1].x * sx, top + pad + line[i - 1].y * sy},
                          {left + pad + line[i].x * sx, top + pad + line[i].y * sy}});
  const double half = style.stroke / 2;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      const point_t centre{x + 0.5, y + 0.5};
      double d = 1e9;
      for (const auto& [a, b] : segments) d = std::min(d, segment_distance(centre, a, b));
      // The rim goes first because the stroke must cover its middle. With stroke 2 and rim 1, the
      // rim is solid up to a distance of 1.5 and gone at 2.5, while the stroke is solid up to 0.5
      // and gone at 1.5; the one-pixel ramps smooth the edges.
      paint_over(p, x, y, style.rim_colour, std::clamp(half + style.rim + 0.5 - d, 0.0, 1.0));
      // Runs from 0 in the top row to 1 in the last; a cell one pixel high would divide by zero,
      // so it keeps the top colour.
      const double fall = height > 1 ? static_cast<double>(y - top) / (height - 1) : 0.0;
      paint_over(p, x, y, mixed_colour(style.top, style.bottom, fall), std::clamp(half + 0.5 - d, 0.0, 1.0));
    }
}

void DrawStrokeText(picture_t& p, const char* text, int left, int top, int width, int height, int advance,
                    const stroke_style_t& style) {
  // The position advances even for a character without a glyph, so a space leaves a gap.
  for (int x = left; *text; ++text, x += advance) DrawStrokeGlyph(p, *text, x, top, width, height, style);
}

}  // namespace content
