// The pictures of the save and load screens:
//   save.png, load.png    the screens' titles, a band with the word
//   bin.png               the drop target of the slot operations, a bin
//   quick.png, new.png    the cell labels of the quick save and the newest saves
//   thumbnail_empty.png   the thumbnail of a slot without one, 16:9
#include <algorithm>
#include <cmath>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

// A horizontal band fading out at both ends, the word centred on it.
picture_t title(const char* word, rgba_t band) {
  picture_t p(240, 64);
  for (int y = 8; y < 56; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double edge = std::min(x, p.width - 1 - x) / 40.0;
      rgba_t c = band;
      c.a = static_cast<uint8_t>(std::clamp(edge, 0.0, 1.0) * band.a);
      p.at(x, y) = c;
    }
  DrawPictureText(p, word, 0, 8, p.width, 48, 34, rgba_t{255, 255, 255, 255});
  return p;
}

// A bin: a tapered body with ribs and a lid with a handle.
picture_t bin() {
  picture_t p(64, 64);
  const rgba_t body{170, 180, 196, 255}, dark{90, 100, 120, 255};
  for (int y = 18; y < 60; ++y) {
    const int inset = 10 + (y - 18) / 6;
    for (int x = inset; x < p.width - inset; ++x) p.at(x, y) = ((x - inset) % 9 == 4) ? dark : body;
  }
  FillPicture(p, 6, 10, 52, 6, dark);
  FillPicture(p, 24, 5, 16, 5, dark);
  return p;
}

picture_t label(const char* word, rgba_t ground) {
  picture_t p(72, 22);
  FillPicture(p, 0, 0, p.width, p.height, ground);
  DrawPictureText(p, word, 0, 0, p.width, p.height, 16, rgba_t{255, 255, 255, 255});
  return p;
}

picture_t empty_thumbnail() {
  picture_t p(160, 90);
  FillPicture(p, 0, 0, p.width, p.height, rgba_t{40, 44, 52, 255});
  FillPicture(p, 2, 2, p.width - 4, p.height - 4, rgba_t{60, 66, 78, 255});
  DrawPictureText(p, "NO DATA", 0, 0, p.width, p.height, 18, rgba_t{150, 158, 170, 255});
  return p;
}

}  // namespace

int DrawSaveLoadPictures(const char* folder) {
  const named_picture_t pictures[] = {
      {"save", title("\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96", rgba_t{60, 90, 140, 220})},
      {"load", title("\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89", rgba_t{130, 70, 70, 220})},
      {"bin", bin()},
      {"quick", label("QUICK", rgba_t{40, 120, 200, 255})},
      {"new", label("NEW", rgba_t{210, 80, 40, 255})},
      {"thumbnail_empty", empty_thumbnail()},
  };
  for (const named_picture_t& picture : pictures)
    if (!WriteContentFile(std::string(folder) + "/" + picture.name + ".png", EncodePng(picture.picture)))
      return 1;
  return 0;
}

}  // namespace content
