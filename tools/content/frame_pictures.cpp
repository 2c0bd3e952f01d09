// The standard frame pictures of the sample game ("pictures" family):
//   frame0.png  background tile (repeated inside the frame)
//   frame1.png  side edges: left half the left edge, right half the right
//   frame2.png  top and bottom edges: upper half the top, lower half the bottom
//   frame3.png  the four corners, one per quarter
//   frame4.png  scroll parts: upper left the thumb caps, upper right the thumb
//               body, lower left the down arrow, lower right the up arrow
//   frame5.png  the toolkit's side arrows: left half left, right half right
// The border ring of the corners lies 7 to 10 pixels inside the corner's
// inner point, so it meets the edges and covers the background's corners at
// an inset of 10 ("mainFrame.txt").
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "picture.h"

namespace content {

namespace {

constexpr rgba_t kClear{0, 0, 0, 0};
constexpr rgba_t kBorder{200, 215, 255, 255};
constexpr rgba_t kBorderShade{90, 110, 190, 255};
constexpr rgba_t kGlow{120, 150, 255, 70};
constexpr rgba_t kPart{210, 225, 255, 235};

// The border's look at a distance from the frame's inner line: glow, bright
// ring, shaded inner side; nothing inside.
rgba_t Border(double distance) {
  if (distance >= 10.0 && distance < 12.0) return kGlow;
  if (distance >= 8.5 && distance < 10.0) return kBorder;
  if (distance >= 7.0 && distance < 8.5) return kBorderShade;
  return kClear;
}

picture_t Background() {
  picture_t p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // A faint diagonal weave so the repeat is visible but quiet.
      const int shade = ((x + y) / 4) % 2 == 0 ? 0 : 6;
      p.at(x, y) = rgba_t{static_cast<uint8_t>(16 + shade), static_cast<uint8_t>(24 + shade),
                          static_cast<uint8_t>(64 + shade), 210};
    }
  return p;
}

// Left and right edges; the inner line of each lies at the picture's middle.
picture_t SideEdges() {
  picture_t p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      p.at(x, y) = Border(16.0 - x - 0.5);
      p.at(31 - x, y) = Border(16.0 - x - 0.5);
    }
  return p;
}

picture_t TopBottomEdges() {
  picture_t p(32, 32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      p.at(x, y) = Border(16.0 - y - 0.5);
      p.at(x, 31 - y) = Border(16.0 - y - 0.5);
    }
  return p;
}

picture_t Corners() {
  picture_t p(32, 32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = 16.0 - x - 0.5, dy = 16.0 - y - 0.5;
      const rgba_t c = Border(std::sqrt(dx * dx + dy * dy));
      p.at(x, y) = c;
      p.at(31 - x, y) = c;
      p.at(x, 31 - y) = c;
      p.at(31 - x, 31 - y) = c;
    }
  return p;
}

// A filled triangle in a cell: pointing up (dir -1) or down (+1), or left
// (-2) or right (+2).
void Triangle(picture_t& p, int left, int top, int size, int dir) {
  const double mid = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = x + 0.5, v = y + 0.5;
      double along = 0, across = 0;
      switch (dir) {
        case -1:
          along = v;
          across = u;
          break;
        case 1:
          along = size - v;
          across = u;
          break;
        case -2:
          along = u;
          across = v;
          break;
        default:
          along = size - u;
          across = v;
          break;
      }
      // Tip at along = 3, base at along = size - 3, half width growing to 5.
      if (along < 3 || along > size - 3) continue;
      const double half = (along - 3) * 5.0 / (size - 6);
      if (std::abs(across - mid) <= half) p.at(left + x, top + y) = kPart;
    }
}

picture_t ScrollParts() {
  picture_t p(32, 32);
  // Thumb body: a bar down the middle of the upper right quarter.
  for (int y = 0; y < 16; ++y)
    for (int x = 20; x < 28; ++x) p.at(x, y) = kPart;
  // Caps: a disc as wide as the bar, cut by the quarter's middle row into
  // the rounded top (upper half) and the rounded bottom (lower half).
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
      if (dx * dx + dy * dy <= 16.0) p.at(x, y) = kPart;
    }
  Triangle(p, 0, 16, 16, 1);    // down arrow
  Triangle(p, 16, 16, 16, -1);  // up arrow
  return p;
}

picture_t SideArrows() {
  picture_t p(32, 16);
  Triangle(p, 0, 0, 16, -2);
  Triangle(p, 16, 0, 16, 2);
  return p;
}

}  // namespace

std::vector<named_picture_t> FramePictures() {
  return {{"frame0", Background()}, {"frame1", SideEdges()},   {"frame2", TopBottomEdges()},
          {"frame3", Corners()},    {"frame4", ScrollParts()}, {"frame5", SideArrows()}};
}

}  // namespace content
