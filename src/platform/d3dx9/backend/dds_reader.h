// DirectDraw Surface files: the header, the pixel format it names and the
// surfaces that follow it (mip levels, cube faces), read from bytes in memory
// without copying; and the header written for saved surfaces and textures.
// Volume textures and the extended header of later API versions are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/win_palette.h"
#include "platform/d3d9/d3d9types.h"

namespace platform::d3dx9 {

// The largest width or height accepted, as the device allows.
constexpr uint32_t kMaxImageDimension = 16384;

struct dds_info_t {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mip_levels = 1;
  bool cube = false;
  // Bit f set when cube face f (D3DCUBEMAP_FACES order) is stored; 1 for a 2-D texture.
  uint32_t face_mask = 1;
};

struct dds_surface_t {
  uint32_t face = 0;
  uint32_t level = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t pitch = 0;  // bytes per row (per row of blocks when compressed)
  const uint8_t* bits = nullptr;
};

struct dds_image_t {
  dds_info_t info;
  bool has_palette = false;
  PALETTEENTRY palette[256] = {};
  // Every stored surface, face by face, each face's levels from the largest.
  std::vector<dds_surface_t> surfaces;

  // Null when the face is not stored or the level does not exist.
  const dds_surface_t* find(uint32_t face, uint32_t level) const;
};

bool IsDds(const void* data, size_t size);

// The header alone: enough for the image information, so a file's first
// bytes suffice. On failure returns false with a reason for the log.
bool ReadDdsHeader(const void* data, size_t size, dds_info_t* info, const char** error);

// Header and surfaces; fails (with a reason) when the data ends before the
// last surface, the sizes are impossible or the format unknown.
bool ReadDds(const void* data, size_t size, dds_image_t* image, const char** error);

// The magic and header of a file holding `levels` levels of `format` at the
// given size (six faces when `cube`); the caller appends the surfaces. False
// for a format a DDS header cannot name.
bool WriteDdsHeader(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels, bool cube,
                    std::vector<uint8_t>* out);

}  // namespace platform::d3dx9
