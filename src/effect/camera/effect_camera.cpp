/*
 * Captures the application's camera, viewport and fog for projecting effects on the CPU, and can
 * move that camera along a path of keys. Setup takes fog and viewport, then calls Update, whose
 * angles and vectors Orientation needs; ScreenPoint relies on the viewport mapping and FogFactor
 * on the fog record. For a move, Advance samples the keys into the pose, and Apply turns the pose
 * into a look-at and refreshes the shared copy.
 */
#include "effect/camera/effect_camera.h"

#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"

EffectCamera effect_camera;
EffectCameraAnimation effect_camera_animation;

namespace {

float float_of(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

void EffectCamera::CaptureFog() {
  // Cleared first and set only at the end, so an early return leaves fog off even if some fields
  // are already new.
  fog_enabled = 0;
  IDirect3DDevice9* d = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!d) return;
  DWORD on = 0, range = 0, mode = 0, value = 0, end = 0, colour = 0;
  if (FAILED(d->GetRenderState(D3DRS_FOGENABLE, &on)) || !on) return;
  if (FAILED(d->GetRenderState(D3DRS_RANGEFOGENABLE, &range))) return;
  // Direct3D offers range-based fog for vertex fog only, so the vertex mode counts when it is on.
  if (FAILED(d->GetRenderState(range ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE, &mode))) return;
  fog_mode = static_cast<int32_t>(mode);
  if (fog_mode == kEffectFogExp || fog_mode == kEffectFogExp2) {
    if (FAILED(d->GetRenderState(D3DRS_FOGDENSITY, &value))) return;
  } else if (fog_mode == kEffectFogLinear) {
    if (FAILED(d->GetRenderState(D3DRS_FOGSTART, &value)) || FAILED(d->GetRenderState(D3DRS_FOGEND, &end)))
      return;
    fog_end = float_of(end);
  }
  if (FAILED(d->GetRenderState(D3DRS_FOGCOLOR, &colour))) return;
  fog_density_or_start = float_of(value);
  fog_colour = colour;
  fog_enabled = 1;
}

void EffectCamera::Setup() {
  CaptureFog();
  if (g_D3DApp) {
    const D3DVIEWPORT9& v = g_D3DApp->viewport;
    half_width = static_cast<float>(v.Width) / 2.0f;
    half_height = static_cast<float>(v.Height) / 2.0f;
    // X 100 and width 800 give half width 400 and offset 1.25, so ndc x −1 lands on (−1 + 1.25) ×
    // 400 = 100, the left edge.
    offset_x = half_width != 0 ? static_cast<float>(v.X) / half_width + 1.0f : 1.0f;
    offset_y = half_height != 0 ? static_cast<float>(v.Y) / half_height + 1.0f : 1.0f;
  }
  Update();
  set_up = 1;
}

void EffectCamera::Update() {
  if (!g_D3DApp) return;
  const D3DApplication& app = *g_D3DApp;
  D3DXVECTOR3 to = app.target - app.eye;
  distance = D3DXVec3Length(&to);
  D3DXVec3Normalize(&direction, &to);
  yaw = std::atan2(direction.x, direction.z);
  // Looking down gives a positive pitch; the clamp keeps rounding past ±1 from turning asin into
  // NaN.
  pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -direction.y)));
  roll = 0;
  D3DXVec3Cross(&right, &app.up, &direction);
  const D3DXMATRIX& p = app.projection;
  // An orthographic projection (m34 0) has no perspective term.
  const float perspective = p._34 != 0 ? p._31 / p._34 : 0.0f;
  const float below = p._14 + p._24 + 1.0f + p._44;
  pixel_scale = below != 0 ? (p._11 + p._21 + perspective + p._41) / below * half_width : 0.0f;
  D3DXMatrixMultiply(&view_projection, &app.view, &app.projection);
}

D3DXMATRIX EffectCamera::Orientation(float extra_pitch) const {
  const D3DXVECTOR3 world_up(0, 1, 0);
  D3DXQUATERNION q_yaw, q_pitch, q_roll, q;
  D3DXQuaternionRotationAxis(&q_yaw, &world_up, yaw);
  D3DXQuaternionRotationAxis(&q_pitch, &right, pitch + extra_pitch);
  D3DXQuaternionRotationAxis(&q_roll, &direction, roll);
  // D3DX's product applies its first operand first, so swapping operands would change the order of
  // the turns.
  D3DXQuaternionMultiply(&q, &q_yaw, &q_pitch);
  D3DXQuaternionMultiply(&q, &q, &q_roll);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  return m;
}

void EffectCamera::ScreenPoint(const D3DXVECTOR4& clip, float out[4]) const {
  const float rhw = 1.0f / clip.w;
  out[0] = (clip.x * rhw + offset_x) * half_width;
  // Screen y grows downward, hence the subtraction: with offset 1, ndc y 1 maps to 0, the top.
  out[1] = (offset_y - clip.y * rhw) * half_height;
  out[2] = clip.z * rhw;
  out[3] = rhw;
}

// Alpha 255 means no fog. Linear fog from 10 to 110 at depth 60 gives (110 − 60) / 100 = 0.5,
// stored as 127.
uint32_t EffectCamera::FogFactor(float z, uint32_t colour) const {
  float f;
  switch (fog_mode) {
    case kEffectFogExp:
      f = std::exp(-(fog_density_or_start * z));
      break;
    case kEffectFogExp2: {
      const float dz = fog_density_or_start * z;
      f = std::exp(-(dz * dz));
      break;
    }
    case kEffectFogLinear: {
      const float span = fog_end - fog_density_or_start;
      f = span != 0 ? (fog_end - z) / span : (z < fog_end ? 1.0f : 0.0f);
      break;
    }
    default:
      return colour;
  }
  uint32_t alpha;
  if (f >= 1.0f)
    alpha = 255;
  else if (f >= 0.0f)
    alpha = static_cast<uint32_t>(f * 255.0f);
  else
    alpha = 0;  // below 0, or NaN
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

CameraKey& CameraKey::operator+=(const CameraKey& o) {
  for (int i = 0; i < kFloats; ++i) floats()[i] += o.floats()[i];
  return *this;
}
CameraKey& CameraKey::operator-=(const CameraKey& o) {
  for (int i = 0; i < kFloats; ++i) floats()[i] -= o.floats()[i];
  return *this;
}
CameraKey& CameraKey::operator*=(float s) {
  for (int i = 0; i < kFloats; ++i) floats()[i] *= s;
  return *this;
}

namespace {

// a + (b − a) × w over the 13 floats; the word is a's.
CameraKey lerp(const CameraKey& a, const CameraKey& b, double w) {
  CameraKey d = b;
  d -= a;
  d *= static_cast<float>(w);
  d += a;
  d.word = a.word;
  return d;
}

}  // namespace

void EffectCameraAnimation::SampleKeys(CameraKey& out, double t) const {
  const size_t n = keys.size();
  if (n == 0) return;
  if (t >= 1.0 || !active) {
    out = keys.back();
  } else if (t <= 0.0 || n == 1) {
    out = keys.front();
  } else if (n == 2) {
    out = lerp(keys[0], keys[1], t);
  } else {
    out = keys.back();
    for (size_t i = 0; i + 1 < n && i + 1 < times.size(); ++i) {
      if (times[i] <= t && t < times[i + 1]) {
        // The half-open test guarantees a divisor above 0. With times 0, 0.25 and 1, t = 0.4 lies
        // in the second span at weight 0.15 / 0.75 = 0.2.
        out = lerp(keys[i], keys[i + 1], (t - times[i]) / (times[i + 1] - times[i]));
        break;
      }
    }
  }
}

void EffectCameraAnimation::Advance(double step) {
  if (duration == 0) return;
  elapsed += step;
  double f = elapsed / duration;
  if (ease) f = ease(f);
  SampleKeys(pose, f);
  // The eased fraction decides the end, after SampleKeys has put the last key in the pose;
  // duration 0 then makes further calls return at once.
  if (f >= 1.0) duration = 0;
}

// The eye starts `distance` behind the origin, is pitched, yawed, then moved to the target.
// Distance 5, target (1, 2, 3) and no angles put it at (1, 2, −2); a small positive pitch raises
// it.
void EffectCameraAnimation::Apply() const {
  if (!active || keys.empty()) return;
  D3DXMATRIX back, pitch_m, yaw_m, to_target, m;
  D3DXMatrixTranslation(&back, 0, 0, -pose.distance);
  D3DXMatrixRotationX(&pitch_m, pose.pitch);
  D3DXMatrixRotationY(&yaw_m, pose.yaw);
  D3DXMatrixTranslation(&to_target, pose.target[0], pose.target[1], pose.target[2]);
  D3DXMatrixMultiply(&m, &back, &pitch_m);
  D3DXMatrixMultiply(&m, &m, &yaw_m);
  D3DXMatrixMultiply(&m, &m, &to_target);
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVECTOR3 eye;
  D3DXVec3TransformCoord(&eye, &origin, &m);
  const D3DXVECTOR3 target(pose.target[0], pose.target[1], pose.target[2]);
  const D3DXVECTOR3 up(pose.up[0], pose.up[1], pose.up[2]);
  D3D_SetLookAt(eye, target, up);
  effect_camera.Update();
}

// Duration 0 stops Advance and the cleared flag stops Apply; `ease` and `pose` keep their values.
void ResetEffectCamera() {
  EffectCameraAnimation& a = effect_camera_animation;
  a.keys.clear();
  a.times.clear();
  a.elapsed = 0;
  a.duration = 0;
  a.stored_duration = 0;
  a.active = false;
}
