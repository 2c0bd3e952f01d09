// The program-wide record of the camera as last drawn: the device's viewport
// and transforms, the application's perspective, eye and look-at point, and
// the viewing angles derived from them. Effects read it; its change count
// tells them when to recompute.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {

// The device's viewport and transforms, an identity world matrix and the
// product view × projection × world.
struct device_snapshot_t {
  D3DVIEWPORT9 viewport;
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX world;
  D3DXMATRIX combined;
};

struct camera_snapshot_t {
  uint32_t changes = 1;  // never 0 after the first change
  D3DVIEWPORT9 viewport;
  D3DXMATRIX view;
  device_snapshot_t device;
  float fov, aspect, near_plane, far_plane;
  D3DXVECTOR3 eye;
  D3DXVECTOR3 look_at;
  float distance, pitch, yaw;
  D3DXVECTOR3 direction;             // normalised
  D3DXVECTOR3 horizontal_direction;  // normalised with y = 0
};

extern camera_snapshot_t camera_snapshot;

// Reads the Direct3D application's device into `snapshot` (all zero matrices
// and viewport without a device).
void capture_device_transform(device_snapshot_t& snapshot);

// Takes a device snapshot; when the viewport or the view matrix changed,
// counts the change and stores the camera and its angles.
void refresh_camera_snapshot();

}  // namespace plovik::graphic
