// Puts a camera into the program-wide camera snapshot for tests that project
// world points: at `eye` looking at `at` over a 1280 x 720 viewport.
#pragma once

#include "core/view/camera_snapshot.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"

namespace test_support {

inline void place_snapshot_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
  plovik::graphic::camera_snapshot_t& camera = plovik::graphic::camera_snapshot;
  camera.eye = eye;
  camera.look_at = at;
  plovik::graphic::device_snapshot_t& device = camera.device;
  device.viewport = D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMatrixLookAtLH(&device.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&device.projection, 0.8f, 1280.0f / 720.0f, 1.0f, 1000.0f);
  D3DXMatrixIdentity(&device.world);
  D3DXMatrixMultiply(&device.combined, &device.view, &device.projection);
}

}  // namespace test_support
