// What the layer knows of each Direct3D format: its memory layout, which uses
// it supports, and how it maps onto an OpenGL texture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9types.h"

namespace platform::d3d9 {

struct format_info_t {
  D3DFORMAT format;
  uint8_t bits;         // bits per pixel; 0 for block-compressed formats
  uint8_t block_bytes;  // bytes per 4x4 block of a compressed format, else 0
  bool depth;           // a depth(-stencil) format
  bool stencil;
  bool render_target;  // usable as a colour render target
  bool display;        // usable as a display or back-buffer format
  // OpenGL texture storage and the upload/readback pair that matches the
  // Direct3D memory layout byte for byte.
  uint32_t gl_internal;
  uint32_t gl_format;
  uint32_t gl_type;
  int32_t gl_swizzle[4];  // 0 = identity
};

// Null for formats this layer does not support.
const format_info_t* find_format(D3DFORMAT format);

inline bool is_compressed(const format_info_t& info) { return info.block_bytes != 0; }

// Bytes per row (per row of blocks for compressed formats) and the number of
// such rows, for a surface of the given size.
UINT row_pitch(const format_info_t& info, UINT width);
UINT row_count(const format_info_t& info, UINT height);
inline size_t surface_bytes(const format_info_t& info, UINT width, UINT height) {
  return static_cast<size_t>(row_pitch(info, width)) * row_count(info, height);
}

// Writes one pixel of `color` in the format's layout; returns the byte count,
// 0 when the format cannot be filled (compressed, depth, unsupported).
size_t encode_color(const format_info_t& info, D3DCOLOR color, uint8_t out[16]);

// Size of mip level `level` of an edge of `size`.
inline UINT level_size(UINT size, UINT level) {
  UINT s = level < 32 ? size >> level : 0;
  return s ? s : 1;
}
// Levels of a full chain down to 1x1.
UINT full_level_count(UINT width, UINT height);

}  // namespace platform::d3d9
