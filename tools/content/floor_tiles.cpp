// The "floor-tiles" family: a floor folder's tile models made from one
// description (a line per model: its name, its shape and its texture), each
// .x text checked by the game's own reader, and the textures they name drawn
// here. Shapes: "floor" a flat 5 x 5 quad at height 0, "wall" a 5 x 5 block
// 4 high, "water" a 30 x 30 quad below the floor reaching east and south of
// its origin (a water tile stands for 6 x 6 cells).
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "picture.h"
#include "source_text.h"

namespace content {

namespace {

struct vec_t {
  float x, y, z;
};
// A face seen from its front: top left, top right, bottom left, bottom right.
struct face_t {
  vec_t corner[4];
  vec_t normal;
  float repeat;  // texture repeats across the face
};

std::vector<face_t> floor_shape() {
  return {{{{-2.5f, 0, 2.5f}, {2.5f, 0, 2.5f}, {-2.5f, 0, -2.5f}, {2.5f, 0, -2.5f}}, {0, 1, 0}, 1}};
}

std::vector<face_t> water_shape() {
  const float y = -1.0f;
  return {{{{-2.5f, y, 2.5f}, {27.5f, y, 2.5f}, {-2.5f, y, -27.5f}, {27.5f, y, -27.5f}}, {0, 1, 0}, 6}};
}

std::vector<face_t> wall_shape() {
  const float a = -2.5f, b = 2.5f, h = 4.0f;
  return {
      {{{a, h, b}, {b, h, b}, {a, h, a}, {b, h, a}}, {0, 1, 0}, 1},   // top
      {{{a, h, a}, {b, h, a}, {a, 0, a}, {b, 0, a}}, {0, 0, -1}, 1},  // south
      {{{b, h, b}, {a, h, b}, {b, 0, b}, {a, 0, b}}, {0, 0, 1}, 1},   // north
      {{{a, h, b}, {a, h, a}, {a, 0, b}, {a, 0, a}}, {-1, 0, 0}, 1},  // west
      {{{b, h, a}, {b, h, b}, {b, 0, a}, {b, 0, b}}, {1, 0, 0}, 1},   // east
  };
}

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// One mesh of the faces with one textured material.
std::string model_text(const std::vector<face_t>& faces, const std::string& texture) {
  const size_t n = faces.size();
  const auto list = [](size_t count, const std::function<std::string(size_t)>& item) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += "   " + item(i) + (i + 1 == count ? ";\n" : ",\n");
    return out;
  };
  const auto vec = [](const vec_t& v) { return number(v.x) + ";" + number(v.y) + ";" + number(v.z) + ";"; };
  const auto triangles = [&](size_t i) {
    const std::string b = std::to_string(4 * (i / 2));
    const std::string b1 = std::to_string(4 * (i / 2) + 1), b2 = std::to_string(4 * (i / 2) + 2);
    const std::string b3 = std::to_string(4 * (i / 2) + 3);
    return i % 2 == 0 ? "3;" + b + "," + b1 + "," + b2 + ";" : "3;" + b2 + "," + b1 + "," + b3 + ";";
  };
  std::ostringstream out;
  out << "xof 0303txt 0032\n# Made by the content compiler from the floor folder's description.\n";
  out << "Frame Tile {\n Mesh TileMesh {\n  " << 4 * n << ";\n";
  out << list(4 * n, [&](size_t i) { return vec(faces[i / 4].corner[i % 4]); });
  out << "  " << 2 * n << ";\n" << list(2 * n, triangles);
  out << "  MeshNormals {\n  " << 4 * n << ";\n"
      << list(4 * n, [&](size_t i) { return vec(faces[i / 4].normal); });
  out << "  " << 2 * n << ";\n" << list(2 * n, triangles) << "  }\n";
  out << "  MeshTextureCoords {\n  " << 4 * n << ";\n"
      << list(4 * n,
              [&](size_t i) {
                const float r = faces[i / 4].repeat;
                return number(i % 2 == 1 ? r : 0) + ";" + number(i % 4 >= 2 ? r : 0) + ";";
              })
      << "  }\n";
  // Every face of material 0; the index list ends in ";;" as the array's and the record's end.
  out << "  MeshMaterialList {\n   1;\n   " << 2 * n << ";\n"
      << list(2 * n, [&](size_t i) { return std::string(i + 1 == 2 * n ? "0;" : "0"); });
  out << "   Material Tile { 1;1;1;1;; 8; 0.1;0.1;0.1;; 0;0;0;; TextureFilename { \"" << texture
      << ".png\"; } }\n  }\n }\n}\n";
  return out.str();
}

uint8_t clamp8(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

double noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFF) / 255.0;
}

constexpr int kSize = 64;

// Flagstones of a base colour with dark seams every `stone` pixels.
picture_t stones(rgba_t base, int stone, int seed) {
  picture_t p(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool seam = x % stone == 0 || y % stone == 0 || x == kSize - 1 || y == kSize - 1;
      const double k = seam ? 0.55 : 0.85 + 0.3 * noise(x / 2, y / 2, seed);
      p.at(x, y) = rgba_t{clamp8(base.r * k), clamp8(base.g * k), clamp8(base.b * k), 255};
    }
  return p;
}

// The textures a description may name.
const std::map<std::string, std::function<picture_t()>>& painters() {
  static const std::map<std::string, std::function<picture_t()>> table = {
      {"cave_floor",
       [] {
         return stones({205, 190, 160, 255}, 32, 1);
       }},
      {"cave_floor2",
       [] {
         return stones({215, 200, 150, 255}, 16, 2);
       }},
      {"cave_floor3",
       [] {
         return stones({190, 185, 170, 255}, 21, 3);
       }},
      {"cave_path",
       [] {
         return stones({170, 150, 120, 255}, 64, 4);
       }},
      {"cave_wall",
       [] {
         return stones({80, 70, 66, 255}, 16, 5);
       }},
      {"cave_rock",
       [] {
         return stones({58, 52, 50, 255}, 32, 6);
       }},
      {"cave_rock2",
       [] {
         return stones({52, 50, 54, 255}, 21, 8);
       }},
      {"cave_water",
       [] {
         picture_t p(kSize, kSize);
         for (int y = 0; y < kSize; ++y)
           for (int x = 0; x < kSize; ++x)
             p.at(x, y) =
                 rgba_t{25, clamp8(60 + 25 * noise(x, y, 7)), clamp8(120 + 20 * std::sin(x * 0.2)), 255};
         return p;
       }},
  };
  return table;
}

}  // namespace

int CompileFloorTiles(const char* source_path, const char* folder) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  const std::map<std::string, std::vector<face_t> (*)()> shapes = {
      {"floor", floor_shape}, {"wall", wall_shape}, {"water", water_shape}};
  const auto refuse = [&source](const std::string& message) {
    source.fail(message);
    return 1;
  };
  std::set<std::string> names, textures;
  std::string line;
  while (source.next(line)) {
    std::istringstream fields(line);
    std::string name, shape, texture, extra;
    fields >> name >> shape >> texture;
    if (texture.empty() || (fields >> extra)) return refuse("expected: NAME SHAPE TEXTURE");
    const auto made = shapes.find(shape);
    if (made == shapes.end()) return refuse("unknown shape \"" + shape + "\" (floor, wall, water)");
    if (!painters().count(texture)) return refuse("no painter for the texture \"" + texture + "\"");
    if (!names.insert(name).second) return refuse("\"" + name + "\" is made twice");
    const std::string text = model_text(made->second(), texture);
    const std::string path = std::string(folder) + "/" + name + ".x";
    if (!CheckModelText(text, path.c_str()) ||
        !WriteContentFile(path, std::vector<uint8_t>(text.begin(), text.end())))
      return 1;
    textures.insert(texture);
  }
  for (const std::string& texture : textures) {
    const std::vector<uint8_t> png = EncodePng(painters().at(texture)());
    const std::string path = std::string(folder) + "/" + texture + ".png";
    if (png.empty() || !WriteContentFile(path, png)) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace content
