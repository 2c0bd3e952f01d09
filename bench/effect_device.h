// The recording device of the effect benchmarks (1280 x 720) with a camera
// 30 units back and 5 up, looking at the origin; made once per run.
#pragma once

#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"

namespace bench_support {

inline bool open_effect_device() {
  static const bool opened = [] {
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    if (g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING) != D3D_OK) return false;
    D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
    D3D_SetLookAt(D3DXVECTOR3(0, 5, -30), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(D3DX_PI / 4, 1280.0f / 720.0f, 1.0f, 500.0f);
    D3D_UpdateViewMatrices();
    return true;
  }();
  return opened;
}

}  // namespace bench_support
