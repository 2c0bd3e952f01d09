/*
 * Builds the records that drawing code falls back on, and converts a camera between an eye and
 * target pair and its yaw, pitch and distance form. Some records are function statics made at the
 * first call; the rest are built at program start. The records are shared and writable, so a
 * change through one holder is seen by all its users.
 */
#include "core/graphic/defaults.h"

#include <cmath>

#include "framework/graphics/d3d_application.h"
#include "plib/no_deleter.h"
#include "plib/registry.h"

namespace plovik::graphic {

namespace {

// Only for records that outlive every copy of the pointer, such as the function statics below.
template <class T>
std::shared_ptr<T> unowned(T* record) {
  return std::shared_ptr<T>(record, smart_ptr::no_deleter_t{});
}

// The light's colours stay zero, so it adds nothing until they are set.
D3DLIGHT9 make_default_light() {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  D3DXVECTOR3 direction(0.0f, 1.0f, 0.0f);
  D3DXVec3Normalize(&direction, &direction);
  light.Direction = direction;
  return light;
}

D3DMATERIAL9 make_default_material() {
  D3DMATERIAL9 material{};
  material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  return material;
}

D3DXMATRIXA16 make_default_view() {
  const D3DXVECTOR3 eye(0.0f, 100.0f, -100.0f), target(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIXA16 view;
  D3DXMatrixLookAtLH(&view, &eye, &target, &up);
  return view;
}

constexpr _FLDPERS kDefaultPerspective = {0.7853982f, 1.0f, 1.0f, 2000.0f};

}  // namespace

// Eye (0, 100, -100) and target (0, 0, 0) give distance 141.42, yaw 0 and pitch 0.7854, a camera
// looking 45 degrees down.
raw_camera_t make_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
  raw_camera_t camera{};
  camera.x = target.x;
  camera.y = target.y;
  camera.z = target.z;
  const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
  camera.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  camera.yaw = std::atan2(dx, dz);
  // An eye on its target has no direction; the test avoids 0 / 0 and picks π/2, straight down.
  camera.pitch = camera.distance != 0.0f ? std::asin(-dy / camera.distance) : 1.5707964f;
  return camera;
}

D3DXVECTOR3 camera_eye(const raw_camera_t& camera) {
  // (0, 0, -d) turned by pitch about x, then by yaw about y.
  const float y = camera.distance * std::sin(camera.pitch);
  const float z = -camera.distance * std::cos(camera.pitch);
  // For distance 141.42, pitch 0.7854 and yaw 0, y is 100 and z is -100, which brings back the eye
  // given to make_camera.
  const float rx = z * std::sin(camera.yaw);
  const float rz = z * std::cos(camera.yaw);
  return D3DXVECTOR3(camera.x + rx, camera.y + y, camera.z + rz);
}

D3DXMATRIXA16 perspective_matrix(const _FLDPERS& p) {
  D3DXMATRIXA16 m;
  D3DXMatrixPerspectiveFovLH(&m, p.fov, p.aspect, p.near_plane, p.far_plane);
  // Copied first because the loop divides _34 too; reading it there would leave the last row
  // divided by 1.
  const float w = m._34;
  if (w != 0.0f && w != 1.0f)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] /= w;
  return m;
}

// translation_matrix hands out this same object, so a write through it would alter the transform
// of every unmoved group.
const std::shared_ptr<D3DXMATRIXA16>& identity_matrix() {
  static D3DXMATRIXA16 matrix = [] {
    D3DXMATRIXA16 m;
    D3DXMatrixIdentity(&m);
    return m;
  }();
  static const std::shared_ptr<D3DXMATRIXA16> holder = unowned(&matrix);
  return holder;
}

const std::shared_ptr<D3DVIEWPORT9>& default_viewport() {
  static D3DVIEWPORT9 viewport = [] {
    D3DVIEWPORT9 v{0, 0, 0, 0, 0.0f, 1.0f};
    if (g_D3DApp) {
      v.Width = g_D3DApp->presentation.BackBufferWidth;
      v.Height = g_D3DApp->presentation.BackBufferHeight;
    } else {
      v.Width = ReadMainSetting("ScreenWidth", 1280);
      v.Height = ReadMainSetting("ScreenHeight", 720);
    }
    return v;
  }();
  static const std::shared_ptr<D3DVIEWPORT9> holder = unowned(&viewport);
  return holder;
}

const std::shared_ptr<raw_camera_t>& null_camera() {
  static raw_camera_t camera{};
  static const std::shared_ptr<raw_camera_t> holder = unowned(&camera);
  return holder;
}

const std::shared_ptr<_FLDPERS>& null_perspective() {
  static _FLDPERS perspective{};
  static const std::shared_ptr<_FLDPERS> holder = unowned(&perspective);
  return holder;
}

// Shares the function's record, so both ways of reaching the identity give one object.
const std::shared_ptr<D3DXMATRIXA16> identity_matrix_global = identity_matrix();
const std::shared_ptr<D3DLIGHT9> default_light = std::make_shared<D3DLIGHT9>(make_default_light());
const std::shared_ptr<D3DMATERIAL9> default_material =
    std::make_shared<D3DMATERIAL9>(make_default_material());
const std::shared_ptr<raw_camera_t> default_camera = std::make_shared<raw_camera_t>(
    make_camera(D3DXVECTOR3(0.0f, 100.0f, -100.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
const std::shared_ptr<_FLDPERS> default_perspective = std::make_shared<_FLDPERS>(kDefaultPerspective);
// Uses the same eye and target as default_camera, written out separately; change both together.
const std::shared_ptr<D3DXMATRIXA16> default_view_matrix =
    std::make_shared<D3DXMATRIXA16>(make_default_view());
// Built from the constant, so later writes to default_perspective do not reach it.
const std::shared_ptr<D3DXMATRIXA16> default_projection_matrix =
    std::make_shared<D3DXMATRIXA16>(perspective_matrix(kDefaultPerspective));

}  // namespace plovik::graphic
