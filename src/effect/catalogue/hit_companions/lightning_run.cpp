// Short running bolts bursting from the hit in random directions.
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/tween/random_points.h"

namespace lightning_run_parts {

constexpr float kTwoPi = 6.2831855f;
constexpr int kBolts = 30;
constexpr int32_t kSegments = 15;

// A unit direction from two angles drawn in turn.
D3DXVECTOR3 random_direction() {
  // Two named draws fix their order, which one combined expression would leave to the compiler.
  // The vector below has length 1 for any pair of angles.
  const float up = kTwoPi * RandomFraction();
  const float around = kTwoPi * RandomFraction();
  return {std::cos(up) * std::cos(around), std::sin(up), std::cos(up) * std::sin(around)};
}

}  // namespace lightning_run_parts

void SpawnLightningRun(const D3DXVECTOR3& p, float a, double delay, double early) {
  using namespace lightning_run_parts;
  // The subtraction is tested for finiteness before the clamp, so a NaN or infinite result counts
  // as 0. A delay of 0.1 with early = 0.3 also gives 0.
  const double base = std::max(0.0, FiniteDelay(delay - early));
  for (int n = 0; n < kBolts; ++n) {
    const double lifetime = 0.15 + 0.1 * RandomFraction();
    const float jag = (0.1f + 0.1f * RandomFraction()) * a;
    const float width = (0.04f + 0.04f * RandomFraction()) * a;
    const D3DXVECTOR3 end = p + 2.0f * a * random_direction();
    const D3DXVECTOR3 bend = random_direction();
    // Runs from a / 3 down to a / 4 as the draw rises. The midpoint is pushed this far in its own
    // random direction, which bends the bolt.
    const float reach = a / 3.0f + (a / 4.0f - a / 3.0f) * RandomFraction();
    const D3DXVECTOR3 middle = (p + end) / 2.0f + reach * bend;
    auto* bolt =
        new (std::nothrow) CLightningRun("thunder_04", p, middle, end, width, jag, kSegments, lifetime, 0.5f);
    // A failed allocation skips just this bolt, and its start delay is then not drawn.
    if (!bolt) continue;
    bolt->depth_test = 0;
    bolt->elapsed = -(base + 0.3 * RandomFraction());
  }
}
