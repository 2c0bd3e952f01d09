// "battle-icons OUTPUT.png": the inline icon sheet "battle\bt_icons16", sixteen
// 20-pixel cells a row (the cell size the lists and tables read it with), four
// rows, each icon drawn 16 pixels square in the middle of its cell; an icon code is a cell's index, row by row.
// Cell 0 (code {00}) stays empty: the lists use it to keep rows without an icon
// aligned. Columns 1 to 8 hold the item kinds in this order: weapon, protector,
// accessory, potion, herb, scroll, coin, person; row 0 in full colour (codes
// 01 to 08), the other rows the same in dimmer colours (unusable 11 to 18,
// sealed 21 to 28, unknown 31 to 38). Columns 9 to 15 stay empty.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kCell = 20;
constexpr int kIcon = 16;  // drawn in the middle of its cell
constexpr int kColumns = 16;
constexpr int kKinds = 8;
constexpr int kRows = 4;

class cell_painter_t {
 public:
  cell_painter_t(picture_t& picture, int column, int row, rgba_t colour)
      : picture_(picture),
        x0_(column * kCell + (kCell - kIcon) / 2),
        y0_(row * kCell + (kCell - kIcon) / 2),
        colour_(colour) {}

  void dot(int x, int y) {
    if (x < 0 || y < 0 || x >= kIcon || y >= kIcon) return;
    picture_.at(x0_ + x, y0_ + y) = colour_;
  }
  void box(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) dot(x, y);
  }
  void line(int x1, int y1, int x2, int y2) {
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; ++i) {
      const double t = steps ? static_cast<double>(i) / steps : 0.0;
      dot(static_cast<int>(std::lround(x1 + (x2 - x1) * t)),
          static_cast<int>(std::lround(y1 + (y2 - y1) * t)));
    }
  }
  void disc(double cx, double cy, double radius, bool filled) {
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (filled ? d <= radius : std::fabs(d - radius) <= 0.7) dot(x, y);
      }
  }

 private:
  picture_t& picture_;
  int x0_, y0_;
  rgba_t colour_;
};

// Kind k is drawn in column k + 1.
void draw_icon(picture_t& picture, int kind, int row, rgba_t colour) {
  cell_painter_t p(picture, kind + 1, row, colour);
  switch (kind) {
    case 0:  // a sword: blade, guard, grip
      p.line(3, 12, 12, 3);
      p.line(4, 12, 12, 4);
      p.line(2, 9, 6, 13);
      p.line(1, 14, 3, 12);
      break;
    case 1:  // a shield
      p.box(3, 2, 12, 8);
      for (int y = 9; y <= 13; ++y) p.box(3 + (y - 8), y, 12 - (y - 8), y);
      break;
    case 2:  // a ring with a stone
      p.disc(8, 9.5, 4.5, false);
      p.box(6, 2, 9, 4);
      break;
    case 3:  // a potion flask
      p.box(6, 2, 9, 5);
      p.disc(8, 10, 4.5, true);
      break;
    case 4:  // a herb: stem and leaves
      p.line(8, 14, 8, 4);
      p.disc(5, 7, 2.5, true);
      p.disc(11, 9, 2.5, true);
      break;
    case 5:  // a scroll
      p.box(3, 4, 12, 11);
      p.box(2, 3, 3, 12);
      p.box(12, 3, 13, 12);
      break;
    case 6:  // a coin
      p.disc(8, 8, 6, true);
      break;
    default:  // a companion: head and shoulders
      p.disc(8, 5.5, 3, true);
      p.box(3, 10, 12, 14);
      break;
  }
}

}  // namespace

int DrawBattleIcons(const char* output_path) {
  picture_t sheet(kCell * kColumns, kCell * kRows);
  const rgba_t colours[kKinds] = {
      {210, 210, 230, 255}, {150, 120, 80, 255},  {240, 200, 60, 255}, {220, 70, 80, 255},
      {90, 190, 90, 255},   {230, 220, 180, 255}, {250, 210, 40, 255}, {120, 170, 240, 255},
  };
  // Rows 1 to 3: the same shapes greyed, reddened and darkened.
  for (int row = 0; row < kRows; ++row) {
    for (int kind = 0; kind < kKinds; ++kind) {
      rgba_t c = colours[kind];
      if (row == 1) c = {128, 128, 128, 255};
      if (row == 2)
        c = {static_cast<uint8_t>(std::min(255, c.r + 60)), static_cast<uint8_t>(c.g / 3),
             static_cast<uint8_t>(c.b / 3), 255};
      if (row == 3)
        c = {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2), static_cast<uint8_t>(c.b / 2),
             255};
      draw_icon(sheet, kind, row, c);
    }
  }
  return WriteContentFile(output_path, EncodePng(sheet)) ? 0 : 1;
}

}  // namespace content
