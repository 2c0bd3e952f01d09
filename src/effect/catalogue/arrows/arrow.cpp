/*
 * Flies a spinning model, a trail or both along a two-part curve and drives the sounds, sparks and
 * impact that go with it. Update turns elapsed time into a fraction of the flight, arrow_path_t
 * turns that into a point and a direction, and Pose turns those into the world matrix. Draw and
 * TipSparks both read that matrix, so Pose must have run before them; the constructor calls it
 * once for a draw that precedes the first update. The launch level adds sounds, glow, sparks and
 * rings, while an impact belongs to level 0.
 */
#include "effect/catalogue/arrows/arrow.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "effect/lightning/effect_beam.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/state_scopes.h"
#include "effect/resources/effect_model.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "field/geometry.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace arrow_local {

constexpr double kSoundAt = 0.01;
constexpr double kTrailInterval = 0.03;
constexpr double kSparkInterval = 0.02;
constexpr double kAfterArrival = 0.2;
constexpr uint32_t kGlowColour = 0xFF6464C8u;
constexpr uint32_t kSparkColour = 0xC86464C8u;
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

// One half of the path: H(u) = a u² + b u + S0.
struct half_curve_t {
  D3DXVECTOR3 a, b, s0;
  D3DXVECTOR3 at(float u) const { return u * u * a + u * b + s0; }
};

// Expands the quadratic Bézier curve through s0, k and s1 into powers of u. Both halves have the
// slope 2 × quarter at the apex, so the flight has no kink there. With start 0, apex 4 and end 8
// on one axis, the first half has k = 2, a = 0 and b = 4, which is an even run from 0 to 4.
half_curve_t Half(const arrow_path_t& path, bool second) {
  const D3DXVECTOR3 quarter = 0.25f * (path.end - path.start);
  const D3DXVECTOR3 s0 = second ? path.apex : path.start;
  const D3DXVECTOR3 s1 = second ? path.end : path.apex;
  const D3DXVECTOR3 k = second ? path.apex + quarter : path.apex - quarter;
  return {(s1 - k) - (k - s0), 2.0f * (k - s0), s0};
}

// The curve and its parameter at t.
half_curve_t HalfAt(const arrow_path_t& path, double t, float* u) {
  // A fraction of exactly 0.5 belongs to the second half with u = 0, which is the apex itself;
  // 0.75 gives u = 0.5.
  const bool second = t >= 0.5;
  *u = static_cast<float>(second ? 2.0 * t - 1.0 : 2.0 * t);
  return Half(path, second);
}

// The rotation turning the model's y axis onto d.
void AxisAngleOnto(const D3DXVECTOR3& d, D3DXVECTOR3* axis, float* angle) {
  GetRotationAxisAngle(axis, angle, kUp, d);
}

}  // namespace arrow_local

using smoke_random::kTwoPi;
using smoke_random::R;

D3DXVECTOR3 arrow_path_t::At(double t) const {
  float u = 0.0f;
  return arrow_local::HalfAt(*this, t, &u).at(u);
}

D3DXVECTOR3 arrow_path_t::Forward(double t) const {
  float u = 0.0f;
  const arrow_local::half_curve_t h = arrow_local::HalfAt(*this, t, &u);
  // At the end of a half, u + 0.1 runs past 1 and the polynomial is simply continued, so there is
  // still a direction at t = 1.
  D3DXVECTOR3 d = h.at(u + 0.1f) - h.at(u);
  D3DXVec3Normalize(&d, &d);
  return d;
}

CArrow::CArrow(const D3DXVECTOR3& p, const D3DXVECTOR3& m, const D3DXVECTOR3& e, float s, float w, float f,
               int32_t n, int32_t impact, bool alternate, double t)
    : CTrailOwner(w > 0.0f || n >= 1 ? 5 : 0),
      flight_time(t),
      path{p, m, e},
      size(s),
      trail_width(w),
      streak_size(f),
      alternate_look(alternate ? 1 : 0),
      launch_level(n),
      impact_level(impact) {
  Register(kRegisterFreeSlot);
  // Bad flight times give the glows no life rather than an endless one.
  const double flight = Arrival();
  if (!alternate) {
    LoadEffectModel(&model, "arrow01", "arrow");
    // The glow at the tip exists only in the normal look from launch level 1 up; Draw tests head
    // for that reason.
    if (n >= 1) {
      head = a_held_item<CBillboard>(flight, ItemParams(p, 1.5f * s, 1.5f * s, arrow_local::kGlowColour), 5)
                 .texture("ball_02")
                 .item();
    }
  }
  if (w > 0.0f) {
    const TrailRecipe recipe{0x96FFFFFFu,
                             0,
                             0.2,
                             w,
                             -20.0f,
                             alternate ? "beam_00" : "beam_02",
                             alternate ? 0.0f : 0.75f,
                             alternate ? 0.25f : 1.0f,
                             0};
    // The glows are given one and a half times the flight time, and are left out when no trail
    // could be added.
    if (CEffectBeam* trail = AddTrail(recipe))
      AttachTrailGlows(*trail, p, 4.0f * w, LookColour(alternate, 0xFF6464C8u, 0xFF969632u), 1.5 * flight);
  }
  // Drawn before its first update in its pose at the start.
  Pose(0.0);
}

CArrow::~CArrow() { release_model_ref(&model); }

double CArrow::Arrival() const {
  // A flight without a positive finite time has arrived at once.
  return flight_time > 0.0 && std::isfinite(flight_time) ? flight_time : 0.0;
}

double CArrow::Fraction(double at) const {
  const double arrival = Arrival();
  // Avoids a division by zero: a shot without a usable flight time is placed at the end of its
  // path.
  if (arrival == 0.0) return 1.0;
  return std::clamp(at / arrival, 0.0, 1.0);
}

void CArrow::Pose(double t) {
  const D3DXVECTOR3 x = path.At(t);
  const D3DXVECTOR3 d = path.Forward(t);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  arrow_local::AxisAngleOnto(d, &axis, &angle);
  D3DXQUATERNION q1, q2, q;
  D3DXQuaternionRotationAxis(&q1, &axis, angle);
  // Truncated to a whole number of half turns over the flight: 0.5 s gives 32 half turns, or 16
  // full ones. The bound on the arrival time keeps the angle finite for extremely long flights.
  const double turns = std::trunc(64.0 * std::min(Arrival(), 1.0e6));
  D3DXQuaternionRotationAxis(&q2, &arrow_local::kUp, static_cast<float>(turns * D3DX_PI * t));
  // The product applies q2 first and q1 second, so the model spins about its own long axis and is
  // then turned into the flight direction. Swapped, it would spin about the world's vertical.
  D3DXQuaternionMultiply(&q, &q2, &q1);
  const D3DXVECTOR3 scaling(size, size, size);
  D3DXMATRIX placed, ahead;
  D3DXMatrixTransformation(&placed, nullptr, nullptr, &scaling, nullptr, &q, &x);
  // Applied before scaling and rotation, so the shift is in model units along the arrow's axis. It
  // shrinks from 3 at the start to 0.6 at the end, which lets the model lead the path point less
  // and less.
  D3DXMatrixTranslation(&ahead, 0.0f, static_cast<float>(3.0 * (1.0 - 0.8 * t)), 0.0f);
  D3DXMatrixMultiply(&world, &ahead, &placed);
}

void CArrow::LaunchSounds() const {
  if (launch_level == 0) {
    if (impact_level != 0) PlaySoundEffect("ef044", 100, 0);
    PlaySoundEffect("ef037", 100, 0);
    return;
  }
  // The levels add up: level 2 plays these two and the next two, level 3 all seven.
  for (const char* name : {"ef933", "ef037"}) PlaySoundEffect(name, 100, 0);
  if (launch_level >= 2)
    for (const char* name : {"ef044", "ef048"}) PlaySoundEffect(name, 100, 0);
  if (launch_level >= 3)
    for (const char* name : {"ef082", "ef703", "ef931"}) PlaySoundEffect(name, 100, 0);
}

void CArrow::AddTrailPoints(double from, double step) {
  // Needs at least one trail; Update checks trail_count before calling.
  CEffectBeam* trail = trails[0];
  float colour[4], ring[4];
  UnpackColor(LookColour(alternate_look, 0xC83232C8u, 0xC8C85032u), colour);
  UnpackColor(LookColour(alternate_look, 0x003232C8u, 0x00C85032u), ring);
  const unsigned ticks = BoundedTicks(arrow_local::kTrailInterval, elapsed, step);
  for (unsigned i = 0; i < ticks; ++i) {
    // Points are spaced back through the step instead of all being put at the current position, so
    // a long step still follows the curve. Three ticks from 0.2 s give points at 0.20, 0.23 and
    // 0.26 s.
    const double tau = from + arrow_local::kTrailInterval * i;
    const double t = Fraction(tau);
    const D3DXVECTOR3 c = path.At(t);
    trail->AddPoint(c);
    // The trail point is already added here; only the streaks and rings are skipped, when there is
    // no streak size or less than one interval of flight is left.
    if (!(streak_size > 0.0f) || !(tau + arrow_local::kTrailInterval < Arrival())) continue;
    const D3DXVECTOR3 d = path.Forward(t);
    for (int j = 0; j < 3; ++j) SpawnArrowTrailStreak(c, d, colour, 2.0f * trail_width, streak_size);
    if (launch_level >= 3) SpawnArrowRing(c, d, ring, streak_size);
  }
}

void CArrow::TipSparks() {
  D3DXVECTOR3 q;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  // The tip is the model's origin carried through the world matrix, so it includes the forward
  // shift from Pose and lies ahead of the path point.
  D3DXVec3TransformCoord(&q, &origin, &world);
  SpawnArrowTipSparks(q, path.Forward(Fraction(elapsed)), size);
}

bool CArrow::Update(double step) {
  const double from = elapsed - step;
  if (elapsed >= arrow_local::kSoundAt && from < arrow_local::kSoundAt) LaunchSounds();
  const double arrival = Arrival();
  // Handled before the returns below, so the impact still happens when the trail finishes or the
  // lifetime runs out in the same update. The flag keeps it to one time.
  if (!arrived_ && elapsed >= arrival) {
    arrived_ = true;
    if (launch_level == 0) Impact();
  }
  if (!AdvanceTrails(step)) return false;
  if (!(elapsed < arrival + arrow_local::kAfterArrival)) return false;
  if (trail_count > 0) AddTrailPoints(from, step);
  const double t = Fraction(elapsed);
  Pose(t);
  // Trail points are laid only on ticks, so the newest one is moved to the current path point;
  // otherwise the trail's end would lag behind the arrow between ticks. It must follow
  // AddTrailPoints to act on the latest point.
  if (trail_count > 0) trails[0]->MoveLastPoint(path.At(t));
  // One sparkle per update at most, however many intervals the step passed.
  if (launch_level >= 1 && CountTicks(arrow_local::kSparkInterval, elapsed, step) != 0) TipSparks();
  return true;
}

bool CArrow::Draw() {
  DrawTrails();
  if (model) DrawFlownModel(*model, world);
  if (head) {
    D3DXVECTOR3 q;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&q, &origin, &world);
    DrawHead(q);
  }
  return true;
}

}  // namespace efEffect

void SpawnArrowTipSparks(const D3DXVECTOR3& q, const D3DXVECTOR3& d, float s) {
  using efEffect::smoke_random::kTwoPi;
  using efEffect::smoke_random::R;
  constexpr uint32_t kSparkColour = efEffect::arrow_local::kSparkColour;
  a_billboard(0.7, ItemParams(q, 1.2f * s, 1.2f * s, kSparkColour), 5)
      .texture("ball_02")
      .size_to(EaseLinear, 0.0f)
      .depth(false);
  for (int j = 0; j < 2; ++j) {
    const double lifetime = 0.8 + 0.2 * R();
    const float z = (0.3f + 0.3f * R()) * s;
    a_billboard(lifetime, ItemParams(q, z, z, kSparkColour), 5)
        .texture("cross_00")
        .fly(
            EaseLinear,
            [&] {
              // Drawn in separate statements because the order in which constructor arguments are
              // evaluated is not fixed. The throw is 6 s ahead, 4 to 8 s outwards and up to 4 s up
              // or down; the downward pull of 30 does not scale with s.
              const float a = 8.0f - 4.0f * R();
              const float phi = kTwoPi * R();
              const float r3 = R();
              return 6.0f * s * d + s * D3DXVECTOR3(a * std::cos(phi), 8.0f * r3 - 4.0f, a * std::sin(phi));
            },
            D3DXVECTOR3(0.0f, -30.0f, 0.0f))
        .then([](CBillboard& item) {
          item.opacity_channel.set(TweenFloat, EaseFlicker);
          item.opacity_channel.a[0] = 0.0f;
        })
        .depth(false);
  }
}

void DrawFlownModel(D3DObject& model, const D3DXMATRIX& world) {
  // The base matrix comes first, so the model's own correction is applied before it is placed in
  // the world.
  D3DXMatrixMultiply(&model.world_matrix, &model.base_matrix, &world);
  // The matrix was written directly, so the frames are marked stale and updated with a zero step,
  // which passes on the new pose without advancing time. Both must come before Render.
  model.flags |= kObjectFramesDirty;
  model.Update(0.0);
  RenderStateScope lighting(D3DRS_LIGHTING, FALSE);
  model.Render();
}
