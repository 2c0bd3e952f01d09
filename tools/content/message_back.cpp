// The "message-back" picture: the message window's back "MsgBack.png", a
// white band that fades in over its top rows and is tinted by the window
// colour setting when drawn.
#include <cstdio>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

int DrawMessageBack(const char* output_path) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 200;
  constexpr int kFade = 32;
  picture_t picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t alpha = static_cast<uint8_t>(y < kFade ? 255 * y / kFade : 255);
    for (int x = 0; x < kWidth; ++x) picture.at(x, y) = rgba_t{255, 255, 255, alpha};
  }
  // A thin line under the fade marks the window's top edge.
  for (int x = 16; x < kWidth - 16; ++x) picture.at(x, kFade) = rgba_t{200, 200, 220, 255};
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) {
    std::fprintf(stderr, "%s: cannot be encoded\n", output_path);
    return 1;
  }
  return WriteContentFile(output_path, png) ? 0 : 1;
}

int DrawMarkPicture(const char* output_path) {
  // Six 24 x 24 cells: the mark in two bob positions, then the AUTO and
  // SKIP signs (the triangle tinted green or orange, with a bar) twice each.
  constexpr int kCell = 24;
  picture_t picture(kCell * 6, kCell);
  const rgba_t tints[6] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {120, 255, 140, 255},
                           {180, 255, 190, 255}, {255, 170, 60, 255},  {255, 210, 140, 255}};
  for (int cell = 0; cell < 6; ++cell) {
    const int top = cell == 1 ? 6 : 4;
    for (int y = 0; y < 12; ++y) {
      const int half = 10 - y * 10 / 12;
      for (int x = 12 - half; x < 12 + half; ++x) picture.at(cell * kCell + x, top + y) = tints[cell];
    }
    if (cell >= 2) {
      for (int x = 4; x < 20; ++x) picture.at(cell * kCell + x, 20) = tints[cell];
    }
  }
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) {
    std::fprintf(stderr, "%s: cannot be encoded\n", output_path);
    return 1;
  }
  return WriteContentFile(output_path, png) ? 0 : 1;
}

}  // namespace content
