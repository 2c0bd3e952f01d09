// "battle-footers OUTPUT.png": the sheet "battle\bt_footer" of the figures'
// footers and condition icons. Its left column holds the ten gauge frames
// (64 x 10, one every 12 pixels from the top: images 1209 to 1218), the next
// the ten gauges (60 x 6, centred on the same rows: images 1219 to 1228), in
// the order of their image numbers: kinds 13, 12, any other, 8, and 9 to 11,
// then the same five highlighted. Below them, from y = 128, a row of 64 x 64
// condition icons, each a coloured disc with its condition's first letter;
// the image table names each by its condition id.
#include <cmath>
#include <cstdint>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 192;
constexpr int kRowPitch = 12;
constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 10;
constexpr int kGaugeLeft = 70;
constexpr int kGaugeWidth = 60;
constexpr int kGaugeHeight = 6;
constexpr int kIconTop = 128;
constexpr int kIcon = 64;

struct icon_t {
  rgba_t ground;
  const char* letter;  // UTF-8
};

void draw_frame(picture_t& sheet, int row, rgba_t border) {
  const int top = row * kRowPitch;
  FillPicture(sheet, 0, top, kFrameWidth, kFrameHeight, border);
  FillPicture(sheet, 1, top + 1, kFrameWidth - 2, kFrameHeight - 2, {24, 24, 32, 200});
}

void draw_gauge(picture_t& sheet, int row, rgba_t colour) {
  const int top = row * kRowPitch + (kFrameHeight - kGaugeHeight) / 2;
  FillPicture(sheet, kGaugeLeft, top, kGaugeWidth, kGaugeHeight, colour);
  // A lighter upper edge.
  const rgba_t light{static_cast<uint8_t>((colour.r + 255) / 2), static_cast<uint8_t>((colour.g + 255) / 2),
                     static_cast<uint8_t>((colour.b + 255) / 2), colour.a};
  FillPicture(sheet, kGaugeLeft, top, kGaugeWidth, 1, light);
}

void draw_icon(picture_t& sheet, int index, const icon_t& icon) {
  const int left = index * kIcon;
  const double centre = kIcon / 2.0;
  for (int y = 0; y < kIcon; ++y)
    for (int x = 0; x < kIcon; ++x) {
      const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      if (d <= centre - 2)
        sheet.at(left + x, kIconTop + y) = icon.ground;
      else if (d <= centre - 0.5)
        sheet.at(left + x, kIconTop + y) = {255, 255, 255, 255};
    }
  DrawPictureText(sheet, icon.letter, left, kIconTop, kIcon, kIcon, 36, {255, 255, 255, 255});
}

}  // namespace

int DrawBattleFooters(const char* output_path) {
  picture_t sheet(kSheetWidth, kSheetHeight);
  // Kinds 13, 12, any other, 8, 9 to 11.
  const rgba_t gauges[5] = {
      {170, 90, 230, 255}, {240, 150, 40, 255}, {80, 210, 90, 255}, {80, 150, 240, 255}, {230, 210, 60, 255},
  };
  for (int kind = 0; kind < 5; ++kind) {
    draw_frame(sheet, kind, {200, 200, 210, 255});
    draw_frame(sheet, kind + 5, {255, 110, 60, 255});
    draw_gauge(sheet, kind, gauges[kind]);
    draw_gauge(sheet, kind + 5, {240, 70, 50, 255});
  }
  // Charmed, confused, slowed, hungry, mutant.
  const icon_t icons[5] = {
      {{230, 90, 160, 255}, "魅"}, {{220, 180, 40, 255}, "混"}, {{70, 120, 220, 255}, "鈍"},
      {{150, 100, 50, 255}, "飢"}, {{130, 60, 170, 255}, "異"},
  };
  for (int i = 0; i < 5; ++i) draw_icon(sheet, i, icons[i]);
  return WriteContentFile(output_path, EncodePng(sheet)) ? 0 : 1;
}

}  // namespace content
