// The device the fuzz targets that draw run on: the application on the
// recording backend with a small back buffer, opened once per process.
#pragma once

#include <cstdlib>

#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"

namespace fuzz_support {

// Whether the device is open (made on the first call).
inline bool open_recording_device() {
  static const bool opened = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 64;
    PresentParameters.BackBufferHeight = 64;
    return SUCCEEDED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL));
  }();
  return opened;
}

}  // namespace fuzz_support
