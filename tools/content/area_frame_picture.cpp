// "area-frame OUTPUT.png": the floor's area frame picture "battle\waku02b",
// 64 x 64: a clear middle and a white band along every edge whose alpha
// ramps up from the inside to a full rim. The floor stretches it over an
// area's rectangle; its opaque texels (alpha above 96) are drawn with depth
// writes, the soft ramp after them without.
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kSide = 64;
constexpr double kBand = 12.0;  // pixels from the edge that the ramp spans
constexpr double kRim = 3.0;    // the fully opaque rim

}  // namespace

int DrawAreaFramePicture(const char* output_path) {
  picture_t picture(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Distance of the pixel's middle from the nearest edge.
      const double edge = std::min({x + 0.5, y + 0.5, kSide - x - 0.5, kSide - y - 0.5});
      double alpha = 0.0;
      if (edge <= kRim)
        alpha = 1.0;
      else if (edge < kBand)
        alpha = std::pow((kBand - edge) / (kBand - kRim), 2.0);
      picture.at(x, y) = rgba_t{255, 255, 255, static_cast<uint8_t>(std::lround(alpha * 255.0))};
    }
  return WriteContentFile(output_path, EncodePng(picture)) ? 0 : 1;
}

}  // namespace content
