// The image loading entry: the header query, then the full decode, then the
// pixels converted and scaled as a texture load does. Damaged pictures of
// every format must fail cleanly. Whatever decodes also goes through the
// decoded-image cache's BMP form and must come back pixel for pixel. A PNG
// whose reported format has no alpha must decode opaque: the texture loaders
// make textures in that format, and alpha it cannot hold would be lost.
#include <cstdint>
#include <vector>

#include "platform/d3dx9/backend/image_codec.h"
#include "platform/d3dx9/backend/pixel_copy.h"
#include "platform/d3dx9/backend/pixel_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  using namespace platform::d3dx9;
  D3DXIMAGE_INFO info;
  const char* error = nullptr;
  if (!ReadImageInfo(bytes.data(), bytes.size(), &info, &error)) return 0;
  // Huge pictures are valid but only slow the search down.
  if (static_cast<uint64_t>(info.Width) * info.Height > (1u << 20)) return 0;
  decoded_image_t image;
  if (!DecodeImage(bytes.data(), bytes.size(), &image, &error)) return 0;
  const pixel_box_t* box = image.surface(image.first_face(), 0);
  if (!box) __builtin_trap();  // a decoded image always has its first surface
  // Half size into a 16-bit format, as a reduced texture is loaded.
  const uint32_t w = box->width > 1 ? box->width / 2 : 1, h = box->height > 1 ? box->height / 2 : 1;
  std::vector<uint8_t> target(static_cast<size_t>(w) * h * 2);
  const mutable_box_t dst = {D3DFMT_A4R4G4B4, w, h, static_cast<size_t>(w) * 2, target.data()};
  const RECT whole = {0, 0, static_cast<LONG>(box->width), static_cast<LONG>(box->height)};
  CopyPixels(*box, whole, dst, RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)}, 3 /* linear */, 0);
  std::vector<uint32_t> argb;
  if (ReadArgb(*box, whole, &argb)) {
    const pixel_format_t* reported = FindPixelFormat(info.Format);
    if (info.ImageFileFormat == D3DXIFF_PNG && reported && (!reported->alpha || info.Format == D3DFMT_P8)) {
      for (uint32_t pixel : argb)
        if (pixel >> 24 != 0xFF) __builtin_trap();
    }
    std::vector<uint8_t> bmp;
    if (!EncodeAlphaBitmap(argb.data(), box->width, box->height, &bmp)) __builtin_trap();
    decoded_image_t again;
    if (!DecodeImage(bmp.data(), bmp.size(), &again, &error) || again.info.Format != D3DFMT_A8R8G8B8)
      __builtin_trap();
    std::vector<uint32_t> back;
    if (!ReadArgb(*again.surface(0, 0), whole, &back) || back != argb) __builtin_trap();
  }
  return 0;
}
