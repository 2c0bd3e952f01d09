// Damaged DDS files (wrong sizes, cut short, unknown formats) must fail
// cleanly; every surface the reader accepts must lie within the data, which
// decoding each one to ARGB proves under the address sanitizer.
#include "platform/d3dx9/backend/dds_reader.h"

#include <cstdint>
#include <vector>

#include "platform/d3dx9/backend/image_codec.h"
#include "platform/d3dx9/backend/pixel_copy.h"
#include "platform/d3dx9/backend/pixel_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  using namespace platform::d3dx9;
  dds_info_t info;
  const char* error = nullptr;
  if (!ReadDdsHeader(bytes.data(), bytes.size(), &info, &error)) return 0;
  dds_image_t image;
  if (!ReadDds(bytes.data(), bytes.size(), &image, &error)) return 0;
  std::vector<uint32_t> argb;
  for (const dds_surface_t& s : image.surfaces) {
    if (static_cast<uint64_t>(s.width) * s.height > (1u << 20)) continue;  // keep runs fast
    const pixel_box_t box = {info.format, s.width, s.height,
                             s.pitch,     s.bits,  image.has_palette ? image.palette : nullptr};
    ReadArgb(box, RECT{0, 0, static_cast<LONG>(s.width), static_cast<LONG>(s.height)}, &argb);
  }
  return 0;
}
