// Pixel layouts of the Direct3D formats the image functions read and write,
// and the conversion of rows of pixels to and from 32-bit ARGB (0xAARRGGBB,
// the layout of D3DFMT_A8R8G8B8), through which every format change goes.
// Block-compressed formats (DXT1 to DXT5) are handled a 4×4 block at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/win_palette.h"
#include "platform/d3d9/d3d9types.h"

namespace platform::d3dx9 {

enum class format_kind_t : uint8_t {
  rgb,         // colour channels, maybe alpha
  luminance,   // one grey channel, maybe alpha
  alpha_only,  // D3DFMT_A8
  floating,    // 16- or 32-bit float channels
  palette,     // 8-bit indices into a palette
  bump,        // signed formats: copied, never converted
  compressed,  // DXT blocks
};

struct pixel_format_t {
  D3DFORMAT format;
  // Bytes per pixel, or per 4×4 block for compressed formats.
  uint8_t bytes;
  format_kind_t kind;
  bool alpha;
  // Unpack and pack work on it (bump formats are copied only; palette
  // formats unpack but do not pack).
  bool convertible;
};

// Null for formats that images cannot hold (depth, vertex data, unknown).
const pixel_format_t* FindPixelFormat(D3DFORMAT format);

inline bool IsCompressedFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// Bytes of one row of pixels (one row of blocks when compressed), the number
// of such rows, and the bytes of a whole tightly packed surface. 0 for
// formats FindPixelFormat does not know.
size_t RowBytes(D3DFORMAT format, uint32_t width);
uint32_t RowCount(D3DFORMAT format, uint32_t height);
uint64_t SurfaceBytes(D3DFORMAT format, uint32_t width, uint32_t height);

// `count` pixels of `format` at `src` into ARGB. A palette format without a
// palette reads the index as an opaque grey. False when the format cannot be
// unpacked (compressed, bump, unknown).
bool UnpackRow(D3DFORMAT format, const uint8_t* src, uint32_t* argb, uint32_t count,
               const PALETTEENTRY* palette = nullptr);
// ARGB into `count` pixels of `format`; false when the format cannot be
// packed (compressed, palette, bump, unknown).
bool PackRow(D3DFORMAT format, const uint32_t* argb, uint8_t* dst, uint32_t count);

// One 4×4 block: 16 ARGB pixels in rows of four.
void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t argb[16]);
void EncodeBlock(D3DFORMAT format, const uint32_t argb[16], uint8_t* block);

}  // namespace platform::d3dx9
