/*
 * Works out row and surface sizes from one table of formats and converts pixels by way of ARGB
 * with 8 bits per channel. UnpackRow turns stored pixels into ARGB and PackRow goes the other way,
 * both switching on the format and sharing the small helpers for byte access and rounding. The DXT
 * formats fail in both and go through DecodeBlock and EncodeBlock instead, with stb_dxt
 * compressing the colours. No state is kept between calls, and buffer sizes are not checked, so
 * the caller must provide room for the pixels it asks for.
 */
#include "platform/d3dx9/backend/pixel_format.h"

#include <algorithm>
#include <cstring>

#include "platform/d3dx9/d3dx9math.h"

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

namespace platform::d3dx9 {
namespace {

using kind = format_kind_t;

// Columns follow pixel_format_t: format, bytes, kind, alpha, convertible. The palette formats
// count as having alpha because UnpackRow takes it from the palette entry or the pixel's second
// byte. The table does not drive the switches in UnpackRow and PackRow, so a convertible format
// added here needs its cases there as well.
constexpr pixel_format_t kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, kind::rgb, true, true},
    {D3DFMT_X8R8G8B8, 4, kind::rgb, false, true},
    {D3DFMT_R8G8B8, 3, kind::rgb, false, true},
    {D3DFMT_A8B8G8R8, 4, kind::rgb, true, true},
    {D3DFMT_X8B8G8R8, 4, kind::rgb, false, true},
    {D3DFMT_R5G6B5, 2, kind::rgb, false, true},
    {D3DFMT_X1R5G5B5, 2, kind::rgb, false, true},
    {D3DFMT_A1R5G5B5, 2, kind::rgb, true, true},
    {D3DFMT_A4R4G4B4, 2, kind::rgb, true, true},
    {D3DFMT_X4R4G4B4, 2, kind::rgb, false, true},
    {D3DFMT_R3G3B2, 1, kind::rgb, false, true},
    {D3DFMT_A8R3G3B2, 2, kind::rgb, true, true},
    {D3DFMT_A2R10G10B10, 4, kind::rgb, true, true},
    {D3DFMT_A2B10G10R10, 4, kind::rgb, true, true},
    {D3DFMT_G16R16, 4, kind::rgb, false, true},
    {D3DFMT_A16B16G16R16, 8, kind::rgb, true, true},
    {D3DFMT_A8, 1, kind::alpha_only, true, true},
    {D3DFMT_L8, 1, kind::luminance, false, true},
    {D3DFMT_A8L8, 2, kind::luminance, true, true},
    {D3DFMT_A4L4, 1, kind::luminance, true, true},
    {D3DFMT_L16, 2, kind::luminance, false, true},
    {D3DFMT_R16F, 2, kind::floating, false, true},
    {D3DFMT_G16R16F, 4, kind::floating, false, true},
    {D3DFMT_A16B16G16R16F, 8, kind::floating, true, true},
    {D3DFMT_R32F, 4, kind::floating, false, true},
    {D3DFMT_G32R32F, 8, kind::floating, false, true},
    {D3DFMT_A32B32G32R32F, 16, kind::floating, true, true},
    {D3DFMT_P8, 1, kind::palette, true, true},
    {D3DFMT_A8P8, 2, kind::palette, true, true},
    {D3DFMT_V8U8, 2, kind::bump, false, false},
    {D3DFMT_L6V5U5, 2, kind::bump, false, false},
    {D3DFMT_X8L8V8U8, 4, kind::bump, false, false},
    {D3DFMT_Q8W8V8U8, 4, kind::bump, false, false},
    {D3DFMT_V16U16, 4, kind::bump, false, false},
    {D3DFMT_A2W10V10U10, 4, kind::bump, false, false},
    {D3DFMT_Q16W16V16U16, 8, kind::bump, false, false},
    {D3DFMT_CxV8U8, 2, kind::bump, false, false},
    {D3DFMT_DXT1, 8, kind::compressed, true, false},
    {D3DFMT_DXT2, 16, kind::compressed, true, false},
    {D3DFMT_DXT3, 16, kind::compressed, true, false},
    {D3DFMT_DXT4, 16, kind::compressed, true, false},
    {D3DFMT_DXT5, 16, kind::compressed, true, false},
};

// The arguments must lie within 0 to 255: nothing is masked, so a larger value would spill into
// the channel above.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t alpha_of(uint32_t c) { return c >> 24; }
inline uint32_t red_of(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t green_of(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t blue_of(uint32_t c) { return c & 0xFF; }

// Assembled byte by byte, so the address needs no alignment and the result does not depend on the
// host's byte order.
inline uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t read32(const uint8_t* p) {
  // The casts come before the shifts because a uint8_t promotes to int, where a top byte of 128 or
  // more shifted by 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// memcpy accepts an unaligned address. Unlike read16 and read32, this takes the bytes in the
// host's order.
inline float read_float(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
// Only the low 16 bits of v are stored; anything above them is dropped.
inline void write16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void write32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void write_float(uint8_t* p, float f) { std::memcpy(p, &f, 4); }

// n-bit channel to 8 bits and back, rounding to the nearest step.
inline uint32_t expand(uint32_t v, uint32_t bits) {
  // Adding half the divisor makes the truncating division round. With 5 bits max is 31, so 16
  // becomes (4080 + 15) / 31 = 132, and 31 becomes exactly 255.
  const uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}
// Undoes expand: 132 at 5 bits gives (4092 + 127) / 255 = 16 again, so reading and rewriting a
// narrow channel does not drift.
inline uint32_t reduce(uint32_t c, uint32_t bits) {
  const uint32_t max = (1u << bits) - 1;
  return (c * max + 127) / 255;
}
inline uint32_t from_unit(float f) {
  // Written as a negated comparison so that NaN, for which f > 0 is false, ends up as 0 together
  // with the negatives. The two tests leave only values between 0 and 1 for the cast, which is
  // undefined when the number does not fit; 0.5 gives 128.
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return static_cast<uint32_t>(f * 255.0f + 0.5f);
}
inline float to_unit(uint32_t c) { return static_cast<float>(c) * (1.0f / 255.0f); }
inline uint32_t from_half(const uint8_t* p) {
  D3DXFLOAT16 h;
  h.value = read16(p);
  return from_unit(static_cast<float>(h));
}
// A half has 11 significant bits, enough for an 8-bit channel written here to come back unchanged
// through from_half.
inline void write_half(uint8_t* p, uint32_t c) { write16(p, D3DXFLOAT16(to_unit(c)).value); }
// Grey level of a colour, with the usual weights of the three primaries.
inline uint32_t luminance(uint32_t c) {
  // The weights add up to 10000 and the 5000 rounds, so a grey with three equal channels keeps its
  // value, while pure green gives 1829270 / 10000 = 182. Alpha plays no part.
  return (red_of(c) * 2125 + green_of(c) * 7154 + blue_of(c) * 721 + 5000) / 10000;
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const pixel_format_t* FindPixelFormat(D3DFORMAT format) {
  for (const pixel_format_t& f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

size_t RowBytes(D3DFORMAT format, uint32_t width) {
  const pixel_format_t* f = FindPixelFormat(format);
  if (!f) return 0;
  // A partial block counts as a whole one: a DXT1 row 5 pixels wide has (5 + 3) / 4 = 2 blocks, or
  // 16 bytes.
  if (f->kind == format_kind_t::compressed) return static_cast<size_t>((width + 3) / 4) * f->bytes;
  return static_cast<size_t>(width) * f->bytes;
}

// Rounded up like the width in RowBytes, so a compressed surface 1 or 2 pixels high still has one
// row of blocks.
uint32_t RowCount(D3DFORMAT format, uint32_t height) {
  return IsCompressedFormat(format) ? (height + 3) / 4 : height;
}

uint64_t SurfaceBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
  // Widened before multiplying, so the product does not wrap where size_t has 32 bits. A 10 × 6
  // DXT5 surface takes 3 blocks of 16 bytes in 2 rows, 96 bytes. An unknown format gives 0 because
  // RowBytes does.
  return static_cast<uint64_t>(RowBytes(format, width)) * RowCount(format, height);
}

// Pixels are read back to back from src, so stepping by the pitch between rows is left to the
// caller. Alpha that the format lacks reads as opaque. When the result is false, nothing has been
// written to out.
bool UnpackRow(D3DFORMAT format, const uint8_t* src, uint32_t* out, uint32_t count,
               const PALETTEENTRY* palette) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) out[i] = read32(src + 4 * i);
      return true;
    case D3DFMT_X8R8G8B8:
      // The X byte may hold anything in memory, so it is forced to 255 instead of being passed on
      // as alpha.
      for (uint32_t i = 0; i < count; ++i) out[i] = read32(src + 4 * i) | 0xFF000000u;
      return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: {
      const uint32_t alpha_mask = format == D3DFMT_X8B8G8R8 ? 0xFF000000u : 0u;
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 4 * i;
        // Red is the first byte in memory here, the reverse of A8R8G8B8. The mask is 0 for
        // A8B8G8R8 and so leaves its stored alpha alone.
        out[i] = argb(p[3], p[0], p[1], p[2]) | alpha_mask;
      }
      return true;
    }
    case D3DFMT_R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 3 * i;
        // Blue comes first in memory: the hex bytes 10 20 30 become 0xFF302010.
        out[i] = argb(0xFF, p[2], p[1], p[0]);
      }
      return true;
    case D3DFMT_R5G6B5:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = read16(src + 2 * i);
        // Red sits in bits 15 to 11, green in 10 to 5, blue in 4 to 0. The value 0x07E0 has green
        // at its maximum of 63 and becomes 0xFF00FF00.
        out[i] = argb(0xFF, expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5));
      }
      return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = read16(src + 2 * i);
        // The conditional operator binds last, so either the X format or a set top bit gives 255.
        const uint32_t a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF : 0;
        out[i] = argb(a, expand((v >> 10) & 31, 5), expand((v >> 5) & 31, 5), expand(v & 31, 5));
      }
      return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = read16(src + 2 * i);
        // 15 × 17 = 255, so multiplying by 17 equals expand for 4 bits, with no rounding needed.
        const uint32_t a = format == D3DFMT_X4R4G4B4 ? 0xFF : ((v >> 12) & 15) * 17;
        out[i] = argb(a, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
      }
      return true;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: {
      // A8R3G3B2 keeps its colour in the first byte and alpha in the second, so both formats share
      // the colour code and differ in the distance between pixels.
      const uint32_t step = format == D3DFMT_R3G3B2 ? 1 : 2;
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + step * i;
        const uint32_t v = p[0];
        const uint32_t a = step == 1 ? 0xFF : p[1];
        out[i] = argb(a, expand(v >> 5, 3), expand((v >> 2) & 7, 3), expand(v & 3, 2));
      }
      return true;
    }
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = read32(src + 4 * i);
        // Dropping two bits takes 1023 to 255 and also undoes PackRow, which stores 128 as 514:
        // 514 >> 2 is 128 again.
        const uint32_t low = (v & 1023) >> 2, mid = ((v >> 10) & 1023) >> 2, high = ((v >> 20) & 1023) >> 2;
        const uint32_t a = (v >> 30) * 85;
        out[i] = format == D3DFMT_A2R10G10B10 ? argb(a, high, mid, low) : argb(a, low, mid, high);
      }
      return true;
    case D3DFMT_G16R16:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 4 * i;
        // 257 is 65535 / 255, so this rounds to the nearest 8-bit step: 0x8080 is 32896, and
        // (32896 + 128) / 257 = 128. Blue, which the format lacks, reads as 255.
        out[i] = argb(0xFF, (read16(p) + 128) / 257, (read16(p + 2) + 128) / 257, 0xFF);
      }
      return true;
    case D3DFMT_A16B16G16R16:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 8 * i;
        out[i] = argb((read16(p + 6) + 128) / 257, (read16(p) + 128) / 257, (read16(p + 2) + 128) / 257,
                      (read16(p + 4) + 128) / 257);
      }
      return true;
    case D3DFMT_A8:
      for (uint32_t i = 0; i < count; ++i) out[i] = argb(src[i], 0, 0, 0);
      return true;
    case D3DFMT_L8:
      for (uint32_t i = 0; i < count; ++i) out[i] = argb(0xFF, src[i], src[i], src[i]);
      return true;
    case D3DFMT_A8L8:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 2 * i;
        out[i] = argb(p[1], p[0], p[0], p[0]);
      }
      return true;
    case D3DFMT_A4L4:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t l = (src[i] & 15) * 17;
        out[i] = argb((src[i] >> 4) * 17, l, l, l);
      }
      return true;
    case D3DFMT_L16:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t l = (read16(src + 2 * i) + 128) / 257;
        out[i] = argb(0xFF, l, l, l);
      }
      return true;
    // Float formats: channels they lack read as 1, as the device samples them.
    case D3DFMT_R16F:
      for (uint32_t i = 0; i < count; ++i) out[i] = argb(0xFF, from_half(src + 2 * i), 0xFF, 0xFF);
      return true;
    case D3DFMT_G16R16F:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 4 * i;
        out[i] = argb(0xFF, from_half(p), from_half(p + 2), 0xFF);
      }
      return true;
    case D3DFMT_A16B16G16R16F:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 8 * i;
        // Memory order is red, green, blue, alpha, two bytes each. from_unit clamps, so values
        // outside 0 to 1 do not survive the trip through ARGB.
        out[i] = argb(from_half(p + 6), from_half(p), from_half(p + 2), from_half(p + 4));
      }
      return true;
    case D3DFMT_R32F:
      for (uint32_t i = 0; i < count; ++i)
        out[i] = argb(0xFF, from_unit(read_float(src + 4 * i)), 0xFF, 0xFF);
      return true;
    case D3DFMT_G32R32F:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 8 * i;
        out[i] = argb(0xFF, from_unit(read_float(p)), from_unit(read_float(p + 4)), 0xFF);
      }
      return true;
    case D3DFMT_A32B32G32R32F:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 16 * i;
        out[i] = argb(from_unit(read_float(p + 12)), from_unit(read_float(p)), from_unit(read_float(p + 4)),
                      from_unit(read_float(p + 8)));
      }
      return true;
    case D3DFMT_P8:
    case D3DFMT_A8P8: {
      const uint32_t step = format == D3DFMT_P8 ? 1 : 2;
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + step * i;
        uint32_t c;
        if (palette) {
          // The index is a full byte, so the palette must have 256 entries. peFlags serves as the
          // alpha of the entry.
          const PALETTEENTRY& e = palette[p[0]];
          c = argb(e.peFlags, e.peRed, e.peGreen, e.peBlue);
        } else {
          c = argb(0xFF, p[0], p[0], p[0]);
        }
        // A8P8 carries alpha in each pixel, and it replaces the alpha of the palette entry or of
        // the opaque grey.
        if (step == 2) c = (c & 0x00FFFFFFu) | static_cast<uint32_t>(p[1]) << 24;
        out[i] = c;
      }
      return true;
    }
    default:
      return false;
  }
}

// Mirrors UnpackRow except for the palette formats, which end in the default case because nothing
// here looks up a matching index. Channels the format lacks are dropped, grey formats store the
// luminance, and X bits are written as ones. When the result is false, dst is untouched.
bool PackRow(D3DFORMAT format, const uint32_t* in, uint8_t* dst, uint32_t count) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) write32(dst + 4 * i, in[i]);
      return true;
    case D3DFMT_X8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) write32(dst + 4 * i, in[i] | 0xFF000000u);
      return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = dst + 4 * i;
        const uint32_t c = in[i];
        p[0] = static_cast<uint8_t>(red_of(c));
        p[1] = static_cast<uint8_t>(green_of(c));
        p[2] = static_cast<uint8_t>(blue_of(c));
        p[3] = static_cast<uint8_t>(format == D3DFMT_X8B8G8R8 ? 0xFF : alpha_of(c));
      }
      return true;
    case D3DFMT_R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = dst + 3 * i;
        const uint32_t c = in[i];
        p[0] = static_cast<uint8_t>(blue_of(c));
        p[1] = static_cast<uint8_t>(green_of(c));
        p[2] = static_cast<uint8_t>(red_of(c));
      }
      return true;
    case D3DFMT_R5G6B5:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = in[i];
        write16(dst + 2 * i,
                reduce(red_of(c), 5) << 11 | reduce(green_of(c), 6) << 5 | reduce(blue_of(c), 5));
      }
      return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = in[i];
        // Alpha is cut at 128, the same result as reduce with 1 bit: 127 gives 0 and 128 gives 1.
        const uint32_t a = format == D3DFMT_X1R5G5B5 || alpha_of(c) >= 128 ? 0x8000 : 0;
        write16(dst + 2 * i,
                a | reduce(red_of(c), 5) << 10 | reduce(green_of(c), 5) << 5 | reduce(blue_of(c), 5));
      }
      return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = in[i];
        const uint32_t a = format == D3DFMT_X4R4G4B4 ? 15 : reduce(alpha_of(c), 4);
        write16(dst + 2 * i,
                a << 12 | reduce(red_of(c), 4) << 8 | reduce(green_of(c), 4) << 4 | reduce(blue_of(c), 4));
      }
      return true;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: {
      const uint32_t step = format == D3DFMT_R3G3B2 ? 1 : 2;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = in[i];
        uint8_t* p = dst + step * i;
        p[0] = static_cast<uint8_t>(reduce(red_of(c), 3) << 5 | reduce(green_of(c), 3) << 2 |
                                    reduce(blue_of(c), 2));
        if (step == 2) p[1] = static_cast<uint8_t>(alpha_of(c));
      }
      return true;
    }
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = in[i];
        // reduce also widens: at 10 bits 255 becomes 1023, and 128 becomes (130944 + 127) / 255 =
        // 514.
        const uint32_t r = reduce(red_of(c), 10), g = reduce(green_of(c), 10), b = reduce(blue_of(c), 10);
        const uint32_t a = reduce(alpha_of(c), 2) << 30;
        write32(dst + 4 * i,
                format == D3DFMT_A2R10G10B10 ? a | r << 20 | g << 10 | b : a | b << 20 | g << 10 | r);
      }
      return true;
    case D3DFMT_G16R16:
      for (uint32_t i = 0; i < count; ++i) {
        // Multiplying by 257 repeats the byte, 0x80 becoming 0x8080, so 255 reaches 65535 and
        // still fits 16 bits.
        write16(dst + 4 * i, red_of(in[i]) * 257);
        write16(dst + 4 * i + 2, green_of(in[i]) * 257);
      }
      return true;
    case D3DFMT_A16B16G16R16:
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = dst + 8 * i;
        const uint32_t c = in[i];
        write16(p, red_of(c) * 257);
        write16(p + 2, green_of(c) * 257);
        write16(p + 4, blue_of(c) * 257);
        write16(p + 6, alpha_of(c) * 257);
      }
      return true;
    case D3DFMT_A8:
      for (uint32_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(alpha_of(in[i]));
      return true;
    case D3DFMT_L8:
      for (uint32_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(luminance(in[i]));
      return true;
    case D3DFMT_A8L8:
      for (uint32_t i = 0; i < count; ++i) {
        dst[2 * i] = static_cast<uint8_t>(luminance(in[i]));
        dst[2 * i + 1] = static_cast<uint8_t>(alpha_of(in[i]));
      }
      return true;
    case D3DFMT_A4L4:
      for (uint32_t i = 0; i < count; ++i)
        dst[i] = static_cast<uint8_t>(reduce(alpha_of(in[i]), 4) << 4 | reduce(luminance(in[i]), 4));
      return true;
    case D3DFMT_L16:
      for (uint32_t i = 0; i < count; ++i) write16(dst + 2 * i, luminance(in[i]) * 257);
      return true;
    case D3DFMT_R16F:
      // Only red is kept; UnpackRow later returns 255 for green, blue and alpha.
      for (uint32_t i = 0; i < count; ++i) write_half(dst + 2 * i, red_of(in[i]));
      return true;
    case D3DFMT_G16R16F:
      for (uint32_t i = 0; i < count; ++i) {
        write_half(dst + 4 * i, red_of(in[i]));
        write_half(dst + 4 * i + 2, green_of(in[i]));
      }
      return true;
    case D3DFMT_A16B16G16R16F:
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = dst + 8 * i;
        const uint32_t c = in[i];
        write_half(p, red_of(c));
        write_half(p + 2, green_of(c));
        write_half(p + 4, blue_of(c));
        write_half(p + 6, alpha_of(c));
      }
      return true;
    case D3DFMT_R32F:
      for (uint32_t i = 0; i < count; ++i) write_float(dst + 4 * i, to_unit(red_of(in[i])));
      return true;
    case D3DFMT_G32R32F:
      for (uint32_t i = 0; i < count; ++i) {
        write_float(dst + 8 * i, to_unit(red_of(in[i])));
        write_float(dst + 8 * i + 4, to_unit(green_of(in[i])));
      }
      return true;
    case D3DFMT_A32B32G32R32F:
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = dst + 16 * i;
        const uint32_t c = in[i];
        write_float(p, to_unit(red_of(c)));
        write_float(p + 4, to_unit(green_of(c)));
        write_float(p + 8, to_unit(blue_of(c)));
        write_float(p + 12, to_unit(alpha_of(c)));
      }
      return true;
    default:
      return false;
  }
}

namespace {

uint32_t rgb565_to_argb(uint32_t v) {
  return argb(0xFF, expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5));
}

// Weighted mix of two colours' RGB: (wa × a + wb × b) / (wa + wb), rounded.
uint32_t mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
  const uint32_t sum = wa + wb;
  auto channel = [&](uint32_t shift) {
    // Half the sum is added for rounding: 0 and 255 with weights 2 and 1 give (255 + 1) / 3 = 85.
    return (((a >> shift) & 0xFF) * wa + ((b >> shift) & 0xFF) * wb + sum / 2) / sum;
  };
  return argb(0xFF, channel(16), channel(8), channel(0));
}

void decode_colour_block(const uint8_t* block, bool four_colour_only, uint32_t out[16]) {
  const uint32_t c0 = read16(block), c1 = read16(block + 2);
  uint32_t palette[4];
  palette[0] = rgb565_to_argb(c0);
  palette[1] = rgb565_to_argb(c1);
  // In DXT1 the order of the raw 16-bit endpoints selects the mode: c0 above c1 means four opaque
  // colours, anything else, equal endpoints included, means three and transparent black. The other
  // formats keep alpha in a block of its own, so their order is ignored.
  if (four_colour_only || c0 > c1) {
    palette[2] = mix(palette[0], palette[1], 2, 1);
    palette[3] = mix(palette[0], palette[1], 1, 2);
  } else {
    palette[2] = mix(palette[0], palette[1], 1, 1);
    palette[3] = 0;  // transparent black
  }
  // Two bits per pixel, starting from the lowest: pixel 0 uses bits 0 and 1, pixel 15 bits 30 and
  // 31.
  const uint32_t indices = read32(block + 4);
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// Replaces only the alpha byte of each pixel, so it must run after decode_colour_block, which
// writes whole pixels.
void decode_interpolated_alpha(const uint8_t* block, uint32_t out[16]) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t alpha[8] = {a0, a1};
  // With a0 above a1 there are six steps between them: 255 and 0 give 1533 / 7 = 219 first and 258
  // / 7 = 36 last. Otherwise there are four, and entries 6 and 7 hold exact 0 and 255.
  if (a0 > a1) {
    for (uint32_t i = 1; i <= 6; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (uint32_t i = 1; i <= 4; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  // The 16 indices of 3 bits fill 48 bits and cross byte borders, so the six bytes are joined into
  // one integer first.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | alpha[(bits >> (3 * i)) & 7] << 24;
}

}  // namespace

// Expects one of the five DXT formats: whatever is not DXT1, DXT2 or DXT3 is read as DXT5. DXT2
// and DXT4 colours come out as stored, with no division by alpha.
void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t out[16]) {
  if (format == D3DFMT_DXT1) {
    decode_colour_block(block, false, out);
    return;
  }
  // These formats take 16 bytes, alpha in the first 8 and colour in the last 8.
  decode_colour_block(block + 8, true, out);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      // Two pixels share a byte, the even one in the low half: pixel 5 is the high half of byte 2.
      const uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 15;
      out[i] = (out[i] & 0x00FFFFFFu) | (a * 17) << 24;
    }
  } else {
    decode_interpolated_alpha(block, out);
  }
}

// Writes 8 bytes for DXT1 and 16 for the others. All 16 pixels are read, so the caller must also
// fill those of a block that reaches past the surface's edge.
void EncodeBlock(D3DFORMAT format, const uint32_t in[16], uint8_t* block) {
  uint8_t rgba[64];
  for (int i = 0; i < 16; ++i) {
    // stb_dxt expects bytes in the order red, green, blue, alpha, whatever the host's layout of an
    // ARGB integer.
    rgba[4 * i] = static_cast<uint8_t>(red_of(in[i]));
    rgba[4 * i + 1] = static_cast<uint8_t>(green_of(in[i]));
    rgba[4 * i + 2] = static_cast<uint8_t>(blue_of(in[i]));
    rgba[4 * i + 3] = static_cast<uint8_t>(alpha_of(in[i]));
  }
  if (format == D3DFMT_DXT1) {
    stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
  } else if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    // The library's own alpha mode produces the interpolated DXT5 kind, so the 4-bit alpha is
    // packed here and stb_dxt adds just the colour block behind it.
    for (int i = 0; i < 8; ++i) {
      block[i] =
          static_cast<uint8_t>(reduce(alpha_of(in[2 * i]), 4) | reduce(alpha_of(in[2 * i + 1]), 4) << 4);
    }
    stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
  } else {
    // With the alpha argument set, the library writes all 16 bytes, alpha block first, as
    // DecodeBlock expects.
    stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
  }
}

}  // namespace platform::d3dx9
