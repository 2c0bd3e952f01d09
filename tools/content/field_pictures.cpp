// The "field-pictures" family: the textures of the sample field, drawn here
// (stone floor tiles, water and its ripple normal map, the block, the
// see-through pillar, the fence bars with clear gaps, three lava frames, the
// sky and the background).
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "output.h"
#include "picture.h"

namespace content {

namespace {

constexpr int kSize = 64;

uint8_t clamp8(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A picture filled by `shade(x, y)`.
template <class F>
picture_t draw(int width, int height, F&& shade) {
  picture_t p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.at(x, y) = shade(x, y);
  return p;
}

// A small fixed noise, so the pictures are the same on every build.
double noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFF) / 255.0;
}

bool save(const std::string& folder, const char* name, const picture_t& picture) {
  const std::vector<uint8_t> png = EncodePng(picture);
  const std::string path = folder + "/" + name;
  if (png.empty() || !WriteContentFile(path, png)) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int DrawFieldPictures(const char* folder) {
  const std::string out(folder);
  const double pi = 3.14159265358979;
  bool ok = true;
  ok &= save(out, "floor.png", draw(kSize, kSize, [](int x, int y) {
               const bool seam = x % 32 == 0 || y % 32 == 0;
               const double v = seam ? 70 : 130 + 30 * noise(x, y, 1);
               return rgba_t{clamp8(v), clamp8(v * 0.95), clamp8(v * 0.85), 255};
             }));
  ok &= save(out, "water.png", draw(kSize, kSize, [](int x, int y) {
               return rgba_t{30, clamp8(70 + 20 * noise(x, y, 2)), 110, 255};
             }));
  // Ripples as a tangent-space normal map: x and y of the normal in red and
  // green around 128, z in blue.
  ok &= save(out, "water_n.png", draw(kSize, kSize, [&](int x, int y) {
               const double dx = 0.3 * std::cos(2 * pi * x / 16.0), dy = 0.3 * std::cos(2 * pi * y / 21.0);
               const double dz = std::sqrt(1 - dx * dx - dy * dy);
               return rgba_t{clamp8(128 + 127 * dx), clamp8(128 + 127 * dy), clamp8(128 + 127 * dz), 255};
             }));
  ok &= save(out, "block.png", draw(kSize, kSize, [](int x, int y) {
               const double v =
                   (y % 16 == 0 || (x + (y / 16) * 8) % 32 == 0) ? 90 : 170 + 20 * noise(x, y, 3);
               return rgba_t{clamp8(v * 0.9), clamp8(v * 0.8), clamp8(v * 0.7), 255};
             }));
  ok &= save(out, "pillar.png", draw(kSize, kSize, [](int x, int y) {
               return rgba_t{clamp8(180 + 40 * noise(x, y, 4)), 50, 40, 255};
             }));
  ok &= save(out, "fence.png", draw(kSize, kSize, [](int x, int y) {
               const bool bar = x % 16 < 4 || y < 4 || y >= kSize - 4;
               return bar ? rgba_t{110, 80, 50, 255} : rgba_t{0, 0, 0, 0};
             }));
  for (int frame = 0; frame < 3; ++frame) {
    const std::string name = "lava" + std::to_string(12 + frame) + ".png";
    ok &= save(out, name.c_str(), draw(kSize, kSize, [&](int x, int y) {
                 const double w = 0.5 + 0.5 * std::sin(2 * pi * (x + y + frame * 21) / 64.0);
                 return rgba_t{clamp8(200 + 55 * w), clamp8(60 + 120 * w), 20, 255};
               }));
  }
  ok &= save(out, "sky.png", draw(kSize, kSize, [](int x, int y) {
               const double cloud = noise(x / 8, y / 8, 5) > 0.6 ? 60 : 0;
               return rgba_t{clamp8(110 + cloud), clamp8(160 + cloud), 235, 255};
             }));
  ok &= save(out, "back.png", draw(256, 128, [](int x, int y) {
               const double hill = 80 + 20 * std::sin(x / 20.0);
               return y > hill ? rgba_t{60, 90, 60, 255}
                               : rgba_t{clamp8(120 + y / 2), clamp8(150 + y / 3), 220, 255};
             }));
  return ok ? 0 : 1;
}

}  // namespace content
