/*
 * Carries pictures between plain buffers and the graphics layer's codec. A decoded picture keeps
 * its own format and pitch, which argb_pixels needs to turn its bytes into ARGB.
 */
#include "support/backend/picture_files.h"

#include "platform/d3dx9/backend/image_codec.h"
#include "platform/d3dx9/backend/pixel_copy.h"

namespace test_support {

bool encode_png(const uint32_t* argb, uint32_t width, uint32_t height, std::vector<uint8_t>* out) {
  return platform::d3dx9::EncodeImage(D3DXIFF_PNG, argb, width, height, true, out);
}

bool decode_picture(const void* data, size_t size, decoded_picture_t* out, std::string* error) {
  platform::d3dx9::decoded_image_t image;
  const char* reason = nullptr;
  if (!platform::d3dx9::DecodeImage(data, size, &image, &reason)) {
    if (error) *error = reason ? reason : "";
    return false;
  }
  const platform::d3dx9::pixel_box_t* box = image.surface(image.first_face(), 0);
  // Decoding can succeed and still give no surface to read; `out` is untouched here too.
  if (box == nullptr || box->bits == nullptr) {
    if (error) *error = "no picture";
    return false;
  }
  out->format = box->format;
  out->width = box->width;
  out->height = box->height;
  out->pitch = box->pitch;
  // Whole rows go over, any padding up to the pitch included, so the bytes outlive `image`.
  out->bits.assign(box->bits, box->bits + box->pitch * box->height);
  return true;
}

bool argb_pixels(D3DFORMAT format, uint32_t width, uint32_t height, size_t pitch, const void* bits,
                 std::vector<uint32_t>* out) {
  // The box only points at the caller's bits, which must stay alive through the call.
  const platform::d3dx9::pixel_box_t box = {format, width, height, pitch, static_cast<const uint8_t*>(bits),
                                            nullptr};
  return platform::d3dx9::ReadArgb(box, RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}, out);
}

}  // namespace test_support
