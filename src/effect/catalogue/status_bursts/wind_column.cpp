/*
 * Supplies the easing curves and the spiral position channel for ground rings, the turn that faces
 * a flat shape to the camera, and the wind column itself. The column is built in one call: a loop
 * works out height, size, orbit and azimuth, and SpawnWindSwirl turns each set into one animated
 * billboard. Swirl and column both take random numbers as they go, so reordering their draws
 * changes the look of every later one. The delay is passed down to each swirl and sound, which
 * keeps them in step.
 */
#include <cmath>

#include "effect/catalogue/status_bursts/status_bursts.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/random_mirror.h"
#include "effect/smoke/smoke_random.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"

namespace status_bursts {

namespace draw = efEffect::smoke_random;

// The two ends meet the flat parts without a jump: t = 0.2 gives 1, 0.4 gives 0.5 and 0.6 gives 0.
float EaseHoldThenFall(double t) {
  if (t < 0.2) return 1.0f;
  if (t >= 0.6) return 0.0f;
  return static_cast<float>(1.0 - (t - 0.2) / 0.4);
}

// Dividing by 0.35, the time left after 0.65, makes the rise end at exactly 1: t = 0.825 gives
// 0.5. There is no clamp, so t above 1 gives more than 1.
float EaseLateRise65(double t) { return t < 0.65 ? 0.0f : static_cast<float>((t - 0.65) / 0.35); }

float EaseLateRise30(double t) { return t < 0.3 ? 0.0f : static_cast<float>((t - 0.3) / 0.7); }

// The hop is a half sine that peaks at 1 at t = 0.4 and is back at 0 at 0.6, where the quarter
// sine starts, so the pieces join without a jump. At t = 0.7 the second rise stands at about 0.71.
float EaseHopSettle(double t) {
  constexpr double kPi = 3.14159265358979323846;
  if (t < 0.2) return 0.0f;
  if (t < 0.6) return static_cast<float>(std::sin(kPi * (t - 0.2) / (0.6 - 0.2)));
  if (t < 0.8) return static_cast<float>(std::sin(kPi / 2 * (t - 0.6) / (0.8 - 0.6)));
  return 1.0f;
}

bool TweenSpiral(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float*) {
  // A ring with no life left sits where its curve ends.
  const double f = lifetime > 0.0 ? elapsed / lifetime : 1.0;
  // One eased value drives both radius and angle, so the ring winds as it widens. With A = (2, 0,
  // 2π) and c = 0.5 the radius is 1 and the angle π, one unit towards -z from the base.
  const float c = easing(f);
  const float angle = a[1] + a[2] * c;
  const float radius = a[0] * c;
  out[0] = base[0] + radius * std::sin(angle);
  out[1] = base[1];
  out[2] = base[2] + radius * std::cos(angle);
  return true;
}

bool SpawnWindSwirl(const D3DXVECTOR3& position, float start_half, float end_half, float orbit,
                    float start_azimuth, double lifetime, double delay) {
  constexpr uint32_t kColour = 0x50C86432u;
  // Drawn before the mirror words; the same turn is also the start of the rotation below, so the
  // picture does not jump when it begins to spin.
  const float turn = draw::kTwoPi * draw::R();
  BillboardParams params = ItemParams(position, start_half, start_half, kColour);
  params.rotation = turn;
  MirrorImageAtRandom(params);
  const auto life = static_cast<float>(lifetime);
  return static_cast<bool>(a_primitive(lifetime, params, 5)
                               .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
                               .texture("wind_00")
                               .then([&](CPrimitive& swirl) {
                                 swirl.position_channel.set(TweenSpherical, EaseLinear);
                                 const float from[3] = {start_azimuth, 0.0f, orbit};
                                 // Only the azimuth differs between the two ends, so the orbit
                                 // radius holds. Scaling by the life keeps four turns a second for
                                 // any lifetime: 1.5 s gives six turns.
                                 const float to[3] = {start_azimuth + 4.0f * draw::kTwoPi * life, 0.0f, orbit};
                                 for (int n = 0; n < 3; ++n) {
                                   swirl.position_channel.a[n] = from[n];
                                   swirl.position_channel.b[n] = to[n];
                                 }
                               })
                               .size_to(EaseSquare, end_half)
                               .rotate_to(EaseLinear, turn + draw::kTwoPi * life)
                               .envelope(0.2f, 0.8f)
                               .then([](CPrimitive& swirl) { swirl.current.colour = kColour & 0x00FFFFFFu; })
                               .delay(delay));
}

D3DXMATRIX ViewFacingTurn() {
  D3DXMATRIX turn;
  // Set first because every path that finds no turn returns this matrix.
  D3DXMatrixIdentity(&turn);
  if (!g_D3DApp) return turn;
  const D3DXVECTOR3 view = g_D3DApp->view_direction;
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  GetRotationAxisAngle(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), view);
  // A zero or broken view vector finds no turn: the matrix stays the
  // identity rather than whatever was in it.
  if (std::isfinite(angle) && angle != 0.0f && std::isfinite(D3DXVec3Length(&axis)))
    D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

}  // namespace status_bursts

void SpawnWindColumn(const D3DXVECTOR3& position, float size, float height, double delay) {
  namespace draw = efEffect::smoke_random;
  constexpr float kPi = 3.1415927f;
  for (int i = 0; i < 60; ++i) {
    // Runs from 0 to 59/60 and never reaches 1.
    const float h = static_cast<float>(i) / 60.0f;
    const float s = (0.29999995f * draw::R() + 1.1f) * size * h;
    // The orbit is 0 at the ends and widest, size / 5, at h = 0.5, which gives the column its
    // bulge.
    const float r = std::sin(kPi * h) * size / 5.0f;
    const float azimuth = 2.0f * draw::kTwoPi * h;
    const double lifetime = 0.29999995f * draw::R() + 1.2f;
    // The second copy sits at the mirrored height with the same size, orbit and azimuth: h = 0.25
    // places swirls at a quarter and at three quarters of the height.
    for (const float y : {h * height, (1.0f - h) * height})
      status_bursts::SpawnWindSwirl(position + D3DXVECTOR3(0.0f, y, 0.0f), s, s, r, azimuth, lifetime, delay);
  }
  for (const char* sound : {"ef073", "ef810", "ef098"}) PlaySoundEffect(sound, 100, delay);
}

void SpawnBatWindColumn(const D3DXVECTOR3& position, float size) {
  // The height has a fixed part: size 1 gives 4.4, size 2 gives 5.5.
  SpawnWindColumn(position, size, 1.1f * size + 3.3f, 0.0);
}
