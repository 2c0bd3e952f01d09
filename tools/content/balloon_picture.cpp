// The "balloon-picture" family: the speech balloon's frame picture from its
// text description ("balloon.txt"). The picture is a 4 x 4 grid of cells:
//   columns 0-2, rows 0-2  the nine parts of a rounded box: corners, edges
//                          (the game stretches them along) and the centre
//   column 3, rows 0-1     the tail pointing down; its upper cell is laid
//                          over the box's bottom edge (the game flips it for
//                          a tail pointing up), its tip is the cell's bottom
//                          middle
//   column 3, rows 2-3     empty
// Edges and centre are the same along their stretch, so any box size joins
// without seams. Every field is one "name = value" line, each exactly once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "picture.h"
#include "source_text.h"

namespace content {

namespace {

struct balloon_look_t {
  int cell_width = 0, cell_height = 0;
  int corner_radius = 0, outline = 0, margin = 0, tail_width = 0;
  rgba_t fill{}, line{};
};

bool Colour(const source_text_t& source, const std::string& name, const std::string& value, rgba_t& out) {
  std::vector<int32_t> v;
  if (!source.integers(value, 4, name, v)) return false;
  for (int32_t c : v)
    if (c < 0 || c > 255) return source.fail(name + ": each part must be 0 to 255");
  out = rgba_t{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
               static_cast<uint8_t>(v[3])};
  return true;
}

bool Parse(source_text_t& source, balloon_look_t& look) {
  const char* const names[] = {"cell", "corner_radius", "outline", "margin", "tail_width", "fill", "line"};
  constexpr size_t kFields = std::size(names);
  int* const sizes[kFields] = {nullptr, &look.corner_radius, &look.outline, &look.margin, &look.tail_width};
  bool seen[kFields] = {};
  std::string text, name, value;
  while (source.next(text)) {
    if (!source.field(text, name, value)) return false;
    const size_t index = static_cast<size_t>(std::find(names, names + kFields, name) - names);
    if (index == kFields) return source.fail("unknown field '" + name + "'");
    if (seen[index]) return source.fail("field '" + name + "' given twice");
    seen[index] = true;
    std::vector<int32_t> n;
    bool ok = true;
    switch (index) {
      case 0:
        ok = source.integers(value, 2, name, n);
        if (ok && (n[0] < 4 || n[0] > 256 || n[1] < 4 || n[1] > 256))
          return source.fail("cell: width and height must be 4 to 256");
        if (ok) look.cell_width = n[0], look.cell_height = n[1];
        break;
      case 5:
        ok = Colour(source, name, value, look.fill);
        break;
      case 6:
        ok = Colour(source, name, value, look.line);
        break;
      default:
        ok = source.integers(value, 1, name, n);
        if (ok && (n[0] < 0 || n[0] > 256)) return source.fail(name + " must be 0 to 256");
        if (ok) *sizes[index] = n[0];
        break;
    }
    if (!ok) return false;
  }
  for (size_t i = 0; i < kFields; ++i)
    if (!seen[i]) return source.fail(std::string("field '") + names[i] + "' missing");

  // The shape has to fit the cells the game cuts the picture into.
  const int cell = std::min(look.cell_width, look.cell_height);
  if (look.outline < 1) return source.fail("outline must be at least 1");
  if (look.margin + look.corner_radius > cell)
    return source.fail("margin and corner_radius together must fit in one cell");
  if (look.margin + look.outline >= cell)
    return source.fail("margin and outline leave no room inside a cell");
  if (look.tail_width > look.cell_width - 2)
    return source.fail("tail_width must leave a pixel each side of its cell");
  // Narrower, its two outlines would meet where it leaves the box and close it.
  if (look.tail_width < 2 * look.outline + 4)
    return source.fail("tail_width must be at least twice the outline and 4");
  return true;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A pixel at signed distance `d` from a shape's outside line (negative
// inside): the outline band in `line`, the rest inside in `fill`, edges
// smoothed over one pixel.
rgba_t Shade(const balloon_look_t& look, double d) {
  const double coverage = Clamp01(0.5 - d);
  if (coverage <= 0.0) return rgba_t{0, 0, 0, 0};
  const double inner = Clamp01(-d - look.outline + 0.5);
  auto mix = [inner](uint8_t a, uint8_t b) { return a + (b - a) * inner; };
  const double alpha = mix(look.line.a, look.fill.a) * coverage;
  return rgba_t{static_cast<uint8_t>(std::lround(mix(look.line.r, look.fill.r))),
                static_cast<uint8_t>(std::lround(mix(look.line.g, look.fill.g))),
                static_cast<uint8_t>(std::lround(mix(look.line.b, look.fill.b))),
                static_cast<uint8_t>(std::lround(alpha))};
}

// The rounded box over the upper left 3 x 3 cells.
void DrawBox(const balloon_look_t& look, picture_t& p) {
  const double cx = 1.5 * look.cell_width, cy = 1.5 * look.cell_height;
  const double r = look.corner_radius;
  const double hx = cx - look.margin - r, hy = cy - look.margin - r;
  for (int y = 0; y < 3 * look.cell_height; ++y)
    for (int x = 0; x < 3 * look.cell_width; ++x) {
      const double qx = std::abs(x + 0.5 - cx) - hx, qy = std::abs(y + 0.5 - cy) - hy;
      const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
      p.at(x, y) = Shade(look, outside + std::min(std::max(qx, qy), 0.0) - r);
    }
}

// The tail in the upper two cells of the fourth column: a wedge from the
// box's outline to the tip. Where it crosses the box's bottom edge it is
// filled, opening the box's outline into the tail's; it starts two rows
// inside that outline so the flipped tail, drawn a row higher, opens it too.
void DrawTail(const balloon_look_t& look, picture_t& p) {
  const int left = 3 * look.cell_width;
  const double mid = look.cell_width / 2.0;
  const double tip = 2.0 * look.cell_height;
  const double outer = look.cell_height - look.margin;  // the box's outside line
  const double inner = outer - look.outline;            // where its fill begins
  // Unit normal of the right side, pointing out of the wedge.
  const double dx = look.tail_width / 2.0, dy = outer - tip;
  const double length = std::hypot(dx, dy);
  const double nx = -dy / length, ny = dx / length;
  for (int y = std::max(0, static_cast<int>(inner) - 2); y < 2 * look.cell_height; ++y)
    for (int x = 0; x < look.cell_width; ++x) {
      const double u = x + 0.5 - mid, v = y + 0.5 - tip;
      // Distance outside the nearer side (the wedge is symmetric about mid).
      const double d = std::abs(u) * nx + v * ny;
      rgba_t c = Shade(look, d);
      if (y < inner && c.a > 0) c = rgba_t{look.fill.r, look.fill.g, look.fill.b, c.a};
      p.at(left + x, y) = c;
    }
}

}  // namespace

int DrawBalloonPicture(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  balloon_look_t look;
  if (!Parse(source, look)) return 1;
  picture_t picture(4 * look.cell_width, 4 * look.cell_height);
  DrawBox(look, picture);
  DrawTail(look, picture);
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) return 1;
  return WriteContentFile(output_path, png) ? 0 : 1;
}

}  // namespace content
