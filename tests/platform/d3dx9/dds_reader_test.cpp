/*
 * Checks the DDS reader and header writer against files built in memory. Most tests fill a
 * DdsHeader, turn it into 128 bytes with Bytes(), append data with WithPixels() and pass the
 * buffer to the reader; the last one starts from WriteDdsHeader instead. Successful reads are
 * judged by format, size, level count, face mask and where each surface points inside the input
 * buffer. Refused reads must also leave an error text.
 */
#include "platform/d3dx9/backend/dds_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx9/backend/pixel_format.h"

namespace platform::d3dx9 {
namespace dds_reader_test {

// A DDS header written field by field, for files the writer cannot make.
struct DdsHeader {
  // The size field leaves out the four magic bytes, so 124 here matches the 128 bytes that Bytes()
  // returns.
  uint32_t size = 124;
  uint32_t flags = 0x1007;  // caps, height, width, pixel format
  uint32_t height = 4;
  uint32_t width = 4;
  // Zero goes with flags that lack 0x20000, the bit announcing a mip count. The reader is expected
  // to report one level for such a file.
  uint32_t mip_count = 0;
  uint32_t depth = 0;
  uint32_t pf_flags = 0x41;  // RGB with alpha
  uint32_t fourcc = 0;
  uint32_t bits = 32;
  uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  uint32_t caps2 = 0;

  // Offsets count from the start of the file, magic included, so each is four more than in the
  // header structure alone. Fields that are not put stay zero.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(128, 0);
    auto put = [&](size_t offset, uint32_t v) {
      // Stores the lowest byte first, whatever the byte order of the host: 0x1007 becomes 07 10 00
      // 00.
      for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, MAKEFOURCC('D', 'D', 'S', ' '));
    put(4, size);
    put(8, flags);
    put(12, height);
    put(16, width);
    put(24, depth);
    put(28, mip_count);
    // The pixel format block carries its own size, 32 bytes, running from offset 76 up to 108.
    put(76, 32);
    put(80, pf_flags);
    put(84, fourcc);
    put(88, bits);
    for (int i = 0; i < 4; ++i) put(92 + 4 * i, masks[i]);
    put(108, 0x1000);
    put(112, caps2);
    return out;
  }
};

// Takes the buffer by value, so the caller's header stays unchanged. The bytes follow a pattern,
// 0, 7, 14 and so on, wrapping at 256.
std::vector<uint8_t> WithPixels(std::vector<uint8_t> bytes, size_t pixel_bytes) {
  for (size_t i = 0; i < pixel_bytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  return bytes;
}

TEST(DdsReader, NamesFormatsFromMasksAndCodes) {
  struct Case {
    const char* name;
    uint32_t pf_flags, fourcc, bits;
    uint32_t masks[4];
    D3DFORMAT expected;
  };
  // Masks are in the order red, green, blue, alpha. The first two rows differ only in bit 0x1 of
  // pf_flags; without it the alpha mask must be ignored, giving X8R8G8B8. Rows with flag 0x4 have
  // zero bits and masks, so the code alone decides, either as four letters or as a D3DFORMAT
  // number such as 111 for R16F.
  const Case cases[] = {
      {"argb", 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, D3DFMT_A8R8G8B8},
      {"alpha mask without the flag", 0x40, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, D3DFMT_X8R8G8B8},
      {"abgr", 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, D3DFMT_A8B8G8R8},
      {"rgb", 0x40, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_R8G8B8},
      {"565", 0x40, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, D3DFMT_R5G6B5},
      {"1555", 0x41, 0, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, D3DFMT_A1R5G5B5},
      {"4444", 0x41, 0, 16, {0xF00, 0xF0, 0xF, 0xF000}, D3DFMT_A4R4G4B4},
      {"luminance", 0x20000, 0, 8, {0xFF, 0, 0, 0}, D3DFMT_L8},
      {"luminance alpha", 0x20001, 0, 16, {0xFF, 0, 0, 0xFF00}, D3DFMT_A8L8},
      {"alpha", 0x2, 0, 8, {0, 0, 0, 0xFF}, D3DFMT_A8},
      {"bump", 0x80000, 0, 16, {0xFF, 0xFF00, 0, 0}, D3DFMT_V8U8},
      {"dxt1", 0x4, MAKEFOURCC('D', 'X', 'T', '1'), 0, {}, D3DFMT_DXT1},
      {"dxt5", 0x4, MAKEFOURCC('D', 'X', 'T', '5'), 0, {}, D3DFMT_DXT5},
      {"half float by code", 0x4, 111, 0, {}, D3DFMT_R16F},
      {"float rgba by code", 0x4, 116, 0, {}, D3DFMT_A32B32G32R32F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DdsHeader h;
    h.pf_flags = c.pf_flags;
    h.fourcc = c.fourcc;
    h.bits = c.bits;
    for (int i = 0; i < 4; ++i) h.masks[i] = c.masks[i];
    const auto bytes = h.Bytes();
    dds_info_t info;
    const char* error = nullptr;
    // Only the 128 header bytes are passed, so reading the header must not depend on pixels being
    // present.
    ASSERT_TRUE(ReadDdsHeader(bytes.data(), bytes.size(), &info, &error)) << error;
    EXPECT_EQ(c.expected, info.format);
    EXPECT_EQ(4u, info.width);
    EXPECT_EQ(1u, info.mip_levels);
    EXPECT_FALSE(info.cube);
  }
}

TEST(DdsReader, FindsEveryLevelAndFace) {
  // 8 × 4 with a full chain: 8×4, 4×2, 2×1, 1×1 of four bytes per pixel.
  DdsHeader h;
  h.width = 8;
  h.height = 4;
  h.flags |= 0x20000;
  h.mip_count = 4;
  // The chain holds 32 + 8 + 2 + 1 = 43 pixels, or 172 bytes, so the last level ends exactly at
  // the end of the buffer.
  const auto bytes = WithPixels(h.Bytes(), 4 * (32 + 8 + 2 + 1));
  dds_image_t image;
  const char* error = nullptr;
  ASSERT_TRUE(ReadDds(bytes.data(), bytes.size(), &image, &error)) << error;
  ASSERT_EQ(4u, image.surfaces.size());
  const uint32_t widths[] = {8, 4, 2, 1}, heights[] = {4, 2, 1, 1};
  size_t offset = 128;
  for (uint32_t level = 0; level < 4; ++level) {
    const dds_surface_t* s = image.find(0, level);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(widths[level], s->width);
    EXPECT_EQ(heights[level], s->height);
    EXPECT_EQ(widths[level] * 4u, s->pitch);
    // Surfaces point into the input rather than at a copy, so the buffer has to outlive the image.
    // The levels start at 128, 256, 288 and 296.
    EXPECT_EQ(bytes.data() + offset, s->bits);
    offset += 4 * widths[level] * heights[level];
  }
  // Level 4 lies past the chain and face 1 does not exist on a plain texture; both lookups give
  // null.
  EXPECT_EQ(nullptr, image.find(0, 4));
  EXPECT_EQ(nullptr, image.find(1, 0));

  // A count larger than the chain is cut to the chain.
  h.mip_count = 9;
  const auto long_chain = WithPixels(h.Bytes(), 4 * (32 + 8 + 2 + 1));
  ASSERT_TRUE(ReadDds(long_chain.data(), long_chain.size(), &image, &error)) << error;
  EXPECT_EQ(4u, image.info.mip_levels);

  // A cube map of 4 × 4 DXT1 faces: one block each, faces in order.
  DdsHeader cube;
  cube.pf_flags = 0x4;
  cube.fourcc = MAKEFOURCC('D', 'X', 'T', '1');
  // 0x200 marks a cube map and 0xFC00 holds the six face bits. Shifted right by ten they become
  // the face mask 0x3F.
  cube.caps2 = 0x200 | 0xFC00;
  const auto cube_bytes = WithPixels(cube.Bytes(), 6 * 8);
  ASSERT_TRUE(ReadDds(cube_bytes.data(), cube_bytes.size(), &image, &error)) << error;
  EXPECT_TRUE(image.info.cube);
  EXPECT_EQ(0x3Fu, image.info.face_mask);
  // The same image held four surfaces from the earlier read, so a count of six also shows that a
  // new read replaces the old contents.
  ASSERT_EQ(6u, image.surfaces.size());
  EXPECT_EQ(cube_bytes.data() + 128 + 5 * 8, image.find(5, 0)->bits);

  // Only +X and −Z stored.
  cube.caps2 = 0x200 | 0x400 | 0x8000;
  const auto partial = WithPixels(cube.Bytes(), 2 * 8);
  ASSERT_TRUE(ReadDds(partial.data(), partial.size(), &image, &error)) << error;
  // 0x400 and 0x8000 shifted right by ten are bits 0 and 5, which make 0x21.
  EXPECT_EQ(0x21u, image.info.face_mask);
  EXPECT_NE(nullptr, image.find(0, 0));
  EXPECT_EQ(nullptr, image.find(1, 0));
  // A face keeps its cube index even when others are absent: −Z is still face 5, though its data
  // comes second, eight bytes after +X.
  EXPECT_EQ(partial.data() + 128 + 8, image.find(5, 0)->bits);
}

TEST(DdsReader, ReadsThePaletteOfIndexedImages) {
  DdsHeader h;
  h.pf_flags = 0x20;
  h.bits = 8;
  // The default colour masks are cleared because an indexed pixel holds a palette position, not
  // colour bits.
  for (auto& m : h.masks) m = 0;
  std::vector<uint8_t> bytes = h.Bytes();
  // The palette is 256 entries of four bytes, 1024 in all, placed between header and pixels. Red
  // equals the index, so a shifted or reordered entry shows up.
  for (int i = 0; i < 256; ++i) {
    const uint8_t entry[4] = {static_cast<uint8_t>(i), 1, 2, 255};
    bytes.insert(bytes.end(), entry, entry + 4);
  }
  bytes = WithPixels(bytes, 16);
  dds_image_t image;
  const char* error = nullptr;
  ASSERT_TRUE(ReadDds(bytes.data(), bytes.size(), &image, &error)) << error;
  EXPECT_EQ(D3DFMT_P8, image.info.format);
  ASSERT_TRUE(image.has_palette);
  EXPECT_EQ(200, image.palette[200].peRed);
  // The fourth byte of an entry lands in peFlags.
  EXPECT_EQ(255, image.palette[200].peFlags);
  EXPECT_EQ(bytes.data() + 128 + 1024, image.find(0, 0)->bits);
}

TEST(DdsReader, RefusesDamagedFiles) {
  // Applies one change to a valid header, then adds 64 bytes, just what the default 4 × 4 image at
  // four bytes per pixel needs.
  auto header = [](auto change) {
    DdsHeader h;
    change(h);
    return WithPixels(h.Bytes(), 64);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // One byte less than the 64 the default image needs, to catch an off-by-one in the length check.
  std::vector<uint8_t> truncated_pixels = WithPixels(DdsHeader().Bytes(), 63);
  std::vector<uint8_t> truncated_header = DdsHeader().Bytes();
  truncated_header.resize(100);
  const Case cases[] = {
      {"no magic", std::vector<uint8_t>(200, 'x')},
      {"header cut short", truncated_header},
      {"pixels cut short", truncated_pixels},
      {"wrong header size", header([](DdsHeader& h) { h.size = 100; })},
      {"no width", header([](DdsHeader& h) { h.width = 0; })},
      {"too large", header([](DdsHeader& h) { h.width = 1u << 20; })},
      {"huge on both sides", header([](DdsHeader& h) { h.width = h.height = 0xFFFFFFFF; })},
      {"volume", header([](DdsHeader& h) {
         h.caps2 = 0x200000;
         h.depth = 4;
         h.flags |= 0x800000;
       })},
      {"extended header", header([](DdsHeader& h) {
         h.pf_flags = 0x4;
         h.fourcc = MAKEFOURCC('D', 'X', '1', '0');
       })},
      {"unknown code", header([](DdsHeader& h) {
         h.pf_flags = 0x4;
         h.fourcc = MAKEFOURCC('A', 'T', 'I', '2');
       })},
      {"unknown masks", header([](DdsHeader& h) { h.masks[0] = 0x12345; })},
      {"cube faces not square", header([](DdsHeader& h) {
         // Cube flag and all six face bits are set, so the 8 × 4 shape is what sets this header
         // apart from an acceptable cube.
         h.caps2 = 0xFE00;
         h.width = 8;
       })},
      {"cube with no face", header([](DdsHeader& h) { h.caps2 = 0x200; })},
      {"mip chain cut short", header([](DdsHeader& h) {
         // Three levels need 64 + 16 + 4 = 84 bytes, but only 64 follow the header.
         h.flags |= 0x20000;
         h.mip_count = 3;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dds_image_t image;
    const char* error = nullptr;
    EXPECT_FALSE(ReadDds(c.bytes.data(), c.bytes.size(), &image, &error));
    // Must stop the test here, since the next line compares the text with a std::string and cannot
    // take null.
    ASSERT_NE(nullptr, error);
    EXPECT_NE(std::string(), error);
  }
}

TEST(DdsReader, WrittenHeadersReadBack) {
  const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,     D3DFMT_R5G6B5, D3DFMT_A4R4G4B4,
                               D3DFMT_L8,       D3DFMT_A8,           D3DFMT_DXT1,   D3DFMT_DXT5,
                               D3DFMT_R32F,     D3DFMT_A16B16G16R16F};
  for (D3DFORMAT format : formats) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteDdsHeader(format, 16, 8, 5, false, &bytes));
    uint64_t total = 0;
    for (uint32_t level = 0; level < 5; ++level) {
      // The clamp keeps a side from reaching zero: at level 4 the height 8 >> 4 is 0 and becomes
      // 1. SurfaceBytes accounts for the format, so the same loop serves block-compressed and
      // plain ones.
      total += SurfaceBytes(format, std::max(16u >> level, 1u), std::max(8u >> level, 1u));
    }
    // Grows from the size the writer left, so the zeroed pixels start right after the header.
    bytes.resize(bytes.size() + total);
    dds_image_t image;
    const char* error = nullptr;
    ASSERT_TRUE(ReadDds(bytes.data(), bytes.size(), &image, &error)) << error;
    EXPECT_EQ(format, image.info.format);
    EXPECT_EQ(16u, image.info.width);
    EXPECT_EQ(8u, image.info.height);
    EXPECT_EQ(5u, image.info.mip_levels);
  }
  std::vector<uint8_t> cube;
  ASSERT_TRUE(WriteDdsHeader(D3DFMT_A8R8G8B8, 2, 2, 1, true, &cube));
  // Six faces of 2 × 2 pixels at four bytes each, 16 bytes per face.
  cube.resize(cube.size() + 6 * 16);
  dds_image_t image;
  const char* error = nullptr;
  ASSERT_TRUE(ReadDds(cube.data(), cube.size(), &image, &error)) << error;
  EXPECT_TRUE(image.info.cube);
  EXPECT_EQ(6u, image.surfaces.size());
  std::vector<uint8_t> unused;
  // The writer reports failure for palette and depth formats, even though the reader accepts P8
  // files.
  EXPECT_FALSE(WriteDdsHeader(D3DFMT_P8, 2, 2, 1, false, &unused));
  EXPECT_FALSE(WriteDdsHeader(D3DFMT_D16, 2, 2, 1, false, &unused));
}

}  // namespace
}  // namespace platform::d3dx9
