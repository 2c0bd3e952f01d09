/*
 * Saturates colour channels so none spills into its neighbour, and maps values linearly without
 * clamping them.
 */
#include "core/graphic/draw_values.h"

#include <algorithm>

#include "core/graphic/defaults.h"

namespace plovik::graphic {

uint32_t pack_argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  const auto channel = [](uint32_t v) { return std::min<uint32_t>(v, 255u); };
  return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

std::shared_ptr<D3DXMATRIXA16> translation_matrix(float x, float y) {
  // This result is shared, so callers must not write to it.
  if (x == 0.0f && y == 0.0f) return identity_matrix();
  auto matrix = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixTranslation(matrix.get(), x, y, 0.0f);
  return matrix;
}

double linear_map(double value, double a, double b, double c, double d) {
  if (c == d) return c;
  // Mapping 15 from 0..10 to 100..200 extrapolates to 250.
  const double fraction = a == b ? 1.0 : (value - a) / (b - a);
  return c + (d - c) * fraction;
}

}  // namespace plovik::graphic
