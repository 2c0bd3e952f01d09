/*
 * Blends colours into a picture with soft edges. The ellipse and the bar each hand paint_fill a
 * bounding box and an inside test; it turns the sample hits into a coverage, which paint_over
 * blends into the pixel.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

uint8_t mix8(uint8_t a, uint8_t b, double t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }

}  // namespace

rgba_t mixed_colour(rgba_t a, rgba_t b, double t) {
  return {mix8(a.r, b.r, t), mix8(a.g, b.g, t), mix8(a.b, b.b, t), a.a};
}

void paint_over(picture_t& p, int x, int y, rgba_t colour, double coverage) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || coverage <= 0) return;
  rgba_t& d = p.at(x, y);
  const double a = colour.a / 255.0 * std::min(coverage, 1.0), da = d.a / 255.0;
  // Source-over blending on colours not multiplied by their alpha, hence the division by the
  // resulting alpha. An opaque 200 at coverage 0.5 gives 150 over an opaque 100, but stays 200
  // over an empty pixel, whose alpha becomes 128.
  const double out = a + da * (1 - a);
  if (out <= 0) return;
  const auto channel = [&](uint8_t s, uint8_t t) {
    return static_cast<uint8_t>(std::lround((s * a + t * da * (1 - a)) / out));
  };
  d = {channel(colour.r, d.r), channel(colour.g, d.g), channel(colour.b, d.b),
       static_cast<uint8_t>(std::lround(out * 255))};
}

void paint_ellipse(picture_t& p, double cx, double cy, double rx, double ry, rgba_t colour) {
  paint_fill(p, static_cast<int>(cx - rx) - 1, static_cast<int>(cy - ry) - 1, static_cast<int>(cx + rx) + 2,
             static_cast<int>(cy + ry) + 2, colour, [&](double x, double y) {
               const double u = (x - cx) / rx, v = (y - cy) / ry;
               return u * u + v * v <= 1;
             });
}

void paint_bar(picture_t& p, double x0, double y0, double x1, double y1, double width, rgba_t colour) {
  // The floor keeps the division below defined when both ends coincide; t is then 0 and the bar
  // becomes a disc.
  const double dx = x1 - x0, dy = y1 - y0, length2 = std::max(dx * dx + dy * dy, 1e-9);
  paint_fill(p, static_cast<int>(std::min(x0, x1) - width) - 1,
             static_cast<int>(std::min(y0, y1) - width) - 1, static_cast<int>(std::max(x0, x1) + width) + 2,
             static_cast<int>(std::max(y0, y1) + width) + 2, colour, [&](double x, double y) {
               // Clamping to the nearest point of the segment is what rounds the ends.
               const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
               const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
               return ex * ex + ey * ey <= width * width / 4;
             });
}

}  // namespace content
