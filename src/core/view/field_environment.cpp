/*
 * Holds a field's default camera, lens and lights, eases the live camera and lens toward targets,
 * and writes the result to Direct3D. Both easing methods unpack their record into arrays, run one
 * shared rule and pack it again. The Apply methods are const and scale copies by the brightness,
 * so repeated calls never compound it. Those that write render states return quietly without a
 * device.
 */
#include "core/view/field_environment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "plib/registry.h"
#include "plib/xorshift.h"

namespace {

constexpr float kDegree = 0.017453292f;

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// The approach rule over n values.
bool approach(float* values, const float* targets, const float* speeds, int n, double elapsed, double unit) {
  // Handled first because the unit is the divisor below; nothing counts as moving after the jump.
  if (unit == 0.0) {
    std::copy(targets, targets + n, values);
    return false;
  }
  const double c = elapsed / unit;
  bool moving = false;
  for (int i = 0; i < n; ++i) {
    // A speed of 1 or less jumps, and such a component never reports motion.
    if (speeds[i] <= 1.0f) {
      values[i] = targets[i];
      continue;
    }
    // With speed 10 and elapsed equal to unit, c is 1 and the step is 1/11 of the gap: from 0
    // toward 110 the value moves 10. With twice the time the divisor is 10 / 2 + 1 = 6. Without
    // elapsed time the value stays, but the gap is still tested.
    if (elapsed > 0.0) values[i] += static_cast<float>((targets[i] - values[i]) / (speeds[i] / c + 1.0));
    if (std::fabs(targets[i] - values[i]) > 0.01f) moving = true;
  }
  return moving;
}

D3DCOLORVALUE scaled(D3DCOLORVALUE c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

// Clamps to 0..255 and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. A NaN fails both
// comparisons and gives 0.
DWORD channel(float x) { return x >= 1.0f ? 255u : x > 0.0f ? static_cast<DWORD>(x * 255.0f + 0.5f) : 0u; }

// SetRenderState takes a DWORD, and the fog range states expect the bit pattern of a float, not
// its converted integer value.
DWORD as_bits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

float ScreenSettingsAspect() {
  const DWORD width = ReadMainSetting("ScreenWidth", 1280);
  const DWORD height = ReadMainSetting("ScreenHeight", 720);
  // A height of 0 would divide by zero, so the ratio of the default settings is used.
  return height ? static_cast<float>(width) / static_cast<float>(height) : 1280.0f / 720.0f;
}

D3DXVECTOR3 SFieldCamera::GetEye(const SFieldCamera& camera) { return plovik::graphic::camera_eye(camera); }

SFieldEnvironment::SFieldEnvironment()
    : camera_min(-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f, 20.0f * kDegree, 80.0f),
      camera_max(FLT_MAX, FLT_MAX, FLT_MAX, 6.2831855f, 40.0f * kDegree, 240.0f),
      camera_speed(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f),
      camera(0.0f, 0.0f, 0.0f, 0.0f, 20.0f * kDegree, 80.0f),
      perspective{0.19634955f, ScreenSettingsAspect(), 1.0f, 2000.0f} {
  // D3DLIGHT9 has no initialisers of its own. Light 0 is prepared below, but every switch starts
  // at 0, so it stays off until one is set.
  std::memset(lights, 0, sizeof lights);
  lights[0].Type = D3DLIGHT_DIRECTIONAL;
  lights[0].Diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
  lights[0].Direction = {1.0f, 1.0f, 1.0f};
}

// The six array positions must line up across speeds, targets and values. Yaw is eased as a plain
// number, with no wrap at a full turn, and the camera limits are not applied here.
bool SFieldEnvironment::ApproachCamera(double elapsed, double unit, const SFieldCamera& target) {
  const float speeds[6] = {camera_speed.x,   camera_speed.y,     camera_speed.z,
                           camera_speed.yaw, camera_speed.pitch, camera_speed.distance};
  const float targets[6] = {target.x, target.y, target.z, target.yaw, target.pitch, target.distance};
  float values[6] = {camera.x, camera.y, camera.z, camera.yaw, camera.pitch, camera.distance};
  const bool moving = approach(values, targets, speeds, 6, elapsed, unit);
  camera = SFieldCamera(values[0], values[1], values[2], values[3], values[4], values[5]);
  return moving;
}

bool SFieldEnvironment::ApproachProjection(double elapsed, double unit, const _FLDPERS& target) {
  const float targets[4] = {target.fov, target.aspect, target.near_plane, target.far_plane};
  float values[4] = {perspective.fov, perspective.aspect, perspective.near_plane, perspective.far_plane};
  const bool moving = approach(values, targets, projection_speed, 4, elapsed, unit);
  perspective = _FLDPERS{values[0], values[1], values[2], values[3]};
  return moving;
}

void SFieldEnvironment::ApplyView() const {
  const D3DXVECTOR3 eye = SFieldCamera::GetEye(camera);
  D3DXVECTOR3 look_at = D3DXVECTOR3(camera.x, camera.y, camera.z) + camera_offset;
  if (shake != 0.0f) {
    // The eye was computed before the shake, so only the point looked at moves. The absolute value
    // keeps the lower bound below the upper for a negative shake.
    const float s = std::fabs(shake);
    look_at.x += random_float({-s, s});
    look_at.y += random_float({-s, s});
    look_at.z += random_float({-s, s});
  }
  D3D_SetLookAt(eye, look_at, D3DXVECTOR3(0, 1, 0));
}

void SFieldEnvironment::ApplyLights() const {
  IDirect3DDevice9* d = device();
  if (!d) return;
  const bool any =
      std::any_of(std::begin(light_switch), std::end(light_switch), [](int on) { return on != 0; });
  d->SetRenderState(D3DRS_LIGHTING, any ? TRUE : FALSE);
  if (!any) return;
  for (DWORD i = 0; i < 8; ++i) {
    if (!light_switch[i]) continue;
    // The copy leaves the stored colours as the field set them; only diffuse and ambient are
    // scaled.
    D3DLIGHT9 light = lights[i];
    if (brightness != 1.0f) {
      light.Diffuse = scaled(light.Diffuse, brightness);
      light.Ambient = scaled(light.Ambient, brightness);
    }
    d->SetLight(i, &light);
  }
  // Covers all eight slots, so a light switched off since the previous call is disabled too.
  for (DWORD i = 0; i < 8; ++i) d->LightEnable(i, light_switch[i] ? TRUE : FALSE);
}

void SFieldEnvironment::ApplyAmbient() const {
  IDirect3DDevice9* d = device();
  if (!d) return;
  D3DCOLOR out = ambient;
  if (brightness != 1.0f) {
    out = 0;
    // Alpha is scaled like the colours. A byte of 128 at brightness 0.5 becomes 64.
    for (int shift : {0, 8, 16, 24}) {
      const float c = static_cast<float>((ambient >> shift) & 0xFF) / 255.0f * brightness;
      out |= channel(c) << shift;
    }
  }
  d->SetRenderState(D3DRS_AMBIENT, out);
}

void SFieldEnvironment::ApplyFog() const {
  IDirect3DDevice9* d = device();
  if (!d) return;
  d->SetRenderState(D3DRS_FOGENABLE, fog ? TRUE : FALSE);
  if (!fog) return;
  // A device without vertex fog takes table fog instead, also when it
  // accepts the state without honouring it.
  const bool vertex_fog = (g_D3DApp->caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX) != 0 &&
                          SUCCEEDED(d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR));
  // Exactly one of the two modes is set to linear and the other to none, whatever an earlier call
  // had chosen.
  if (vertex_fog) {
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  } else {
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  }
  d->SetRenderState(D3DRS_FOGCOLOR, fog_color);
  d->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  float start = fog_start, end = fog_end;
  if (fog_base != 0.0f) {
    // The range shifts with the camera: base 100, distance 150 and start 50 give 100. A result
    // below 0 is held at 0, and a base of 0 leaves the range fixed.
    start = std::max(0.0f, camera.distance - fog_base + fog_start);
    end = std::max(0.0f, camera.distance - fog_base + fog_end);
  }
  d->SetRenderState(D3DRS_FOGSTART, as_bits(start));
  d->SetRenderState(D3DRS_FOGEND, as_bits(end));
}
