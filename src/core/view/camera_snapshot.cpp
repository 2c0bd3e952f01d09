/*
 * Reads the viewport and transforms from the device, then compares viewport and view matrix with
 * the stored ones. On a difference it advances the change count, copies the application's lens,
 * eye and look-at point, and derives distance, angles and directions from the vector between the
 * two points.
 */
#include "core/view/camera_snapshot.h"

#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"

namespace plovik::graphic {

camera_snapshot_t camera_snapshot;

namespace {

bool same_viewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
         a.MaxZ == b.MaxZ;
}

D3DXVECTOR3 normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out(0, 0, 0);
  D3DXVec3Normalize(&out, &v);
  return out;
}

}  // namespace

void capture_device_transform(device_snapshot_t& snapshot) {
  std::memset(&snapshot, 0, sizeof snapshot);
  D3DXMatrixIdentity(&snapshot.world);
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (device) {
    device->GetViewport(&snapshot.viewport);
    device->GetTransform(D3DTS_VIEW, &snapshot.view);
    device->GetTransform(D3DTS_PROJECTION, &snapshot.projection);
  }
  D3DXMatrixMultiply(&snapshot.combined, &snapshot.view, &snapshot.projection);
  // The world matrix is the identity set above, so the product stays view × projection.
  D3DXMatrixMultiply(&snapshot.combined, &snapshot.combined, &snapshot.world);
}

void refresh_camera_snapshot() {
  camera_snapshot_t& s = camera_snapshot;
  capture_device_transform(s.device);
  // The device part is already fresh here; after an early return only the remaining fields keep
  // their earlier values.
  if (same_viewport(s.device.viewport, s.viewport) && s.device.view == s.view) return;
  // A wrap to 0 is skipped, so the count goes from 0xFFFFFFFF to 1.
  if (++s.changes == 0) s.changes = 1;
  s.viewport = s.device.viewport;
  s.view = s.device.view;
  if (g_D3DApp) {
    s.fov = g_D3DApp->field_of_view;
    s.aspect = g_D3DApp->aspect_ratio;
    s.near_plane = g_D3DApp->near_plane;
    s.far_plane = g_D3DApp->far_plane;
    s.eye = g_D3DApp->eye;
    s.look_at = g_D3DApp->target;
  }
  const D3DXVECTOR3 d = s.look_at - s.eye;
  s.distance = D3DXVec3Length(&d);
  // Positive when looking down: d = (0, -10, 0) gives asin(1), a quarter turn. Eye and look-at in
  // one point take that same angle instead of dividing by 0.
  s.pitch = s.distance != 0.0f ? std::asin(-d.y / s.distance) : 1.5707964f;
  s.yaw = std::atan2(d.x, d.z);
  s.direction = normalised(d);
  s.horizontal_direction = normalised(D3DXVECTOR3(d.x, 0.0f, d.z));
}

}  // namespace plovik::graphic
