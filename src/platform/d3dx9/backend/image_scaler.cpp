/*
 * Resamples ARGB pictures one axis at a time. ScaleArgb has build_axis work out, per axis, which
 * source pixels an output coordinate reads and with what weights, then applies the horizontal
 * table to the source rows and the vertical table to the float rows that result. Values stay
 * unrounded between the two passes; to_channel rounds them once at the end. The unfiltered copy
 * returns before any table is built. For the filters both source sizes must be at least 1, since
 * edge wrapping divides by them.
 */
#include "platform/d3dx9/backend/image_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx9/d3dx9tex.h"

namespace platform::d3dx9 {
namespace {

struct tap_t {
  uint32_t index;
  float weight;
};

// For every output coordinate of one axis, the source pixels it reads and
// their weights: taps[first[o]] .. taps[first[o + 1]].
struct axis_t {
  // Has one entry more than the output, the last equal to taps.size(), so first[o + 1] also exists
  // for the last coordinate.
  std::vector<uint32_t> first;
  std::vector<tap_t> taps;
};

// For size 4, index -1 becomes 3 when repeating and 0 when mirroring. A C++ remainder keeps the
// sign of i, hence the added period and second remainder.
uint32_t address(int64_t i, uint32_t size, bool mirror) {
  const int64_t n = size;
  if (i >= 0 && i < n) return static_cast<uint32_t>(i);
  if (mirror) {
    const int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
    return static_cast<uint32_t>(m < n ? m : 2 * n - 1 - m);
  }
  return static_cast<uint32_t>(((i % n) + n) % n);
}

axis_t build_axis(uint32_t src, uint32_t dst, DWORD type, bool mirror) {
  axis_t axis;
  axis.first.reserve(dst + 1);
  const double scale = static_cast<double>(src) / dst;
  const bool area = (type == D3DX_FILTER_TRIANGLE || type == D3DX_FILTER_BOX) && dst < src;
  for (uint32_t o = 0; o < dst; ++o) {
    axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
    if (type == D3DX_FILTER_POINT) {
      const auto i = static_cast<uint32_t>((o + 0.5) * scale);
      axis.taps.push_back({std::min(i, src - 1), 1.0f});
    } else if (area) {
      // Shrinking 3 to 2, output 0 covers 0 to 1.5: pixel 0 weighs 2/3 and pixel 1 weighs 1/3.
      const double lo = o * scale, hi = (o + 1) * scale;
      for (auto i = static_cast<uint32_t>(lo); i < src && i < hi; ++i) {
        const double overlap = std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i));
        if (overlap > 0.0) axis.taps.push_back({i, static_cast<float>(overlap / scale)});
      }
    } else {
      // Pixel centres lie at half coordinates. Enlarging 2 to 4, output 0 gives c = -0.25: index
      // -1 (wrapped) weighs 0.25 and index 0 weighs 0.75.
      const double c = (o + 0.5) * scale - 0.5;
      const double base = std::floor(c);
      const auto f = static_cast<float>(c - base);
      const auto i0 = static_cast<int64_t>(base);
      // Taps of zero weight are dropped, yet one always remains, as f cannot fail both tests.
      if (f < 1.0f) axis.taps.push_back({address(i0, src, mirror), 1.0f - f});
      if (f > 0.0f) axis.taps.push_back({address(i0 + 1, src, mirror), f});
    }
  }
  axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
  return axis;
}

uint32_t to_channel(float v) {
  // The negated test also sends NaN to 0, which a plain v <= 0 would let through to the cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v + 0.5f);
}

}  // namespace

void ScaleArgb(const uint32_t* src, uint32_t sw, uint32_t sh, uint32_t* dst, uint32_t dw, uint32_t dh,
               DWORD filter) {
  const DWORD type = filter & 0xFF;
  if (type == D3DX_FILTER_NONE) {
    for (uint32_t y = 0; y < dh; ++y) {
      uint32_t* row = dst + static_cast<size_t>(y) * dw;
      const uint32_t copied = y < sh ? std::min(sw, dw) : 0;
      if (copied) std::memcpy(row, src + static_cast<size_t>(y) * sw, copied * sizeof(uint32_t));
      std::fill(row + copied, row + dw, 0u);
    }
    return;
  }
  const axis_t across = build_axis(sw, dw, type, filter & D3DX_FILTER_MIRROR_U);
  const axis_t down = build_axis(sh, dh, type, filter & D3DX_FILTER_MIRROR_V);
  // Rows first, into floats (four channels per pixel), then columns.
  std::vector<float> wide(static_cast<size_t>(dw) * sh * 4);
  for (uint32_t y = 0; y < sh; ++y) {
    const uint32_t* in = src + static_cast<size_t>(y) * sw;
    float* out = wide.data() + static_cast<size_t>(y) * dw * 4;
    for (uint32_t x = 0; x < dw; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (uint32_t t = across.first[x]; t < across.first[x + 1]; ++t) {
        const uint32_t c = in[across.taps[t].index];
        const float w = across.taps[t].weight;
        a += w * static_cast<float>(c >> 24);
        r += w * static_cast<float>((c >> 16) & 0xFF);
        g += w * static_cast<float>((c >> 8) & 0xFF);
        b += w * static_cast<float>(c & 0xFF);
      }
      out[4 * x] = a;
      out[4 * x + 1] = r;
      out[4 * x + 2] = g;
      out[4 * x + 3] = b;
    }
  }
  for (uint32_t y = 0; y < dh; ++y) {
    uint32_t* out = dst + static_cast<size_t>(y) * dw;
    for (uint32_t x = 0; x < dw; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (uint32_t t = down.first[y]; t < down.first[y + 1]; ++t) {
        const float* p = wide.data() + (static_cast<size_t>(down.taps[t].index) * dw + x) * 4;
        const float w = down.taps[t].weight;
        a += w * p[0];
        r += w * p[1];
        g += w * p[2];
        b += w * p[3];
      }
      out[x] = to_channel(a) << 24 | to_channel(r) << 16 | to_channel(g) << 8 | to_channel(b);
    }
  }
}

}  // namespace platform::d3dx9
