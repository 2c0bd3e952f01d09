// "radar-picture OUTPUT.png": the radar's marker sheet "battle\radar", 64 x 64
// holding four 32 x 32 icons: top-left the ping ring, top-right a round
// marker, bottom-left a diamond, bottom-right a square. They are white with
// soft edges: the radar tints each with its marker's colour.
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace radar_picture_parts {

constexpr int kSheetSide = 64;
constexpr int kIconSide = 32;
constexpr double kIconMiddle = kIconSide / 2.0;
// The soft edge's width, in pixels.
constexpr double kSoftEdge = 1.5;

// 1 inside a shape whose signed distance is `d` (negative inside), fading
// over the soft edge.
double coverage(double d) { return std::clamp(0.5 - d / kSoftEdge, 0.0, 1.0); }

double ring(double x, double y) { return coverage(std::fabs(std::hypot(x, y) - 12.5) - 2.0); }
double disc(double x, double y) { return coverage(std::hypot(x, y) - 11.0); }
double diamond(double x, double y) { return coverage((std::fabs(x) + std::fabs(y) - 13.0) / std::sqrt(2.0)); }
double square(double x, double y) { return coverage(std::max(std::fabs(x), std::fabs(y)) - 9.5); }

}  // namespace radar_picture_parts

int DrawRadarPicture(const char* output_path) {
  namespace parts = radar_picture_parts;
  picture_t picture(parts::kSheetSide, parts::kSheetSide);
  double (*const shapes[4])(double, double) = {parts::ring, parts::disc, parts::diamond, parts::square};
  for (int y = 0; y < parts::kSheetSide; ++y)
    for (int x = 0; x < parts::kSheetSide; ++x) {
      const int icon = (y / parts::kIconSide) * 2 + x / parts::kIconSide;
      const double alpha = shapes[icon](x % parts::kIconSide + 0.5 - parts::kIconMiddle,
                                        y % parts::kIconSide + 0.5 - parts::kIconMiddle);
      picture.at(x, y) = rgba_t{255, 255, 255, static_cast<uint8_t>(std::lround(alpha * 255.0))};
    }
  return WriteContentFile(output_path, EncodePng(picture)) ? 0 : 1;
}

}  // namespace content
