/*
 * Draws two glowing trails that spiral outwards from a centre, opposite each other, with bolts and
 * sparks crackling along them. The constructor makes both trails and their glows; Update advances
 * them, adds points on one tick and calls Crackle on a slower one. Offset and Fraction turn a time
 * into a place on the spiral, and trails, bolts and sparks all use them, which keeps them on the
 * same curve. Once Crackle sets emission_done nothing new is made, and the object lives on until
 * its trails are finished.
 */
#include "effect/catalogue/thunder_beam/thunder_beam.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"

namespace efEffect {

namespace thunder_beam_local {

constexpr float kPi = 3.14159265f;
constexpr double kPointInterval = 0.03;
constexpr double kCrackleInterval = 0.06;
constexpr int kSparkPairs = 5;

// A bolt from `from` through `via` to `to`, built at once, pointed, drawn
// over everything; "thunder_04" unless plain (the volt then takes its own
// default picture when it first runs).
void Bolt(const D3DXVECTOR3& from, const D3DXVECTOR3& via, const D3DXVECTOR3& to, float width, float jag,
          int32_t segments, bool plain) {
  auto* volt = new (std::nothrow) ::CLightningVolt(from, via, to, width, 0.0f, 0.03f);
  if (!volt) return;
  volt->lifetime = 0.7;
  // The jag and the segment counts go in before BuildBolt runs, so that the bolt is built with
  // them.
  volt->jag_amplitude = jag;
  volt->segment_count = segments;
  volt->last_visible = segments;
  volt->BuildBolt();
  volt->pointed_ends = 1;
  volt->depth_test = 0;
  if (!plain) LoadEffectTexture(&volt->texture, "thunder_04");
}

// A "ball_02" spark blinking at full opacity for its whole life.
void Spark(const D3DXVECTOR3& at, float size, uint32_t colour, double lifetime) {
  a_billboard(lifetime, ItemParams(at, size, size, colour), 5)
      .texture("ball_02")
      .depth(false)
      .blink();
}

}  // namespace thunder_beam_local

namespace local = thunder_beam_local;
using smoke_random::R;
using smoke_random::kTwoPi;

CThunderBeam::CThunderBeam(const D3DXVECTOR3& c, float theta0, bool v, bool q, double t, float s, float r)
    : CTrailOwner(5),
      duration(t),
      centre(c),
      half_width(s),
      radius(r),
      start_angle(theta0),
      variant(v ? 1 : 0),
      plain_bolts(q ? 1 : 0),
      colour_(v ? 0xFF6464C8u : 0xFF969632u) {
  Register(kRegisterFreeSlot);
  // Picks a strip a quarter of the texture wide: 0.5 to 0.75 for the variant, 0.75 to 1 otherwise.
  const float u = v ? 0.5f : 0.75f;
  const TrailRecipe recipe{0x96FFFFFFu, 1, 0.7, s, -20.0f, v ? "beam_00" : "beam_02", u, u + 0.25f, 0};
  for (int i = 0; i < 2; ++i)
    if (CEffectBeam* trail = AddTrail(recipe)) AttachTrailGlows(*trail, c, 8.0f * s, colour_, 1.5 * t);
}

D3DXVECTOR3 CThunderBeam::Offset(float g) const {
  // As g goes from 0 to 1 the arm makes one and a half turns while its distance grows evenly from
  // 0 to the radius. With radius 20 and no start angle, g = 1/3 gives z = -6.67 and g = 1 gives z
  // = -20, both at x = 0.
  const float a = local::kPi / 2 - 3 * local::kPi * g + start_angle;
  const float rho = radius * g;
  return {rho * std::cos(a), 0.0f, rho * std::sin(a)};
}

namespace thunder_beam_local {

// The spiral fraction of time x: x / T, at most 1 (never below: early
// fractions fall on the far side of the centre). A duration that is not
// positive has the spiral done at once.
float Fraction(double x, double duration) {
  if (!(duration > 0)) return 1.0f;
  return static_cast<float>(std::min(x / duration, 1.0));
}

}  // namespace thunder_beam_local

bool CThunderBeam::Update(double step) {
  if (!AdvanceTrails(step)) return false;
  // With emission over, the trails still need their updates until AdvanceTrails reports the end.
  if (emission_done) return true;
  AddTrailPoints(step);
  ForEachTick(local::kCrackleInterval, elapsed, step, [&](unsigned k) {
    return Crackle(elapsed - step + local::kCrackleInterval * k);
  });
  return true;
}

void CThunderBeam::AddTrailPoints(double step) {
  ForEachTick(local::kPointInterval, elapsed, step, [&](unsigned k) {
    const float g = local::Fraction(elapsed - step + local::kPointInterval * k, duration);
    const D3DXVECTOR3 o = Offset(g);
    trails[0]->AddPoint(centre + o);
    trails[1]->AddPoint(centre - o);
    // Stops the ticks once the spiral is complete, so points do not pile up at its tip.
    return g < 1.0f;
  });
  // Ticks rarely fall on the end of a step, so the newest point of each trail is moved to where
  // the head is now; otherwise the trails would advance in jerks.
  const D3DXVECTOR3 head = Offset(local::Fraction(elapsed, duration));
  trails[0]->MoveLastPoint(centre + head);
  trails[1]->MoveLastPoint(centre - head);
}

bool CThunderBeam::Crackle(double tau) {
  const double step = local::kCrackleInterval;
  // The bolt runs back along the arm: from tau through one interval earlier to two earlier. With a
  // duration of 1.2, tau = 0.6 gives the fractions 0.5, 0.45 and 0.4.
  const D3DXVECTOR3 o1 = Offset(local::Fraction(tau, duration));
  const D3DXVECTOR3 o0 = Offset(local::Fraction(tau - step, duration));
  const D3DXVECTOR3 o2 = Offset(local::Fraction(tau - 2 * step, duration));
  // Drawn in a statement of its own because C++ does not fix the order in which arguments are
  // evaluated; two draws inside the call could swap places.
  const float alpha = kTwoPi * R();
  const D3DXVECTOR3 v = 6.0f * half_width * UnitDirection(alpha, kTwoPi * R());
  const float width = (0.3f + 0.9f * R()) * half_width / 0.4f;
  const float jag = 2.0f + 2.0f * R();
  const auto segments = 4 + static_cast<int32_t>(std::floor(4.0f * R()));
  for (int i = 0; i < 2; ++i)
    local::Bolt(centre + o1, centre + o0 + v, centre + o2, width, jag, segments, plain_bolts != 0);
  // The opposite arm mirrors the three points but takes the same sideways push v, so the two sides
  // are not exact mirror images.
  for (int i = 0; i < 2; ++i)
    local::Bolt(centre - o1, centre - o0 + v, centre - o2, width, jag, segments, plain_bolts != 0);
  float h = 0.0f;
  for (int pair = 0; pair < local::kSparkPairs; ++pair) {
    // Each pair sits at a random moment of up to 0.6 s before tau, which scatters the sparks along
    // the stretch of spiral just drawn.
    h = local::Fraction(tau - 0.6 * R(), duration);
    const D3DXVECTOR3 os = (0.9f + 0.2f * R()) * Offset(h);
    const double lifetime = 0.2 + 0.1 * RandomRange({0.0, 1.0});
    const float size = (1.2f + 2.4f * R()) * half_width;
    local::Spark(centre + os, size, colour_, lifetime);
    local::Spark(centre - os, size, colour_, lifetime);
  }
  // h still holds the value of the last pair, so chance has a part in the end. With a duration of
  // 1.2 it can come from tau = 1.2 on, and by 1.8 even the furthest look back reaches 1.
  if (h >= 1.0f) {
    emission_done = 1;
    return false;
  }
  return true;
}

bool CThunderBeam::Draw() { return DrawTrails(); }

}  // namespace efEffect
