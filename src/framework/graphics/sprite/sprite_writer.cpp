/*
 * Builds a sprite file in memory from front to back: header, section table for version 5,
 * textures, anchors, cells, transforms, animation records, then the script texts. The digit in the
 * magic decides which optional sections are written and how anchors are laid out. Offsets are
 * noted in the layout on the way; the version 5 table is reserved as zeros early and filled last,
 * once they are known.
 */
#include "framework/graphics/sprite/sprite_writer.h"

#include <cstring>

#include "framework/graphics/sprite/sprite_file.h"

namespace {

// The version 5 section table: its size, then the offsets of the five sections.
constexpr size_t kSectionTableBytes = 24;

// "SPA2".."SPA5", "SPX3".."SPX5"; "SPX0" is laid out as version 2.
int version_of(const std::string& magic) {
  // 0 matches no version test below, so such a file gets no table, anchors or transforms.
  if (magic.size() != 4) return 0;
  return magic[3] == '0' ? 2 : magic[3] - '0';
}

void append_u16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void append_u32(std::vector<uint8_t>& out, uint32_t value) {
  append_u16(out, static_cast<uint16_t>(value));
  append_u16(out, static_cast<uint16_t>(value >> 16));
}
void append_f32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  append_u32(out, bits);
}
// Text is cut or filled with zeros to exactly `size` bytes; text that fills the field has no
// terminator.
void append_field(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Overwrites in place and never grows the vector, so the four bytes must already exist.
void put_u32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

int32_t SpriteAnchor(int16_t x, int16_t y) {
  // Going through uint16_t stops a negative x from spreading its sign over y: (-1, 2) gives
  // 0x0002FFFF.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                              static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

std::vector<uint8_t> WriteSpriteFile(const sprite_file_desc_t& desc, sprite_file_layout_t* layout_out) {
  const int version = version_of(desc.magic);
  sprite_file_layout_t layout;
  std::vector<uint8_t> out;
  append_field(out, desc.magic, 4);
  append_u16(out, static_cast<uint16_t>(desc.textures.size()));
  append_u16(out, static_cast<uint16_t>(desc.cells.size()));
  append_u16(out, static_cast<uint16_t>(desc.anchors.size()));
  append_u16(out, static_cast<uint16_t>(desc.animations.size()));
  if (version == 5) {
    layout.table = out.size();
    out.resize(out.size() + kSectionTableBytes, 0);
  }

  layout.textures = out.size();
  for (const auto& texture : desc.textures) {
    append_field(out, texture.name, kSpriteTextureNameBytes);
    append_u32(out, static_cast<uint32_t>(texture.blend));
  }

  layout.anchors = out.size();
  if (version == 3) {
    // Two words per list with no count: a single point p is written as p, 0x7FFF7FFF, and a third
    // point is dropped.
    for (const auto& points : desc.anchors)
      for (size_t i = 0; i < 2; ++i)
        append_u32(out, static_cast<uint32_t>(i < points.size() ? points[i] : kSpriteAnchorEnd));
  } else if (version >= 4) {
    for (const auto& points : desc.anchors) {
      append_u32(out, static_cast<uint32_t>(points.size()));
      for (int32_t p : points) append_u32(out, static_cast<uint32_t>(p));
    }
  }

  layout.cells = out.size();
  for (const auto& cell : desc.cells) {
    append_u16(out, cell.texture);
    append_u16(out, cell.frame);
    for (int16_t v : {cell.source_x, cell.source_y, cell.width, cell.height, cell.offset_x, cell.offset_y})
      append_u16(out, static_cast<uint16_t>(v));
  }

  // Without transforms the offset stays 0, and that 0 goes into the version 5 table.
  if (version == 5 && !desc.transforms.empty()) {
    layout.transforms = out.size();
    append_u32(out, static_cast<uint32_t>(desc.transforms.size()));
    for (const auto& t : desc.transforms) {
      append_u16(out, t.frame);
      append_u16(out, t.cell);
      for (float r : t.rotation) append_f32(out, r);
      for (float s : t.scale) append_f32(out, s);
    }
  }

  layout.animations = out.size();
  // The records come before the texts they point to, so the text start is computed: two animations
  // at offset 12 put it at 12 + 2 * 36 = 84, and a first script of 10 bytes puts the second at 94.
  layout.scripts = layout.animations + desc.animations.size() * kSpriteAnimationRecordBytes;
  size_t script_at = layout.scripts;
  for (const auto& animation : desc.animations) {
    append_field(out, animation.name, kSpriteAnimationNameBytes);
    // Counted from the start of the file; both fields are 16 bits wide, so values must stay below
    // 65536.
    append_u16(out, static_cast<uint16_t>(script_at));
    append_u16(out, static_cast<uint16_t>(animation.script.size()));
    script_at += animation.script.size();
  }
  for (const auto& animation : desc.animations)
    out.insert(out.end(), animation.script.begin(), animation.script.end());

  if (version == 5) {
    const uint32_t words[6] = {kSectionTableBytes,
                               static_cast<uint32_t>(layout.textures),
                               static_cast<uint32_t>(layout.anchors),
                               static_cast<uint32_t>(layout.cells),
                               static_cast<uint32_t>(layout.transforms),
                               static_cast<uint32_t>(layout.animations)};
    for (size_t i = 0; i < 6; ++i) put_u32(out, layout.table + 4 * i, words[i]);
  }
  if (layout_out) *layout_out = layout;
  return out;
}
