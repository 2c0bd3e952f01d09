// Effect pictures without files: a 4 x 4 opaque texture made in memory and
// entered in the framework's texture list under the path a load from the
// effect picture folder would give it, so that LoadEffectTexture finds it
// loaded. Needs the device and the folder tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "framework/graphics/d3d_texture.h"
#include "plib/resource_path.h"

namespace bench_support {

// A 4 x 4 opaque 32-bit BMP file.
inline std::string tiny_bmp() {
  std::string out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  out += "BM";
  put(14 + 40 + 64, 4);
  put(0, 4);
  put(14 + 40, 4);
  put(40, 4);
  put(4, 4);
  put(static_cast<uint32_t>(-4), 4);
  put(1, 2);
  put(32, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int i = 0; i < 16; ++i) put(0xFFFFFFFFu, 4);
  return out;
}

inline bool add_effect_picture(const char* name) {
  static const std::string bmp = tiny_bmp();
  D3DTexture* texture = nullptr;
  if (FAILED(CreateD3DTextureFromMemory(bmp.data(), static_cast<UINT>(bmp.size()), &texture, D3DFMT_UNKNOWN)))
    return false;
  const char* path = GetResourcePath(RESOURCE_FOLDER::EFFECT_PICTURE, name);
  texture->path = std::make_unique<char[]>(std::strlen(path) + 1);
  std::strcpy(texture->path.get(), path);
  return true;
}

}  // namespace bench_support
