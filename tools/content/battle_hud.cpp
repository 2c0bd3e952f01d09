// The battle screen's heads-up display, drawn here:
//   "battle-hud OUTPUT.png"  the sheet "battle\bt_hud" (512 × 512) that the
//       image table (btImage.txt) cuts the display's pictures from:
//         panels, left column:  1100 player (0, 0, 260 × 40), 1101 MP
//           (0, 42, 250 × 30), 1103 TP (0, 74, 130 × 34), 1105 floor
//           (132, 74, 130 × 34), 1107 DP with its gauge's trough (0, 110,
//           200 × 26), 1108 DP without (202, 110, 64 × 26), 1109 valet
//           (0, 138, 196 × 26), 1110 valet on its own (0, 166, 196 × 26);
//         small pieces from x = 270: level badges 1000 / 1001 (270 / 292,
//           0, 18 × 10), MP pips 1003 empty / 1004 filled (270 / 282, 14,
//           10 × 10), turn bar caps 1231 / 1233 (296 / 302, 14, 3 × 12), its
//           back 1232 (270, 28, 120 × 8) and fill 1234 (270, 38, 120 × 8),
//           the DP gauge's frames 1200 to 1202 for one to three segments
//           (270, 48 + 10 n, 122 × 9) and its segments: 1203 (270, 78,
//           120 × 7); 1204, 1205 (270 / 332, 87, 60 × 7); 1206 to 1208
//           (270 / 312 / 354, 96, 40 × 7);
//         glyphs from y = 200: a row per image font (kFonts below), code c
//           (0 to 9 the digits, 10 the sign after them) at x = c × (cell
//           width + 2); image id 10000 + font × 100 + code.
//       Pictures on one sheet sit at least two pixels apart, so filtering
//       never bleeds one into another.
//   "hud-portraits FOLDER"  the panels' faces "battle\chNNN" of the player
//       (40 × 40) and the valets (24 × 24), and the valets' own-display faces
//       "battle\chNNNm" (gold-rimmed), in the unit's colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands.h"
#include "output.h"
#include "paint.h"
#include "picture.h"
#include "stroke_font.h"

namespace content {

namespace {

constexpr int kSheet = 512;

// The panels' look: dark translucent glass with a light rim.
constexpr rgba_t kGlassTop{30, 44, 86, 205};
constexpr rgba_t kGlassFoot{8, 14, 34, 220};
constexpr rgba_t kRim{190, 210, 255, 235};
constexpr rgba_t kInk{10, 10, 20, 235};

struct box_t {
  int left, top, width, height;
};

// One image font's row of glyphs.
struct font_row_t {
  int id;
  int top;
  int width, height;
  char sign;  // code 10
  stroke_style_t style;
};

const font_row_t kFonts[] = {
    // Level numbers (normal, alternate).
    {2, 200, 7, 10, '+', {1.3, 0.9, {255, 250, 220, 255}, {255, 210, 110, 255}, kInk}},
    {10, 212, 7, 10, '+', {1.3, 0.9, {210, 250, 255, 255}, {110, 205, 255, 255}, kInk}},
    // The valets' maximum HP (normal, alternate).
    {7, 224, 7, 10, '/', {1.2, 0.9, {225, 230, 240, 255}, {165, 178, 200, 255}, kInk}},
    {9, 236, 7, 10, '/', {1.2, 0.9, {205, 255, 215, 255}, {125, 215, 155, 255}, kInk}},
    // The player's maximum HP and the valets' current HP (normal, alternate).
    {4, 248, 8, 12, '/', {1.4, 1.0, {255, 255, 255, 255}, {195, 212, 235, 255}, kInk}},
    {8, 262, 8, 12, '/', {1.4, 1.0, {195, 255, 205, 255}, {105, 225, 140, 255}, kInk}},
    // The player's current HP, the TP percentage and the floor.
    {3, 276, 12, 17, '/', {2.0, 1.3, {255, 255, 255, 255}, {170, 240, 150, 255}, kInk}},
    {5, 295, 12, 17, '%', {2.0, 1.3, {255, 244, 180, 255}, {255, 165, 45, 255}, kInk}},
    {6, 314, 12, 17, 'F', {2.0, 1.3, {225, 246, 255, 255}, {105, 185, 255, 255}, kInk}},
};

// A rounded box's signed distance: negative inside.
double rounded_distance(double x, double y, const box_t& b, double radius) {
  const double hx = b.width / 2.0, hy = b.height / 2.0;
  const double qx = std::abs(x - (b.left + hx)) - (hx - radius),
               qy = std::abs(y - (b.top + hy)) - (hy - radius);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

// A rounded plate filled from `upper` at its top to `lower` at its foot,
// with a rim one pixel wide and a faint light line under its top edge.
void draw_plate(picture_t& p, const box_t& b, double radius, rgba_t upper, rgba_t lower, rgba_t rim) {
  for (int y = b.top; y < b.top + b.height; ++y)
    for (int x = b.left; x < b.left + b.width; ++x) {
      const double d = rounded_distance(x + 0.5, y + 0.5, b, radius);
      const double inside = std::clamp(0.5 - d, 0.0, 1.0);
      const double fall = static_cast<double>(y - b.top) / std::max(1, b.height - 1);
      paint_over(p, x, y, mixed_colour(upper, lower, fall), inside);
      const double ring = inside - std::clamp(0.5 - (d + 1.1), 0.0, 1.0);
      paint_over(p, x, y, rim, ring);
      if (y == b.top + 2) paint_over(p, x, y, {255, 255, 255, 50}, std::clamp(0.5 - (d + 2), 0.0, 1.0));
    }
}

void draw_glass(picture_t& p, const box_t& b, rgba_t rim = kRim) {
  draw_plate(p, b, 6, kGlassTop, kGlassFoot, rim);
}

stroke_style_t label_style(rgba_t colour) {
  return {1.5, 1.0, colour, mixed_colour(colour, {90, 90, 110, 255}, 0.35), kInk};
}

void draw_player(picture_t& p) {
  const box_t b{0, 0, 260, 40};
  draw_glass(p, b);
  // The portrait's well at the left, and a line that closes it.
  FillPicture(p, 2, 2, 38, 36, {4, 8, 20, 200});
  paint_bar(p, 41, 4, 41, 36, 1, {190, 210, 255, 120});
  DrawStrokeText(p, "HP", 104, 11, 9, 13, 10, label_style({200, 245, 160, 255}));
  // The current HP ends and the maximum begins four pixels either side of x 193.
  DrawStrokeGlyph(p, '/', 188, 8, 10, 17, label_style({215, 222, 240, 255}));
  paint_bar(p, 100, 30.5, 250, 30.5, 1, {190, 210, 255, 90});
}

void draw_mp(picture_t& p) {
  draw_glass(p, {0, 42, 250, 30});
  DrawStrokeText(p, "MP", 12, 50, 10, 14, 11, label_style({150, 205, 255, 255}));
  paint_bar(p, 64, 47, 64, 67, 1, {190, 210, 255, 110});
}

// The TP and floor panels hang from the right edge of the screen: their
// numbers end 38 pixels left of it (x 92 of their 130), the sign after them.
void draw_tp(picture_t& p) {
  const box_t b{0, 74, 130, 34};
  draw_glass(p, b);
  DrawStrokeText(p, "TP", 10, 84, 10, 14, 11, label_style({255, 212, 110, 255}));
  DrawStrokeGlyph(p, '%', 95, 84, 11, 15, label_style({255, 200, 120, 255}));
}

void draw_floor(picture_t& p) {
  const box_t b{132, 74, 130, 34};
  draw_glass(p, b);
  // Three steps going down, then the number and its "F".
  const rgba_t stairs{140, 195, 255, 255};
  for (int i = 0; i < 3; ++i) {
    const double x = 142 + i * 7, y = 84 + i * 5;
    paint_bar(p, x, y, x + 7, y, 1.6, stairs);
    paint_bar(p, x + 7, y, x + 7, y + 5, 1.6, stairs);
  }
  DrawStrokeGlyph(p, 'F', 132 + 95, 84, 11, 15, label_style({150, 205, 255, 255}));
}

void draw_dp(picture_t& p) {
  draw_plate(p, {0, 110, 200, 26}, 5, kGlassTop, kGlassFoot, kRim);
  DrawStrokeText(p, "DP", 8, 116, 9, 13, 10, label_style({230, 155, 255, 255}));
  // The gauge's trough under its segments (x 65 to 185, y 17 to 24).
  FillPicture(p, 65, 127, 120, 7, {0, 0, 0, 170});
  draw_plate(p, {202, 110, 64, 26}, 5, kGlassTop, kGlassFoot, {150, 160, 190, 200});
  DrawStrokeText(p, "DP", 210, 116, 9, 13, 10, label_style({150, 125, 170, 255}));
  DrawStrokeGlyph(p, '-', 236, 116, 9, 13, label_style({150, 125, 170, 255}));
}

void draw_valets(picture_t& p) {
  draw_plate(p, {0, 138, 196, 26}, 5, kGlassTop, kGlassFoot, kRim);
  FillPicture(p, 1, 139, 24, 24, {4, 8, 20, 200});
  // The HP numbers meet at x 114.
  DrawStrokeGlyph(p, '/', 110, 144, 8, 13, label_style({215, 222, 240, 255}));
  // On its own: a teal rim and the turn bar's guide (x 68 to 188 at y 13).
  draw_plate(p, {0, 166, 196, 26}, 5, {20, 56, 70, 205}, {6, 20, 28, 220}, {120, 235, 215, 235});
  FillPicture(p, 1, 167, 24, 24, {4, 8, 20, 200});
  FillPicture(p, 68, 175, 120, 8, {0, 0, 0, 130});
}

// "Lv" in the badge's colour on a dark rim, before the level number.
void draw_badge(picture_t& p, int left, rgba_t colour) {
  const stroke_style_t s{1.2, 0.9, colour, mixed_colour(colour, {120, 90, 40, 255}, 0.3), kInk};
  DrawStrokeGlyph(p, 'L', left + 2, 0, 8, 10, s);
  DrawStrokeGlyph(p, 'v', left + 9, 0, 8, 10, s);
}

void draw_pip(picture_t& p, int left, bool filled) {
  const double cx = left + 5, cy = 19;
  paint_ellipse(p, cx, cy, 4.6, 4.6, {150, 180, 230, 255});
  if (filled) {
    paint_ellipse(p, cx, cy, 3.5, 3.5, {60, 150, 255, 255});
    paint_ellipse(p, cx - 1, cy - 1.2, 1.6, 1.3, {220, 240, 255, 255});
  } else {
    paint_ellipse(p, cx, cy, 3.5, 3.5, {14, 22, 44, 255});
  }
}

// A gauge piece: `colour` with a lighter top line.
void draw_segment(picture_t& p, const box_t& b, rgba_t colour) {
  FillPicture(p, b.left, b.top, b.width, b.height, colour);
  FillPicture(p, b.left, b.top, b.width, 2, mixed_colour(colour, {255, 255, 255, 255}, 0.45));
  FillPicture(p, b.left, b.top + b.height - 1, b.width, 1, mixed_colour(colour, {0, 0, 0, 255}, 0.35));
}

void draw_bars(picture_t& p) {
  draw_badge(p, 270, {255, 215, 120, 255});
  draw_badge(p, 292, {120, 225, 255, 255});
  draw_pip(p, 270, false);
  draw_pip(p, 282, true);
  FillPicture(p, 296, 14, 3, 12, {230, 240, 255, 255});
  FillPicture(p, 302, 14, 3, 12, {230, 240, 255, 255});
  FillPicture(p, 270, 28, 120, 8, {10, 22, 34, 235});
  FillPicture(p, 270, 28, 120, 1, {70, 90, 110, 235});
  draw_segment(p, {270, 38, 120, 8}, {60, 215, 160, 255});
  // The DP gauge's frames: a rim around the 120 × 7 gauge, with a mark
  // between segments.
  for (int n = 0; n < 3; ++n) {
    const int top = 48 + 10 * n;
    const rgba_t rim{205, 212, 255, 235};
    FillPicture(p, 270, top, 122, 1, rim);
    FillPicture(p, 270, top + 8, 122, 1, rim);
    FillPicture(p, 270, top, 1, 9, rim);
    FillPicture(p, 391, top, 1, 9, rim);
    for (int k = 1; k <= n; ++k) FillPicture(p, 271 + 120 * k / (n + 1), top, 1, 9, rim);
  }
  const rgba_t violet{175, 110, 255, 255}, magenta{235, 90, 205, 255}, red{255, 70, 90, 255};
  draw_segment(p, {270, 78, 120, 7}, violet);
  draw_segment(p, {270, 87, 60, 7}, violet);
  draw_segment(p, {332, 87, 60, 7}, red);
  draw_segment(p, {270, 96, 40, 7}, violet);
  draw_segment(p, {312, 96, 40, 7}, magenta);
  draw_segment(p, {354, 96, 40, 7}, red);
}

void draw_glyphs(picture_t& p) {
  for (const font_row_t& font : kFonts) {
    const std::string codes = std::string("0123456789") + font.sign;
    for (size_t c = 0; c < codes.size(); ++c)
      DrawStrokeGlyph(p, codes[c], static_cast<int>(c) * (font.width + 2), font.top, font.width, font.height,
                      font.style);
  }
}

// The portraits: a unit's face on its colour.
struct portrait_t {
  int number;
  int size;
  bool own_look;  // an "m" face for the own-display look too
};

// The player, then the valets.
constexpr portrait_t kPortraits[] = {{10, 40, false}, {257, 24, true}, {258, 24, true}, {259, 24, true}};

picture_t draw_face(rgba_t colour, int size, bool own) {
  picture_t p(size, size);
  const double s = size / 40.0;
  const box_t b{0, 0, size, size};
  draw_plate(p, b, 4 * s, mixed_colour(colour, {0, 0, 0, 255}, 0.35),
             mixed_colour(colour, {0, 0, 0, 255}, 0.7),
             own ? rgba_t{255, 215, 90, 255} : rgba_t{215, 225, 255, 255});
  const rgba_t skin{250, 220, 190, 255};
  const rgba_t hair = mixed_colour(colour, {0, 0, 0, 255}, 0.15);
  // Shoulders, head, hair over the brow, eyes and a small mouth.
  paint_ellipse(p, 20 * s, 41 * s, 15 * s, 9 * s, mixed_colour(colour, {255, 255, 255, 255}, 0.2));
  paint_ellipse(p, 20 * s, 20 * s, 11 * s, 12 * s, skin);
  paint_fill(p, 0, 0, size, size, hair, [&](double x, double y) {
    const double u = (x - 20 * s) / (12.5 * s), v = (y - 17 * s) / (12.5 * s);
    return u * u + v * v <= 1 && y < (14 + 2.5 * std::cos((x / s - 20) / 3.0)) * s;
  });
  const rgba_t eye{30, 30, 50, 255};
  paint_ellipse(p, 15.5 * s, 21 * s, 1.6 * s, 2.2 * s, eye);
  paint_ellipse(p, 24.5 * s, 21 * s, 1.6 * s, 2.2 * s, eye);
  paint_bar(p, 18 * s, 27 * s, 22 * s, 27 * s, 1.2 * s, {190, 110, 100, 255});
  if (own) {
    // A gold star at the top right: the valet acts on its own.
    const double cx = 33 * s, cy = 7 * s, r = 5 * s;
    paint_fill(p, 0, 0, size, static_cast<int>(14 * s) + 1, {255, 215, 90, 255}, [&](double x, double y) {
      const double a = std::atan2(y - cy, x - cx), d = std::hypot(x - cx, y - cy);
      const double edge = r * (0.55 + 0.45 * std::cos(5 * (a + M_PI / 2)));
      return d <= edge;
    });
  }
  return p;
}

}  // namespace

int DrawBattleHud(const char* output_path) {
  picture_t sheet(kSheet, kSheet);
  draw_player(sheet);
  draw_mp(sheet);
  draw_tp(sheet);
  draw_floor(sheet);
  draw_dp(sheet);
  draw_valets(sheet);
  draw_bars(sheet);
  draw_glyphs(sheet);
  return WriteContentFile(output_path, EncodePng(sheet)) ? 0 : 1;
}

int DrawHudPortraits(const char* folder) {
  for (const portrait_t& portrait : kPortraits) {
    rgba_t colour{};
    if (!UnitColour(portrait.number, &colour)) {
      std::fprintf(stderr, "hud-portraits: %d is no sample unit's number\n", portrait.number);
      return 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "ch%03d.png", portrait.number);
    if (!WriteContentFile((std::filesystem::path(folder) / name).string(),
                          EncodePng(draw_face(colour, portrait.size, false))))
      return 1;
    if (!portrait.own_look) continue;
    std::snprintf(name, sizeof name, "ch%03dm.png", portrait.number);
    if (!WriteContentFile((std::filesystem::path(folder) / name).string(),
                          EncodePng(draw_face(colour, portrait.size, true))))
      return 1;
  }
  return 0;
}

}  // namespace content
