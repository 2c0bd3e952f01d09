/*
 * Converts between directions and points, combines matrices and sets sound levels for the time of
 * a spawn. orbit_point sends the origin through orbit_matrix, which makes it the inverse of
 * yaw_pitch_of. scaling_matrix returns the shared identity for a unit scale, and
 * shared_matrix_product knows that object by its address and skips the multiplication. The spawn
 * scope changes process-wide levels, so it must be destroyed for them to come back.
 */
#include "battle/interface/screen_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/settings/volume_levels.h"
#include "core/graphic/defaults.h"
#include "core/layer3d/scene_services.h"
#include "framework/sound/volume.h"

namespace plovik::Interface {

float cos_f(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
float sin_f(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

yaw_pitch_t yaw_pitch_of(const D3DXVECTOR3& v) {
  yaw_pitch_t out;
  out.yaw = std::atan2(v.x, v.z);
  out.length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The zero vector is caught before the division, which would give NaN. Pitch is positive
  // downwards: (0, -2, 0) has length 2 and gives asin(1) = pi/2.
  out.pitch = out.length == 0.0f ? std::numbers::pi_v<float> / 2.0f : std::asin(-v.y / out.length);
  return out;
}

D3DXMATRIX orbit_matrix(float yaw, float pitch, float distance) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 0.0f, 0.0f, distance);
  if (pitch != 0.0f) {
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, pitch);
    D3DXMatrixMultiply(&m, &m, &turn);
  }
  if (yaw != 0.0f) {
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, yaw);
    D3DXMatrixMultiply(&m, &m, &turn);
  }
  return m;
}

// With yaw pi/2, pitch 0 and distance 5 the origin moves to (0, 0, 5) and then turns to (5, 0, 0),
// up to rounding.
D3DXVECTOR3 orbit_point(float yaw, float pitch, float distance) {
  const D3DXMATRIX m = orbit_matrix(yaw, pitch, distance);
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &origin, &m);
  return out;
}

D3DXVECTOR3 lerp_point(float f, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  // Equal points come back exactly, even if f is not finite.
  if (a.x == b.x && a.y == b.y && a.z == b.z) return a;
  return D3DXVECTOR3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

std::shared_ptr<D3DXMATRIXA16> scaling_matrix(float sx, float sy) {
  // Other holders share this matrix, so the result must not be written to.
  if (sx == 1.0f && sy == 1.0f) return graphic::identity_matrix();
  auto m = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixScaling(m.get(), sx, sy, 1.0f);
  return m;
}

int sprintf256(char (&buffer)[256], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf reports the untruncated length: a text of 300 characters gives 255 here, and a
  // negative error is passed on.
  return written < 0 ? written : std::min(written, static_cast<int>(sizeof buffer) - 1);
}

sound_levels_t configured_sound_levels() { return {ComputeSoundEffectLevel(100), ComputeVoiceLevel(100)}; }

effect_spawn_scope_t::effect_spawn_scope_t(sound_levels_t levels)
    : saved_effect_level_(SoundEffectLevel), saved_voice_level_(VoiceLevel) {
  SoundEffectLevel = levels.effect;
  VoiceLevel = levels.voice;
}

effect_spawn_scope_t::~effect_spawn_scope_t() {
  core::layer3d::services_t& s = core::layer3d::services();
  // Hooks that are not set are skipped.
  if (s.setup_effect_camera) s.setup_effect_camera();
  if (s.apply_effect_lights) s.apply_effect_lights();
  if (s.update_effects) s.update_effects(0.0);
  if (s.clear_effect_camera_changed) s.clear_effect_camera_changed();
  SoundEffectLevel = saved_effect_level_;
  VoiceLevel = saved_voice_level_;
}

}  // namespace plovik::Interface

namespace plovik::graphic {

std::shared_ptr<D3DXMATRIXA16> shared_matrix_product(const std::shared_ptr<D3DXMATRIXA16>& a,
                                                     const std::shared_ptr<D3DXMATRIXA16>& b) {
  // Compares addresses, not contents: an identity matrix made elsewhere is multiplied as usual.
  const auto is_identity = [](const std::shared_ptr<D3DXMATRIXA16>& m) {
    return m == identity_matrix() || m == identity_matrix_global;
  };
  if (is_identity(a)) return b;
  if (is_identity(b)) return a;
  // make_shared honours the matrix type's 16-byte alignment.
  auto product = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixMultiply(product.get(), a.get(), b.get());
  return product;
}

}  // namespace plovik::graphic
