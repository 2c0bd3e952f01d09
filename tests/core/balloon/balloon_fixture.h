// Balloons on the recording device or an offscreen GL device, with a frame
// image placed in the texture cache under the path the balloons load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "core/balloon/balloon.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "platform/d3d9/device_extras.h"
#include "plib/resource_path.h"
#include "support/back_buffer.h"
#include "support/backend/picture_files.h"

namespace balloon_test {

// A colour per frame cell (column, row), all opaque and far apart.
inline uint32_t cell_color(int column, int row) {
  return 0xFF000000u | (static_cast<uint32_t>(column * 60 + 20) << 16) |
         (static_cast<uint32_t>(row * 60 + 20) << 8) | 0x80u;
}

class balloon_fixture_t : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { SetFolderTables(L"KestimarWorks\\ostrawen_9_trial"); }

  void TearDown() override {
    if (frame_) frame_->Release();
    frame_ = nullptr;
    SceneRect = RECT{0, 0, 1280, 720};
    graphics_test::app_fixture_t::TearDown();
  }

  // The "balloon" picture: `cell` x `cell` pixel cells of cell_color.
  void install_frame(int cell) {
    const int side = 4 * cell;
    std::vector<uint32_t> argb(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) argb[static_cast<size_t>(y) * side + x] = cell_color(x / cell, y / cell);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(argb.data(), static_cast<uint32_t>(side),
                                         static_cast<uint32_t>(side), &png));
    install_frame_png(png);
  }

  // `png` as the "balloon" picture.
  void install_frame_png(const std::vector<uint8_t>& png) {
    ASSERT_EQ(CreateD3DTextureFromMemory(png.data(), static_cast<UINT>(png.size()), &frame_, D3DFMT_A8R8G8B8),
              D3D_OK);
    ASSERT_EQ(ReplaceOwnedText(frame_->path, GetResourcePath(RESOURCE_FOLDER::PICTURE, "balloon")), S_OK);
  }

  // Screen-space draws: frame quads and glyph batches.
  size_t draw_count() {
    size_t draws = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == platform::d3d9::call_t::draw_primitive_up ||
          call.call == platform::d3d9::call_t::draw_indexed_primitive_up)
        ++draws;
    return draws;
  }

  DWORD render_state(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device_->GetRenderState(state, &value);
    return value;
  }
  DWORD sampler_state(D3DSAMPLERSTATETYPE state) {
    DWORD value = 0;
    device_->GetSamplerState(0, state, &value);
    return value;
  }

  // The back buffer's pixels (RGB only), row by row.
  std::vector<D3DCOLOR> back_buffer(UINT* width_out) {
    std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(device_, width_out);
    for (D3DCOLOR& c : pixels) c &= 0xFFFFFFu;
    return pixels;
  }

  D3DTexture* frame_ = nullptr;
};

}  // namespace balloon_test
