// The "field-way" family: a field's walkable floor, the .x mesh the collision
// walker reads, made of one-unit squares on the ground (y 0). A source gives
//   ground = X0 Z0 X1 Z1   the corners of the ground (X0 < X1, Z0 < Z1)
//   hole   = X0 Z0 X1 Z1   a rectangle left out (a block, a pillar), any number
// The squares go column by column (x, then z), each as two triangles; a
// corner is numbered where a square first uses it.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "output.h"
#include "source_text.h"

namespace content {

namespace {

// Squares of a larger ground would give more corners than the mesh counts.
constexpr int64_t kMaxSquares = 1 << 20;

struct rect_t {
  int32_t x0, z0, x1, z1;
  bool holds(int32_t x, int32_t z) const { return x >= x0 && x < x1 && z >= z0 && z < z1; }
};

bool ParseRect(const source_text_t& source, const std::string& name, const std::string& value, rect_t& out) {
  std::vector<int32_t> n;
  if (!source.integers(value, 4, name, n)) return false;
  if (n[0] >= n[2] || n[1] >= n[3]) return source.fail(name + " = X0 Z0 X1 Z1 with X0 < X1 and Z0 < Z1");
  out = {n[0], n[1], n[2], n[3]};
  return true;
}

}  // namespace

int CompileFieldWay(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::optional<rect_t> ground;
  std::vector<rect_t> holes;
  std::string line, name, value;
  while (source.next(line)) {
    if (!source.field(line, name, value)) return 1;
    rect_t rect{};
    if (name != "ground" && name != "hole") return source.fail("unknown field '" + name + "'"), 1;
    if (!ParseRect(source, name, value, rect)) return 1;
    if (name == "hole") {
      holes.push_back(rect);
    } else {
      if (ground) return source.fail("the ground is given twice"), 1;
      if (int64_t{rect.x1} - rect.x0 > kMaxSquares || int64_t{rect.z1} - rect.z0 > kMaxSquares ||
          (int64_t{rect.x1} - rect.x0) * (int64_t{rect.z1} - rect.z0) > kMaxSquares)
        return source.fail("the ground is larger than " + std::to_string(kMaxSquares) + " squares"), 1;
      ground = rect;
    }
  }
  if (!ground) return source.fail_at(source.line(), "no ground = X0 Z0 X1 Z1"), 1;

  std::map<std::pair<int32_t, int32_t>, uint32_t> numbers;
  std::vector<std::pair<int32_t, int32_t>> corners;
  std::vector<uint32_t> faces;  // three corners each
  auto corner = [&](int32_t x, int32_t z) {
    const auto [at, added] = numbers.try_emplace({x, z}, static_cast<uint32_t>(corners.size()));
    if (added) corners.emplace_back(x, z);
    return at->second;
  };
  for (int32_t x = ground->x0; x < ground->x1; ++x)
    for (int32_t z = ground->z0; z < ground->z1; ++z) {
      bool open = true;
      for (const rect_t& hole : holes) open = open && !hole.holds(x, z);
      if (!open) continue;
      const uint32_t a = corner(x, z), b = corner(x, z + 1), c = corner(x + 1, z + 1), d = corner(x + 1, z);
      faces.insert(faces.end(), {a, b, c, a, c, d});
    }
  if (faces.empty()) return source.fail_at(source.line(), "the holes leave no ground"), 1;

  std::string text =
      "xof 0303txt 0032\n"
      "# A field's walkable floor in one-unit squares, made by the content compiler.\n"
      "Mesh Way {\n";
  char line_text[64];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line_text, sizeof line_text, format, values...);
    text += line_text;
  };
  add(" %zu;\n", corners.size());
  for (size_t i = 0; i < corners.size(); ++i)
    add(" %d;0;%d;%s\n", corners[i].first, corners[i].second, i + 1 == corners.size() ? ";" : ",");
  const size_t face_count = faces.size() / 3;
  add(" %zu;\n", face_count);
  for (size_t i = 0; i < face_count; ++i)
    add(" 3;%u,%u,%u;%s\n", faces[3 * i], faces[3 * i + 1], faces[3 * i + 2],
        i + 1 == face_count ? ";" : ",");
  text += " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n}\n";
  return WriteContentFile(output_path, std::vector<uint8_t>(text.begin(), text.end())) ? 0 : 1;
}

}  // namespace content
