// A device on an offscreen window (or a recording device) and helpers that
// draw screen-space quads and read the back buffer back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "../gl_driver_pin.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "support/back_buffer.h"

namespace d3d9_test {

// A screen-space vertex: position, reciprocal w, colour, one texture coordinate.
struct tl_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTlFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad covering exactly the pixels [left, right) x [top, bottom), as the
// game's texture drawing places it (half a pixel up and left).
inline void quad(tl_vertex_t out[4], float left, float top, float right, float bottom, D3DCOLOR color,
                 float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
  out[0] = {left - 0.5f, top - 0.5f, 0.0f, 1.0f, color, u0, v0};
  out[1] = {right - 0.5f, top - 0.5f, 0.0f, 1.0f, color, u1, v0};
  out[2] = {left - 0.5f, bottom - 0.5f, 0.0f, 1.0f, color, u0, v1};
  out[3] = {right - 0.5f, bottom - 0.5f, 0.0f, 1.0f, color, u1, v1};
}

inline DWORD float_bits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline int channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Colours equal within `tolerance` per channel (alpha ignored when asked).
inline ::testing::AssertionResult near_color(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2,
                                             bool alpha = false) {
  for (int shift : {0, 8, 16, 24}) {
    if (shift == 24 && !alpha) continue;
    if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure()
             << std::hex << "colour 0x" << actual << ", expected 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

class device_fixture_t : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 64;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
  }

  // The recording backend when `recording`, else GL.
  void open(bool recording = false, D3DFORMAT depth = D3DFMT_D24S8) {
    if (!recording) {
      window_.reset(platform::win32::CreateGLWindow("d3d9 test", kWidth, kHeight));
      ASSERT_NE(window_.get(), nullptr);
    }
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    presentation_ = {};
    presentation_.BackBufferWidth = kWidth;
    presentation_.BackBufferHeight = kHeight;
    presentation_.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentation_.BackBufferCount = 1;
    presentation_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentation_.Windowed = TRUE;
    presentation_.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    presentation_.AutoDepthStencilFormat = depth;
    presentation_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d_->CreateDevice(0, recording ? D3DDEVTYPE_RECORDING : D3DDEVTYPE_HAL, window_.get(),
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &presentation_, &device_),
              D3D_OK);
  }

  void TearDown() override {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) d3d_->Release();
    window_.reset();
  }

  // Plain screen-space drawing: no lighting, no depth test, no culling.
  void screen_space_states() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetFVF(kTlFvf);
  }

  void draw_quad(float left, float top, float right, float bottom, D3DCOLOR color) {
    tl_vertex_t v[4];
    quad(v, left, top, right, bottom, color);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
  }

  // The pixels of a render target (the back buffer by default), row by row.
  std::vector<D3DCOLOR> read_pixels(IDirect3DSurface9* target = nullptr) {
    return target ? test_support::ReadSurfacePixels(device_, target, &read_width_)
                  : test_support::ReadBackBuffer(device_, &read_width_);
  }

  D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) const {
    return pixels[y * read_width_ + x];
  }

  // A managed A8R8G8B8 texture filled from `texels` (row by row).
  IDirect3DTexture9* make_texture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels,
                                  D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0) {
    return make_texture_of(D3DFMT_A8R8G8B8, width, height, texels, pool, usage);
  }

  // A managed A8 texture (a font page's format) filled from `alphas`.
  IDirect3DTexture9* make_a8_texture(UINT width, UINT height, const std::vector<uint8_t>& alphas) {
    return make_texture_of(D3DFMT_A8, width, height, alphas, D3DPOOL_MANAGED, 0);
  }

  // A texture of `format`, one `Texel` per texel, filled row by row.
  template <class Texel>
  IDirect3DTexture9* make_texture_of(D3DFORMAT format, UINT width, UINT height,
                                     const std::vector<Texel>& texels, D3DPOOL pool, DWORD usage) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, usage, format, pool, &texture, nullptr), D3D_OK);
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        reinterpret_cast<Texel*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            texels[y * width + x];
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
  }

  platform::win32::unique_window_t window_;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS presentation_{};
  UINT read_width_ = kWidth;
};

}  // namespace d3d9_test
