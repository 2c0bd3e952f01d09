// The pictures of the message window's sprites, drawn here:
//   message.png  1280 × 304: the frame band (1280 × 220) at the top; under it
//                the eight bar buttons (SKIP AUTO LOG MENU SAVE QSAVE LOAD
//                QLOAD, 52 × 20 each, left to right) in four rows of looks:
//                normal, pointed at, pressed, disabled
//   voice.png    48 × 24: the backlog's voice mark, a note in two positions
#include <cstdio>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kBandHeight = 220;
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 20;

bool write_png(const char* output_path, const picture_t& picture) {
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) {
    std::fprintf(stderr, "%s: cannot be encoded\n", output_path);
    return false;
  }
  return WriteContentFile(output_path, png);
}

}  // namespace

int DrawMessageFramePicture(const char* output_path) {
  picture_t picture(1280, kBandHeight + 4 * kButtonHeight + 4);
  // A dark band that fades in over its top rows, with a light rule under the fade.
  for (int y = 0; y < kBandHeight; ++y) {
    const uint8_t alpha = static_cast<uint8_t>(y < 40 ? 190 * y / 40 : 190);
    for (int x = 0; x < picture.width; ++x) picture.at(x, y) = rgba_t{16, 20, 48, alpha};
  }
  FillPicture(picture, 24, 40, 1232, 2, {170, 180, 230, 230});
  const char* labels[8] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
  const rgba_t grounds[4] = {{40, 50, 100, 220}, {80, 110, 200, 240}, {200, 150, 60, 250}, {40, 40, 40, 140}};
  const rgba_t inks[4] = {{230, 230, 240, 255}, {255, 255, 210, 255}, {40, 20, 0, 255}, {120, 120, 120, 255}};
  for (int look = 0; look < 4; ++look)
    for (int button = 0; button < 8; ++button) {
      const int left = button * kButtonWidth, top = kBandHeight + 4 + look * kButtonHeight;
      FillPicture(picture, left + 1, top + 1, kButtonWidth - 2, kButtonHeight - 2, grounds[look]);
      DrawPictureText(picture, labels[button], left, top, kButtonWidth, kButtonHeight, 12, inks[look]);
    }
  return write_png(output_path, picture) ? 0 : 1;
}

int DrawVoiceMarkPicture(const char* output_path) {
  picture_t picture(48, 24);
  for (int cell = 0; cell < 2; ++cell) {
    const int dx = cell * 24, dy = cell == 1 ? 2 : 0;
    const rgba_t ink{255, 255, 120, 255};
    // The head, the stem and the flag of a quaver.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        if ((x - 3.5) * (x - 3.5) / 16 + (y - 2.5) * (y - 2.5) / 9 <= 1)
          picture.at(dx + 5 + x, dy + 14 + y) = ink;
    FillPicture(picture, dx + 11, dy + 3, 2, 14, ink);
    for (int i = 0; i < 5; ++i) FillPicture(picture, dx + 13 + i / 2, dy + 3 + i, 2, 2, ink);
  }
  return write_png(output_path, picture) ? 0 : 1;
}

}  // namespace content
