/*
 * Recognises picture files by their bytes, describes them, decodes them to pixels and encodes
 * pixels back to files. ReadImageInfo picks the format from the leading bytes and fills the info
 * from the header alone. DecodeImage starts with that same call, then sends DDS data to its own
 * reader and other data through a structure check into stb_image, which must come in this order
 * because the checks rely on an accepted header. The decoded image keeps the pixel memory and a
 * table of surfaces by face and level. EncodeImage and EncodeAlphaBitmap go the other way, from
 * 32-bit ARGB values in reading order to a byte vector.
 */
#include "platform/d3dx9/backend/image_codec.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3dx9/backend/dds_reader.h"

// stb_image and stb_image_write are compiled here, for the formats the image
// functions read, with no file reading of their own and sizes capped as the
// device caps them.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_ONLY_PNM
#define STBI_ONLY_HDR
#define STBI_MAX_DIMENSIONS 16384
// Zeroed blocks: some of stb_image's tables are read before a damaged file
// has filled them, and must not hold what a previous load left there.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform::d3dx9 {
namespace {

// Values are put together byte by byte, so neither the alignment of the data nor the byte order of
// the machine matters.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// PNG stores its numbers with the high byte first, unlike BMP, TGA and GIF.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

bool starts_with(const uint8_t* data, size_t size, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return size >= n && std::memcmp(data, prefix, n) == 0;
}

// Describes a single flat picture with one level; the DDS branch of ReadImageInfo overwrites the
// level count and the resource type afterwards.
D3DXIMAGE_INFO plain_info(uint32_t width, uint32_t height, D3DFORMAT format,
                          D3DXIMAGE_FILEFORMAT file_format) {
  D3DXIMAGE_INFO info;
  info.Width = width;
  info.Height = height;
  info.Depth = 1;
  info.MipLevels = 1;
  info.Format = format;
  info.ResourceType = D3DRTYPE_TEXTURE;
  info.ImageFileFormat = file_format;
  return info;
}

// Returns false so that a caller can record the reason and leave in one statement. Only the
// pointer is stored, so reasons must be strings that stay alive, such as literals; a null `error`
// is allowed.
bool fail(const char** error, const char* reason) {
  if (error) *error = reason;
  return false;
}

bool size_ok(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension;
}

// stb's own header check (also catches what the sniffing below lets pass).
bool stb_size(const uint8_t* data, size_t size, int* width, int* height, int* components) {
  // stb_image takes the length as an int, so larger data is refused before the cast.
  if (size > static_cast<size_t>(INT_MAX)) return false;
  return stbi_info_from_memory(data, static_cast<int>(size), width, height, components) != 0;
}

bool png_info(const uint8_t* data, size_t size, D3DXIMAGE_INFO* info, const char** error) {
  // 29 bytes are the 8-byte signature, the first chunk's length and type (4 each) and the 13 bytes
  // of IHDR. The fields read below all lie within them.
  if (size < 29 || std::memcmp(data + 12, "IHDR", 4) != 0) return fail(error, "PNG header is truncated");
  const uint32_t width = be32(data + 16), height = be32(data + 20);
  const uint8_t depth = data[24], colour = data[25];
  if (!size_ok(width, height)) return fail(error, "PNG size is out of range");
  // A transparency chunk before the pixel data gives grey and colour
  // pictures an alpha channel, and palette entries alpha values that P8
  // cannot carry: such palette pictures read as A8R8G8B8.
  bool transparency = false;
  // The walk starts at the IHDR chunk, right after the signature.
  size_t offset = 8;
  while (offset + 8 <= size) {
    const uint32_t length = be32(data + offset);
    const uint8_t* type = data + offset + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "tRNS", 4) == 0) transparency = true;
    // Data that stops inside a chunk ends the search without an error, so the info can still be
    // read from the first part of a file. DecodeImage checks the chunks in full later.
    if (length > size - offset - 8) break;
    // Length, type and checksum take 12 bytes around the contents: IHDR at 8 with length 13 puts
    // the next chunk at 33.
    offset += 12 + static_cast<size_t>(length);
  }
  D3DFORMAT format;
  // The colour types are 0 grey, 2 colour, 3 palette, 4 grey with alpha and 6 colour with alpha.
  // Where depth and transparency compete, grey pictures go by transparency first and colour
  // pictures by 16-bit depth first.
  switch (colour) {
    case 0:
      format = transparency ? D3DFMT_A8L8 : (depth == 16 ? D3DFMT_L16 : D3DFMT_L8);
      break;
    case 2:
      format = depth == 16 ? D3DFMT_A16B16G16R16 : (transparency ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8);
      break;
    case 3:
      format = transparency ? D3DFMT_A8R8G8B8 : D3DFMT_P8;
      break;
    case 4:
      format = depth == 16 ? D3DFMT_A16B16G16R16 : D3DFMT_A8L8;
      break;
    case 6:
      format = depth == 16 ? D3DFMT_A16B16G16R16 : D3DFMT_A8R8G8B8;
      break;
    default:
      return fail(error, "PNG colour type is invalid");
  }
  *info = plain_info(width, height, format, D3DXIFF_PNG);
  return true;
}

bool bmp_info(const uint8_t* data, size_t size, D3DXIMAGE_INFO* info, const char** error) {
  // The 14-byte file header and the 4-byte size of the information header that follows, which
  // tells the header kinds apart.
  if (size < 18) return fail(error, "BMP header is truncated");
  const uint32_t header = le32(data + 14);
  uint32_t width, height, bits, compression = 0, green_mask = 0, alpha_mask = 0;
  // The old 12-byte header stores width and height as 16-bit numbers and has no compression field.
  if (header == 12) {
    if (size < 26) return fail(error, "BMP header is truncated");
    width = le16(data + 18);
    height = le16(data + 20);
    bits = le16(data + 24);
  } else if (header >= 40) {
    if (size < 54) return fail(error, "BMP header is truncated");
    width = le32(data + 18);
    // A negative height marks rows stored from the top down; only its magnitude is reported, so
    // -100 gives 100. The negation is done unsigned because the lowest int32_t has no positive
    // counterpart; that value stays 0x80000000.
    const int32_t signed_height = static_cast<int32_t>(le32(data + 22));
    height =
        signed_height < 0 ? 0u - static_cast<uint32_t>(signed_height) : static_cast<uint32_t>(signed_height);
    bits = le16(data + 28);
    compression = le32(data + 30);
    // The red, green and blue masks follow the first 40 header bytes, at 54, 58 and 62, so all
    // three are present from 66 bytes on. The alpha mask comes next at 66 and belongs to headers
    // of 56 bytes or more.
    if ((compression == 3 || header >= 52) && size >= 66) green_mask = le32(data + 58);
    if (header >= 56 && size >= 70) alpha_mask = le32(data + 66);
  } else {
    return fail(error, "BMP header has a wrong size");
  }
  if (!size_ok(width, height)) return fail(error, "BMP size is out of range");
  D3DFORMAT format;
  switch (bits) {
    case 32:
      format = alpha_mask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
      break;
    case 24:
      format = D3DFMT_R8G8B8;
      break;
    // A green mask of 0x7E0 covers bits 5 to 10, the six green bits of R5G6B5. Otherwise the pixel
    // has five bits per colour, and the mask 0x8000 tells whether its top bit is alpha.
    case 16:
      format = compression == 3 && green_mask == 0x7E0 ? D3DFMT_R5G6B5
               : alpha_mask == 0x8000                  ? D3DFMT_A1R5G5B5
                                                       : D3DFMT_X1R5G5B5;
      break;
    case 1:
    case 4:
    case 8:
      format = D3DFMT_P8;
      break;
    default:
      return fail(error, "BMP bit count is not supported");
  }
  *info = plain_info(width, height, format, D3DXIFF_BMP);
  return true;
}

// TGA files have no signature: the header must look like one.
bool looks_like_tga(const uint8_t* data, size_t size) {
  if (size < 18) return false;
  const uint8_t colour_map = data[1], type = data[2], depth = data[16];
  const bool mapped = type == 1 || type == 9;
  const bool known_type = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  const bool known_depth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  // Types 1 and 9 are palette pictures and must have a colour map; for the others the map is
  // optional. Width and height sit at 12 and 14 and must not be zero.
  return colour_map <= 1 && known_type && known_depth && (!mapped || colour_map == 1) &&
         le16(data + 12) > 0 && le16(data + 14) > 0;
}

bool tga_info(const uint8_t* data, size_t size, D3DXIMAGE_INFO* info, const char** error) {
  int w, h, n;
  if (!stb_size(data, size, &w, &h, &n)) return fail(error, "TGA header is damaged");
  if (!size_ok(static_cast<uint32_t>(w), static_cast<uint32_t>(h)))
    return fail(error, "TGA size is out of range");
  // The low four bits of the descriptor byte count the alpha bits of a pixel. They decide only
  // between the two 16-bit colour formats below.
  const uint8_t type = data[2], depth = data[16], alpha_bits = data[17] & 15;
  D3DFORMAT format;
  if (type == 1 || type == 9) {
    format = D3DFMT_P8;
  } else if (type == 3 || type == 11) {
    format = depth == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
  } else if (depth == 32) {
    format = D3DFMT_A8R8G8B8;
  } else if (depth == 24) {
    format = D3DFMT_R8G8B8;
  } else {
    format = alpha_bits ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
  }
  *info = plain_info(static_cast<uint32_t>(w), static_cast<uint32_t>(h), format, D3DXIFF_TGA);
  return true;
}

// A PPM or PGM header stb_image reads safely: width, height and largest
// sample value of at most nine digits (stb_image's number reading overflows
// on longer ones), sizes the device takes and 8-bit samples (it mishandles
// 16-bit ones).
bool pnm_header_ok(const uint8_t* data, size_t size) {
  // Skips the "P5" or "P6" that ReadImageInfo has already matched.
  size_t i = 2;
  uint32_t fields[3];
  for (uint32_t& field : fields) {
    // Space and comments before each number, as stb_image skips them (a
    // comment ends at a line feed or a carriage return).
    for (;;) {
      while (i < size && (data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r'))) ++i;
      // Comments and space may alternate, so the loop goes on until something that is neither
      // turns up.
      if (i >= size || data[i] != '#') break;
      while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
    }
    field = 0;
    const size_t start = i;
    while (i < size && data[i] >= '0' && data[i] <= '9') {
      if (i - start == 9) return false;
      field = field * 10 + (data[i++] - '0');
    }
    // No digit at all means that a field is missing, or that the data ended before it.
    if (i == start) return false;
  }
  return size_ok(fields[0], fields[1]) && fields[2] >= 1 && fields[2] <= 255;
}

// `grey` is reported for pictures with one component and `colour` for those with more; callers
// pass the same format twice where the count makes no difference.
bool stb_info(const uint8_t* data, size_t size, D3DXIMAGE_FILEFORMAT file_format, D3DFORMAT grey,
              D3DFORMAT colour, D3DXIMAGE_INFO* info, const char** error, const char* reason) {
  int w, h, n;
  if (!stb_size(data, size, &w, &h, &n)) return fail(error, reason);
  if (!size_ok(static_cast<uint32_t>(w), static_cast<uint32_t>(h)))
    return fail(error, "image size is out of range");
  *info = plain_info(static_cast<uint32_t>(w), static_cast<uint32_t>(h), n == 1 ? grey : colour, file_format);
  return true;
}

// stb_image reads zeros past the end of BMP, TGA and GIF data instead of
// failing: these formats' pixel data is checked for completeness first.
bool bmp_data_complete(const uint8_t* data, size_t size, const D3DXIMAGE_INFO& info) {
  const uint32_t header = le32(data + 14);
  const uint32_t bits = header == 12 ? le16(data + 24) : le16(data + 28);
  const uint32_t compression = header == 12 ? 0 : le32(data + 30);
  if (compression != 0 && compression != 3) return true;  // run-length data: stb refuses it
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4 words,
  // so 16 bytes. The 64-bit arithmetic keeps large sizes from wrapping in the comparison below.
  const uint64_t row = (static_cast<uint64_t>(bits) * info.Width + 31) / 32 * 4;
  return le32(data + 10) + row * info.Height <= size;
}

bool tga_data_complete(const uint8_t* data, size_t size, const D3DXIMAGE_INFO& info) {
  const uint8_t type = data[2];
  // The colour map's entry count times the bytes per entry, with bits rounded up: 15-bit entries
  // take 2 bytes.
  const uint32_t map_bytes = le16(data + 5) * ((data[7] + 7u) / 8u);
  const uint32_t pixel_bytes = (data[16] + 7u) / 8u;
  // Pixel data comes after the 18-byte header, the identification field whose length is byte 0,
  // and the colour map if there is one.
  uint64_t offset = 18u + data[0] + (data[1] ? map_bytes : 0u);
  const uint64_t pixels = static_cast<uint64_t>(info.Width) * info.Height;
  if (type < 9) return offset + pixels * pixel_bytes <= size;
  // Run-length packets: a count byte, then one pixel repeated or raw pixels.
  for (uint64_t done = 0; done < pixels;) {
    if (offset >= size) return false;
    const uint8_t packet = data[offset++];
    // The low seven bits hold the count less one, the top bit marks a repeat. With 3-byte pixels,
    // 0x83 stands for 4 pixels stored in 3 bytes and 0x03 for 4 pixels stored in 12.
    const uint32_t count = (packet & 0x7Fu) + 1;
    offset += packet & 0x80 ? pixel_bytes : static_cast<uint64_t>(count) * pixel_bytes;
    done += count;
  }
  // The loop checks only where each packet starts, so the pixel bytes of the last one are checked
  // here.
  return offset <= size;
}

// The markers of a JPEG file: every Huffman table well formed and every scan
// using tables defined before it (stb_image overruns its arrays with
// oversized tables and reads undefined ones). With `whole` the data must hold
// every segment; without, a file's first bytes pass as far as they go.
bool jpeg_structure_ok(const uint8_t* data, size_t size, bool whole) {
  // Indexed by table class (0 for DC, 1 for AC) and then by table number.
  bool defined[2][4] = {};
  bool progressive = false;
  size_t offset = 2;
  for (;;) {
    while (offset + 1 < size && data[offset] == 0xFF && data[offset + 1] == 0xFF) ++offset;
    if (offset + 2 > size) return !whole;
    if (data[offset] != 0xFF) return false;
    const uint8_t marker = data[offset + 1];
    offset += 2;
    // Start of image, TEM and the restart markers stand alone; reading a length after them would
    // take other bytes for one.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9) return true;
    if (offset + 2 > size) return !whole;
    // The length counts its own two bytes, so less than 2 is impossible and the contents are 2
    // shorter.
    const size_t length = static_cast<size_t>(data[offset]) << 8 | data[offset + 1];
    if (length < 2) return false;
    const uint8_t* segment = data + offset + 2;
    const size_t segment_size = length - 2;
    if (marker == 0xC2) progressive = true;
    if (marker == 0xC4) {
      // Read as stb_image reads it: table after table while the segment
      // lasts, bytes past the end of the data as 0.
      const size_t start = offset + 2;
      auto byte_at = [&](size_t position) -> size_t { return position < size ? data[position] : 0; };
      for (size_t p = 0; p < segment_size;) {
        const size_t head = byte_at(start + p);
        // The high half of the byte is the table class, the low half the table number. The check
        // also keeps the index into `defined` in range.
        if ((head >> 4) > 1 || (head & 15) > 3) return false;
        size_t codes = 0;
        // Sixteen counts, one for each code length from 1 to 16 bits; their sum is the number of
        // symbol bytes that follow.
        for (size_t i = 1; i <= 16; ++i) codes += byte_at(start + p + i);
        if (codes > 256) return false;
        defined[head >> 4][head & 15] = true;
        // One head byte, 16 counts and the symbols: a table of 12 codes takes 29 bytes.
        p += 17 + codes;
        if (p > segment_size) return false;
      }
    }
    // Comes after the table check, so tables in a segment that is cut short are still looked at
    // when only a file's first bytes are given. Beyond this point the whole segment can be read
    // without further size checks.
    if (length > size - offset) return !whole;
    offset += length;
    if (marker != 0xDA) continue;
    // Start of a scan: its components' tables, then the coded data up to the next marker.
    if (segment_size < 1) return false;
    const size_t components = segment[0];
    // A count byte, two bytes for each component (its id, then its tables) and three closing
    // bytes: 10 bytes for three components.
    if (segment_size < 1 + 2 * components + 3) return false;
    const uint8_t first_coefficient = segment[1 + 2 * components];
    // A progressive scan starting at coefficient 0 codes DC values and a later start codes AC
    // values, so just one kind of table is required. Other files use both kinds in each scan.
    const bool needs_dc = !progressive || first_coefficient == 0;
    const bool needs_ac = !progressive || first_coefficient != 0;
    for (size_t c = 0; c < components; ++c) {
      const uint8_t dc = segment[2 + 2 * c] >> 4, ac = segment[2 + 2 * c] & 15;
      if (needs_dc && (dc > 3 || !defined[0][dc])) return false;
      if (needs_ac && (ac > 3 || !defined[1][ac])) return false;
    }
    // Within coded data, 0xFF followed by 0 is a plain data byte and 0xFF with 0xD0 to 0xD7 is a
    // restart marker. The search passes over both and stops at any other marker.
    while (offset + 1 < size && !(data[offset] == 0xFF && data[offset + 1] != 0 &&
                                  (data[offset + 1] < 0xD0 || data[offset + 1] > 0xD7)))
      ++offset;
    if (offset + 1 >= size) return true;  // the coded data runs to the end: stb reports what is missing
  }
}

// Every chunk of a PNG file lies within the data (stb_image reserves room
// for a chunk's stated length before reading it).
bool png_chunks_fit(const uint8_t* data, size_t size) {
  size_t offset = 8;
  while (offset + 12 <= size) {
    const uint32_t length = be32(data + offset);
    // The loop condition guarantees at least 12 bytes from `offset` on, so the subtraction cannot
    // wrap.
    if (length > size - offset - 12) return false;
    if (std::memcmp(data + offset + 4, "IEND", 4) == 0) return true;
    offset += 12 + static_cast<size_t>(length);
  }
  // Running out of data before IEND counts as incomplete, even if the chunks seen so far fit.
  return false;
}

// The first picture of a GIF file, with its data blocks, lies within the data.
bool gif_data_complete(const uint8_t* data, size_t size) {
  if (size < 13) return false;
  // The 6-byte signature and the 7-byte screen descriptor; byte 10 holds the flags of the global
  // colour table.
  size_t offset = 13;
  auto skip_colour_table = [&](uint8_t flags) {
    // The table has 2 to the power n + 1 colours of 3 bytes, n being the low three flag bits: 0x87
    // gives 256 colours and 768 bytes.
    if (flags & 0x80) offset += 3u << ((flags & 7) + 1);
  };
  // Each block is a length byte and that many bytes, and a length of 0 ends the run. `offset` may
  // step past the end here, which the next turn's check catches.
  auto skip_sub_blocks = [&]() {
    for (;;) {
      if (offset >= size) return false;
      const uint8_t length = data[offset++];
      if (length == 0) return true;
      offset += length;
    }
  };
  skip_colour_table(data[10]);
  for (;;) {
    if (offset >= size) return false;
    const uint8_t block = data[offset++];
    if (block == 0x21) {  // extension: label, then data blocks
      ++offset;
      if (!skip_sub_blocks()) return false;
    } else if (block == 0x2C) {  // picture: descriptor, colour table, code size, data blocks
      if (offset + 9 > size) return false;
      const uint8_t flags = data[offset + 8];
      offset += 9;
      skip_colour_table(flags);
      // Skips the code size byte that stands before the compressed blocks.
      ++offset;
      return skip_sub_blocks();
    } else {
      return false;
    }
  }
}

// What stb_image would not catch itself: the reason to refuse the data, or
// null.
const char* structure_problem(const uint8_t* data, size_t size, const D3DXIMAGE_INFO& info) {
  // Needs an `info` that ReadImageInfo filled from the same data: the BMP and TGA checks read
  // header fields without testing the size again. PPM, HDR and other formats have no check here
  // and give null.
  switch (info.ImageFileFormat) {
    case D3DXIFF_BMP:
      return bmp_data_complete(data, size, info) ? nullptr : "BMP data ends before its last pixel";
    case D3DXIFF_TGA:
      return tga_data_complete(data, size, info) ? nullptr : "TGA data ends before its last pixel";
    case D3DXIFF_GIF:
      return gif_data_complete(data, size) ? nullptr : "GIF data ends before its first picture";
    case D3DXIFF_PNG:
      return png_chunks_fit(data, size) ? nullptr : "PNG chunk runs past the end of the data";
    case D3DXIFF_JPG:
      return jpeg_structure_ok(data, size, true) ? nullptr
                                                 : "JPEG markers are damaged or name an undefined table";
    default:
      return nullptr;
  }
}

// Callback for stb_image_write, which may call it many times for one picture; `context` is the
// output vector, and each piece goes at its end.
void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Low byte first, as BMP wants it; put32 builds on this by writing the low half before the high
// half.
void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void encode_bmp(const uint32_t* argb, uint32_t width, uint32_t height, bool alpha,
                std::vector<uint8_t>* out) {
  const uint32_t bytes_per_pixel = alpha ? 4 : 3;
  // Rounds a row up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, stored as 16.
  const uint32_t row = (width * bytes_per_pixel + 3) & ~3u;
  const uint32_t image = row * height;
  out->clear();
  out->reserve(54 + image);
  out->push_back('B');
  out->push_back('M');
  put32(out, 54 + image);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, width);
  put32(out, height);  // positive: rows from the bottom up
  put16(out, 1);
  put16(out, bytes_per_pixel * 8);
  put32(out, 0);  // BI_RGB
  put32(out, image);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  // Testing before decrementing visits height - 1 down to 0, which a plain `y >= 0` could not end
  // with an unsigned counter.
  for (uint32_t y = height; y-- > 0;) {
    const uint32_t* src = argb + static_cast<size_t>(y) * width;
    const size_t start = out->size();
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = src[x];
      // The low byte of an ARGB value is blue, so 0xFF102030 is stored as 30 20 10, followed by FF
      // when alpha is kept.
      out->push_back(static_cast<uint8_t>(c));
      out->push_back(static_cast<uint8_t>(c >> 8));
      out->push_back(static_cast<uint8_t>(c >> 16));
      if (alpha) out->push_back(static_cast<uint8_t>(c >> 24));
    }
    // Fills the row with zeros up to its padded length.
    out->resize(start + row, 0);
  }
}

// BITMAPV5HEADER with BI_BITFIELDS: 14-byte file header, 124-byte
// information header, masks for red, green, blue and alpha, sRGB colour
// space; bottom-up rows of BGRA pixels (never padded).
void encode_alpha_bmp(const uint32_t* argb, uint32_t width, uint32_t height, std::vector<uint8_t>* out) {
  // The headers take 138 bytes, which is also the offset of the first pixel written below.
  // Changing the fields that follow means keeping this sum right.
  constexpr uint32_t kHeaders = 14 + 124;
  const uint32_t image = width * 4 * height;
  out->clear();
  out->reserve(kHeaders + image);
  out->push_back('B');
  out->push_back('M');
  put32(out, kHeaders + image);
  put32(out, 0);
  put32(out, kHeaders);
  put32(out, 124);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, 32);
  put32(out, 3);  // BI_BITFIELDS
  put32(out, image);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  // The masks apply to the pixel read as a little-endian 32-bit number, which matches the B, G, R,
  // A byte order of the loop below.
  put32(out, 0x00FF0000u);
  put32(out, 0x0000FF00u);
  put32(out, 0x000000FFu);
  put32(out, 0xFF000000u);
  put32(out, 0x73524742u);                    // LCS_sRGB
  for (int i = 0; i < 9; ++i) put32(out, 0);  // end points
  for (int i = 0; i < 3; ++i) put32(out, 0);  // gamma
  put32(out, 4);                              // LCS_GM_IMAGES
  put32(out, 0);                              // no profile
  put32(out, 0);
  put32(out, 0);
  const size_t start = out->size();
  // The pixel area is sized once and filled through a pointer; the vector must not grow after `p`
  // is taken, or the pointer would dangle.
  out->resize(start + image);
  uint8_t* p = out->data() + start;
  for (uint32_t y = height; y-- > 0;) {
    const uint32_t* src = argb + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x, p += 4) {
      const uint32_t c = src[x];
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
      p[3] = static_cast<uint8_t>(c >> 24);
    }
  }
}

// RGBA (or RGB) bytes in reading order, as stb_image_write takes them.
std::vector<uint8_t> to_bytes(const uint32_t* argb, size_t count, int components) {
  std::vector<uint8_t> bytes(count * components);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = argb[i];
    uint8_t* p = bytes.data() + i * components;
    // 0xFF102030 becomes 10 20 30, with FF after it for four components; with three the alpha is
    // dropped.
    p[0] = static_cast<uint8_t>(c >> 16);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c);
    if (components == 4) p[3] = static_cast<uint8_t>(c >> 24);
  }
  return bytes;
}

// Three floats per pixel from 0 to 1, without alpha. The scale is linear with no gamma correction:
// 128 becomes about 0.502.
std::vector<float> to_floats(const uint32_t* argb, size_t count) {
  std::vector<float> floats(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = argb[i];
    floats[3 * i] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    floats[3 * i + 1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    floats[3 * i + 2] = static_cast<float>(c & 0xFF) / 255.0f;
  }
  return floats;
}

// The terminating zero is left out.
void append_text(std::vector<uint8_t>* out, const char* text) {
  out->insert(out->end(), text, text + std::strlen(text));
}

}  // namespace

// The pixels come from stb_image's own allocator macros, so they go back through its matching free
// function.
void decoded_image_t::pixels_deleter_t::operator()(void* pixels) const { stbi_image_free(pixels); }

const pixel_box_t* decoded_image_t::surface(uint32_t face, uint32_t level) const {
  // Surfaces are ordered by face, then by level: with 4 levels, face 2 level 1 is at 9. Pictures
  // from stb_image have a single entry, so a request for another face falls outside the table and
  // gives null.
  const size_t index = static_cast<size_t>(face) * info.MipLevels + level;
  if (face >= 6 || level >= info.MipLevels || index >= surfaces_.size() || !surfaces_[index].bits)
    return nullptr;
  return &surfaces_[index];
}

// The lowest face present: a mask of 0x24 gives 2. An empty mask also gives 0, so surface() must
// still be tested for null.
uint32_t decoded_image_t::first_face() const {
  for (uint32_t face = 0; face < 6; ++face)
    if (face_mask & (1u << face)) return face;
  return 0;
}

// Formats with a signature are tried first and TGA last, because its header is recognised only by
// plausible values and could match other data. `info` is written only on success.
bool ReadImageInfo(const void* data, size_t size, D3DXIMAGE_INFO* info, const char** error) {
  if (!data || size == 0) return fail(error, "image data is empty");
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (IsDds(data, size)) {
    dds_info_t dds;
    if (!ReadDdsHeader(data, size, &dds, error)) return false;
    *info = plain_info(dds.width, dds.height, dds.format, D3DXIFF_DDS);
    info->MipLevels = dds.mip_levels;
    info->ResourceType = dds.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    return true;
  }
  if (starts_with(bytes, size, "\x89PNG\r\n\x1A\n")) return png_info(bytes, size, info, error);
  if (starts_with(bytes, size, "\xFF\xD8\xFF")) {
    // Only as much as is present gets checked here, so the beginning of a JPEG file is enough to
    // read its info.
    if (!jpeg_structure_ok(bytes, size, false)) return fail(error, "JPEG markers are damaged");
    return stb_info(bytes, size, D3DXIFF_JPG, D3DFMT_L8, D3DFMT_X8R8G8B8, info, error,
                    "JPEG header is damaged");
  }
  if (starts_with(bytes, size, "BM")) return bmp_info(bytes, size, info, error);
  if (starts_with(bytes, size, "GIF87a") || starts_with(bytes, size, "GIF89a")) {
    return stb_info(bytes, size, D3DXIFF_GIF, D3DFMT_P8, D3DFMT_P8, info, error, "GIF header is damaged");
  }
  if (starts_with(bytes, size, "P5") || starts_with(bytes, size, "P6")) {
    if (!pnm_header_ok(bytes, size)) return fail(error, "PPM header is damaged or its samples are not 8-bit");
    return stb_info(bytes, size, D3DXIFF_PPM, D3DFMT_L8, D3DFMT_X8R8G8B8, info, error,
                    "PPM header is damaged");
  }
  if (starts_with(bytes, size, "#?RADIANCE\n") || starts_with(bytes, size, "#?RGBE\n")) {
    return stb_info(bytes, size, D3DXIFF_HDR, D3DFMT_A32B32G32R32F, D3DFMT_A32B32G32R32F, info, error,
                    "HDR header is damaged");
  }
  if (looks_like_tga(bytes, size)) return tga_info(bytes, size, info, error);
  return fail(error, "image data is of an unknown format");
}

bool DecodeImage(const void* data, size_t size, decoded_image_t* image, const char** error) {
  D3DXIMAGE_INFO info;
  if (!ReadImageInfo(data, size, &info, error)) return false;
  // Reached only once the header is accepted, so a refused header leaves the image as it was. A
  // failure further down leaves it without surfaces, and surface() then gives null.
  image->pixels_.reset();
  image->surfaces_.clear();
  image->face_mask = 1;
  if (info.ImageFileFormat == D3DXIFF_DDS) {
    dds_image_t dds;
    if (!ReadDds(data, size, &dds, error)) return false;
    image->info = info;
    image->face_mask = dds.info.face_mask;
    // `dds` ends with this block, so the palette is copied and the boxes below point at the
    // image's own copy.
    if (dds.has_palette) std::memcpy(image->palette_, dds.palette, sizeof(image->palette_));
    // Six faces are laid out even for a flat texture, so that surface() can use one index rule.
    // Slots that no DDS surface fills keep the default box.
    image->surfaces_.assign(static_cast<size_t>(6) * info.MipLevels, pixel_box_t{});
    for (const dds_surface_t& s : dds.surfaces) {
      pixel_box_t& box = image->surfaces_[static_cast<size_t>(s.face) * info.MipLevels + s.level];
      box = {dds.info.format, s.width, s.height,
             s.pitch,         s.bits,  dds.has_palette ? image->palette_ : nullptr};
    }
    return true;
  }
  if (size > static_cast<size_t>(INT_MAX)) return fail(error, "image data is too large");
  if (const char* problem = structure_problem(static_cast<const uint8_t*>(data), size, info)) {
    return fail(error, problem);
  }
  int width = 0, height = 0, components = 0;
  const auto* bytes = static_cast<const stbi_uc*>(data);
  void* pixels;
  D3DFORMAT decoded_format;
  size_t pixel_bytes;
  if (info.ImageFileFormat == D3DXIFF_HDR) {
    // The 4 asks for RGBA whatever the file holds, while `components` receives the file's own
    // count. Each pixel is then four floats, 16 bytes.
    pixels = stbi_loadf_from_memory(bytes, static_cast<int>(size), &width, &height, &components, 4);
    decoded_format = D3DFMT_A32B32G32R32F;
    pixel_bytes = 16;
  } else {
    pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &components, 4);
    // stb_image returns bytes in the order R, G, B, A, which as a little-endian number is
    // A8B8G8R8. The surface has this format, while `info` goes on naming the file's own.
    decoded_format = D3DFMT_A8B8G8R8;
    pixel_bytes = 4;
  }
  if (!pixels) return fail(error, stbi_failure_reason() ? stbi_failure_reason() : "image data is damaged");
  // Ownership passes to the image at once, so the pixels are released on the failure path below
  // too.
  image->pixels_.reset(pixels);
  // The surface takes its size and pitch from `info`; a disagreement would make readers step
  // through the pixels wrongly.
  if (static_cast<uint32_t>(width) != info.Width || static_cast<uint32_t>(height) != info.Height) {
    image->pixels_.reset();
    return fail(error, "image size differs from its header");
  }
  image->info = info;
  image->surfaces_.push_back({decoded_format, info.Width, info.Height, info.Width * pixel_bytes,
                              static_cast<const uint8_t*>(pixels), nullptr});
  return true;
}

bool EncodeImage(D3DXIMAGE_FILEFORMAT format, const uint32_t* argb, uint32_t width, uint32_t height,
                 bool alpha, std::vector<uint8_t>* out) {
  // Cleared first, so a refused size or an unsupported format leaves the output empty.
  out->clear();
  if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension) return false;
  const size_t count = static_cast<size_t>(width) * height;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  switch (format) {
    case D3DXIFF_BMP:
    // Both names share one encoder, so DIB output starts with the 14-byte file header as well.
    case D3DXIFF_DIB:
      encode_bmp(argb, width, height, alpha, out);
      return true;
    case D3DXIFF_PNG: {
      const int components = alpha ? 4 : 3;
      const std::vector<uint8_t> bytes = to_bytes(argb, count, components);
      return stbi_write_png_to_func(append_bytes, out, w, h, components, bytes.data(), w * components) != 0;
    }
    case D3DXIFF_JPG: {
      const std::vector<uint8_t> bytes = to_bytes(argb, count, 3);
      // Quality 90 on a scale up to 100. JPEG has no alpha, so `alpha` has no effect here, as with
      // PPM, HDR and PFM.
      return stbi_write_jpg_to_func(append_bytes, out, w, h, 3, bytes.data(), 90) != 0;
    }
    case D3DXIFF_TGA: {
      const int components = alpha ? 4 : 3;
      const std::vector<uint8_t> bytes = to_bytes(argb, count, components);
      return stbi_write_tga_to_func(append_bytes, out, w, h, components, bytes.data()) != 0;
    }
    case D3DXIFF_PPM: {
      char header[48];
      std::snprintf(header, sizeof(header), "P6\n%u %u\n255\n", width, height);
      append_text(out, header);
      const std::vector<uint8_t> bytes = to_bytes(argb, count, 3);
      out->insert(out->end(), bytes.begin(), bytes.end());
      return true;
    }
    case D3DXIFF_HDR: {
      const std::vector<float> floats = to_floats(argb, count);
      return stbi_write_hdr_to_func(append_bytes, out, w, h, 3, floats.data()) != 0;
    }
    case D3DXIFF_PFM: {
      char header[48];
      // The negative scale says that the floats are little-endian. They are copied from memory as
      // they are, which relies on the machine having that order too.
      std::snprintf(header, sizeof(header), "PF\n%u %u\n-1.000000\n", width, height);
      append_text(out, header);
      const std::vector<float> floats = to_floats(argb, count);
      // Rows from the bottom up, little-endian floats.
      for (uint32_t y = height; y-- > 0;) {
        const auto* row =
            reinterpret_cast<const uint8_t*>(floats.data() + static_cast<size_t>(y) * width * 3);
        // Three floats of 4 bytes make 12 bytes per pixel, with no padding between rows.
        out->insert(out->end(), row, row + static_cast<size_t>(width) * 12);
      }
      return true;
    }
    default:
      return false;
  }
}

// Unlike EncodeImage with BMP, the file states its alpha mask in the header, so readers can tell
// that the fourth byte is alpha.
bool EncodeAlphaBitmap(const uint32_t* argb, uint32_t width, uint32_t height, std::vector<uint8_t>* out) {
  out->clear();
  if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension) return false;
  encode_alpha_bmp(argb, width, height, out);
  return true;
}

}  // namespace platform::d3dx9
