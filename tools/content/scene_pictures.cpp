// The pictures of the trial's scene ("scene-pictures" family), under the
// picture folder given:
//   visual/trial_day.png    1280 x 720: pale sky over a green field
//   visual/trial_night.png  1280 x 720: dark sky over a violet field
//   trans/wipe.png          256 x 144 rule: dark at the left, bright at the right
//                           (grey in colour and alpha, so both the rule shader
//                           and the plain alpha rule read it)
// and the star sprite's two cells, written beside the sprite file:
//   star.png                64 x 32: a yellow and an orange diamond
// Each background is two flat halves, so a screen reading at a region's centre
// tells which picture is showing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

picture_t TwoBands(rgba_t top, rgba_t bottom) {
  picture_t p(1280, 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) p.at(x, y) = y < 360 ? top : bottom;
  return p;
}

picture_t Wipe() {
  picture_t p(256, 144);
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 256; ++x) {
      const auto v = static_cast<uint8_t>(x);
      p.at(x, y) = rgba_t{v, v, v, v};
    }
  return p;
}

bool Write(const std::string& path, const picture_t& picture) {
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) {
    std::fprintf(stderr, "%s: cannot be encoded\n", path.c_str());
    return false;
  }
  return WriteContentFile(path.c_str(), png);
}

}  // namespace

int DrawScenePictures(const char* folder) {
  const std::string base(folder);
  bool ok = Write(base + "/visual/trial_day.png", TwoBands({110, 170, 235, 255}, {70, 160, 80, 255}));
  ok = Write(base + "/visual/trial_night.png", TwoBands({20, 30, 90, 255}, {70, 40, 110, 255})) && ok;
  ok = Write(base + "/trans/wipe.png", Wipe()) && ok;
  return ok ? 0 : 1;
}

int DrawStarPicture(const char* output_path) {
  picture_t p(64, 32);
  const rgba_t tints[2] = {{255, 230, 80, 255}, {255, 150, 40, 255}};
  for (int cell = 0; cell < 2; ++cell)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (std::abs(x - 16) + std::abs(y - 16) < 14) p.at(cell * 32 + x, y) = tints[cell];
  return Write(output_path, p) ? 0 : 1;
}

}  // namespace content
