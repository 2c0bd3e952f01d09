/*
 * Lends the eye pull of projection.cpp the application's camera, and copies arrays between
 * layouts, as one block when both are tightly packed and element by element otherwise.
 */
#include "core/graphic/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/graphic/projection.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::graphic {

bool pull_toward_eye(D3DXVECTOR3& point, float& size, float amount) {
  return g_D3DApp && project_to_screen(g_D3DApp->eye, point, size, amount);
}

void copy_strided(void* destination, const void* source, size_t count, size_t destination_stride,
                  size_t source_stride, size_t element_size) {
  if (count == 0) return;
  auto* out = static_cast<unsigned char*>(destination);
  const auto* in = static_cast<const unsigned char*>(source);
  if (destination_stride == element_size && source_stride == element_size) {
    std::memcpy(out, in, count * element_size);
    return;
  }
  // An element never leaves its slot on either side. With source stride 12, destination stride 20
  // and element size 16, w is 16 and c is 12: 12 bytes are copied, 4 are zeroed and the slot's
  // last 4 stay untouched.
  const size_t w = std::min(destination_stride, element_size);
  const size_t c = std::min(source_stride, w);
  for (size_t i = 0; i < count; ++i, in += source_stride, out += destination_stride) {
    std::memcpy(out, in, c);
    if (c < w) std::memset(out + c, 0, w - c);
  }
}

}  // namespace plovik::graphic
