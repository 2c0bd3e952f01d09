// The "title-pictures" family: the title screen's pictures, drawn here.
//   title_back   1280 × 720  the backdrop: a night gradient with a band of light
//   title_logo   512 × 128   the sample's name on a clear ground
//   title_menu   512 × 256   four buttons of 256 × 64 in rows: normal at x 0,
//                            hovered at x 256
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

picture_t back() {
  picture_t p(1280, 720);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double v = double(y) / p.height;
      const double band = std::exp(-std::pow((y - 430.0 - 60 * std::sin(x / 200.0)) / 40.0, 2));
      p.at(x, y) = {uint8_t(10 + 30 * v + 120 * band), uint8_t(14 + 40 * v + 90 * band),
                    uint8_t(40 + 80 * v + 60 * band), 255};
    }
  return p;
}

picture_t logo() {
  picture_t p(512, 128);
  DrawPictureText(p, "試しの物語", 0, 0, 512, 128, 72, {250, 240, 210, 255});
  return p;
}

picture_t menu() {
  picture_t p(512, 256);
  const char* labels[4] = {"はじめから", "つづきから", "終了", "スタッフロール"};
  for (int row = 0; row < 4; ++row)
    for (int look = 0; look < 2; ++look) {
      const int left = look * 256, top = row * 64;
      FillPicture(p, left + 8, top + 6, 240, 52,
                  look == 0 ? rgba_t{20, 30, 60, 170} : rgba_t{60, 80, 150, 220});
      FillPicture(p, left + 8, top + 56, 240, 2, {200, 210, 255, 255});
      DrawPictureText(p, labels[row], left, top, 256, 64, 32,
                      look == 0 ? rgba_t{230, 230, 240, 255} : rgba_t{255, 250, 200, 255});
    }
  return p;
}

}  // namespace

int DrawTitlePictures(const char* folder) {
  const named_picture_t pictures[] = {{"title_back", back()}, {"title_logo", logo()}, {"title_menu", menu()}};
  for (const named_picture_t& picture : pictures)
    if (!WriteContentFile(std::string(folder) + "/" + picture.name + ".png", EncodePng(picture.picture)))
      return 1;
  return 0;
}

}  // namespace content
