// The "sprite" family: a ".spr" sprite file from its text source, written by
// the same writer the tests use. A source holds
//   magic     = SPA2 .. SPA5
//   texture   = NAME BLEND
//   cell      = TEXTURE FRAME SOURCE_X SOURCE_Y WIDTH HEIGHT OFFSET_X OFFSET_Y
//   anchor    = FRAME X Y [X Y]...   (the frame's anchor points, in order)
//   animation = NAME SCRIPT...   (the rest of the line is the script)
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

int CompileSprite(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  sprite_file_desc_t desc;
  std::string line, name, value;
  while (source.next(line)) {
    if (!source.field(line, name, value)) return 1;
    if (name == "magic") {
      if (value != "SPA2" && value != "SPA3" && value != "SPA4" && value != "SPA5")
        return source.fail("magic must be one of SPA2 to SPA5"), 1;
      desc.magic = value;
    } else if (name == "texture") {
      std::istringstream in(value);
      sprite_texture_desc_t texture;
      if (!(in >> texture.name >> texture.blend)) return source.fail("texture = NAME BLEND"), 1;
      desc.textures.push_back(texture);
    } else if (name == "cell") {
      std::vector<int32_t> n;
      if (!source.integers(value, 8, "cell", n)) return 1;
      if (n[0] < 0 || static_cast<size_t>(n[0]) >= desc.textures.size())
        return source.fail("the cell's texture is not one given before it"), 1;
      desc.cells.push_back({static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1]),
                            static_cast<int16_t>(n[2]), static_cast<int16_t>(n[3]),
                            static_cast<int16_t>(n[4]), static_cast<int16_t>(n[5]),
                            static_cast<int16_t>(n[6]), static_cast<int16_t>(n[7])});
    } else if (name == "anchor") {
      std::istringstream in(value);
      std::vector<int32_t> n;
      for (int32_t v; in >> v;) n.push_back(v);
      if (!in.eof() || n.size() < 3 || n.size() % 2 == 0 || n[0] < 0 || n[0] > 0xFFFF)
        return source.fail("anchor = FRAME X Y [X Y]..."), 1;
      for (size_t i = 1; i < n.size(); ++i)
        if (n[i] < -32768 || n[i] > 32767) return source.fail("an anchor point is beyond 16 bits"), 1;
      if (desc.anchors.size() <= static_cast<size_t>(n[0]))
        desc.anchors.resize(static_cast<size_t>(n[0]) + 1);
      std::vector<int32_t>& points = desc.anchors[static_cast<size_t>(n[0])];
      for (size_t i = 1; i + 1 < n.size(); i += 2)
        points.push_back(SpriteAnchor(static_cast<int16_t>(n[i]), static_cast<int16_t>(n[i + 1])));
    } else if (name == "animation") {
      const size_t space = value.find(' ');
      if (space == std::string::npos) return source.fail("animation = NAME SCRIPT"), 1;
      desc.animations.push_back({value.substr(0, space), value.substr(space + 1)});
    } else {
      return source.fail("unknown field '" + name + "'"), 1;
    }
  }
  if (desc.textures.empty() || desc.cells.empty() || desc.animations.empty())
    return source.fail("a sprite needs a texture, a cell and an animation"), 1;
  return WriteContentFile(output_path, WriteSpriteFile(desc)) ? 0 : 1;
}

}  // namespace content
