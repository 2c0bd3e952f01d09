/*
 * Surrounds a point with short-lived lightning and flying sparks. The constructor registers the
 * effect and lays down its ring; each update then turns the time step into ticks, and the ticks
 * spawn runs and sparks that live on by themselves, since no pointer to them is kept. Random
 * values are drawn in statement order, so reordering the locals of a spawner changes the result
 * for a given random sequence.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"

namespace efEffect {

namespace thunder_bomb_local {

using smoke_random::kTwoPi;
using smoke_random::R;
using smoke_random::W;

constexpr double kSurfaceInterval = 0.02;
constexpr double kBranchInterval = 0.01;
constexpr double kSparkInterval = 0.005;

// A random unit direction: the first angle drawn first.
D3DXVECTOR3 RandomDirection() {
  // Held in a local because C++ leaves the evaluation order of arguments open: with both draws
  // inside the call, the two angles could swap.
  const float alpha = kTwoPi * R();
  return UnitDirection(alpha, kTwoPi * R());
}

// A quarter to half a turn either way: the sign's word, then the fraction.
float RandomTurn() {
  const float sign = (W() & 1u) ? 1.0f : -1.0f;
  return sign * (smoke_random::kHalfPi + smoke_random::kHalfPi * R());
}

// A run of lightning in "thunder_04" drawn over everything.
void Run(const D3DXVECTOR3& from, const D3DXVECTOR3& via, const D3DXVECTOR3& to, float width, float jag,
         int32_t segments, double lifetime, float tail) {
  auto* run = new (std::nothrow) CLightningRun("thunder_04", from, via, to, width, jag, segments, lifetime, tail);
  if (run) run->depth_test = 0;
}

}  // namespace thunder_bomb_local

namespace bomb = thunder_bomb_local;

CThunderBomb::CThunderBomb(float s, const D3DXVECTOR3& p) : CEffect(16), position(p), size(s) {
  Register(kRegisterFreeSlot);
  const float at[3] = {p.x, p.y, p.z};
  SpawnRingModelEx(at, 0xFFC85032u, 20.0f * s, 0x00969632u, 1.0f, 0.8);
}

bool CThunderBomb::Update(double step) {
  ForEachTick(bomb::kSurfaceInterval, elapsed, step, [&](unsigned i) {
    // elapsed already includes this step, so elapsed - step is where the update began. With
    // elapsed 0.10, step 0.04 and i = 1, the bolt belongs to time 0.08.
    SurfaceBolt(elapsed - step + bomb::kSurfaceInterval * i);
    return true;
  });
  ForEachTick(bomb::kBranchInterval, elapsed, step, [&](unsigned) {
    if (bomb::W() & 1u) BranchBolt();
    return true;
  });
  ForEachTick(bomb::kSparkInterval, elapsed, step, [&](unsigned k) {
    Spark(k);
    return true;
  });
  // Tested after the emitters, so the step that reaches the duration still spawns its ticks.
  return elapsed < duration;
}

void CThunderBomb::SurfaceBolt(double t) {
  using bomb::R;
  // Grows the sphere from 0.4 of its size to full size over the duration; at t = 0.35 it is 0.7.
  // The cap covers ticks that fall after the end.
  const auto c = static_cast<float>(std::min(0.4 + 0.6 * t / duration, 1.0));
  const double lifetime = 0.2 + 0.15 * R();
  const float tail = 0.4f + 0.4f * R();
  const float width = (0.1f + 0.1f * R()) * 2.0f * size * c;
  const float rho = (0.9f + 0.2f * R()) * 5.0f * size * c;
  const float theta = bomb::kTwoPi * R();
  const float phi = bomb::kTwoPi * R();
  const float d_theta = bomb::RandomTurn();
  const float d_phi = bomb::RandomTurn();
  // Maps two angles to a point at distance rho. All three points share rho, so the middle one, at
  // half of both turns, bends the run over the sphere instead of letting it cut through.
  const auto q = [&](float th, float ph) {
    return position + rho * D3DXVECTOR3(std::cos(th) * std::cos(ph), std::sin(ph), std::sin(th) * std::cos(ph));
  };
  bomb::Run(q(theta, phi), q(theta + d_theta / 2, phi + d_phi / 2), q(theta + d_theta, phi + d_phi), width, size,
            15, lifetime, tail);
}

void CThunderBomb::BranchBolt() {
  using bomb::R;
  const double lifetime = 0.2 + 0.15 * R();
  const float spread = 0.8f + 0.4f * R();
  const float width = (0.1f + 0.1f * R()) * 2.0f * size * spread * 1.5f;
  const float reach = (0.9f + 0.2f * R()) * 5.0f * size * spread;
  const D3DXVECTOR3 end = position + 5.0f * reach * bomb::RandomDirection();
  // The midpoint pushed aside by reach, which gives the branch its bend. With size 1 and both
  // fractions at 0.5, reach is 5, the end lies 25 away and the middle is shifted by 5.
  const D3DXVECTOR3 middle = 0.5f * (position + end) + reach * bomb::RandomDirection();
  bomb::Run(position, middle, end, width, size, 20, lifetime, 0.4f);
}

void CThunderBomb::Spark(unsigned k) {
  using bomb::R;
  const double lifetime = 0.5 + 0.3 * R();
  // Odd ticks give sparks of twice the size of even ones.
  const float z = (1.0f + R()) * size * ((k & 1u) ? 1.0f : 0.5f);
  const float reach = (4.0f + 3.0f * R()) * size;
  const D3DXVECTOR3 target = position + reach * bomb::RandomDirection();
  if (CBillboard* spark = SpawnFlyoutSpark(position, target, k < 2 ? 0xFFC85032u : 0xFF969632u, lifetime, z))
    spark->depth_test = 0;
}

}  // namespace efEffect

CBillboard* SpawnFlyoutSpark(const D3DXVECTOR3& p, const D3DXVECTOR3& x, uint32_t colour, double lifetime,
                             float z) {
  return a_billboard(lifetime, ItemParams(p, z, z, WithAlpha(colour, 0)), 5)
      .texture("ball_02")
      .move_to(EaseSqrt, x)
      .then([&](CBillboard& spark) {
        spark.opacity_channel.set(TweenFloat, EaseFlicker);
        // The item starts at alpha 0; this channel holds the peak as a fraction, so 0x80 becomes
        // about 0.5.
        spark.opacity_channel.a[0] = static_cast<float>(colour >> 24) / 255.0f;
      })
      .item();
}
