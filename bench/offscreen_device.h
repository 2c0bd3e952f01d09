// An offscreen GL device of 64 x 64 pixels for benchmarks that need one
// (textures, models), made once per run.
#pragma once

#include <cstdlib>

#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"

namespace bench_support {

inline bool open_gl_device() {
  static platform::win32::unique_window_t window;
  static const bool opened = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::gl);
    window.reset(platform::win32::CreateGLWindow("bench", 64, 64));
    if (!window || !CreateD3DApplication()) return false;
    g_D3DApp->main_window = window.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 64;
    PresentParameters.BackBufferHeight = 64;
    return SUCCEEDED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL));
  }();
  return opened;
}

}  // namespace bench_support
