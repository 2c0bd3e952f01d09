// Reading back what a device drew: the pixels of a render target or of the
// back buffer, copied through a system-memory surface, row by row.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace test_support {

// The 32-bit pixels of `source` as stored, row by row; `width_out` gets its
// width. Empty (and a test failure) when the copy cannot be made.
inline std::vector<D3DCOLOR> ReadSurfacePixels(IDirect3DDevice9* device, IDirect3DSurface9* source,
                                               UINT* width_out = nullptr) {
  D3DSURFACE_DESC desc{};
  source->GetDesc(&desc);
  if (width_out) *width_out = desc.Width;
  IDirect3DSurface9* copy = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                &copy, nullptr),
            D3D_OK);
  if (!copy) return {};
  std::vector<D3DCOLOR> pixels;
  D3DLOCKED_RECT locked{};
  if (device->GetRenderTargetData(source, copy) == D3D_OK &&
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    pixels.resize(size_t{desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* row =
          reinterpret_cast<const D3DCOLOR*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < desc.Width; ++x) pixels[size_t{y} * desc.Width + x] = row[x];
    }
    copy->UnlockRect();
  } else {
    ADD_FAILURE() << "the render target cannot be read back";
  }
  copy->Release();
  return pixels;
}

// The back buffer's pixels.
inline std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device, UINT* width_out = nullptr) {
  IDirect3DSurface9* back = nullptr;
  EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  if (!back) return {};
  std::vector<D3DCOLOR> pixels = ReadSurfacePixels(device, back, width_out);
  back->Release();
  return pixels;
}

// One back-buffer pixel without its alpha.
inline D3DCOLOR BackBufferRgb(IDirect3DDevice9* device, int x, int y) {
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = ReadBackBuffer(device, &width);
  const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
  return at < pixels.size() ? pixels[at] & 0x00FFFFFFu : 0;
}

}  // namespace test_support
