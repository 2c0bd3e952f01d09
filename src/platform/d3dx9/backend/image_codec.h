// Image files in memory: what they hold (size, pixel format, kind), their
// pixels decoded (stb_image for the picture formats, our own reader for DDS),
// and pictures encoded from 32-bit ARGB pixels (stb_image_write and small
// writers of our own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx9/d3dx9tex.h"

namespace platform::d3dx9 {

// Rows of pixels of one format: `height` rows (rows of 4×4 blocks when
// compressed) of `pitch` bytes.
struct pixel_box_t {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t pitch = 0;
  const uint8_t* bits = nullptr;
  const PALETTEENTRY* palette = nullptr;
};

// The pixels of an image file. DDS surfaces point into the file's bytes,
// which must outlive the image; other formats own their decoded pixels
// (A8B8G8R8, or A32B32G32R32F for HDR pictures).
class decoded_image_t {
 public:
  D3DXIMAGE_INFO info = {};
  // Cube faces stored (bit f for face f); 1 for 2-D images.
  uint32_t face_mask = 1;

  // Null when the face is not stored or the level does not exist.
  const pixel_box_t* surface(uint32_t face, uint32_t level) const;
  // The first face stored.
  uint32_t first_face() const;

 private:
  friend bool DecodeImage(const void* data, size_t size, decoded_image_t* image, const char** error);
  struct pixels_deleter_t {
    void operator()(void* pixels) const;
  };
  std::unique_ptr<void, pixels_deleter_t> pixels_;
  PALETTEENTRY palette_[256] = {};
  std::vector<pixel_box_t> surfaces_;  // face × levels + level; absent faces have no bits
};

// The header alone. False, with a reason for the log, for data that is no
// image of a known format or whose header is damaged.
bool ReadImageInfo(const void* data, size_t size, D3DXIMAGE_INFO* info, const char** error);

// Header and pixels; false, with a reason, for damaged or truncated data.
bool DecodeImage(const void* data, size_t size, decoded_image_t* image, const char** error);

// A picture file of `width` × `height` ARGB pixels (rows of `width` pixels).
// `alpha` keeps the alpha channel where the file format can hold it. DDS is
// not written here. False for a format that cannot be written.
bool EncodeImage(D3DXIMAGE_FILEFORMAT format, const uint32_t* argb, uint32_t width, uint32_t height,
                 bool alpha, std::vector<uint8_t>* out);

// A 32-bit BMP file of BGRA pixels whose header (BITMAPV5HEADER, bit fields)
// carries the alpha mask, so readers take it as A8R8G8B8 and keep every alpha
// value, fully transparent pictures included. False for sizes out of range.
bool EncodeAlphaBitmap(const uint32_t* argb, uint32_t width, uint32_t height, std::vector<uint8_t>* out);

}  // namespace platform::d3dx9
