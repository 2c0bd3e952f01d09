// "hole-picture OUTPUT.png": the spotlight's hole "battle\hole", 256 x 256.
// The spotlight tints it black and stretches its edge texels over the rest
// of the screen, so it is opaque white at its edges with a clear disc in the
// middle whose rim softens over a band: the screen darkens everywhere but
// the hole.
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kSide = 256;
constexpr double kClearRadius = 88.0;    // fully clear inside this
constexpr double kOpaqueRadius = 124.0;  // fully opaque beyond this

}  // namespace

int DrawHolePicture(const char* output_path) {
  picture_t picture(kSide, kSide);
  const double middle = kSide / 2.0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double distance = std::hypot(x + 0.5 - middle, y + 0.5 - middle);
      const double t = std::clamp((distance - kClearRadius) / (kOpaqueRadius - kClearRadius), 0.0, 1.0);
      // Smooth at both ends of the rim.
      const double alpha = t * t * (3.0 - 2.0 * t);
      picture.at(x, y) = rgba_t{255, 255, 255, static_cast<uint8_t>(std::lround(alpha * 255.0))};
    }
  return WriteContentFile(output_path, EncodePng(picture)) ? 0 : 1;
}

}  // namespace content
