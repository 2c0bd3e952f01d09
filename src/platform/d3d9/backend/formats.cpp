/*
 * Maps Direct3D 9 formats to OpenGL ones through one constant table, whose rows give the pixel or
 * block size and the GL internal format, transfer format, type and channel swizzle. A lookup by
 * format yields a pointer into that table, and the size and colour helpers take that row rather
 * than the format itself. Pitch and row count together size an image in memory, counting 4x4
 * blocks for compressed formats. Colour encoding packs one D3DCOLOR into a texel whose byte layout
 * must agree with the GL transfer format and type in the same row, so a change to one needs the
 * other.
 */
#include "platform/d3d9/backend/formats.h"

#include <epoxy/gl.h>

#include <cstring>

namespace platform::d3d9 {
namespace {

constexpr int32_t kOne = GL_ONE;
constexpr int32_t kZero = GL_ZERO;
// Red and green act as swizzle sources: luminance and alpha-only formats are stored in red or
// red-green textures, and the table routes those channels back to where Direct3D expects them.
constexpr int32_t kRed = GL_RED;
constexpr int32_t kGreen = GL_GREEN;

// Missing channels read as 1, as Direct3D samples them.
constexpr format_info_t kFormats[] = {
    {D3DFMT_A8R8G8B8, 32, 0, false, false, true, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {}},
    {D3DFMT_X8R8G8B8, 32, 0, false, false, true, true, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, {}},
    {D3DFMT_R5G6B5, 16, 0, false, false, true, true, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {}},
    {D3DFMT_X1R5G5B5,
     16,
     0,
     false,
     false,
     true,
     true,
     GL_RGB5_A1,
     GL_BGRA,
     GL_UNSIGNED_SHORT_1_5_5_5_REV,
     {0, 0, 0, kOne}},
    {D3DFMT_A1R5G5B5,
     16,
     0,
     false,
     false,
     true,
     true,
     GL_RGB5_A1,
     GL_BGRA,
     GL_UNSIGNED_SHORT_1_5_5_5_REV,
     {}},
    {D3DFMT_A4R4G4B4, 16, 0, false, false, true, false, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {}},
    {D3DFMT_X4R4G4B4,
     16,
     0,
     false,
     false,
     true,
     false,
     GL_RGBA4,
     GL_BGRA,
     GL_UNSIGNED_SHORT_4_4_4_4_REV,
     {0, 0, 0, kOne}},
    {D3DFMT_R3G3B2, 8, 0, false, false, false, false, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, {}},
    {D3DFMT_A8,
     8,
     0,
     false,
     false,
     false,
     false,
     GL_R8,
     GL_RED,
     GL_UNSIGNED_BYTE,
     {kZero, kZero, kZero, kRed}},
    {D3DFMT_A2B10G10R10,
     32,
     0,
     false,
     false,
     true,
     false,
     GL_RGB10_A2,
     GL_RGBA,
     GL_UNSIGNED_INT_2_10_10_10_REV,
     {}},
    {D3DFMT_A2R10G10B10,
     32,
     0,
     false,
     false,
     true,
     false,
     GL_RGB10_A2,
     GL_BGRA,
     GL_UNSIGNED_INT_2_10_10_10_REV,
     {}},
    {D3DFMT_A8B8G8R8, 32, 0, false, false, true, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {}},
    {D3DFMT_X8B8G8R8, 32, 0, false, false, true, false, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, {}},
    {D3DFMT_G16R16, 32, 0, false, false, true, false, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {0, 0, kOne, kOne}},
    {D3DFMT_A16B16G16R16, 64, 0, false, false, true, false, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {}},
    {D3DFMT_L8, 8, 0, false, false, false, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {kRed, kRed, kRed, kOne}},
    {D3DFMT_A8L8,
     16,
     0,
     false,
     false,
     false,
     false,
     GL_RG8,
     GL_RG,
     GL_UNSIGNED_BYTE,
     {kRed, kRed, kRed, kGreen}},
    {D3DFMT_L16,
     16,
     0,
     false,
     false,
     false,
     false,
     GL_R16,
     GL_RED,
     GL_UNSIGNED_SHORT,
     {kRed, kRed, kRed, kOne}},
    {D3DFMT_R16F, 16, 0, false, false, true, false, GL_R16F, GL_RED, GL_HALF_FLOAT, {0, kOne, kOne, kOne}},
    {D3DFMT_G16R16F, 32, 0, false, false, true, false, GL_RG16F, GL_RG, GL_HALF_FLOAT, {0, 0, kOne, kOne}},
    {D3DFMT_A16B16G16R16F, 64, 0, false, false, true, false, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {}},
    {D3DFMT_R32F, 32, 0, false, false, true, false, GL_R32F, GL_RED, GL_FLOAT, {0, kOne, kOne, kOne}},
    {D3DFMT_G32R32F, 64, 0, false, false, true, false, GL_RG32F, GL_RG, GL_FLOAT, {0, 0, kOne, kOne}},
    {D3DFMT_A32B32G32R32F, 128, 0, false, false, true, false, GL_RGBA32F, GL_RGBA, GL_FLOAT, {}},
    {D3DFMT_DXT1, 0, 8, false, false, false, false, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {}},
    {D3DFMT_DXT2, 0, 16, false, false, false, false, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {}},
    {D3DFMT_DXT3, 0, 16, false, false, false, false, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {}},
    {D3DFMT_DXT4, 0, 16, false, false, false, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {}},
    {D3DFMT_DXT5, 0, 16, false, false, false, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {}},
    {D3DFMT_D16,
     16,
     0,
     true,
     false,
     false,
     false,
     GL_DEPTH_COMPONENT16,
     GL_DEPTH_COMPONENT,
     GL_UNSIGNED_SHORT,
     {}},
    {D3DFMT_D16_LOCKABLE,
     16,
     0,
     true,
     false,
     false,
     false,
     GL_DEPTH_COMPONENT16,
     GL_DEPTH_COMPONENT,
     GL_UNSIGNED_SHORT,
     {}},
    {D3DFMT_D24S8,
     32,
     0,
     true,
     true,
     false,
     false,
     GL_DEPTH24_STENCIL8,
     GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8,
     {}},
    {D3DFMT_D24X8,
     32,
     0,
     true,
     false,
     false,
     false,
     GL_DEPTH24_STENCIL8,
     GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8,
     {}},
    {D3DFMT_D32,
     32,
     0,
     true,
     false,
     false,
     false,
     GL_DEPTH_COMPONENT32,
     GL_DEPTH_COMPONENT,
     GL_UNSIGNED_INT,
     {}},
    {D3DFMT_D32F_LOCKABLE,
     32,
     0,
     true,
     false,
     false,
     false,
     GL_DEPTH_COMPONENT32F,
     GL_DEPTH_COMPONENT,
     GL_FLOAT,
     {}},
    {D3DFMT_D24FS8,
     32,
     0,
     true,
     true,
     false,
     false,
     GL_DEPTH32F_STENCIL8,
     GL_DEPTH_STENCIL,
     GL_FLOAT_32_UNSIGNED_INT_24_8_REV,
     {}},
};

// Converts by rebiasing the exponent from 127 to 15 and cutting the mantissa from 23 bits to 10,
// which rounds towards zero. For 1.0f the bits are 0x3F800000, the exponent becomes 15 and the
// result is 0x3C00.
uint16_t to_half(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  uint32_t sign = (bits >> 16) & 0x8000u;
  int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
  uint32_t mantissa = bits & 0x7FFFFFu;
  // Values below the smallest normal half become a signed zero instead of a denormal. Colour
  // channels don't lose anything here: 1/255, the smallest non-zero one, still has exponent 7.
  if (exponent <= 0) return static_cast<uint16_t>(sign);
  // Too large a value becomes infinity, and so does a NaN, since its mantissa is dropped.
  if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
  return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
}

// Stores the low byte first whatever the host order; bits above 15 are dropped.
void put16(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Returns null for a format that has no row. The pointer refers to static data, so it stays valid
// and must not be freed.
const format_info_t* find_format(D3DFORMAT format) {
  for (const auto& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Rows are tightly packed: three R5G6B5 pixels take 6 bytes, not the 8 that GL's default unpack
// alignment assumes. Compressed widths round up to whole blocks, so a DXT1 row 10 pixels wide is 3
// blocks, or 24 bytes.
UINT row_pitch(const format_info_t& info, UINT width) {
  if (is_compressed(info)) return ((width + 3) / 4) * info.block_bytes;
  return width * (info.bits / 8);
}

// Counts rows of blocks for compressed formats, so that multiplying by the row pitch gives the
// image size; a 2x2 DXT5 level is still one full block of 16 bytes.
UINT row_count(const format_info_t& info, UINT height) {
  return is_compressed(info) ? (height + 3) / 4 : height;
}

// Counts levels down to 1x1, halving with rounding down and holding a side at 1 while the other
// shrinks: 5x3, 2x1, 1x1 gives 3. A zero size counts as one level.
UINT full_level_count(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

// Writes one texel and returns its size in bytes, at most 16. The input is laid out as 0xAARRGGBB.
size_t encode_color(const format_info_t& info, D3DCOLOR color, uint8_t out[16]) {
  const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  const float fr = r / 255.0f, fg = g / 255.0f, fb = b / 255.0f, fa = a / 255.0f;
  switch (info.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      // D3DCOLOR already has blue in its lowest byte, which is the BGRA byte order of these rows.
      put32(out, color);
      return 4;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      // Red and blue trade places for the RGBA rows: 0x80112233 becomes 0x80332211.
      put32(out, (a << 24) | (b << 16) | (g << 8) | r);
      return 4;
    case D3DFMT_R5G6B5:
      // Narrow channels keep their top bits without rounding: 0xFF8040 packs to 0xFC08.
      put16(out, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      return 2;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      // The single alpha bit is set from alpha 128 upwards. For X1R5G5B5 it is written too, but
      // the table's swizzle makes alpha read as one.
      put16(out, ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      return 2;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      put16(out, ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
      return 2;
    case D3DFMT_R3G3B2:
      // Red's top three bits stay in place, green's move to bits 4 to 2 and blue's top two end at
      // the bottom: 0xFF8040 gives 0xF1.
      out[0] = static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
      return 1;
    case D3DFMT_A8:
      out[0] = static_cast<uint8_t>(a);
      return 1;
    case D3DFMT_L8:
      // Luminance comes from red alone, with no weighting of green and blue; the other luminance
      // formats do the same.
      out[0] = static_cast<uint8_t>(r);
      return 1;
    case D3DFMT_A8L8:
      // Luminance goes first and alpha second, because the swizzle reads them from red and green.
      out[0] = static_cast<uint8_t>(r);
      out[1] = static_cast<uint8_t>(a);
      return 2;
    case D3DFMT_L16:
      // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 255 reaches
      // exactly 65535.
      put16(out, r * 257);
      return 2;
    case D3DFMT_A2R10G10B10:
      // Scaling by 1023/255 maps 255 to 1023 and truncates in between, so 128 gives 513. Alpha
      // keeps just its top two bits.
      put32(out, ((a >> 6) << 30) | ((r * 1023 / 255) << 20) | ((g * 1023 / 255) << 10) | (b * 1023 / 255));
      return 4;
    case D3DFMT_A2B10G10R10:
      put32(out, ((a >> 6) << 30) | ((b * 1023 / 255) << 20) | ((g * 1023 / 255) << 10) | (r * 1023 / 255));
      return 4;
    case D3DFMT_G16R16:
      put16(out, r * 257);
      put16(out + 2, g * 257);
      return 4;
    case D3DFMT_A16B16G16R16:
      put16(out, r * 257);
      put16(out + 2, g * 257);
      put16(out + 4, b * 257);
      put16(out + 6, a * 257);
      return 8;
    case D3DFMT_R16F:
      put16(out, to_half(fr));
      return 2;
    case D3DFMT_G16R16F:
      put16(out, to_half(fr));
      put16(out + 2, to_half(fg));
      return 4;
    case D3DFMT_A16B16G16R16F:
      put16(out, to_half(fr));
      put16(out + 2, to_half(fg));
      put16(out + 4, to_half(fb));
      put16(out + 6, to_half(fa));
      return 8;
    case D3DFMT_R32F:
      // Copied as bytes because the output buffer has no guaranteed float alignment.
      std::memcpy(out, &fr, 4);
      return 4;
    case D3DFMT_G32R32F:
      std::memcpy(out, &fr, 4);
      std::memcpy(out + 4, &fg, 4);
      return 8;
    case D3DFMT_A32B32G32R32F:
      std::memcpy(out, &fr, 4);
      std::memcpy(out + 4, &fg, 4);
      std::memcpy(out + 8, &fb, 4);
      std::memcpy(out + 12, &fa, 4);
      return 16;
    default:
      // Compressed and depth formats end here with the buffer untouched, so a caller has to check
      // for zero before using it.
      return 0;
  }
}

}  // namespace platform::d3d9
