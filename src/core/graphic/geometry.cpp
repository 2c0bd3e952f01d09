#include "core/graphic/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"

namespace plovik::graphic {

bool pull_toward_eye(D3DXVECTOR3& point, float& size, float amount) {
  if (amount == 0.0f || !g_D3DApp) return false;
  const D3DXVECTOR3 eye = g_D3DApp->eye;
  const D3DXVECTOR3 v(point.x - eye.x, point.y - eye.y, point.z - eye.z);
  const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(d > 0.0f)) return false;
  const float n = std::max(std::min(d, 5.0f), d - amount);
  if (!(n > 0.0f)) return false;
  const float r = n / d;
  size *= r;
  point = D3DXVECTOR3(eye.x + v.x * r, eye.y + v.y * r, eye.z + v.z * r);
  return true;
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
  const size_t w = std::min(destination_stride, element_size);
  const size_t c = std::min(source_stride, w);
  for (size_t i = 0; i < count; ++i, in += source_stride, out += destination_stride) {
    std::memcpy(out, in, c);
    if (c < w) std::memset(out + c, 0, w - c);
  }
}

}  // namespace plovik::graphic
