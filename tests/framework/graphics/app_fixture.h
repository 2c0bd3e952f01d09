// The application object on the recording backend or on an offscreen GL
// window, a log capture, and small image files made in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../../platform/gl_driver_pin.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/base/debug_output.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "support/back_buffer.h"
#include "support/log_lines.h"
#include "support/scoped_home.h"

namespace d3dapp_test {

using test_support::log_lines_t;

// A 32-bit top-down BMP file of `pixels` (ARGB, row by row).
inline std::string bmp32(int width, int height, const std::vector<uint32_t>& pixels) {
  std::string out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const uint32_t data_size = static_cast<uint32_t>(width * height * 4);
  out += "BM";
  put(14 + 40 + data_size, 4);
  put(0, 4);
  put(14 + 40, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(-height), 4);
  put(1, 2);
  put(32, 2);
  put(0, 4);
  put(data_size, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (uint32_t p : pixels) put(p, 4);
  return out;
}

inline std::vector<uint32_t> solid(int width, int height, uint32_t color) {
  return std::vector<uint32_t>(static_cast<size_t>(width) * height, color);
}

// The application object with a device made by D3DApp::SetDevice.
class app_fixture_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
  }

  // A device with a back buffer of width x height, on GL when `gl`.
  void open(UINT width, UINT height, bool gl = false) {
    platform::d3d9::set_hal_backend(gl ? platform::d3d9::backend_t::gl
                                       : platform::d3d9::backend_t::recording);
    if (gl) {
      window_.reset(platform::win32::CreateGLWindow("graphics test", static_cast<int>(width),
                                                    static_cast<int>(height)));
      ASSERT_NE(window_.get(), nullptr);
    }
    ASSERT_TRUE(CreateD3DApplication());
    g_D3DApp->main_window = window_.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = width;
    PresentParameters.BackBufferHeight = height;
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL), D3D_OK);
    device_ = g_D3DApp->device;
  }

  void TearDown() override {
    DestroyD3DApplication();
    EXPECT_TRUE(D3DTextureList().empty());
    EXPECT_TRUE(D3DPlaneList().empty());
    window_.reset();
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::gl);
    PresentParameters = DefaultPresentParameters();
  }

  // Writes `bytes` to a file in the temporary home and returns its path.
  std::string write_file(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = home_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // The pixels of the back buffer, row by row.
  std::vector<D3DCOLOR> back_buffer_pixels(UINT* width_out = nullptr) {
    return test_support::ReadBackBuffer(device_, width_out);
  }
  std::vector<D3DCOLOR> surface_pixels(IDirect3DSurface9* source, UINT* width_out = nullptr) {
    return test_support::ReadSurfacePixels(device_, source, width_out);
  }

  // Screen-space drawing with no depth test, lighting or culling.
  void screen_space_states() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }

  scoped_home_t home_;
  log_lines_t log_;
  platform::win32::unique_window_t window_;
  IDirect3DDevice9* device_ = nullptr;
};

// RGB within 2 per channel.
inline ::testing::AssertionResult near_rgb(D3DCOLOR actual, D3DCOLOR expected) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF),
              e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > 2)
      return ::testing::AssertionFailure()
             << std::hex << "colour 0x" << actual << ", expected 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace d3dapp_test
