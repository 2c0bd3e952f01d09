// The battle screen's signs, drawn here:
//   "battle-signs OUTPUT.png"  the sheet "battle\bt_signs" (1024 × 1024) that
//       the image table (btImage.txt) cuts them from:
//         1300 the alert (0, 0, 512 × 128): an amber band between hazard
//           stripes with a warning triangle at either end;
//         1011 the exclamation mark (520, 0, 128 × 256), drawn at a quarter
//           of its size and stretched by the screen;
//         1014 the sign without an id and 1015 to 1030 the kotodama signs by
//           the id's kind (bits 20 to 23): glowing orbs 96 × 96, eight a row
//           from (0, 264), 98 apart, each kind in its own hue.
//   "miasma-veil OUTPUT.png"  the veil "battle\bt_miasma" (1280 × 720): a
//       clear middle darkening into violet mist at the edges; the screen
//       sets its opacity by the floor's miasma level.
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "output.h"
#include "paint.h"
#include "picture.h"

namespace content {

// Named, not anonymous: the compiler's files share unity batches.
namespace battle_signs {

constexpr int kSheet = 1024;
constexpr int kOrbSize = 96;
constexpr int kOrbPitch = 98;
constexpr int kOrbTop = 264;
constexpr int kOrbsPerRow = 8;
constexpr int kOrbCount = 17;

constexpr rgba_t kAmber{255, 176, 32, 255};
constexpr rgba_t kDeepRed{150, 20, 16, 235};
constexpr rgba_t kInk{20, 10, 8, 255};

// A bold "!" standing in the box: a tapering bar and a dot under it.
void draw_mark(picture_t& p, double cx, double top, double height, double width, rgba_t colour) {
  paint_bar(p, cx, top + width / 2, cx, top + height * 0.68, width, colour);
  paint_ellipse(p, cx, top + height - width * 0.55, width * 0.55, width * 0.55, colour);
}

// A triangle of side `side` pointing up, centred at (cx, cy).
void draw_triangle(picture_t& p, double cx, double cy, double side, rgba_t fill, rgba_t rim) {
  const double h = side * std::sqrt(3.0) / 2, top = cy - h / 2;
  const auto inside = [&](double grow) {
    return [=](double x, double y) {
      const double dy = y - (top - grow);
      return dy >= 0 && dy <= h + 2 * grow && std::abs(x - cx) <= dy / std::sqrt(3.0);
    };
  };
  const int x0 = static_cast<int>(cx - side), x1 = static_cast<int>(cx + side);
  const int y0 = static_cast<int>(top - 4), y1 = static_cast<int>(top + h + 4);
  paint_fill(p, x0, y0, x1, y1, rim, inside(3.0));
  paint_fill(p, x0, y0, x1, y1, fill, inside(0.0));
  draw_mark(p, cx, top + h * 0.3, h * 0.62, side * 0.09, kInk);
}

void draw_alert(picture_t& p) {
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 512; ++x) {
      // Hazard stripes along the top and foot, the band between.
      const bool edge = y < 14 || y >= 114;
      const bool stripe = ((x + y) / 16) % 2 == 0;
      const double fall = std::abs(y - 63.5) / 64.0;
      const rgba_t band = mixed_colour({255, 200, 70, 235}, kDeepRed, fall * 1.3);
      p.at(x, y) = edge ? (stripe ? kAmber : rgba_t{30, 16, 10, 240}) : band;
    }
  draw_triangle(p, 64, 66, 84, kAmber, kInk);
  draw_triangle(p, 448, 66, 84, kAmber, kInk);
  draw_mark(p, 256, 22, 86, 20, {255, 246, 220, 255});
}

void draw_exclamation(picture_t& p) {
  const double cx = 520 + 64;
  paint_ellipse(p, cx, 128, 60, 124, {255, 230, 80, 255});
  paint_ellipse(p, cx, 128, 54, 118, {255, 150, 20, 255});
  draw_mark(p, cx, 24, 210, 40, {255, 255, 245, 255});
}

// The orb's hue turns a full circle over the seventeen signs; the first
// (the sign without an id) is pale.
rgba_t orb_colour(int index) {
  if (index == 0) return {230, 235, 255, 255};
  const double a = (index - 1) / 16.0 * 2 * M_PI;
  const auto channel = [&](double phase) { return static_cast<uint8_t>(150 + 100 * std::cos(a + phase)); };
  return {channel(0), channel(2 * M_PI / 3), channel(4 * M_PI / 3), 255};
}

void draw_orb(picture_t& p, int index) {
  const int left = (index % kOrbsPerRow) * kOrbPitch, top = kOrbTop + (index / kOrbsPerRow) * kOrbPitch;
  const double cx = left + kOrbSize / 2.0, cy = top + kOrbSize / 2.0;
  const rgba_t colour = orb_colour(index);
  for (int y = top; y < top + kOrbSize; ++y)
    for (int x = left; x < left + kOrbSize; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / (kOrbSize / 2.0);
      // A halo that fades out to the cell's edge around a bright core.
      const double glow = std::clamp(1.0 - d, 0.0, 1.0);
      paint_over(p, x, y, colour, glow * glow);
      if (d < 0.45) paint_over(p, x, y, {255, 255, 255, 255}, std::clamp((0.45 - d) / 0.2, 0.0, 1.0));
    }
}

}  // namespace battle_signs

int DrawBattleSigns(const char* output_path) {
  picture_t sheet(battle_signs::kSheet, battle_signs::kSheet);
  battle_signs::draw_alert(sheet);
  battle_signs::draw_exclamation(sheet);
  for (int i = 0; i < battle_signs::kOrbCount; ++i) battle_signs::draw_orb(sheet, i);
  return WriteContentFile(output_path, EncodePng(sheet)) ? 0 : 1;
}

int DrawMiasmaVeil(const char* output_path) {
  constexpr int kWidth = 1280, kHeight = 720;
  picture_t veil(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double dx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0),
                   dy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0);
      const double t = std::clamp((std::hypot(dx, dy) - 0.35) / 0.9, 0.0, 1.0);
      const double alpha = t * t * (3.0 - 2.0 * t);
      veil.at(x, y) = rgba_t{70, 20, 90, static_cast<uint8_t>(std::lround(alpha * 235.0))};
    }
  return WriteContentFile(output_path, EncodePng(veil)) ? 0 : 1;
}

}  // namespace content
