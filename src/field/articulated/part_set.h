// The evaluated state of a figure: one state per animated part with its
// matrices, corners, vertices and colours, the draw list and the figure-wide
// colour, alpha, visibility and flags.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "field/articulated/project_cache.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/d3dx9/d3dx9math.h"

namespace articulated {

class CArticulated;

struct part_state_t {
  const SsPart* part = nullptr;
  int part_index = -1;
  int parent = -1;  // index of the parent state in the part set, -1 none
  const shared::part_anime_t* anime = nullptr;
  int cell_map_index = -1;
  const shared::cell_map_t* cell_map = nullptr;
  const SsCell* cell = nullptr;
  const SsKeyframe* last_cell_key = nullptr;
  const float* rates = nullptr;  // inheritance rates in force
  int blend_code = 0;
  float alpha = 1;
  bool hidden = true;
  float priority = 0;
  bool has_color = false;
  SsColorBlendValue color;
  bool has_offsets = false;
  SsVertexOffsets offsets{};
  D3DXMATRIX part_matrix, vertex_matrix;
  std::array<D3DXVECTOR3, 5> local{};
  std::array<d3d_tl_vertex_t, 5> vertices{};
  bool has_centre = false;
  int vertex_count() const { return has_centre ? 5 : 4; }
};

struct part_set_t {
  CArticulated* player = nullptr;
  std::vector<part_state_t> states;  // parents before children
  std::vector<part_state_t*> draw_list;
  std::optional<std::array<int, 4>> blend_override;  // replaces codes 1..4; 0 keeps
  D3DCOLOR silhouette = 0;
  D3DCOLOR color = 0xFFFFFFFF;
  float alpha = 1;
  float ground_height = std::numeric_limits<float>::quiet_NaN();
  int camera_stamp = -1;
  bool visible = true;
  bool evaluation_needed = false;
  bool vertices_need_placing = false;
};

// Attribute values of one part at the current frame.
struct attribute_values_t {
  float pos[3] = {0, 0, 0};
  float rot[3] = {0, 0, 0};
  float scale[2] = {1, 1};
  float alpha = 1;
  float priority = 0;
  bool flip_h = false, flip_v = false;
  bool hidden = true;
  bool has_color = false;
  SsColorBlendValue color;
  bool has_offsets = false;
  SsVertexOffsets offsets{};
  float pivot[2] = {0, 0};
  float anchor[2] = {0, 0};
  float size[2] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  bool image_flip_h = false, image_flip_v = false;
  float uv_translate[2] = {0, 0}, uv_rotation = 0, uv_scale[2] = {1, 1};
  float bounds_radius = std::numeric_limits<float>::quiet_NaN();
  D3DXMATRIX part_matrix;
};

// A float as an int for screen and colour arithmetic: NaN is 0 and values are
// held inside +-1e9 first, so damaged keys never reach an undefined conversion.
inline int SafeInt(float v) {
  return v == v ? static_cast<int>(std::fmax(-1.0e9f, std::fmin(v, 1.0e9f))) : 0;
}

// The colour of one blend entry over the player colour `p`, alpha scaled by `a`.
D3DCOLOR BlendColor(const SsColor& c, int blend_code, const float p[4], float a);

}  // namespace articulated
