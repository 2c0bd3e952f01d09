/*
 * Runs the magma spot: each bubble tick lays two flashes and then throws a ring of blobs, all
 * scaled by the spot's size.
 */
#include <new>

#include "effect/catalogue/energy_ball/energy_ball.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"

namespace magma_local {

constexpr uint32_t kLavaRgb = 0xC86432u;
constexpr float kGravity = -30.0f;

}  // namespace magma_local

namespace efEffect {

CMagma::CMagma(const D3DXVECTOR3& at, float s) : CResident<CEffect>(5), size(s) {
  position = at;
  endless = true;
}

bool CMagma::Update(double step) {
  ForEachTick(kBubbleInterval, elapsed, step, [&](unsigned) {
    Bubble();
    return true;
  });
  return true;
}

void CMagma::Bubble() {
  namespace local = magma_local;
  namespace draw = efEffect::smoke_random;
  const float flash = size * 0.7f * 1.7f;
  // Both flashes share one place and size, 1.19 times the spot's: a coloured one in pass 5 and a
  // black one in pass 2.
  SpawnPrimitiveRoot4("circle_02", &position.x, flash, 0xFFC89664u, 5, 0.5);
  SpawnPrimitiveRoot4("circle_02", &position.x, flash, 0xC8000000u, 2, 0.5);
  for (int32_t i = 0; i < kBlobs; ++i) {
    // A draw of 0.5 gives 0.3 * 0.7, a blob 0.21 times the spot's size.
    const float h = (draw::R() * 0.4f + 0.1f) * size * 0.7f;
    // The remainder is 0 to 114, so the alpha stays within 140 to 254 and fits its byte.
    const uint32_t alpha = draw::W() % 115u + 140u;
    const double lifetime = draw::T() * 0.3999999999999999 + 0.8;
    a_billboard(lifetime, ItemParams(position, h, h, WithAlpha(local::kLavaRgb, alpha)), 5)
        .texture("ball_02")
        .fly(
            EaseLinear,
            [this] {
              // The draws here follow the size, alpha and lifetime draws; reordering them changes
              // what a given random sequence produces. For size 9 and draws of 0.5, k is 3, m is
              // 2.5 and the rise is 30.
              const float k = draw::R() * -4.0f + 5.0f;
              const D3DXVECTOR3 v = RandomDirection();
              const float m = (draw::R() + 2.0f) * size * 2.0f / 18.0f;
              const float rise = (draw::R() * 20.0f + 20.0f) * size * 2.0f / 18.0f;
              // Only the sideways parts carry m; the vertical k * v.y is added to the rise without
              // being scaled by size.
              return D3DXVECTOR3(k * v.x * m, rise + k * v.y, k * v.z * m);
            },
            D3DXVECTOR3(0.0f, local::kGravity, 0.0f))
        .envelope(0.0f, 0.7f);
  }
}

}  // namespace efEffect

efEffect::CMagma* SpawnMagma(const D3DXVECTOR3& position, float size) {
  return new (std::nothrow) efEffect::CMagma(position, size);
}
