/*
 * Emits the short-lived pieces that make lasting markers visible. Each Update takes its step from
 * active_step and lets a tick helper decide how many pieces each stream owes. For the trap circle,
 * the values of the step are first gathered in one struct that its four emitters share. Position,
 * scale, colour and opacity are read anew at each Update, so a holder's change shows in new pieces
 * while older ones keep what they were given.
 */
#include "effect/catalogue/markers/markers.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"

namespace markers_local {

namespace draw = efEffect::smoke_random;

// The look of one trap circle step.
struct circle_t {
  D3DXVECTOR3 position;
  uint32_t colour;
  float size;
  int32_t alpha;  // the colour's alpha scaled by the opacity
  int32_t pass;
  double elapsed;
};

// The colour's RGB with alpha ⌊a × k⌋.
uint32_t faded(const circle_t& c, float k) {
  // The cast drops the fraction: an alpha of 101 with k = 0.6 gives 60.
  return WithAlpha(c.colour, static_cast<uint32_t>(static_cast<float>(c.alpha) * k));
}

// A point at radius r × size and angle φ around `at`, on its floor.
D3DXVECTOR3 around(const D3DXVECTOR3& at, float size, float r, float phi) {
  return at + D3DXVECTOR3(r * size * std::cos(phi), 0.0f, r * size * std::sin(phi));
}

// The rise of a particle from q: (2 + 0.5 u) × size for the next draw u.
D3DXVECTOR3 risen(const D3DXVECTOR3& q, float size) {
  return q + D3DXVECTOR3(0.0f, (2.0f + 0.5f * draw::R()) * size, 0.0f);
}

// Runs emit(age) once per tick of the interval the step passed, the i-th
// tick aged step − i × interval.
template <class Emit>
void each_aged_tick(double interval, double elapsed, double step, Emit&& emit) {
  ForEachTick(interval, elapsed, step, [&](unsigned i) {
    // With a step of 1 s and an interval of 0.2 s the ages run 1.0, 0.8, 0.6 and so on, which
    // spreads the pieces over a long step instead of starting them together.
    emit(step - static_cast<double>(i) * interval);
    return true;
  });
}

void shadow_disc(const circle_t& c, double age) {
  // The disc has its own black, alpha and pass; the marker's colour and opacity do not fade it,
  // although opacity 0 stops it in SpawnTrapCircle.
  const float half = 1.2f * c.size;
  a_primitive(0.5, ItemParams(c.position, half, half, 0x78000000u), 2)
      .texture("circle_02")
      .envelope(0.1f, 0.7f)
      .delay(-age);
}

void turning_ring(const circle_t& c, double age) {
  const float half = 0.9f * c.size;
  // The marker's clock is the angle, at 1 radian per second, so a ring emitted 0.1 s later starts
  // about 0.1 radians further on and the rings together appear to turn steadily.
  const float rotation = static_cast<float>(c.elapsed);
  BillboardParams params = ItemParams(c.position, half, half, faded(c, 0.6f));
  params.rotation = rotation;
  a_primitive(0.5, params, c.pass)
      .texture("s_ring0")
      .rotate_to(EaseLinear, rotation + 0.2f)
      .envelope(0.1f, 0.7f)
      .delay(-age);
}

void growing_ring(const circle_t& c, double age) {
  a_primitive(1.6, ItemParams(c.position, 0.0f, 0.0f, faded(c, 0.7f)), c.pass)
      .texture("circle_04")
      .size_to(EaseSqrt, 1.4f * c.size)
      .envelope(0.1f, 0.7f)
      .delay(-age);
}

void rising_ball(const circle_t& c, double age) {
  const float r = draw::R();
  const float phi = draw::R() * draw::kTwoPi;
  const float w = (0.2f + 0.2f * draw::R()) * c.size;
  const D3DXVECTOR3 q = around(c.position, c.size, r, phi);
  a_billboard(1.4, ItemParams(q, w, 2.0f * w, faded(c, 0.6f)), c.pass)
      .texture("ball_02")
      .move_to(EaseLinear, [&] { return risen(q, c.size); })
      .envelope(0.1f, 0.7f)
      .delay(-age);
}

// The peak alpha of a twinkling cross: ((180 + w mod 75) × a / 255) / 255
// for a fresh word w, a the scaled alpha byte.
float cross_peak(int32_t alpha) {
  const uint32_t word = draw::W();
  // The division by 255 inside is a whole-number one: alpha 128 and remainder 0 give 23040 / 255 =
  // 90, a peak of about 0.35. Alpha must not be negative, or the cast would wrap; scaled_alpha
  // ensures that.
  return static_cast<float>((180u + word % 75u) * static_cast<uint32_t>(alpha) / 255u) / 255.0f;
}

void twinkling_cross(const efEffect::CTwinkle& t, int32_t alpha) {
  const double lifetime = (0.5 + 0.3 * static_cast<double>(draw::R())) * 2.2;
  const float half = (0.3f + 0.3f * draw::R()) * t.scale;
  const float theta = draw::kTwoPi * draw::R();
  const float r = draw::R();
  const float phi = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 q = around(t.position, t.scale, r, phi);
  // The alpha starts at 0 and the opacity channel set below makes the cross visible. The grey is
  // fixed, so only the alpha of the marker's colour matters.
  BillboardParams params = ItemParams(q, half, half, 0x00505050u);
  params.rotation = theta;
  auto cross = a_billboard(lifetime, params, 5);
  cross.texture("cross_00")
      .move_to(EaseLinear, [&] { return risen(q, t.scale); })
      .rotate_to(EaseLinear, [&] { return theta + 2.0f * draw::kTwoPi * draw::R() - draw::kTwoPi; });
  // Drawn before the item is tested, so the random word is used up even when no cross could be
  // made.
  const float peak = cross_peak(alpha);
  if (CBillboard* item = cross.item()) {
    item->opacity_channel.set(TweenFloat, EaseAbsSin10);
    item->opacity_channel.a[0] = peak;
  }
}

// The colour's alpha byte scaled by the opacity (clamped to 0..255).
int32_t scaled_alpha(uint32_t colour, int32_t opacity) {
  // Multiplied before dividing to keep precision: alpha 100 at opacity 128 gives 12800 / 255 = 50.
  // The clamp keeps the result from exceeding the colour's own alpha.
  return static_cast<int32_t>(colour >> 24) * std::clamp(opacity, 0, 255) / 255;
}

}  // namespace markers_local

void SpawnTrapCircle(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t opacity, int32_t pass,
                     double elapsed, double step) {
  using namespace markers_local;
  // Also stops negative opacities, which pass the callers' test against 0.
  if (opacity <= 0) return;
  const circle_t c{position, colour, size, scaled_alpha(colour, opacity), pass, elapsed};
  each_aged_tick(0.2, elapsed, step, [&](double age) { shadow_disc(c, age); });
  each_aged_tick(0.1, elapsed, step, [&](double age) { turning_ring(c, age); });
  each_aged_tick(0.6, elapsed, step, [&](double age) { growing_ring(c, age); });
  each_aged_tick(0.1, elapsed, step, [&](double age) { rising_ball(c, age); });
}

namespace efEffect {

CFieldMarker::CFieldMarker(const D3DXVECTOR3& at, float size, uint32_t argb) : CResident<CEffect>(16) {
  // All of these must be set here, because derived constructors such as CCircleTrap's emit pieces
  // from them straight away.
  position = at;
  scale = size;
  colour = argb;
  visible = 255;
  endless = true;
}

double CFieldMarker::active_step(double dt) const { return (time_mask & CurrentTimeMask) != 0 ? dt : 0.0; }

CTexturedMarker::CTexturedMarker(const D3DXVECTOR3& at, float size, uint32_t argb, const char* texture)
    : CFieldMarker(at, size, argb) {
  assets.AddTexture(texture);
}

CTexturedMarker::~CTexturedMarker() { assets.Clear(); }

CCircleTrap::CCircleTrap(const D3DXVECTOR3& at, float size) : CTexturedMarker(at, size, 0x64FFFFFFu, "ball_03") {
  // The clock moves by the same 1.0 that is passed as the step, so the two agree in this first
  // emission.
  elapsed += 1.0;
  SpawnTrapCircle(position, colour, scale, visible, pass, elapsed, 1.0);
}

bool CCircleTrap::Update(double dt) {
  if (visible != 0) SpawnTrapCircle(position, colour, scale, visible, pass, elapsed, active_step(dt));
  return true;
}

CTwinkle::CTwinkle(const D3DXVECTOR3& at, float size) : CTexturedMarker(at, size, 0xFFFFFFFFu, "cross_00") {}

bool CTwinkle::Update(double dt) {
  if (visible == 0) return true;
  // Worked out once, as it is the same for every cross of this Update; each cross then varies its
  // own peak.
  const int32_t alpha = markers_local::scaled_alpha(colour, visible);
  ForEachTick(0.2, elapsed, active_step(dt), [&](unsigned) {
    markers_local::twinkling_cross(*this, alpha);
    return true;
  });
  return true;
}

}  // namespace efEffect

efEffect::CCircleTrap* SpawnCircleTrap(const D3DXVECTOR3& position, float size) {
  return new (std::nothrow) efEffect::CCircleTrap(position, size);
}

efEffect::CTwinkle* SpawnTwinkle(const D3DXVECTOR3& position, float size) {
  return new (std::nothrow) efEffect::CTwinkle(position, size);
}
