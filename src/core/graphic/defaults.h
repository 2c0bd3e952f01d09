// Shared default records of the drawing code: identity matrix, light,
// material, camera, perspective, view and projection matrices, viewport, and
// the all-zero "not set" camera and perspective.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

// A perspective: vertical field of view (radians), aspect ratio, near and far
// planes.
struct _FLDPERS {
  float fov;
  float aspect;
  float near_plane;
  float far_plane;
};

namespace plovik::graphic {

// A camera as a target point and the eye's direction and distance from it.
// The eye is the target plus (0, 0, -distance) turned by pitch about x, then
// by yaw about y.
struct raw_camera_t {
  float x, y, z;
  float yaw;    // radians about the vertical axis, 0 looking along +z
  float pitch;  // radians, positive looking down
  float distance;
};

raw_camera_t make_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
// The eye position of a camera.
D3DXVECTOR3 camera_eye(const raw_camera_t& camera);

// Built on first use; static records handed out without ownership.
const std::shared_ptr<D3DXMATRIXA16>& identity_matrix();
// The back-buffer size of the application at first use (the "ScreenWidth" and
// "ScreenHeight" settings without one); not rebuilt afterwards.
const std::shared_ptr<D3DVIEWPORT9>& default_viewport();
const std::shared_ptr<raw_camera_t>& null_camera();
const std::shared_ptr<_FLDPERS>& null_perspective();

// Built before the program starts.
extern const std::shared_ptr<D3DXMATRIXA16> identity_matrix_global;
extern const std::shared_ptr<D3DLIGHT9> default_light;
extern const std::shared_ptr<D3DMATERIAL9> default_material;
extern const std::shared_ptr<raw_camera_t> default_camera;
extern const std::shared_ptr<_FLDPERS> default_perspective;
extern const std::shared_ptr<D3DXMATRIXA16> default_view_matrix;
extern const std::shared_ptr<D3DXMATRIXA16> default_projection_matrix;

// D3DXMatrixPerspectiveFovLH normalised for w-based depth: every element is
// divided by _34 when that is neither 0 nor 1.
D3DXMATRIXA16 perspective_matrix(const _FLDPERS& perspective);

}  // namespace plovik::graphic
