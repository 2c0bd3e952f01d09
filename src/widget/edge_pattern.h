// The offsets at which a font text's edge is drawn: a shadow, an outline and
// a thick outline, each with a weight that spreads the edge's opacity over
// its copies, and the per-height scaling of those offsets.
#pragma once

#include <cstdint>
#include <vector>

namespace plovik::widget {

// Edge types of a font text.
constexpr int32_t kEdgeNone = 0;
constexpr int32_t kEdgeShadow = 1;
constexpr int32_t kEdgeOutline = 2;
constexpr int32_t kEdgeThickOutline = 3;

struct edge_pattern_t {
  std::vector<float> offsets;  // x, y pairs in pixels
  float weight;
  int32_t count() const { return static_cast<int32_t>(offsets.size() / 2); }
};

// The pattern of an edge type for a font whose tallest glyph is `tallest`
// pixels; null for type 0 or an unknown type. Built at first use.
const edge_pattern_t* edge_pattern(int32_t type, int32_t tallest);

// The scaling key and factor for a font of that tallest glyph height.
struct edge_scale_t {
  int32_t key;
  float factor;
};
edge_scale_t edge_scale(int32_t tallest);

// The pattern's offsets scaled for the height, computed once per key.
const std::vector<float>& scaled_edge_offsets(int32_t type, int32_t tallest);

// The alpha byte of the edge copies under a text of alpha byte `alpha`:
// trunc(alpha × (alpha / 255)^(n^(1/4)) × weight), clamped to 0..255.
uint32_t edge_copy_alpha(uint32_t alpha, const edge_pattern_t& pattern);

}  // namespace plovik::widget
