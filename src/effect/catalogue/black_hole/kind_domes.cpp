// The kind-coloured dome and facing circle: one ball spawner and one ring
// spawner over the kind table, the two shapes differing only in where the
// balls lie and how long everything lives.
#include <cmath>

#include "effect/camera/effect_camera.h"
#include "effect/catalogue/black_hole/black_hole.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

namespace kind_domes_local {

constexpr float kPi = 3.14159265f;
constexpr int kDomeLatitudes = 30;
constexpr int kDomeLongitudes = 6;
constexpr double kDomeSweep = 0.4;
constexpr double kDomeHold = 1.2;
constexpr int kCircleBalls = 60;
constexpr double kCircleLife = 0.6;
constexpr int kRings = 3;

void Ball(const D3DXVECTOR3& at, float a, uint32_t colour, double lifetime, double delay) {
  a_billboard(lifetime, ItemParams(at, 0.2f * a, 0.2f * a, colour), 5)
      .texture("ball_02")
      .delay(delay)
      .envelope(0.1f, 0.9f);
}

// Three "circle_11" rings of half-size a at p that blink at random for
// their whole life.
void BlinkingRings(const D3DXVECTOR3& p, float a, uint32_t colour, double lifetime, double delay,
                   bool depth_test) {
  for (int i = 0; i < kRings; ++i)
    a_billboard(lifetime, ItemParams(p, a, a, colour), 5)
        .texture("circle_11")
        .delay(delay)
        .blink()
        .depth(depth_test);
}

// The effect camera's orientation: the yaw about +y, then the pitch about
// the turned x axis and the roll about the turned z axis, so that +z maps to
// the viewing direction.
D3DXMATRIX CameraOrientation() {
  D3DXMATRIX yaw, pitch, roll, m;
  D3DXMatrixRotationY(&yaw, effect_camera.yaw);
  D3DXMatrixRotationX(&pitch, effect_camera.pitch);
  D3DXMatrixRotationZ(&roll, effect_camera.roll);
  D3DXMatrixMultiply(&m, &roll, &pitch);
  D3DXMatrixMultiply(&m, &m, &yaw);
  return m;
}

}  // namespace kind_domes_local

void SpawnDomeKind(const D3DXVECTOR3& p, int32_t kind, float a) {
  using namespace kind_domes_local;
  const uint32_t colour = kDomeKindColours[kind].dome;
  for (int i = 0; i < kDomeLatitudes; ++i) {
    const float phi = static_cast<float>(i) / kDomeLatitudes * kPi - kPi / 2;
    const double delay = static_cast<double>(i) / kDomeLatitudes * kDomeSweep;
    for (int j = 0; j < kDomeLongitudes; ++j) {
      const float theta = static_cast<float>(j) * kPi / 3;
      const D3DXVECTOR3 at =
          p + a * D3DXVECTOR3(std::cos(theta) * std::cos(phi), std::sin(phi), std::sin(theta) * std::cos(phi));
      Ball(at, a, colour, (kDomeSweep - delay) + kDomeHold, delay);
    }
  }
  BlinkingRings(p, a, colour, kDomeHold, kDomeSweep, false);
  PlaySoundEffect("ef048", 100, 0.0);
  PlaySoundEffect("ef075b", 100, 0.0);
  PlaySoundEffect("ef228", 100, kDomeSweep);
  PlaySoundEffect("ef109b", 100, kDomeSweep);
}

void SpawnFacingRingKind(const D3DXVECTOR3& p, int32_t kind, float a) {
  using namespace kind_domes_local;
  const uint32_t colour = kDomeKindColours[kind].ring;
  const D3DXMATRIX m = CameraOrientation();
  for (int i = 0; i < kCircleBalls; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kCircleBalls;
    const D3DXVECTOR3 around(std::cos(angle), std::sin(angle), 0.0f);
    D3DXVECTOR3 v;
    D3DXVec3TransformNormal(&v, &around, &m);
    Ball(p + a * v, a, colour, kCircleLife, 0.0);
  }
  BlinkingRings(p, a, colour, kCircleLife, 0.0, true);
}
