// Picture files for the tests of the game's libraries, through the graphics
// layer's own codec, which only the layer's tests reach directly: PNG files
// made from ARGB pixels, and a file's pixels read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9types.h"

namespace test_support {

// A PNG file of `width` × `height` ARGB pixels (rows of `width`), alpha kept.
bool encode_png(const uint32_t* argb, uint32_t width, uint32_t height, std::vector<uint8_t>* out);

// The first picture of a file as the codec decodes it: `height` rows of
// `pitch` bytes in `format` (A8B8G8R8, bytes R, G, B, A, for PNG, JPEG and
// BMP files).
struct decoded_picture_t {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t pitch = 0;
  std::vector<uint8_t> bits;
};

// False, with the codec's reason, for data that is no picture or is damaged.
bool decode_picture(const void* data, size_t size, decoded_picture_t* out, std::string* error);

// `height` rows of `pitch` bytes in `format` as rows of ARGB pixels; false
// for a format the codec cannot read.
bool argb_pixels(D3DFORMAT format, uint32_t width, uint32_t height, size_t pitch, const void* bits,
                 std::vector<uint32_t>* out);

}  // namespace test_support
