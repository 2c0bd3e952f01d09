// The "sprite" family: a ".spr" sprite file from its text source, written by
// the same writer the tests use. A source holds
//   magic     = SPA2 .. SPA5
//   texture   = NAME BLEND
//   cell      = TEXTURE FRAME SOURCE_X SOURCE_Y WIDTH HEIGHT OFFSET_X OFFSET_Y
//   anchor    = FRAME X Y [X Y]...   (the frame's anchor points, in order)
//   animation = NAME SCRIPT...   (the rest of the line is the script)
//   include   = FILE   (the lines of FILE, named from this file's folder, here:
//                       sprites that share their cells and animations and
//                       differ only in their texture share one file)
// '#' starts a comment; textures, cells and animations keep their order.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "output.h"
#include "source_text.h"

namespace content {

namespace {

// Includes nested deeper than this are taken for a loop.
constexpr int kIncludeDepth = 4;

std::string folder_of(const char* path) {
  const std::string text(path);
  const size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

// Adds the fields of the source at `path` to `desc`; false (reported) on the
// first fault.
bool read_sprite_source(const char* path, int depth, sprite_file_desc_t& desc) {
  source_text_t source;
  if (!source.open(path)) return false;
  std::string line, name, value;
  while (source.next(line)) {
    if (!source.field(line, name, value)) return false;
    if (name == "include") {
      if (depth >= kIncludeDepth) return source.fail("includes nested too deep");
      const std::string included = folder_of(path) + value;
      if (!read_sprite_source(included.c_str(), depth + 1, desc))
        return source.fail("in the included '" + value + "'");
    } else if (name == "magic") {
      if (value != "SPA2" && value != "SPA3" && value != "SPA4" && value != "SPA5")
        return source.fail("magic must be one of SPA2 to SPA5");
      desc.magic = value;
    } else if (name == "texture") {
      std::istringstream in(value);
      sprite_texture_desc_t texture;
      if (!(in >> texture.name >> texture.blend)) return source.fail("texture = NAME BLEND");
      desc.textures.push_back(texture);
    } else if (name == "cell") {
      std::vector<int32_t> n;
      if (!source.integers(value, 8, "cell", n)) return false;
      if (n[0] < 0 || static_cast<size_t>(n[0]) >= desc.textures.size())
        return source.fail("the cell's texture is not one given before it");
      desc.cells.push_back({static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1]),
                            static_cast<int16_t>(n[2]), static_cast<int16_t>(n[3]),
                            static_cast<int16_t>(n[4]), static_cast<int16_t>(n[5]),
                            static_cast<int16_t>(n[6]), static_cast<int16_t>(n[7])});
    } else if (name == "anchor") {
      std::istringstream in(value);
      std::vector<int32_t> n;
      for (int32_t v; in >> v;) n.push_back(v);
      if (!in.eof() || n.size() < 3 || n.size() % 2 == 0 || n[0] < 0 || n[0] > 0xFFFF)
        return source.fail("anchor = FRAME X Y [X Y]...");
      for (size_t i = 1; i < n.size(); ++i)
        if (n[i] < -32768 || n[i] > 32767) return source.fail("an anchor point is beyond 16 bits");
      if (desc.anchors.size() <= static_cast<size_t>(n[0]))
        desc.anchors.resize(static_cast<size_t>(n[0]) + 1);
      std::vector<int32_t>& points = desc.anchors[static_cast<size_t>(n[0])];
      for (size_t i = 1; i + 1 < n.size(); i += 2)
        points.push_back(SpriteAnchor(static_cast<int16_t>(n[i]), static_cast<int16_t>(n[i + 1])));
    } else if (name == "animation") {
      const size_t space = value.find(' ');
      if (space == std::string::npos) return source.fail("animation = NAME SCRIPT");
      desc.animations.push_back({value.substr(0, space), value.substr(space + 1)});
    } else {
      return source.fail("unknown field '" + name + "'");
    }
  }
  return true;
}

}  // namespace

int CompileSprite(const char* source_path, const char* output_path) {
  sprite_file_desc_t desc;
  if (!read_sprite_source(source_path, 0, desc)) return 1;
  if (desc.textures.empty() || desc.cells.empty() || desc.animations.empty()) {
    std::fprintf(stderr, "%s: a sprite needs a texture, a cell and an animation\n", source_path);
    return 1;
  }
  return WriteContentFile(output_path, WriteSpriteFile(desc)) ? 0 : 1;
}

}  // namespace content
