/*
 * Checks the conversion of pixels between Direct3D formats and 32-bit ARGB words, and the scaling
 * of ARGB pictures. Row formats go through the helpers Pack and Unpack, which size the buffers and
 * expect the conversion to succeed; the round-trip test chains the two. Compressed formats go
 * through DecodeBlock and EncodeBlock, sixteen pixels at a time. Colours are written as 0xAARRGGBB
 * and packed pixels as bytes in memory order, low byte first. The tests share no state, so they
 * can run in any order.
 */
#include "platform/d3dx9/backend/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/d3dx9/backend/image_scaler.h"
#include "platform/d3dx9/d3dx9tex.h"

namespace platform::d3dx9 {
namespace pixel_format_test {

// The output size comes from the bytes per pixel in the format table, so the format must be one
// that FindPixelFormat knows.
std::vector<uint8_t> Pack(D3DFORMAT format, const std::vector<uint32_t>& argb) {
  const pixel_format_t* info = FindPixelFormat(format);
  std::vector<uint8_t> bytes(argb.size() * info->bytes);
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. After
  // a failure the caller still gets a buffer of the right size.
  EXPECT_TRUE(PackRow(format, argb.data(), bytes.data(), static_cast<uint32_t>(argb.size())));
  return bytes;
}

// The caller gives the pixel count, and bytes must hold that many pixels. The palette matters for
// indexed formats and may be null.
std::vector<uint32_t> Unpack(D3DFORMAT format, const std::vector<uint8_t>& bytes, uint32_t count,
                             const PALETTEENTRY* palette = nullptr) {
  std::vector<uint32_t> argb(count);
  EXPECT_TRUE(UnpackRow(format, bytes.data(), argb.data(), count, palette));
  return argb;
}

TEST(PixelFormat, MemoryLayoutsMatchTheFormatNames) {
  struct Case {
    D3DFORMAT format;
    uint32_t colour;
    std::vector<uint8_t> bytes;
  };
  // An unused X byte is written as 0xFF whatever the alpha. One-bit alpha turns on at 0x80 and
  // stays off at 0x7F. For A4R4G4B4, 0x8844CCFF becomes the word 0x84CF, stored as CF 84. In
  // A2B10G10R10 red takes the low ten bits, 0x3FF, and full alpha the top two, which gives
  // 0xC00003FF.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0x80112233, {0x33, 0x22, 0x11, 0x80}},
      {D3DFMT_X8R8G8B8, 0x80112233, {0x33, 0x22, 0x11, 0xFF}},
      {D3DFMT_A8B8G8R8, 0x80112233, {0x11, 0x22, 0x33, 0x80}},
      {D3DFMT_R8G8B8, 0x80112233, {0x33, 0x22, 0x11}},
      // r 0x80 → 16, g 0x40 → 16, b 0xC0 → 23 in 5/6/5 bits.
      {D3DFMT_R5G6B5, 0xFF8040C0, {0x17, 0x82}},
      {D3DFMT_A1R5G5B5, 0x80FF0000, {0x00, 0xFC}},
      {D3DFMT_A1R5G5B5, 0x7FFF0000, {0x00, 0x7C}},
      {D3DFMT_A4R4G4B4, 0x8844CCFF, {0xCF, 0x84}},
      {D3DFMT_A8, 0x80FFFFFF, {0x80}},
      {D3DFMT_L8, 0xFFFFFFFF, {0xFF}},
      {D3DFMT_L8, 0xFF00FF00, {0xB6}},  // green weighs 0.7154
      {D3DFMT_A8L8, 0x40000000, {0x00, 0x40}},
      {D3DFMT_A2R10G10B10, 0xFFFF0000, {0x00, 0x00, 0xF0, 0xFF}},
      {D3DFMT_A2B10G10R10, 0xFFFF0000, {0xFF, 0x03, 0x00, 0xC0}},
      {D3DFMT_G16R16, 0xFFFF0080, {0xFF, 0xFF, 0x00, 0x00}},
      {D3DFMT_R16F, 0xFFFF0000, {0x00, 0x3C}},
      {D3DFMT_R32F, 0xFF000000, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.bytes, Pack(c.format, {c.colour}));
  }
}

TEST(PixelFormat, UnpackFillsMissingChannels) {
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> bytes;
    uint32_t colour;
  };
  // Narrow channels are stretched to the full 0 to 255 range. The word 0x8217 holds red 16 of 31,
  // green 16 of 63 and blue 23 of 31, which become 132, 65 and 189, or 0x8441BD. A4L4 keeps alpha
  // in the high nibble, so 0x5A gives alpha 0x55 and grey 0xAA.
  const Case cases[] = {
      {D3DFMT_X8R8G8B8, {0x33, 0x22, 0x11, 0x00}, 0xFF112233},
      {D3DFMT_R5G6B5, {0x17, 0x82}, 0xFF8441BD},
      {D3DFMT_A8, {0x80}, 0x80000000},  // colour black
      {D3DFMT_L8, {0x7F}, 0xFF7F7F7F},  // grey, opaque
      {D3DFMT_A4L4, {0x5A}, 0x55AAAAAA},
      {D3DFMT_R16F, {0x00, 0x38}, 0xFF80FFFF},  // 0.5 red; green and blue read as 1
      {D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x00}, 0xFFFF00FF},
      {D3DFMT_A16B16G16R16, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}, 0xFFFF0000},
      {D3DFMT_A1R5G5B5, {0x1F, 0x00}, 0x000000FF},
      {D3DFMT_R3G3B2, {0xE3}, 0xFFFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.colour, Unpack(c.format, c.bytes, 1)[0]);
  }
}

TEST(PixelFormat, RoundTripsAreStable) {
  // Converting once quantises; converting the result again changes nothing.
  const std::vector<uint32_t> colours = {0xFF000000, 0xFFFFFFFF, 0x80123456,
                                         0x00FEDCBA, 0xC0808080, 0x3F01FF7F};
  const D3DFORMAT formats[] = {
      D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8,      D3DFMT_R8G8B8,        D3DFMT_A8B8G8R8,
      D3DFMT_R5G6B5,       D3DFMT_X1R5G5B5,      D3DFMT_A1R5G5B5,      D3DFMT_A4R4G4B4,
      D3DFMT_R3G3B2,       D3DFMT_A8R3G3B2,      D3DFMT_A2R10G10B10,   D3DFMT_A2B10G10R10,
      D3DFMT_L8,           D3DFMT_A8L8,          D3DFMT_A4L4,          D3DFMT_L16,
      D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_G16R16F};
  for (D3DFORMAT format : formats) {
    SCOPED_TRACE(format);
    // The first pass may lose precision, so it is not compared with the source. Its result must
    // then survive a second pass unchanged; otherwise repeated loading and saving would make
    // colours drift.
    const auto once = Unpack(format, Pack(format, colours), static_cast<uint32_t>(colours.size()));
    const auto twice = Unpack(format, Pack(format, once), static_cast<uint32_t>(colours.size()));
    EXPECT_EQ(once, twice);
  }
  // 8-bit channel formats keep colours exactly.
  EXPECT_EQ(colours, Unpack(D3DFMT_A8R8G8B8, Pack(D3DFMT_A8R8G8B8, colours), 6));
  // Channels of 16 bits or 32-bit floats can tell all 256 source levels apart, so rounding on the
  // way back must restore each one.
  EXPECT_EQ(colours, Unpack(D3DFMT_A16B16G16R16, Pack(D3DFMT_A16B16G16R16, colours), 6));
  EXPECT_EQ(colours, Unpack(D3DFMT_A32B32G32R32F, Pack(D3DFMT_A32B32G32R32F, colours), 6));
}

TEST(PixelFormat, PalettesAndUnconvertibleFormats) {
  PALETTEENTRY palette[256] = {};
  // The fields are red, green, blue and flags. The flags byte serves as alpha for P8, giving 0x40,
  // while A8P8 takes alpha from its own second byte, 0x80.
  palette[3] = {0x10, 0x20, 0x30, 0x40};
  EXPECT_EQ(0x40102030u, Unpack(D3DFMT_P8, {3}, 1, palette)[0]);
  EXPECT_EQ(0x80102030u, Unpack(D3DFMT_A8P8, {3, 0x80}, 1, palette)[0]);
  EXPECT_EQ(0xFF030303u, Unpack(D3DFMT_P8, {3}, 1)[0]);  // no palette: the index as grey

  uint8_t bytes[16] = {};
  uint32_t colour = 0xFFFFFFFF;
  // Rows cannot be packed to palette indices or to DXT, which works in blocks. Signed bump-map and
  // depth formats have no reading as colours. The row size of a format missing from the table is
  // 0, not an error.
  EXPECT_FALSE(PackRow(D3DFMT_P8, &colour, bytes, 1));
  EXPECT_FALSE(PackRow(D3DFMT_DXT1, &colour, bytes, 1));
  EXPECT_FALSE(UnpackRow(D3DFMT_V8U8, bytes, &colour, 1));
  EXPECT_FALSE(UnpackRow(D3DFMT_D16, bytes, &colour, 1));
  EXPECT_EQ(nullptr, FindPixelFormat(D3DFMT_D24S8));
  EXPECT_EQ(0u, RowBytes(D3DFMT_D24S8, 4));
}

// DXT sizes count 4 × 4 blocks, rounded up in each direction. A width of 5 needs two blocks of 16
// bytes, 32 in all, and 13 × 15 pixels need 4 × 4 blocks, 256 bytes.
TEST(PixelFormat, SizesOfRowsAndBlocks) {
  EXPECT_EQ(12u, RowBytes(D3DFMT_R8G8B8, 4));
  EXPECT_EQ(8u, RowBytes(D3DFMT_DXT1, 1));   // one block
  EXPECT_EQ(32u, RowBytes(D3DFMT_DXT5, 5));  // two blocks
  EXPECT_EQ(2u, RowCount(D3DFMT_DXT3, 5));
  EXPECT_EQ(5u, RowCount(D3DFMT_L8, 5));
  EXPECT_EQ(16u * 16, SurfaceBytes(D3DFMT_DXT5, 13, 15));
}

// DXT1 block with the given end colours (RGB565) and 2-bit indices.
std::vector<uint8_t> Dxt1Block(uint16_t c0, uint16_t c1, uint32_t indices) {
  // Both colours and the index word are stored low byte first. Pixel 0 uses the lowest two index
  // bits, so 0b11100100 gives pixels 0 to 3 the indices 0, 1, 2 and 3.
  return {static_cast<uint8_t>(c0),
          static_cast<uint8_t>(c0 >> 8),
          static_cast<uint8_t>(c1),
          static_cast<uint8_t>(c1 >> 8),
          static_cast<uint8_t>(indices),
          static_cast<uint8_t>(indices >> 8),
          static_cast<uint8_t>(indices >> 16),
          static_cast<uint8_t>(indices >> 24)};
}

TEST(PixelFormat, DecodesDxtBlocks) {
  uint32_t out[16];
  // Four colours: red, blue, two thirds red, one third red.
  DecodeBlock(D3DFMT_DXT1, Dxt1Block(0xF800, 0x001F, 0b11100100).data(), out);
  EXPECT_EQ(0xFFFF0000u, out[0]);
  EXPECT_EQ(0xFF0000FFu, out[1]);
  // Index 2 is (2 × c0 + c1) / 3: red 510 / 3 = 170 and blue 255 / 3 = 85.
  EXPECT_EQ(0xFFAA0055u, out[2]);
  EXPECT_EQ(0xFF5500AAu, out[3]);
  EXPECT_EQ(0xFFFF0000u, out[4]);  // index 0 for the rest
  // c0 ≤ c1: three colours and transparent black.
  DecodeBlock(D3DFMT_DXT1, Dxt1Block(0x001F, 0xF800, 0b11100100).data(), out);
  // In three-colour mode index 2 is the midpoint, and 127.5 rounds up to 0x80.
  EXPECT_EQ(0xFF800080u, out[2]);
  EXPECT_EQ(0x00000000u, out[3]);

  // DXT3: explicit 4-bit alpha, then a four-colour block even when c0 ≤ c1.
  std::vector<uint8_t> dxt3 = {0x0F, 0x80, 0, 0, 0, 0, 0, 0};
  // Pixels 0 to 2 have index 0, blue, and pixel 3 has index 3, (c0 + 2 × c1) / 3, so red 170 and
  // blue 85. The alpha nibbles run from the low end: 0x0F, 0x80 gives pixels 0 to 3 the alphas 15,
  // 0, 0 and 8.
  const auto colour = Dxt1Block(0x001F, 0xF800, 0b11000000);
  dxt3.insert(dxt3.end(), colour.begin(), colour.end());
  DecodeBlock(D3DFMT_DXT3, dxt3.data(), out);
  EXPECT_EQ(0xFF0000FFu, out[0]);
  EXPECT_EQ(0x000000FFu, out[1]);
  EXPECT_EQ(0x88AA0055u, out[3]);  // alpha 8 of 15; a third of the way to red
  EXPECT_EQ(0x00u, out[2] >> 24);

  // DXT5: interpolated alpha, 8 steps when a0 > a1, 6 steps plus 0 and 255 otherwise.
  std::vector<uint8_t> dxt5 = {255, 0};
  uint64_t alpha_bits = 0;
  const uint64_t alpha_indices[4] = {0, 1, 2, 7};
  // Alpha indices take three bits each from the low end: 0 + (1 << 3) + (2 << 6) + (7 << 9) =
  // 0xE88. The next loop writes them as six bytes, 88 0E and then zeros, so the other twelve
  // pixels get index 0.
  for (int i = 0; i < 4; ++i) alpha_bits |= alpha_indices[i] << (3 * i);
  for (int i = 0; i < 6; ++i) dxt5.push_back(static_cast<uint8_t>(alpha_bits >> (8 * i)));
  dxt5.insert(dxt5.end(), colour.begin(), colour.end());
  DecodeBlock(D3DFMT_DXT5, dxt5.data(), out);
  EXPECT_EQ(255u, out[0] >> 24);
  EXPECT_EQ(0u, out[1] >> 24);
  EXPECT_EQ(219u, out[2] >> 24);  // (6 × 255 + 0) / 7
  EXPECT_EQ(36u, out[3] >> 24);   // (1 × 255 + 6 × 0) / 7
  // The same indices now mean other alphas, because 10 ≤ 20 selects the shorter ramp: index 7
  // becomes the constant 255 and index 2 a step between the two ends.
  dxt5[0] = 10;
  dxt5[1] = 20;
  DecodeBlock(D3DFMT_DXT5, dxt5.data(), out);
  EXPECT_EQ(255u, out[3] >> 24);
  EXPECT_EQ(12u, out[2] >> 24);  // (4 × 10 + 20) / 5
}

TEST(PixelFormat, EncodedBlocksDecodeCloseToTheirPixels) {
  uint32_t pixels[16];
  // Two colours alternate, so two end colours can describe the block and the error left is mostly
  // that of 5/6/5-bit rounding. Alpha is full in the first two rows and 0x80 in the others.
  for (int i = 0; i < 16; ++i)
    pixels[i] = (i < 8 ? 0xFF000000u : 0x80000000u) | (i % 2 ? 0xFF2040u : 0x2040FFu);
  const D3DFORMAT formats[] = {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};
  for (D3DFORMAT format : formats) {
    SCOPED_TRACE(format);
    // Sixteen bytes hold the largest block; DXT1 uses the first eight.
    uint8_t block[16];
    uint32_t out[16];
    EncodeBlock(format, pixels, block);
    DecodeBlock(format, block, out);
    for (int i = 0; i < 16; ++i) {
      for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_NEAR(static_cast<int>((pixels[i] >> shift) & 0xFF), static_cast<int>((out[i] >> shift) & 0xFF),
                    12);
      }
      if (format != D3DFMT_DXT1) {
        // DXT3 stores alpha in steps of 17, so a value can be off by 8.5: 0x80 comes back as 136,
        // a difference of 8. DXT1 is left out because it has at most one bit of alpha.
        EXPECT_NEAR(static_cast<int>(pixels[i] >> 24), static_cast<int>(out[i] >> 24), 9);
      }
    }
  }
}

TEST(ImageScaler, FiltersTable) {
  // A 4 × 2 picture: columns of 0, 40, 80, 120 in every channel, row 2 ten higher.
  std::vector<uint32_t> src(8);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // The rows hold 0, 40, 80, 120 and 10, 50, 90, 130. The value is also in alpha, so colour
      // and alpha change together.
      const uint32_t v = 40 * x + 10 * y;
      src[y * 4 + x] = v << 24 | v << 16 | v << 8 | v;
    }
  auto channel = [](uint32_t c) { return c & 0xFF; };
  struct Case {
    DWORD filter;
    uint32_t dw, dh;
    std::vector<uint32_t> expected;  // blue channel of each output pixel
  };
  // Box: (0 + 40 + 10 + 50) / 4 = 25. Point: the first output centre falls at (1, 1), which holds
  // 50. Triangle to three columns: the first output takes column 0 and a third of column 1, 40 / 3
  // over 4 / 3 = 10, plus 5 for the mean of the rows. Without a filter, pixels outside the source
  // become 0.
  const Case cases[] = {
      {D3DX_FILTER_BOX, 2, 1, {25, 105}},       // 2 × 2 averages
      {D3DX_FILTER_TRIANGLE, 2, 1, {25, 105}},  // the same areas
      {D3DX_FILTER_LINEAR, 2, 1, {25, 105}},    // halving samples between the pixels
      {D3DX_FILTER_POINT, 2, 1, {50, 130}},     // the pixel under each centre
      {D3DX_FILTER_NONE, 2, 1, {0, 40}},        // the top-left part
      {D3DX_FILTER_NONE, 5, 3, {0, 40, 80, 120, 0, 10, 50, 90, 130, 0, 0, 0, 0, 0, 0}},
      {D3DX_FILTER_TRIANGLE, 3, 1, {15, 65, 115}},  // each output covers 4/3 columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // The fill shows pixels the scaler never wrote: its low byte, 239, is in no expected list.
    std::vector<uint32_t> dst(c.dw * c.dh, 0xDEADBEEF);
    ScaleArgb(src.data(), 4, 2, dst.data(), c.dw, c.dh, c.filter);
    for (size_t i = 0; i < dst.size(); ++i) EXPECT_EQ(c.expected[i], channel(dst[i])) << i;
  }
  // Enlarging blends with the neighbour off the edge: the opposite edge when
  // repeating, the pixel itself when mirroring.
  const std::vector<uint32_t> line = {0, 200};
  std::vector<uint32_t> wide(4);
  // Output centres fall at −0.25, 0.25, 0.75 and 1.25 in source pixels. The first blends three
  // quarters of pixel 0 with a quarter of pixel −1, which is 200 when the line repeats: 50. When
  // mirrored it is pixel 0 again, so the ends keep 0 and 200.
  ScaleArgb(line.data(), 2, 1, wide.data(), 4, 1, D3DX_FILTER_LINEAR);
  EXPECT_EQ((std::vector<uint32_t>{50, 50, 150, 150}), wide);
  ScaleArgb(line.data(), 2, 1, wide.data(), 4, 1, D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR_U);
  EXPECT_EQ(0u, wide[0]);
  EXPECT_EQ(200u, wide[3]);
}

}  // namespace
}  // namespace platform::d3dx9
