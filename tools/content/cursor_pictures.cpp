// The cursor pictures of the sample game ("pictures" family). Each picture
// is a grid of 32x32 cells: column k holds cursor kind k, row f its
// animation frame f ("mainCursor.txt" gives the hot spots and frame counts,
// which must match what is drawn here).
//   cursor_arrow.png  4 x 1 cells: 0 empty, 1 arrow, 2 arrow with a link mark,
//                     3 arrow with an hourglass
//   cursor_anim.png   4 x 8 cells: 0 empty, 1 arrow, 2 a pointing hand that
//                     taps (4 frames), 3 a turning ring of dots round a
//                     centre dot (8 frames)
// Shapes are signed distance functions; a pixel's coverage is the distance
// from its centre to the edge, clamped to one pixel, which antialiases them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "picture.h"

namespace content {

namespace {

constexpr int kCell = 32;
constexpr double kPi = 3.14159265358979323846;

struct point_t {
  double x, y;
};

// Negative inside, in pixels.
using shape_t = std::function<double(double x, double y)>;

double SegmentDistance(point_t p, point_t a, point_t b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

shape_t Polygon(std::vector<point_t> points) {
  return [points = std::move(points)](double x, double y) {
    double distance = 1e9;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const point_t a = points[i], b = points[j];
      distance = std::min(distance, SegmentDistance({x, y}, a, b));
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -distance : distance;
  };
}

shape_t Capsule(point_t a, point_t b, double radius) {
  return [=](double x, double y) { return SegmentDistance({x, y}, a, b) - radius; };
}

shape_t Disc(point_t centre, double radius) { return Capsule(centre, centre, radius); }

shape_t RoundBox(double left, double top, double right, double bottom, double radius) {
  return [=](double x, double y) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double qx = std::abs(x - cx) - ((right - left) / 2 - radius);
    const double qy = std::abs(y - cy) - ((bottom - top) / 2 - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
  };
}

shape_t Union(std::vector<shape_t> shapes) {
  return [shapes = std::move(shapes)](double x, double y) {
    double d = 1e9;
    for (const shape_t& s : shapes) d = std::min(d, s(x, y));
    return d;
  };
}

shape_t Moved(shape_t shape, double dx, double dy) {
  return [shape = std::move(shape), dx, dy](double x, double y) { return shape(x - dx, y - dy); };
}

// The colours of one cursor set.
struct style_t {
  rgba_t fill, outline, shadow;
};
constexpr style_t kPlain{{255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 70}};
constexpr style_t kWarm{{255, 236, 170, 255}, {70, 35, 10, 255}, {30, 10, 0, 90}};

// Straight-alpha "over" of a colour with the given coverage.
void Blend(rgba_t& dst, rgba_t src, double coverage) {
  const double a = src.a / 255.0 * std::clamp(coverage, 0.0, 1.0);
  if (a <= 0) return;
  const double da = dst.a / 255.0;
  const double out_a = a + da * (1 - a);
  auto mix = [&](uint8_t s, uint8_t d) {
    return static_cast<uint8_t>(std::lround((s * a + d * da * (1 - a)) / out_a));
  };
  dst = rgba_t{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
               static_cast<uint8_t>(std::lround(out_a * 255))};
}

// Paints `shape` grown by `grow` pixels into the cell at (left, top).
void Paint(picture_t& p, int left, int top, const shape_t& shape, rgba_t colour, double grow = 0.0,
           double softness = 1.0) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const double d = shape(x + 0.5, y + 0.5) - grow;
      Blend(p.at(left + x, top + y), colour, 0.5 - d / softness);
    }
}

// A soft shadow down and right, a dark rim, then the fill: readable on
// light and dark scenes alike.
void Figure(picture_t& p, int left, int top, const shape_t& shape, const style_t& style) {
  Paint(p, left, top, Moved(shape, 1.5, 1.5), style.shadow, 0.5, 2.0);
  Paint(p, left, top, shape, style.outline, 0.6);
  Paint(p, left, top, shape, style.fill, -0.6);
}

// The pointer with its tip on pixel (1, 1), the hot spot.
shape_t Arrow() {
  const double s = 1.15;
  std::vector<point_t> points;
  for (point_t q : {point_t{0, 0}, point_t{0, 16}, point_t{4, 12.5}, point_t{7, 19}, point_t{9.5, 18},
                    point_t{6.5, 11.5}, point_t{11.5, 11.5}})
    points.push_back({1.5 + q.x * s, 1.5 + q.y * s});
  return Polygon(points);
}

// A hand with the index finger raised; the fingertip is on pixel (11, 3).
shape_t Hand() {
  return Union({
      Capsule({11.5, 5.5}, {11.5, 16}, 2.6),  // index finger
      Capsule({16, 12}, {16, 17}, 2.4),       // middle
      Capsule({20.2, 13}, {20.2, 18}, 2.3),   // ring
      Capsule({24, 14.5}, {24, 19}, 2.1),     // little
      Capsule({5, 16.5}, {9.5, 21}, 2.4),     // thumb
      RoundBox(8.8, 15, 26, 27, 3.5),         // palm
  });
}

// The creases between the fingers, drawn over the filled hand.
void HandCreases(picture_t& p, int left, int top, double dy, const style_t& style) {
  for (const auto& [x, from, to] :
       {std::tuple{13.9, 10.0, 17.0}, std::tuple{18.3, 11.0, 18.0}, std::tuple{22.2, 13.0, 19.0}})
    Paint(p, left, top, Capsule({x, from + dy}, {x, to + dy}, 0.0), style.outline, 0.5);
}

// Two glass bulbs meeting at a narrow waist.
shape_t Hourglass(double cx, double cy) {
  return Polygon({{cx - 5, cy - 7},
                  {cx + 5, cy - 7},
                  {cx + 0.8, cy},
                  {cx + 5, cy + 7},
                  {cx - 5, cy + 7},
                  {cx - 0.8, cy}});
}

picture_t ArrowSet() {
  picture_t p(4 * kCell, kCell);
  Figure(p, kCell, 0, Arrow(), kPlain);
  // Over something clickable: the arrow and a blue link mark beside it.
  Figure(p, 2 * kCell, 0, Arrow(), kPlain);
  Figure(p, 2 * kCell, 0, Disc({22, 23}, 5.5), {{40, 110, 230, 255}, {255, 255, 255, 255}, {0, 0, 0, 60}});
  Paint(p, 2 * kCell, 0, Union({Capsule({19.5, 23}, {24.5, 23}, 0.9), Capsule({22, 20.5}, {22, 25.5}, 0.9)}),
        {255, 255, 255, 255});
  // Busy: the arrow with an hourglass whose sand has mostly run down.
  Figure(p, 3 * kCell, 0, Arrow(), kPlain);
  Figure(p, 3 * kCell, 0, Hourglass(22, 22), kPlain);
  Paint(p, 3 * kCell, 0,
        Union({Polygon({{19.5, 17.5}, {24.5, 17.5}, {22, 20}}),
               Polygon({{22, 24}, {25.5, 27.5}, {18.5, 27.5}})}),
        {200, 150, 40, 255});
  return p;
}

picture_t AnimatedSet() {
  constexpr int kTapFrames = 4, kSpinFrames = 8;
  picture_t p(4 * kCell, kSpinFrames * kCell);
  Figure(p, kCell, 0, Arrow(), kWarm);
  // The hand presses down by half a pixel at a time and comes back up; its
  // tip never leaves the hot spot by more than a pixel.
  const double taps[kTapFrames] = {0, 0.5, 1, 0.5};
  for (int f = 0; f < kTapFrames; ++f) {
    Figure(p, 2 * kCell, f * kCell, Moved(Hand(), 0, taps[f]), kWarm);
    HandCreases(p, 2 * kCell, f * kCell, taps[f], kWarm);
  }
  // Eight dots round the hot spot; the bright one walks clockwise and the
  // others fade behind it. A dot in the middle shows where a click lands.
  for (int f = 0; f < kSpinFrames; ++f) {
    Figure(p, 3 * kCell, f * kCell, Disc({16.5, 16.5}, 1.6), kWarm);
    for (int i = 0; i < kSpinFrames; ++i) {
      const double angle = 2 * kPi * i / kSpinFrames - kPi / 2;
      const shape_t dot = Disc({16.5 + 9.5 * std::cos(angle), 16.5 + 9.5 * std::sin(angle)}, 2.6);
      const int behind = (f - i + kSpinFrames) % kSpinFrames;
      const double fade = 1.0 - behind / static_cast<double>(kSpinFrames);
      const auto level = [fade](int bright, int dim) {
        return static_cast<uint8_t>(dim + (bright - dim) * fade);
      };
      const style_t style{{level(255, 120), level(200, 90), level(60, 40), 255}, kWarm.outline, kWarm.shadow};
      Figure(p, 3 * kCell, f * kCell, dot, style);
    }
  }
  return p;
}

}  // namespace

std::vector<named_picture_t> CursorPictures() {
  return {{"cursor_arrow", ArrowSet()}, {"cursor_anim", AnimatedSet()}};
}

}  // namespace content
