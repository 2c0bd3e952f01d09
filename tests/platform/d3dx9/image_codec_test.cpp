/*
 * Runs small pictures through the image codec and the pixel copier and compares the results with
 * known pixels. The input files are built in memory, by stb_image_write, by hand, or by
 * EncodeImage and WriteDdsHeader, so the reader is mostly tested against files that its own
 * encoder did not write. ReadImageInfo reports size and format from the header, DecodeImage yields
 * surfaces, and ReadArgb turns those into ARGB words that can be compared whatever the stored
 * format. The CopyPixels tests start from such surfaces or from plain arrays and cover conversion,
 * scaling, colour keys and compressed blocks.
 */
#include "platform/d3dx9/backend/image_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx9/backend/dds_reader.h"
#include "platform/d3dx9/backend/pixel_copy.h"
#include "platform/d3dx9/backend/pixel_format.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform::d3dx9 {
namespace image_codec_test {

// Write callback for stb: context is the vector passed as &out. One picture can arrive in several
// calls, so the data is added at the end and never replaces what is there.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A 3 × 2 picture in RGBA byte order: red, green, blue / white, black, half-transparent grey.
const uint8_t kRgba[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                         255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};
// The same six pixels as kRgba, packed as 0xAARRGGBB. The colour of the last one is not multiplied
// by its alpha, so an encoder or decoder that premultiplies would change it.
const uint32_t kArgb[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x80808080};

// The first `components` channels of each pixel (grey takes the red).
std::vector<uint8_t> Channels(int components) {
  // With two components the second is green, so the grey-alpha PNG carries green values as its
  // alpha. That is enough for the format check, the only place where it is used.
  const size_t n = static_cast<size_t>(components);
  std::vector<uint8_t> out(6 * n);
  for (size_t i = 0; i < 6; ++i)
    for (size_t c = 0; c < n; ++c) out[i * n + c] = kRgba[4 * i + c];
  return out;
}

std::vector<uint8_t> StbPng(int components) {
  std::vector<uint8_t> out;
  const auto pixels = Channels(components);
  // The last argument is the distance between rows in bytes; the rows are packed without padding.
  stbi_write_png_to_func(Append, &out, 3, 2, components, pixels.data(), 3 * components);
  return out;
}

std::vector<uint8_t> StbJpg(int components) {
  std::vector<uint8_t> out;
  const auto pixels = Channels(components);
  stbi_write_jpg_to_func(Append, &out, 3, 2, components, pixels.data(), 95);
  return out;
}

std::vector<uint8_t> StbTga(int components) {
  std::vector<uint8_t> out;
  const auto pixels = Channels(components);
  // stb writes run-length packets by default, which the damaged-data test relies on when it cuts
  // this file short.
  stbi_write_tga_to_func(Append, &out, 3, 2, components, pixels.data());
  return out;
}

std::vector<uint8_t> StbBmp() {
  std::vector<uint8_t> out;
  const auto pixels = Channels(3);
  stbi_write_bmp_to_func(Append, &out, 3, 2, 3, pixels.data());
  return out;
}

// Appends one PNG chunk: length, four-letter type, data and checksum. The length counts the data
// only, while the checksum covers type and data but not the length.
void PngChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  // PNG stores its numbers with the highest byte first.
  auto be32 = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  be32(static_cast<uint32_t>(data.size()));
  // Taken after the length is written, so that the checksum starts at the type.
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  be32(static_cast<uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(out->size() - start))));
}

// A 2 × 1 palettised PNG (palette: red, then blue), with a transparency chunk
// that makes the blue half-transparent unless `opaque`.
std::vector<uint8_t> PalettePng(bool opaque = false) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngChunk(&out, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
  PngChunk(&out, "PLTE", {255, 0, 0, 0, 0, 255});
  // One alpha value for each palette entry: red stays opaque and blue gets 128, which comes back
  // as 0x800000FF when decoded.
  if (!opaque) PngChunk(&out, "tRNS", {255, 128});
  const uint8_t raw[] = {0, 0, 1};  // filter byte, two indices
  // compressBound gives the largest size the output can reach. compress then overwrites
  // packed_size with the real size, and the vector has to be cut to it, or the chunk would end in
  // stray bytes.
  uLongf packed_size = compressBound(sizeof(raw));
  std::vector<uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, raw, sizeof(raw));
  packed.resize(packed_size);
  PngChunk(&out, "IDAT", packed);
  PngChunk(&out, "IEND", {});
  return out;
}

// The classic 1 × 1 white GIF.
const std::vector<uint8_t> kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                   0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                   0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Reads the top mip level of the first face as ARGB, whatever format the decoder chose, so
// pictures from different files can be compared with the same constants.
std::vector<uint32_t> DecodedArgb(const decoded_image_t& image) {
  const pixel_box_t* box = image.surface(image.first_face(), 0);
  std::vector<uint32_t> out;
  EXPECT_TRUE(
      ReadArgb(*box, RECT{0, 0, static_cast<LONG>(box->width), static_cast<LONG>(box->height)}, &out));
  return out;
}

TEST(ImageCodec, ReportsTheStoredPixelFormat) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT file_format;
  };
  // Written with alpha, and yet the table below expects X8R8G8B8 for it: a 32-bit bitmap is
  // reported as having no alpha, although the round trip further down gets the alpha values back.
  std::vector<uint8_t> bmp32;
  ASSERT_TRUE(EncodeImage(D3DXIFF_BMP, kArgb, 3, 2, true, &bmp32));
  std::vector<uint8_t> ppm, hdr;
  ASSERT_TRUE(EncodeImage(D3DXIFF_PPM, kArgb, 3, 2, false, &ppm));
  ASSERT_TRUE(EncodeImage(D3DXIFF_HDR, kArgb, 3, 2, false, &hdr));
  std::vector<uint8_t> dds;
  ASSERT_TRUE(WriteDdsHeader(D3DFMT_DXT1, 3, 2, 1, false, &dds));
  // A 3 × 2 DXT1 picture still takes one whole 4 × 4 block, which is 8 bytes. Zeros will do, as
  // only the information is read.
  dds.resize(dds.size() + 8);
  const Case cases[] = {
      {"png rgba", StbPng(4), D3DFMT_A8R8G8B8, D3DXIFF_PNG},
      {"png rgb", StbPng(3), D3DFMT_R8G8B8, D3DXIFF_PNG},
      {"png grey", StbPng(1), D3DFMT_L8, D3DXIFF_PNG},
      {"png grey alpha", StbPng(2), D3DFMT_A8L8, D3DXIFF_PNG},
      {"jpeg", StbJpg(3), D3DFMT_X8R8G8B8, D3DXIFF_JPG},
      {"bmp 24", StbBmp(), D3DFMT_R8G8B8, D3DXIFF_BMP},
      {"bmp 32", bmp32, D3DFMT_X8R8G8B8, D3DXIFF_BMP},
      {"tga 32", StbTga(4), D3DFMT_A8R8G8B8, D3DXIFF_TGA},
      {"tga 24", StbTga(3), D3DFMT_R8G8B8, D3DXIFF_TGA},
      {"tga grey", StbTga(1), D3DFMT_L8, D3DXIFF_TGA},
      {"ppm", ppm, D3DFMT_X8R8G8B8, D3DXIFF_PPM},
      {"hdr", hdr, D3DFMT_A32B32G32R32F, D3DXIFF_HDR},
      {"dds", dds, D3DFMT_DXT1, D3DXIFF_DDS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXIMAGE_INFO info;
    const char* error = nullptr;
    ASSERT_TRUE(ReadImageInfo(c.bytes.data(), c.bytes.size(), &info, &error)) << error;
    EXPECT_EQ(3u, info.Width);
    EXPECT_EQ(2u, info.Height);
    EXPECT_EQ(1u, info.Depth);
    EXPECT_EQ(1u, info.MipLevels);
    EXPECT_EQ(c.format, info.Format);
    EXPECT_EQ(c.file_format, info.ImageFileFormat);
    EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);
  }
  D3DXIMAGE_INFO info;
  const char* error = nullptr;
  // Palette entries with alpha values need a format that keeps them.
  const auto palette_png = PalettePng();
  ASSERT_TRUE(ReadImageInfo(palette_png.data(), palette_png.size(), &info, &error)) << error;
  EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
  EXPECT_EQ(2u, info.Width);
  const auto opaque_palette_png = PalettePng(true);
  ASSERT_TRUE(ReadImageInfo(opaque_palette_png.data(), opaque_palette_png.size(), &info, &error)) << error;
  // Without transparency the palette format is enough, so the tRNS chunk alone makes the
  // difference between P8 and A8R8G8B8.
  EXPECT_EQ(D3DFMT_P8, info.Format);
  ASSERT_TRUE(ReadImageInfo(kGif.data(), kGif.size(), &info, &error)) << error;
  EXPECT_EQ(D3DFMT_P8, info.Format);
  EXPECT_EQ(D3DXIFF_GIF, info.ImageFileFormat);
  EXPECT_EQ(1u, info.Width);
}

TEST(ImageCodec, TheHeaderAloneIsEnoughForTheInformation) {
  // Only the first bytes of a file are read for its information.
  const auto png = StbPng(4);
  D3DXIMAGE_INFO info;
  const char* error = nullptr;
  // The 33 bytes are the 8-byte signature and the 25-byte header chunk: 4 for the length, 4 for
  // the type, 13 of data and 4 for the checksum. Decoding the same bytes must fail, as there are
  // no pixels.
  ASSERT_TRUE(ReadImageInfo(png.data(), 33, &info, &error)) << error;
  EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
  decoded_image_t image;
  EXPECT_FALSE(DecodeImage(png.data(), 33, &image, &error));

  std::vector<uint8_t> dds;
  // Seven levels are the full chain for 64 × 64: 64, 32, 16, 8, 4, 2, 1. The file ends after the
  // header, so the count comes from there and not from the data.
  ASSERT_TRUE(WriteDdsHeader(D3DFMT_A8R8G8B8, 64, 64, 7, false, &dds));
  ASSERT_TRUE(ReadImageInfo(dds.data(), dds.size(), &info, &error)) << error;
  EXPECT_EQ(7u, info.MipLevels);
  EXPECT_FALSE(DecodeImage(dds.data(), dds.size(), &image, &error));
}

TEST(ImageCodec, DecodesPixels) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool exact;
  };
  const Case cases[] = {
      {"png", StbPng(4), true},
      {"tga", StbTga(4), true},
      {"jpeg", StbJpg(3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decoded_image_t image;
    const char* error = nullptr;
    ASSERT_TRUE(DecodeImage(c.bytes.data(), c.bytes.size(), &image, &error)) << error;
    const auto argb = DecodedArgb(image);
    // Has to be fatal, because the loop below indexes six pixels.
    ASSERT_EQ(6u, argb.size());
    for (int i = 0; i < 6; ++i) {
      if (c.exact) {
        EXPECT_EQ(kArgb[i], argb[i]) << i;
      } else if (i < 5) {  // JPEG keeps no alpha; colours come back near
        // Shifts 0, 8 and 16 cover blue, green and red. The wide tolerance of 64 allows for lossy
        // compression with hard colour changes between neighbouring pixels.
        for (int shift = 0; shift < 24; shift += 8)
          EXPECT_NEAR(static_cast<int>((kArgb[i] >> shift) & 0xFF),
                      static_cast<int>((argb[i] >> shift) & 0xFF), 64);
      }
    }
  }
  decoded_image_t image;
  const char* error = nullptr;
  const auto palette_png = PalettePng();
  ASSERT_TRUE(DecodeImage(palette_png.data(), palette_png.size(), &image, &error)) << error;
  // The indices 0 and 1 have to go through both the palette and its alpha values.
  EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0x800000FF}), DecodedArgb(image));
  ASSERT_TRUE(DecodeImage(kGif.data(), kGif.size(), &image, &error)) << error;
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF}), DecodedArgb(image));
}

TEST(ImageCodec, EncodedPicturesDecodeToTheSamePixels) {
  struct Case {
    D3DXIMAGE_FILEFORMAT format;
    bool alpha;
  };
  // JPEG is not listed because its loss would break the exact comparison.
  const Case cases[] = {{D3DXIFF_BMP, false}, {D3DXIFF_BMP, true}, {D3DXIFF_DIB, true}, {D3DXIFF_PNG, true},
                        {D3DXIFF_PNG, false}, {D3DXIFF_TGA, true}, {D3DXIFF_PPM, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    SCOPED_TRACE(c.alpha);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeImage(c.format, kArgb, 3, 2, c.alpha, &bytes));
    decoded_image_t image;
    const char* error = nullptr;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), &image, &error)) << error;
    const auto argb = DecodedArgb(image);
    for (int i = 0; i < 6; ++i) {
      // Without alpha the pixel becomes opaque but its colour stays the same: 0x80808080 is
      // expected back as 0xFF808080, not blended with a background.
      const uint32_t expected = c.alpha ? kArgb[i] : (kArgb[i] | 0xFF000000u);
      EXPECT_EQ(expected, argb[i]) << i;
    }
  }
  std::vector<uint8_t> unused;
  // EncodeImage must refuse a file format it does not write as well as an empty picture.
  EXPECT_FALSE(EncodeImage(D3DXIFF_DDS, kArgb, 3, 2, true, &unused));
  EXPECT_FALSE(EncodeImage(D3DXIFF_PNG, kArgb, 0, 2, true, &unused));
}

TEST(ImageCodec, BitmapLayout) {
  // The layout other code edits in place: 14-byte file header, 40-byte
  // information header, bottom-up rows padded to four bytes.
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(EncodeImage(D3DXIFF_BMP, kArgb, 3, 2, false, &bmp));
  // A 24-bit row has 3 × 3 = 9 bytes and is padded to 12. A 32-bit row has 3 × 4 = 12 and needs no
  // padding, so both variants come to 54 + 24 = 78 bytes.
  ASSERT_EQ(54u + 2 * 12, bmp.size());
  EXPECT_EQ('B', bmp[0]);
  EXPECT_EQ('M', bmp[1]);
  // These fields are little-endian and their values fit in one byte, so checking the lowest byte
  // is enough: file size, offset of the pixels, size of the information header and bits per pixel.
  EXPECT_EQ(78u, bmp[2]);
  EXPECT_EQ(54u, bmp[10]);
  EXPECT_EQ(40u, bmp[14]);
  EXPECT_EQ(24u, bmp[28]);
  // First stored row is the bottom one: white, black, grey, then padding.
  const std::vector<uint8_t> bottom(bmp.begin() + 54, bmp.begin() + 66);
  EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}), bottom);
  ASSERT_TRUE(EncodeImage(D3DXIFF_BMP, kArgb, 3, 2, true, &bmp));
  EXPECT_EQ(32u, bmp[28]);
  EXPECT_EQ(54u + 2 * 12, bmp.size());
}

// Starts from valid files and breaks one thing in each, at fixed byte offsets. The offsets depend
// on how stb lays out its files, so a change to the helpers above can make a case miss its target.
TEST(ImageCodec, RefusesDamagedData) {
  const auto png = StbPng(4);
  std::vector<uint8_t> png_bad_colour = png;
  // Byte 25 is the colour type, after 8 bytes of signature, 8 of length and type, 8 of size and 1
  // of bit depth. PNG defines no colour type 5.
  png_bad_colour[25] = 5;
  std::vector<uint8_t> png_zero_width = png;
  // The width is the first field of the header chunk, at bytes 16 to 19.
  png_zero_width[16] = png_zero_width[17] = png_zero_width[18] = png_zero_width[19] = 0;
  // The end chunk takes 12 bytes, so this also removes the checksum of the pixel chunk and the
  // last four bytes of its data.
  std::vector<uint8_t> png_cut(png.begin(), png.begin() + static_cast<long>(png.size() - 20));
  std::vector<uint8_t> png_corrupt = png;
  // Pixel data starts at byte 41, after the 33-byte header part and 8 bytes of length and type.
  // Starting at 45 leaves the beginning of the compressed stream intact, and the last 12 bytes
  // keep the end chunk whole, so the damage lies in the data and its checksum.
  for (size_t i = 45; i < png_corrupt.size() - 12; ++i) png_corrupt[i] ^= 0x5A;
  std::vector<uint8_t> png_long_chunk = png;  // the chunk after the header claims 2 GiB
  png_long_chunk[33] = 0x7F;
  std::vector<uint8_t> bmp_bits = StbBmp();
  bmp_bits[28] = 7;
  std::vector<uint8_t> bmp_cut = StbBmp();
  // Thirty bytes end inside the 54 bytes of headers.
  bmp_cut.resize(30);
  std::vector<uint8_t> jpeg_cut = StbJpg(3);
  jpeg_cut.resize(jpeg_cut.size() / 3);
  std::vector<uint8_t> jpeg_table = StbJpg(3);  // the scan names Huffman tables 3, never defined
  // Looks for the start-of-scan marker FF DA. After it come two bytes of length, the component
  // count and the first component's id, so i + 6 holds that component's table numbers, one in each
  // half of the byte. The loop bound keeps this write inside the file.
  for (size_t i = 2; i + 6 < jpeg_table.size(); ++i) {
    if (jpeg_table[i] == 0xFF && jpeg_table[i + 1] == 0xDA) {
      jpeg_table[i + 6] = 0x33;
      break;
    }
  }
  std::vector<uint8_t> jpeg_big_table = StbJpg(3);  // a Huffman table of 512 codes
  // Looks for the Huffman table marker FF C4. After the length and the table number come 16
  // counts, one for each code length, at i + 5 to i + 20. Setting each to 0x20 gives 16 × 32 = 512
  // codes, more than the 256 a table can hold.
  for (size_t i = 2; i + 21 < jpeg_big_table.size(); ++i) {
    if (jpeg_big_table[i] == 0xFF && jpeg_big_table[i + 1] == 0xC4) {
      std::fill(jpeg_big_table.begin() + static_cast<long>(i) + 5,
                jpeg_big_table.begin() + static_cast<long>(i) + 21, 0x20);
      break;
    }
  }
  std::vector<uint8_t> tga_cut = StbTga(4);  // run-length packets
  tga_cut.resize(tga_cut.size() - 5);
  std::vector<uint8_t> tga_raw_cut = StbTga(4);
  tga_raw_cut[2] = 2;  // uncompressed: 18 + 24 bytes needed
  // Six pixels of four bytes need 24 after the 18-byte header, so the file is exactly one byte
  // short.
  tga_raw_cut.resize(18 + 23);
  std::vector<uint8_t> bmp_pixels_cut = StbBmp();
  bmp_pixels_cut.resize(bmp_pixels_cut.size() - 1);
  std::vector<uint8_t> gif_cut(kGif.begin(), kGif.begin() + 20);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The 16-bit PPM has all six bytes that its three samples need, so it is refused for its range
  // of 510 and not for missing data. The last PPM ends inside a comment, where a reader looking
  // for the end of the line must stop at the end of the data.
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"png with a bad colour type", png_bad_colour},
      {"png without width", png_zero_width},
      {"png cut short", png_cut},
      {"png with damaged pixels", png_corrupt},
      {"png chunk longer than the file", png_long_chunk},
      {"bmp with 7 bits", bmp_bits},
      {"bmp cut short", bmp_cut},
      {"jpeg cut short", jpeg_cut},
      {"jpeg naming an undefined table", jpeg_table},
      {"jpeg with an oversized table", jpeg_big_table},
      {"tga cut short", tga_cut},
      {"tga pixels missing", tga_raw_cut},
      {"bmp pixels cut short", bmp_pixels_cut},
      {"gif cut short", gif_cut},
      {"dds magic only", {'D', 'D', 'S', ' '}},
      {"gif header cut short", {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0x25}},
      {"ppm with 16-bit samples",
       {'P', '6', '\n', '1', ' ', '1', '\n', '5', '1', '0', '\n', 1, 2, 3, 4, 5, 6}},
      {"ppm without a sample range", {'P', '5', ' ', '1', ' ', '1', ' ', '#'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decoded_image_t image;
    const char* error = nullptr;
    EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), &image, &error));
    // Fatal, because the next line compares the message as a string and must not be given a null
    // pointer.
    ASSERT_NE(nullptr, error);
    EXPECT_NE(std::string(), error);
  }
}

TEST(PixelCopy, ConvertsScalesAndKeys) {
  // The decoded PNG (A8B8G8R8 bytes) into an R5G6B5 surface, unscaled.
  const auto png = StbPng(4);
  decoded_image_t image;
  const char* error = nullptr;
  ASSERT_TRUE(DecodeImage(png.data(), png.size(), &image, &error)) << error;
  const pixel_box_t& src = *image.surface(0, 0);
  // Filled with a known byte, so pixels that are not written do not pass for black.
  std::vector<uint8_t> target(3 * 2 * 2, 0xAA);
  const mutable_box_t dst = {D3DFMT_R5G6B5, 3, 2, 6, target.data()};
  ASSERT_EQ(S_OK, CopyPixels(src, RECT{0, 0, 3, 2}, dst, RECT{0, 0, 3, 2}, D3DX_FILTER_NONE, 0));
  // Red is 0xF800 in R5G6B5 and is stored low byte first, as 00 F8. Blue is the third pixel, so
  // its value 0x001F starts at byte 4.
  EXPECT_EQ(0x00, target[0]);
  EXPECT_EQ(0xF8, target[1]);  // red
  EXPECT_EQ(0x1F, target[4]);  // blue

  // A rectangle of it, with the colour key turning green transparent.
  std::vector<uint32_t> argb(4, 0x12345678);
  // The source rectangle holds green and blue from the top row, and the target is the lower row.
  // The upper row must keep its filler value, green matches the key and becomes 0, and blue is
  // copied as it is.
  const mutable_box_t argb_dst = {D3DFMT_A8R8G8B8, 2, 2, 8, reinterpret_cast<uint8_t*>(argb.data())};
  ASSERT_EQ(S_OK,
            CopyPixels(src, RECT{1, 0, 3, 1}, argb_dst, RECT{0, 1, 2, 2}, D3DX_FILTER_POINT, 0xFF00FF00));
  EXPECT_EQ((std::vector<uint32_t>{0x12345678, 0x12345678, 0x00000000, 0xFF0000FF}), argb);

  // The whole picture into one pixel: the average of the six.
  uint32_t one = 0;
  const mutable_box_t one_dst = {D3DFMT_A8R8G8B8, 1, 1, 4, reinterpret_cast<uint8_t*>(&one)};
  ASSERT_EQ(S_OK, CopyPixels(src, RECT{0, 0, 3, 2}, one_dst, RECT{0, 0, 1, 1}, D3DX_DEFAULT, 0));
  EXPECT_EQ(0xEAu, one >> 24);  // (5 × 255 + 128) / 6, rounded

  // Rectangles outside a surface, unknown filters and impossible conversions.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            CopyPixels(src, RECT{0, 0, 4, 2}, dst, RECT{0, 0, 3, 2}, D3DX_FILTER_NONE, 0));
  // Both edges lie within the surface, but left is 2 and right is 1, so the rectangle is reversed.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            CopyPixels(src, RECT{0, 0, 3, 2}, dst, RECT{2, 0, 1, 2}, D3DX_FILTER_NONE, 0));
  EXPECT_EQ(D3DERR_INVALIDCALL, CopyPixels(src, RECT{0, 0, 3, 2}, dst, RECT{0, 0, 3, 2}, 9, 0));
  std::vector<uint8_t> indices(6);
  const mutable_box_t palette_dst = {D3DFMT_P8, 3, 2, 3, indices.data()};
  // The rectangles and the filter are valid here. A palette target gets its own result code, so a
  // caller can tell an unsupported conversion from a bad argument.
  EXPECT_EQ(E_NOTIMPL, CopyPixels(src, RECT{0, 0, 3, 2}, palette_dst, RECT{0, 0, 3, 2}, D3DX_FILTER_NONE, 0));
}

TEST(PixelCopy, CompressedSurfacesKeepBlocksOutsideTheRectangle) {
  // An 8 × 4 DXT5 surface: two blocks. Writing the left 4 × 4 leaves the
  // right block's bytes as they were.
  std::vector<uint8_t> blocks(32);
  // The 32 values are all different, so a block that was rewritten or moved would be noticed.
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 13);
  const std::vector<uint8_t> before = blocks;
  // A DXT5 block of 4 × 4 pixels takes 16 bytes, so 32 is the pitch of a whole row of blocks, not
  // of a row of pixels.
  const mutable_box_t dxt = {D3DFMT_DXT5, 8, 4, 32, blocks.data()};
  std::vector<uint32_t> red(16, 0xFFFF0000);
  const pixel_box_t red_box = {D3DFMT_A8R8G8B8, 4, 4, 16, reinterpret_cast<const uint8_t*>(red.data()),
                               nullptr};
  ASSERT_EQ(S_OK, CopyPixels(red_box, RECT{0, 0, 4, 4}, dxt, RECT{0, 0, 4, 4}, D3DX_FILTER_NONE, 0));
  EXPECT_TRUE(std::equal(before.begin() + 16, before.end(), blocks.begin() + 16));
  std::vector<uint32_t> back;
  const pixel_box_t dxt_box = {D3DFMT_DXT5, 8, 4, 32, blocks.data(), nullptr};
  ASSERT_TRUE(ReadArgb(dxt_box, RECT{0, 0, 4, 4}, &back));
  // Pure red fits the 5:6:5 colours of a block without loss, so an exact comparison is fair even
  // after compression.
  for (uint32_t c : back) EXPECT_EQ(0xFFFF0000u, c);

  // Same format and whole blocks: the bytes are copied as they are.
  std::vector<uint8_t> copy(16);
  const mutable_box_t copy_box = {D3DFMT_DXT5, 4, 4, 16, copy.data()};
  // The source is the right-hand block, which still holds the byte pattern from the start.
  // Decoding and compressing it again could change the bytes, so equality shows that it was copied
  // directly.
  ASSERT_EQ(S_OK, CopyPixels(dxt_box, RECT{4, 0, 8, 4}, copy_box, RECT{0, 0, 4, 4}, D3DX_FILTER_NONE, 0));
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), blocks.begin() + 16));
}

}  // namespace
}  // namespace platform::d3dx9
