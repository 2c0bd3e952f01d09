#include "core/view/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "plib/xorshift.h"

namespace plovik::core {

namespace {

constexpr double kReferenceStep = 1.0 / 60.0;
constexpr float kWideAspect = 1.7777778f;
constexpr float kTwoPi = 6.2831855f;

// The view's own random states, so shaking never moves the program's
// sequence. Each is seeded once, at first need.
Xorshift::xorshift_t<128>& private_state() {
  static Xorshift::xorshift_t<128> state = [] {
    const random_seed_t seed = make_random_seed();
    Xorshift::xorshift_t<128> s;
    s.x = seed.x;
    s.y = seed.y;
    s.z = seed.z;
    s.w = seed.w;
    return s;
  }();
  return state;
}

// Marsaglia's 32-bit xorshift (13, 17, 5) scaled into [0, 1).
double shake_draw() {
  static uint32_t s = [] {
    const uint32_t x = make_random_seed().x;
    return x ? x : 2463534242u;
  }();
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return static_cast<double>(s >> 1) / 2147483649.0;
}

bool all_zero(const graphic::raw_camera_t& c) {
  return c.x == 0 && c.y == 0 && c.z == 0 && c.yaw == 0 && c.pitch == 0 && c.distance == 0;
}

}  // namespace

has_3d_t::view_t::view_t()
    : target_perspective(graphic::null_perspective()),
      layer_perspective(std::make_shared<_FLDPERS>(_FLDPERS{1, 1, 1, 1})),
      target_camera(graphic::null_camera()),
      offset(graphic::null_camera()),
      layer_camera(std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{1, 1, 1, 1, 1, 1})) {}

void has_3d_t::view_t::reset_to_field() {
  current = field;
  // Narrower screens see as much of the field sideways as a 16:9 one. The
  // widening goes to the copy so that a second reset does not widen again.
  const float aspect = ScreenSettingsAspect();
  if (kWideAspect > aspect) current.perspective.fov *= kWideAspect / aspect;
  target_perspective = std::make_shared<_FLDPERS>(current.perspective);
  target_camera = std::make_shared<graphic::raw_camera_t>(current.camera);
  working = current.camera;
}

void has_3d_t::view_t::step(double seconds) {
  current.ApproachCamera(seconds, kReferenceStep, *target_camera);
  current.ApproachProjection(seconds, kReferenceStep, *target_perspective);
  if (shakes.empty()) return;
  float amplitude = 0.0f;
  for (auto it = shakes.begin(); it != shakes.end();) {
    it->elapsed += seconds;
    if (it->duration > it->elapsed) {
      it->current =
          it->start == 0.0f ? 0.0f : static_cast<float>(it->start * (1.0 - it->elapsed / it->duration));
      amplitude = std::max(amplitude, it->current);
      ++it;
    } else {
      it = shakes.erase(it);
    }
  }
  current.shake = amplitude;
}

void has_3d_t::view_t::apply() {
  if (has_offset() && all_zero(*offset)) offset = graphic::null_camera();
  working = current.camera;
  if (!has_offset()) {
    if (current.shake != 0.0f) {
      Xorshift::xorshift_t<128>& program = Xorshift::global();
      std::swap(program, private_state());
      current.ApplyView();
      std::swap(program, private_state());
    } else {
      current.ApplyView();
    }
  } else {
    const graphic::raw_camera_t& o = *offset;
    graphic::raw_camera_t c;
    c.x = working.x + o.x;
    c.y = working.y + o.y;
    c.z = working.z + o.z;
    c.yaw = std::fmod(working.yaw + o.yaw, kTwoPi);
    if (c.yaw < 0.0f) c.yaw += kTwoPi;
    c.pitch = std::clamp(working.pitch + o.pitch, -kMaxPitch, kMaxPitch);
    c.distance = std::max(working.distance + o.distance, kMinDistance);
    const D3DXVECTOR3 eye = graphic::camera_eye(c);
    D3DXVECTOR3 look_at = D3DXVECTOR3(c.x, c.y, c.z) + current.camera_offset;
    if (current.shake != 0.0f) {
      const float w = current.shake;
      look_at.x += w * static_cast<float>(2.0 * shake_draw() - 1.0);
      look_at.y += w * static_cast<float>(2.0 * shake_draw() - 1.0);
      look_at.z += w * static_cast<float>(2.0 * shake_draw() - 1.0);
    }
    D3D_SetLookAt(eye, look_at, D3DXVECTOR3(0, 1, 0));
  }
  const _FLDPERS& p = current.perspective;
  D3D_SetPerspective(p.fov, p.aspect, p.near_plane, p.far_plane);
  if (g_D3DApp) {
    g_D3DApp->world = *graphic::identity_matrix();
    if (g_D3DApp->device) g_D3DApp->device->SetTransform(D3DTS_WORLD, graphic::identity_matrix().get());
  }
  D3D_SetViewport(*graphic::default_viewport());
  D3D_UpdateViewMatrices();
}

void has_3d_t::view_t::set_target(const D3DXVECTOR3& at, float dx, float dy, float dz) {
  auto moved = std::make_shared<graphic::raw_camera_t>(*target_camera);
  moved->x = at.x;
  moved->y = at.y;
  moved->z = at.z;
  target_camera = std::move(moved);
  current.camera_speed.x = dx;
  current.camera_speed.y = dy;
  current.camera_speed.z = dz;
}

bool has_3d_t::view_t::set_light(uint32_t slot, const D3DLIGHT9& light) {
  if (slot > 7) return false;
  lights[slot] = light;
  return true;
}

void has_3d_t::view_t::add_shake(float amplitude, double seconds) {
  shakes.push_back(shake_t{amplitude, amplitude, 0.0, seconds});
}

}  // namespace plovik::core
