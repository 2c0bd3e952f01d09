// The 16-bit pixels of a radar texture on a test device, row by row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/d3d_texture.h"

namespace radar_pixels {

// Empty (and a test failure) when the texture is missing or cannot be read;
// `width_out` gets the texture's width.
inline std::vector<uint16_t> read_radar_pixels(IDirect3DDevice9* device, D3DTexture* texture,
                                               int* width_out) {
  std::vector<uint16_t> out;
  IDirect3DSurface9* level = nullptr;
  if (!texture || texture->texture2d()->GetSurfaceLevel(0, &level) != D3D_OK) {
    ADD_FAILURE() << "no texture";
    return out;
  }
  D3DSURFACE_DESC desc{};
  level->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
  IDirect3DSurface9* copy = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                &copy, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  if (copy && device->GetRenderTargetData(level, copy) == D3D_OK &&
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    *width_out = static_cast<int>(desc.Width);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        out.push_back(reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                        y * locked.Pitch)[x]);
    copy->UnlockRect();
  } else {
    ADD_FAILURE() << "the texture cannot be read back";
  }
  if (copy) copy->Release();
  level->Release();
  return out;
}

}  // namespace radar_pixels
