/*
 * Runs a rain of fireballs and ground explosions around a fixed position. Update turns the elapsed
 * time into ticks and calls LaunchBall and Impact in their own time windows; the two are
 * independent, so a landing ball does not cause an impact. The constructor sets up the bounds
 * quad, the texture and the opening sounds, and the destructor starts the closing fade.
 */
#include "effect/catalogue/special_fire/special_fire.h"

#include <cmath>
#include <new>

#include "effect/catalogue/special_fire/fire_impact.h"
#include "effect/factory/effect_request.h"
#include "effect/fades/field_fade.h"
#include "effect/render/billboard.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

constexpr double kBallFlight = 0.8;
constexpr float kBallDistance = 30.0f;
constexpr float kBallSize = 4.0f;
constexpr float kSpread = 30.0f;
// The impacts lie 9 units further in z than the position.
constexpr float kImpactDepth = 9.0f;

// Maps a 32-bit word onto 0 to 1: 0x80000000 gives 0.5. The largest words round up to exactly 1 as
// a float.
float WordFraction(uint32_t w) { return static_cast<float>(static_cast<double>(w) / 4294967296.0); }

}  // namespace

CSpecialFire::CSpecialFire(const D3DXVECTOR3& at, float, float angle)
    : CBoundsQuadEffect(16), position(at), fall_angle(angle) {
  Register(kRegisterFreeSlot);
  const float p[3] = {at.x, at.y, at.z};
  bounds_quad.reset(MakeBoundsQuad(1.0, p, 100.0f));
  assets.AddTexture("explo_16");
  PlaySoundEffect("ef147", 100, 0);
  PlaySoundEffect("ef148", 100, 0);
}

// The fade belongs to the destruction, so it also comes when the effect is deleted before its
// time.
CSpecialFire::~CSpecialFire() {
  bounds_quad.reset();
  SpawnFieldFade(1.0, 1.0f, 0.0);
}

void CSpecialFire::LaunchBall() {
  const D3DXVECTOR3 target = position + D3DXVECTOR3(random_float({-kSpread, kSpread}), 0, 0);
  // The ball registers itself in its constructor, so no pointer is kept; the counter rises even if
  // the allocation failed.
  new (std::nothrow) CSpFire(target, fall_angle, kBallFlight, kBallDistance, kBallSize);
  ++balls;
}

void CSpecialFire::Impact() {
  const double lifetime = 0.5 + 0.2 * draw::T();
  const float v = WordFraction(draw::W());
  const float b = WordFraction(draw::W());
  // A radius linear in the draw crowds the impacts toward the centre: a draw of 0.25 gives 7.5 of
  // 30.
  const float rho = 30.0f * draw::R();
  const float alpha = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 ground =
      position + D3DXVECTOR3(rho * std::cos(alpha), 0.0f, rho * std::sin(alpha) + kImpactDepth);
  // Even impacts throw sparks and odd ones rocks. The width factor comes to 6 to 12 and the rise
  // to 12 to 24.
  SpawnFireImpact(ground, static_cast<int32_t>(impacts & 1u), (0.2f + 0.2f * v) * 30.0f, (0.4f + 0.4f * b) * 30.0f,
                  0, lifetime);

  const double sprite_life = 0.6 + 0.1 * draw::T();
  // The square root spreads the explosions evenly over the disc, unlike the impacts above: a draw
  // of 0.25 gives 18 of 36.
  const float rho_e = 36.0f * std::sqrt(draw::R());
  const float beta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 flash =
      position + D3DXVECTOR3(rho_e * std::cos(beta), 0.0f, rho_e * std::sin(beta) + kImpactDepth);
  const float size = (0.2f + 0.2f * draw::R()) * 30.0f;
  SpawnExplosionSprite(0.0, flash, 0, size, sprite_life);
  ++impacts;
  PlaySoundEffect((draw::W() & 1u) ? "ef803" : "ef061", 100, 0);
}

bool CSpecialFire::Update(double step) {
  // Without its quad the effect has no bounds and ends at once.
  if (!bounds_quad) return false;
  // The quad only gives the bounds: it stays past its own life, which is
  // shorter than the rain's.
  bounds_quad->elapsed += step;
  bounds_quad->Update(step);
  if (elapsed < kRainEnd)
    for (unsigned n = BoundedTicks(kBallInterval, elapsed, step); n > 0; --n) LaunchBall();
  if (elapsed >= kImpactStart && elapsed < kImpactEnd)
    for (unsigned n = BoundedTicks(kImpactInterval, elapsed, step); n > 0; --n) Impact();
  // A 2 s interval would tick again at 4 s; asking that the step began before 2.2 s keeps such
  // later ticks silent at ordinary step lengths.
  if (elapsed - step < 2.2 && BoundedTicks(2.0, elapsed, step) >= 1) PlaySoundEffect("ef077b", 100, 0);
  return elapsed < kEnd;
}

}  // namespace efEffect

// The effect registers itself in its constructor, so the pointer can be dropped.
void SpawnSpecialFire(const D3DXVECTOR3& position, float size, float fall_angle) {
  new (std::nothrow) efEffect::CSpecialFire(position, size, fall_angle);
}

efEffect::CSpecialFire* SpawnSpecialFireAtTarget(const EffectRequest& request) {
  // Falls back to the origin when there is no application object.
  const D3DXVECTOR3 target = g_D3DApp ? g_D3DApp->target : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  // Target (10, 20) with a request z of 5 gives (10, 14, 4); the target's own z is not used.
  const D3DXVECTOR3 at(target.x, target.y - 6.0f, request.position[2] - 1.0f);
  // The angle is -27 degrees, so each ball starts about 13.6 units toward -x and 26.7 above its
  // landing point.
  return new (std::nothrow) efEffect::CSpecialFire(at, request.size, -0.4712389f);
}
