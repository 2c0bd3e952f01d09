#include "core/view/field_environment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "plib/registry.h"
#include "plib/xorshift.h"

namespace {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Moves the n values toward the targets; whether any is still away.
bool smooth(float* values, const float* targets, const float* divisors, int n, double elapsed,
            double reference) {
  bool moving = false;
  for (int i = 0; i < n; ++i) {
    if (reference == 0.0 || divisors[i] <= 1.0f) {
      values[i] = targets[i];
    } else if (elapsed > 0.0) {
      values[i] += static_cast<float>((targets[i] - values[i]) / (divisors[i] / (elapsed / reference) + 1.0));
    }
    if (std::fabs(targets[i] - values[i]) > 0.01f) moving = true;
  }
  return moving;
}

D3DCOLORVALUE scaled(D3DCOLORVALUE c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

DWORD as_bits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

SFieldEnvironment::SFieldEnvironment() {
  camera = *plovik::graphic::default_camera;
  std::fill(std::begin(camera_divisors), std::end(camera_divisors), 10.0f);
  perspective = *plovik::graphic::default_perspective;
  const DWORD width = ReadMainSetting("ScreenWidth", 1280);
  const DWORD height = ReadMainSetting("ScreenHeight", 720);
  perspective.aspect = height ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
  std::fill(std::begin(perspective_divisors), std::end(perspective_divisors), 10.0f);
  shake = 0.0f;
  look_at_offset = D3DXVECTOR3(0, 0, 0);
  std::memset(lights, 0, sizeof lights);
  for (D3DLIGHT9& light : lights) light = *plovik::graphic::default_light;
  lights[0].Diffuse = {1, 1, 1, 1};
  std::fill(std::begin(light_enabled), std::end(light_enabled), false);
  light_enabled[0] = true;
  brightness = 1.0f;
  ambient = 0xFF404040;
  fog = false;
  fog_mode = D3DFOG_LINEAR;
  fog_color = 0xFF808080;
  fog_start = 500.0f;
  fog_end = 2000.0f;
  specular = false;
}

bool SFieldEnvironment::SmoothCamera(double elapsed, double reference,
                                     const plovik::graphic::raw_camera_t& target) {
  return smooth(&camera.x, &target.x, camera_divisors, 6, elapsed, reference);
}

bool SFieldEnvironment::SmoothPerspective(double elapsed, double reference, const _FLDPERS& target) {
  return smooth(&perspective.fov, &target.fov, perspective_divisors, 4, elapsed, reference);
}

void SFieldEnvironment::ApplyCamera() {
  const D3DXVECTOR3 eye = plovik::graphic::camera_eye(camera);
  D3DXVECTOR3 look_at = D3DXVECTOR3(camera.x, camera.y, camera.z) + look_at_offset;
  if (shake != 0.0f) {
    for (float* c : {&look_at.x, &look_at.y, &look_at.z})
      *c += shake * (random_float({0.0f, 1.0f}) * 2.0f - 1.0f);
  }
  D3D_SetLookAt(eye, look_at, D3DXVECTOR3(0, 1, 0));
}

void SFieldEnvironment::ApplyLights() const {
  IDirect3DDevice9* d = device();
  if (!d) return;
  const bool any = std::any_of(std::begin(light_enabled), std::end(light_enabled), [](bool b) { return b; });
  if (any) d->SetRenderState(D3DRS_LIGHTING, TRUE);
  for (DWORD i = 0; i < 8; ++i) {
    if (!light_enabled[i]) continue;
    D3DLIGHT9 light = lights[i];
    if (brightness != 1.0f) {
      light.Diffuse = scaled(light.Diffuse, brightness);
      light.Specular = scaled(light.Specular, brightness);
      light.Ambient = scaled(light.Ambient, brightness);
    }
    d->SetLight(i, &light);
    d->LightEnable(i, TRUE);
  }
}

void SFieldEnvironment::ApplyAmbient() const {
  IDirect3DDevice9* d = device();
  if (!d) return;
  D3DCOLOR out = ambient & 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const float c = static_cast<float>((ambient >> shift) & 0xFF) * brightness;
    out |= static_cast<D3DCOLOR>(std::clamp(c, 0.0f, 255.0f)) << shift;
  }
  d->SetRenderState(D3DRS_AMBIENT, out);
}

void SFieldEnvironment::ApplyFog() const {
  IDirect3DDevice9* d = device();
  if (!d) return;
  d->SetRenderState(D3DRS_FOGENABLE, fog ? TRUE : FALSE);
  if (!fog) return;
  d->SetRenderState(D3DRS_FOGTABLEMODE, fog_mode);
  d->SetRenderState(D3DRS_FOGCOLOR, fog_color);
  d->SetRenderState(D3DRS_FOGSTART, as_bits(fog_start));
  d->SetRenderState(D3DRS_FOGEND, as_bits(fog_end));
}

void SFieldEnvironment::SetCamera(const float values[6]) {
  std::memcpy(&camera.x, values, 6 * sizeof(float));
}
