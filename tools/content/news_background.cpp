// Draws the background picture of the launcher's news page ("doc\back.jpg"):
// the page's own diagonal gradient with a few soft light discs, encoded as
// JPEG by the game's own picture encoder. The news page zooms to fit this
// picture's size into its browser area, so the size is the page's design
// size.
//
//   make_content news-background OUTPUT.jpg
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "output.h"
#include "platform/d3dx9/backend/image_codec.h"

namespace content {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

struct colour_t {
  double r, g, b;
};

colour_t mix(const colour_t& a, const colour_t& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The gradient of the page's style: three stops along a line at 160 degrees.
colour_t gradient(double t) {
  const colour_t top{0xf4, 0xf8, 0xfc}, middle{0xcf, 0xdf, 0xf0}, bottom{0x9f, 0xbc, 0xdc};
  return t < 0.6 ? mix(top, middle, t / 0.6) : mix(middle, bottom, (t - 0.6) / 0.4);
}

struct disc_t {
  double x, y, radius, strength;
};

}  // namespace

int DrawNewsBackground(const char* output_path) {
  const double angle = 160.0 * M_PI / 180.0;
  const double dx = std::sin(angle), dy = -std::cos(angle);
  const double half = (std::fabs(dx) * kWidth + std::fabs(dy) * kHeight) / 2.0;
  const disc_t discs[] = {{520, 90, 150, 0.35}, {110, 330, 190, 0.25}, {360, 250, 90, 0.2}};
  std::vector<uint32_t> argb(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double along = ((x + 0.5 - kWidth / 2.0) * dx + (y + 0.5 - kHeight / 2.0) * dy) / half;
      colour_t c = gradient(std::clamp((along + 1.0) / 2.0, 0.0, 1.0));
      for (const disc_t& d : discs) {
        const double r = std::hypot(x + 0.5 - d.x, y + 0.5 - d.y) / d.radius;
        const double light = r < 1.0 ? d.strength * (1.0 - r * r) : 0.0;
        c = mix(c, colour_t{255, 255, 255}, light);
      }
      auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
      argb[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
  std::vector<uint8_t> jpeg;
  if (!platform::d3dx9::EncodeImage(D3DXIFF_JPG, argb.data(), kWidth, kHeight, false, &jpeg)) {
    std::fprintf(stderr, "%s: the picture cannot be encoded\n", output_path);
    return 1;
  }
  return WriteContentFile(output_path, jpeg) ? 0 : 1;
}

}  // namespace content
