/*
 * Throws rubble, rising streaks and flat wind quads for three kinds of blow. SpawnDebrisBurst and
 * SpinningWindQuad make the pieces, and the outer spawners layer them at growing heights and
 * delays before adding an uppercut or a wind column. Each piece gets its motion when it is
 * created, and rubble follows a curve because TweenBezier is installed in its position channel.
 * The random values come from one shared engine, so the order of the draws affects the result.
 */
#include "effect/catalogue/debris_bursts/debris_bursts.h"

#include <cmath>
#include <new>

#include "effect/catalogue/status_bursts/status_bursts.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift_int.h"

namespace debris_bursts_local {

namespace draw = efEffect::smoke_random;

constexpr float kPi = 3.1415927f;
constexpr uint32_t kGreen = 0xC864FA14u;

// a + (b − a) r.
float Between(float a, float b) { return a + (b - a) * draw::R(); }

// A start of U(0, 0.6] seconds plus `delay`.
double RandomStart(double delay) { return 0.6 - 0.6 * draw::R() + delay; }

void SetPoint(float* into, const D3DXVECTOR3& v) {
  into[0] = v.x;
  into[1] = v.y;
  into[2] = v.z;
}

}  // namespace debris_bursts_local

using namespace debris_bursts_local;

namespace debris_bursts {

bool TweenBezier(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float* b) {
  // A lifetime of zero or less counts as finished, which avoids a division by zero and puts the
  // item at the end of its easing.
  const double f = lifetime > 0.0 ? elapsed / lifetime : 1.0;
  const float u = easing(f);
  for (int n = 0; n < 3; ++n) {
    const float lead = a[n] - base[n];
    // The curve is written as a polynomial in u. With base 0, control 3 and end 4, `lead` is 3: u
    // = 0.5 gives 3 − 0.5 = 2.5, and u = 1 gives 6 − 2 = 4, exactly the end point.
    out[n] = base[n] + 2.0f * lead * u + (b[n] - a[n] - lead) * u * u;
  }
  return true;
}

void SpawnDebrisBurst(const D3DXVECTOR3& position, float piece, float spread, float height, double time_scale,
                      double delay) {
  for (int n = 0; n < 30; ++n) {
    const double lifetime = (0.8 + 0.4 * draw::T()) * time_scale;
    const float s = piece * Between(0.8f, 1.2f);
    const float turn = draw::kTwoPi * draw::R();
    const float column = 0.25f * static_cast<float>(plovik::Xorshift::random_int() % 4);
    // One angle serves the start, control and end points, so a piece moves straight outwards
    // within a single vertical plane.
    const float theta = draw::kTwoPi * draw::R();
    const float c = std::cos(theta);
    const float e = std::sin(theta);
    const float k1 = spread * Between(0.9f, 1.1f) * 0.5f;
    const float h1 = height * Between(1.4f, 1.6f);
    BillboardParams params = ItemParams(position + D3DXVECTOR3(k1 * c, h1, k1 * e), s, s, 0xFFFFFFFFu);
    params.rotation = turn;
    // Left, top, right and bottom of one cell, a quarter of the texture each way. A `column` of
    // 0.5 gives 0.5, 0.25, 0.75, 0.5.
    const float cell[4] = {column, 0.25f, column + 0.25f, 0.5f};
    for (int q = 0; q < 4; ++q) params.uv[q] = cell[q];
    a_billboard(lifetime, params, 2)
        .texture("kyper0")
        .then([&](CBillboard& bit) {
          const float k2 = spread * Between(0.8f, 1.2f);
          const float k3 = spread * Between(1.3f, 1.7f);
          const float h2 = height * Between(0.4f, 0.6f);
          bit.position_channel.set(TweenBezier, EaseLinear);
          // The control point lies at the height of `position`, which makes the piece drop and
          // bounce. With `height` 1 and middle draws it falls from 1.5 to a lowest 0.375 at u =
          // 0.75, then rises to 0.5 at the end.
          SetPoint(bit.position_channel.a, position + D3DXVECTOR3(k2 * c, 0.0f, k2 * e));
          SetPoint(bit.position_channel.b, position + D3DXVECTOR3(k3 * c, h2, k3 * e));
        })
        .rotate_to(EaseLinear, [&] { return turn + (2.0f * draw::R() - 1.0f) * kPi / 3.0f; })
        .envelope(0.2f, 0.8f)
        .delay([&] { return RandomStart(delay); });
  }
}

CPrimitive* SpinningWindQuad(const D3DXVECTOR3& at, float q, uint32_t colour, int32_t pass, double delay) {
  BillboardParams params = ItemParams(at, q, q, colour);
  params.rotation = draw::kTwoPi * draw::R();
  return a_primitive(0.5, params, pass)
      .texture("wind_00")
      .then([](CPrimitive& quad) {
        // The upward axis keeps the quad flat; facing the camera is switched off so that it does
        // not turn towards the viewer.
        quad.set_axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        quad.align_to_axis = 1;
        quad.face_camera = 0;
      })
      .size_to(EaseSqrt, 4.0f * q)
      .then([](CPrimitive& quad) {
        const float rate = Between(0.5f, 1.0f);
        quad.rotation_channel.set(TweenFloatRate, EaseLinear);
        // The lowest bit of a separate draw picks the direction, so both ways of spinning are
        // equally likely whatever the rate.
        quad.rotation_channel.a[0] = (draw::W() & 1u) != 0 ? rate : -rate;
      })
      .envelope(0.2f, 0.6f)
      .depth(true)
      .delay(delay)
      .item();
}

}  // namespace debris_bursts

void SpawnRisingStreakRing(const D3DXVECTOR3& position, float scale, float radius, double delay) {
  for (int n = 0; n < 30; ++n) {
    const float g = scale * Between(0.7f, 1.4f);
    const float w = radius * Between(0.9f, 1.0f);
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 out(std::cos(theta), 0.0f, std::sin(theta));
    const D3DXVECTOR3 start = position + w * out;
    // The streak leans outwards as it climbs. With `radius` 2 and `w` 1.9 it goes from 1.9 to
    // 2.375 out and rises by 6.4 to 8. Both points are also passed to stand_along, so the quad
    // lies along its path.
    const D3DXVECTOR3 end = position + 1.25f * w * out + D3DXVECTOR3(0.0f, radius * Between(3.2f, 4.0f), 0.0f);
    a_primitive(0.5, ItemParams(start, 0.3f * g, 4.0f * g, 0x7864FA14u), 5)
        .texture("ball_03")
        .move_to(EaseLinear, end)
        .envelope(0.2f, 0.8f)
        .stand_along(start, end)
        .delay([&] { return RandomStart(delay); });
  }
}

void SpawnWhirlwindColumn(const D3DXVECTOR3& position, float height) {
  for (int j = 0; j < 20; ++j) {
    const float q = Between(0.6f, 0.9f);
    const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, height * static_cast<float>(j) / 20.0f, 0.0f);
    // The second quad of a row follows 0.3 s after the first at the same place and size. The last
    // row, j = 19, sits at 95 % of `height` and starts at 0.95 s and 1.25 s.
    for (int k = 0; k < 2; ++k) debris_bursts::SpinningWindQuad(at, q, 0x3CFFFFFFu, 5, j / 20.0 + 0.3 * k);
  }
}

void SpawnDebrisUppercut(const D3DXVECTOR3& position, float size) {
  debris_bursts::SpawnDebrisBurst(position, 0.6f, size, size, 1.0, 0.0);
  new (std::nothrow) efEffect::CUpper(position, kGreen, 1.0f, false, 5, 0.8f * size);
  for (const char* sound : {"ef064", "ef109"}) PlaySoundEffect(sound, 100, 0.0);
}

void SpawnDebrisUppercutTriple(const D3DXVECTOR3& position, float size) {
  for (int i = 0; i < 3; ++i) {
    // Each burst is a little larger, higher and later than the one before. With `size` 1 the third
    // has spread and height 1.2, sits 0.8 up and is delayed by 0.6 s.
    const float e = size + 0.1f * static_cast<float>(i);
    debris_bursts::SpawnDebrisBurst(position + D3DXVECTOR3(0.0f, 0.4f * size * static_cast<float>(i), 0.0f), 0.6f,
                                    e, e, 1.0, 0.3 * i);
  }
  SpawnRisingStreakRing(position, 0.4f, size, 0.0);
  new (std::nothrow) efEffect::CUpper(position, kGreen, 1.0f, true, 5, size);
}

void SpawnDebrisWhirlwind(const D3DXVECTOR3& position, float size) {
  for (int i = 0; i < 3; ++i) {
    const float e = size + 0.1f * static_cast<float>(i);
    // Stacked like the triple uppercut, but 1.3 times as wide, and the time scale of 0.6 shortens
    // the pieces' lives to between 0.48 and 0.72 s.
    debris_bursts::SpawnDebrisBurst(position + D3DXVECTOR3(0.0f, 0.4f * size * static_cast<float>(i), 0.0f), 0.6f,
                                    1.3f * e, e, 0.6, 0.3 * i);
  }
  // One value goes to both column calls so that they agree. Size 2 gives 3.3 + 2.2 = 5.5, and even
  // a tiny size keeps a column of about 3.3.
  const float column = 3.3f + 1.1f * size;
  SpawnWhirlwindColumn(position, column);
  SpawnWindColumn(position, size, column, 0.2);
  for (const char* sound : {"ef073", "ef810", "ef098", "ef703"}) PlaySoundEffect(sound, 100, 0.2);
}
