/*
 * Supplies the offsets and opacity for drawing a text's edge as several shifted copies. The edge
 * type and the tallest glyph choose one of five fixed patterns; the height also gives a scale, and
 * the scaled offsets are cached. edge_copy_alpha turns the text's alpha into that of one copy,
 * using the pattern's count and weight.
 */
#include "widget/edge_pattern.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace plovik::widget {

namespace {

constexpr float kPi2 = 6.2831853f;

edge_pattern_t make_shadow() {
  return {{-0.75f, -0.75f, 0.9f, 0.45f, 0.45f, 0.9f, 0.9f, 0.9f, 1.5f, 1.5f}, 1.0f / std::sqrt(5.0f)};
}

// Eight points about one pixel from the centre; 0.71 is roughly the sine and cosine of 45 degrees.
std::vector<float> small_ring() {
  return {0, -1, 0, 1, -1, 0, 1, 0, -0.71f, -0.71f, 0.71f, -0.71f, -0.71f, 0.71f, 0.71f, 0.71f};
}

edge_pattern_t make_outline_small() { return {small_ring(), 1.5f / std::sqrt(8.0f)}; }

edge_pattern_t make_outline_large() {
  return {{-0.92f, -0.38f, 0.92f, -0.38f, -0.92f, 0.38f, 0.92f, 0.38f, -0.38f, -0.92f, 0.38f, -0.92f, -0.38f,
           0.92f, 0.38f, 0.92f},
          1.0f / std::sqrt(8.0f)};
}

edge_pattern_t make_thick_small() {
  std::vector<float> offsets = small_ring();
  // The large outline's ring times 1.75, as in 0.92 × 1.75 = 1.61. With the inner ring that makes
  // 16 copies.
  const float outer[] = {-1.61f,  -0.665f, 1.61f,  -0.665f, -1.61f,  0.665f, 1.61f,  0.665f,
                         -0.665f, -1.61f,  0.665f, -1.61f,  -0.665f, 1.61f,  0.665f, 1.61f};
  offsets.insert(offsets.end(), std::begin(outer), std::end(outer));
  return {offsets, 1.5f / std::sqrt(16.0f)};
}

// Rings of points at radii 5/3, 7/3, 3 and 11/3, each a little sparser.
edge_pattern_t make_thick_large() {
  std::vector<float> offsets;
  float r = 5.0f / 3.0f;
  float c = 1.308997f;
  while (r <= 4.0f) {
    // c is the wanted arc length between neighbours, so the circumference divided by it gives the
    // count: 8, 10, 12 and 13 points for the four rings, 43 in all. Rounding to a whole count lets
    // the ring close evenly.
    const float n = std::nearbyint(r * kPi2 / c);
    const float step = kPi2 / n;
    // Half a step back, so the x axis falls midway between two points.
    float theta = -step / 2;
    for (int i = 0; i < static_cast<int>(n); ++i) {
      offsets.push_back(std::cos(theta) * r);
      offsets.push_back(std::sin(theta) * r);
      theta += step;
    }
    r += 2.0f / 3.0f;
    c *= 1.1f;
  }
  const float weight = 1.0f / std::sqrt(static_cast<float>(offsets.size() / 2));
  return {offsets, weight};
}

// Index of a pattern: 0 shadow, 1/2 outline small/large, 3/4 thick small/large.
int pattern_index(int32_t type, int32_t tallest) {
  switch (type) {
    case kEdgeShadow:
      return 0;
    case kEdgeOutline:
      return tallest <= 24 ? 1 : 2;
    case kEdgeThickOutline:
      return tallest <= 24 ? 3 : 4;
    default:
      return -1;
  }
}

const edge_pattern_t& pattern_at(int index) {
  // The order must match pattern_index, and the index must not be negative. All five are built
  // together at the first call.
  static const edge_pattern_t patterns[] = {make_shadow(), make_outline_small(), make_outline_large(),
                                            make_thick_small(), make_thick_large()};
  return patterns[index];
}

}  // namespace

const edge_pattern_t* edge_pattern(int32_t type, int32_t tallest) {
  const int index = pattern_index(type, tallest);
  return index < 0 ? nullptr : &pattern_at(index);
}

edge_scale_t edge_scale(int32_t tallest) {
  const float h = static_cast<float>(std::max(tallest, 1));
  const int32_t key = static_cast<int32_t>(std::nearbyint(h / 24.0f * 20.0f));
  // Falls from 2 at 20 pixels to 1 at 24. Beyond that the key takes over: height 22 gives factor
  // 1.5, while 48 gives key 40 and factor 2. Heights below 1 count as 1.
  const float by_height = std::min(std::max(2.0f - (h - 20.0f) * 0.25f, 1.0f), 2.0f);
  return {key, std::max(by_height, static_cast<float>(key) / 20.0f)};
}

const std::vector<float>& scaled_edge_offsets(int32_t type, int32_t tallest) {
  static std::map<int, std::vector<float>> scaled[5];
  static const std::vector<float> none;
  const int index = pattern_index(type, tallest);
  if (index < 0) return none;
  const edge_scale_t s = edge_scale(tallest);
  // A map's elements stay put when others are added, so references returned earlier remain valid.
  auto [it, made] = scaled[index].try_emplace(s.key);
  if (made) {
    it->second = pattern_at(index).offsets;
    for (float& v : it->second) v *= s.factor;
  }
  return it->second;
}

uint32_t edge_copy_alpha(uint32_t alpha, const edge_pattern_t& pattern) {
  const double a = static_cast<double>(alpha);
  const double p = std::pow(static_cast<double>(pattern.count()), 0.25);
  // The edge fades faster than its text. With 16 copies the exponent is 2: at weight 0.375 an
  // alpha of 255 gives 95, but 128 gives only 12.
  const double fade = alpha == 255 ? 1.0 : std::pow(a / 255.0, p);
  const double copy = a * fade * pattern.weight;
  if (!(copy > 0.0)) return 0;
  return copy >= 255.0 ? 255u : static_cast<uint32_t>(copy);
}

}  // namespace plovik::widget
