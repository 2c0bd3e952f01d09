// The battle screen's small math and lookups: single-precision cosine and
// sine, the yaw and pitch of a vector, orbit matrices and points, point
// interpolation, shared scaling matrices and their products, the 256-byte
// formatter and the second value of a pair record.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <memory>

#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface {

// Computed in double precision and rounded to single.
float cos_f(float radians);
float sin_f(float radians);

struct yaw_pitch_t {
  float yaw = 0.0f;
  float pitch = 0.0f;
  float length = 0.0f;
};
// yaw = atan2(x, z), length = |v|, pitch = asin(-y / length), or pi/2 for
// the zero vector.
yaw_pitch_t yaw_pitch_of(const D3DXVECTOR3& v);

// Translation (0, 0, distance), then a turn about X by the pitch, then about
// Y by the yaw, in row-vector order; a zero part is left out.
D3DXMATRIX orbit_matrix(float yaw, float pitch, float distance);
// The point at that distance in that direction from the origin.
D3DXVECTOR3 orbit_point(float yaw, float pitch, float distance);

// a when a equals b exactly, else a + (b - a) x f per component.
D3DXVECTOR3 lerp_point(float f, const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// A scaling (sx, sy, 1); the process-wide shared identity when both are 1.
std::shared_ptr<D3DXMATRIXA16> scaling_matrix(float sx, float sy);

// Formats into a 256-byte buffer, cut to fit; the length written.
int sprintf256(char (&buffer)[256], const char* format, ...) __attribute__((format(printf, 2, 3)));

constexpr int32_t second_value(const std::array<int32_t, 2>& record) { return record[1]; }

// The sound-effect and voice levels (0 silent to 10,000 full).
struct sound_levels_t {
  int32_t effect = 0;
  int32_t voice = 0;
};
// The levels the user's volume settings give, whatever the screen's fade
// left in the working levels.
sound_levels_t configured_sound_levels();

// Spawning an effect at chosen sound levels, silence by default: the
// sound-effect and voice levels are saved and set to `levels`; at the end of
// the scope, whether the spawn finished or threw, the effect framework takes
// one step at once (camera set-up, lights, an update of zero time, the
// camera's pending flag cleared), so that the new effects start their sounds
// at those levels, and the saved levels come back.
class effect_spawn_scope_t {
 public:
  explicit effect_spawn_scope_t(sound_levels_t levels = {});
  ~effect_spawn_scope_t();
  effect_spawn_scope_t(const effect_spawn_scope_t&) = delete;
  effect_spawn_scope_t& operator=(const effect_spawn_scope_t&) = delete;

 private:
  int32_t saved_effect_level_;
  int32_t saved_voice_level_;
};

}  // namespace plovik::Interface

namespace plovik::graphic {

// A x B; either one itself (no copy) when the other is the shared identity.
std::shared_ptr<D3DXMATRIXA16> shared_matrix_product(const std::shared_ptr<D3DXMATRIXA16>& a,
                                                     const std::shared_ptr<D3DXMATRIXA16>& b);

}  // namespace plovik::graphic
