// The encounter mark and the magic barrier.
#include <new>

#include "effect/catalogue/markers/markers.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/tween/easing.h"

namespace encount_barrier_local {

// One ring of the encounter mark: its interval, its height and radius as
// fractions of the size.
struct aura_ring_t {
  double interval;
  float height;
  float radius;
};

// The intervals differ, so the lowest, widest ring is the densest: 0.6 s holds 12 ticks of the
// first ring, then 6, 4 and 3.
constexpr aura_ring_t kAuraRings[] = {{0.05, 0.0f, 1.0f}, {0.1, 0.8f, 0.8f}, {0.15, 0.65f, 0.65f}, {0.2, 0.55f, 0.55f}};
constexpr float kAuraParticleSize = 0.35f;

constexpr double kBarrierInterval = 0.3;
constexpr int kBarrierPrespawned = 60;

}  // namespace encount_barrier_local

void SpawnBarrierBillboard(const efEffect::CMagicBarrier& barrier, double age) {
  const float size = barrier.scale;
  // Place, size and colour are read at the moment of the call, so later changes to the barrier
  // show only in billboards made afterwards.
  const D3DXVECTOR3 at = barrier.position + D3DXVECTOR3(0.0f, size, 0.0f);
  a_billboard(1.6, ItemParams(at, size, size, barrier.colour), 5)
      .texture("mag_deff")
      .size_to(EaseSqrt, 1.7f * size)
      .envelope(0.2f, 0.7f)
      .delay(-age);
}

namespace efEffect {

CEncount::CEncount(const D3DXVECTOR3& at, float size) : CFieldMarker(at, size, 0xFFFFFFFFu) {}

bool CEncount::Update(double dt) {
  // A paused time group gives a step of 0, which passes no tick, so the rings stop emitting while
  // the marker itself stays alive.
  const double step = active_step(dt);
  for (const auto& ring : encount_barrier_local::kAuraRings) {
    const D3DXVECTOR3 centre = position + D3DXVECTOR3(0.0f, ring.height * scale, 0.0f);
    ForEachTick(ring.interval, elapsed, step, [&](unsigned) {
      SpawnAuraParticles(centre, ring.radius * scale, encount_barrier_local::kAuraParticleSize * scale);
      return true;
    });
  }
  return true;
}

CMagicBarrier::CMagicBarrier(const D3DXVECTOR3& at, float size) : CFieldMarker(at, size, 0xC8C85032u) {
  using namespace encount_barrier_local;
  // Passing the unfinished object is possible because the base constructor has already set the
  // position, scale and colour that the spawner reads.
  for (int i = 0; i < kBarrierPrespawned; ++i) SpawnBarrierBillboard(*this, static_cast<double>(i) * kBarrierInterval);
}

bool CMagicBarrier::Update(double dt) {
  // Opacity is only a switch here: 1 and 255 give the same billboard, since the colour is not
  // scaled by it. A hidden barrier still returns true and so does not report its end.
  if (visible == 0) return true;
  ForEachTick(encount_barrier_local::kBarrierInterval, elapsed, active_step(dt), [&](unsigned) {
    // Each tick starts at age 0, even when one long step passes several.
    SpawnBarrierBillboard(*this, 0.0);
    return true;
  });
  return true;
}

}  // namespace efEffect

efEffect::CEncount* SpawnEncount(const D3DXVECTOR3& position, float size) {
  return new (std::nothrow) efEffect::CEncount(position, size);
}

efEffect::CMagicBarrier* SpawnMagicBarrier(const D3DXVECTOR3& position, float size) {
  return new (std::nothrow) efEffect::CMagicBarrier(position, size);
}
