/*
 * Converts colours between packed ARGB words and r, g, b, a floats, and scales a packed colour by
 * its own alpha.
 */
#include <cmath>

#include "effect/render/state_scopes.h"

namespace {

// The low eight bits of trunc(v × 255); a value too large to have them (or
// NaN) gives 0.
uint32_t byte_of(float v) {
  // Values above 1 wrap instead of saturating: 1.5 gives 382, whose low byte is 126.
  const double d = std::trunc(static_cast<double>(v * 255.0f));
  // The negated test also catches NaN, and the limit keeps the cast within int64_t.
  if (!(std::fabs(d) < 9.0e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(d)) & 0xFFu;
}

}  // namespace

uint32_t PackColor(const float rgba[4]) {
  return byte_of(rgba[3]) << 24 | byte_of(rgba[0]) << 16 | byte_of(rgba[1]) << 8 | byte_of(rgba[2]);
}

void UnpackColor(uint32_t argb, float rgba[4]) {
  rgba[0] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
  rgba[1] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
  rgba[2] = static_cast<float>(argb & 0xFFu) / 255.0f;
  rgba[3] = static_cast<float>(argb >> 24) / 255.0f;
}

uint32_t PremultiplyColor(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // Integer division rounds down: 200 at alpha 128 becomes 100.
  const uint32_t r = ((argb >> 16) & 0xFFu) * a / 255;
  const uint32_t g = ((argb >> 8) & 0xFFu) * a / 255;
  const uint32_t b = (argb & 0xFFu) * a / 255;
  return a << 24 | r << 16 | g << 8 | b;
}
