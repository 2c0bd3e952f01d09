// The ".spr" writer beside its reader: builds sprite files in every version
// (2-D "SPA2" to "SPA5", 3-D "SPX0" and "SPX3" to "SPX5") for the content
// compiler and the tests, and tells where each section landed so that a test
// can damage any field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sprite_texture_desc_t {
  std::string name;  // cut to the record's name field
  int32_t blend = 0;
};

struct sprite_cell_desc_t {
  uint16_t texture = 0;
  uint16_t frame = 0;
  int16_t source_x = 0, source_y = 0, width = 0, height = 0;
  int16_t offset_x = 0, offset_y = 0;
};

struct sprite_transform_desc_t {
  uint16_t frame = 0;
  uint16_t cell = 0;  // counted from the first cell of the frame
  float rotation[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

struct sprite_animation_desc_t {
  std::string name;
  std::string script;
};

struct sprite_file_desc_t {
  std::string magic = "SPA4";
  std::vector<sprite_texture_desc_t> textures;
  // One list per frame number (versions 3 to 5; version 3 writes at most two
  // points and ends shorter lists with 0x7FFF7FFF).
  std::vector<std::vector<int32_t>> anchors;
  std::vector<sprite_cell_desc_t> cells;
  std::vector<sprite_transform_desc_t> transforms;  // version 5
  std::vector<sprite_animation_desc_t> animations;
};

// Offsets of the parts of a written file.
struct sprite_file_layout_t {
  size_t table = 0;  // version 5 section table, else 0
  size_t textures = 0;
  size_t anchors = 0;
  size_t cells = 0;
  size_t transforms = 0;  // 0 when there are none
  size_t animations = 0;
  size_t scripts = 0;  // the script texts, one after another
};

// An anchor point: x in the low 16 bits, y in the high 16 bits.
int32_t SpriteAnchor(int16_t x, int16_t y);

std::vector<uint8_t> WriteSpriteFile(const sprite_file_desc_t& desc, sprite_file_layout_t* layout = nullptr);
