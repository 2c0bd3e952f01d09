// The trial's portraits ("portrait-pictures" family), under the picture
// folder given:
//   face/aki.png           96 x 96: a round face on a clear ground
//   stand/s_aki_01.png    240 x 480: a standing figure in blue
//   stand/s_aki_02l.png   240 x 480: the same figure in red, facing right
//   stand/s_aki_02r.png   240 x 480: ... facing left
// s_aki_02 has only its two sided variants, so placing it picks one by side.
#include <cstdlib>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

// A head over a long body; `lean` moves the head sideways.
picture_t Figure(rgba_t body, int lean) {
  picture_t p(240, 480);
  const rgba_t skin{250, 215, 185, 255};
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 240; ++x) {
      const int hx = x - (120 + lean), hy = y - 80;
      if (hx * hx + hy * hy < 55 * 55)
        p.at(x, y) = skin;
      else if (y >= 140 && std::abs(x - 120) < 40 + (y - 140) / 6)
        p.at(x, y) = body;
    }
  return p;
}

picture_t Face() {
  picture_t p(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const int dx = x - 48, dy = y - 48;
      if (dx * dx + dy * dy < 44 * 44) p.at(x, y) = rgba_t{250, 215, 185, 255};
      if ((std::abs(dx + 14) < 4 || std::abs(dx - 14) < 4) && std::abs(dy + 8) < 5)
        p.at(x, y) = rgba_t{40, 40, 60, 255};
    }
  return p;
}

bool Write(const std::string& path, const picture_t& picture) {
  const std::vector<uint8_t> png = EncodePng(picture);
  return !png.empty() && WriteContentFile(path.c_str(), png);
}

}  // namespace

int DrawPortraitPictures(const char* folder) {
  const std::string base(folder);
  bool ok = Write(base + "/face/aki.png", Face());
  ok = Write(base + "/stand/s_aki_01.png", Figure({60, 90, 200, 255}, 0)) && ok;
  ok = Write(base + "/stand/s_aki_02l.png", Figure({200, 60, 60, 255}, 12)) && ok;
  ok = Write(base + "/stand/s_aki_02r.png", Figure({200, 60, 60, 255}, -12)) && ok;
  return ok ? 0 : 1;
}

}  // namespace content
