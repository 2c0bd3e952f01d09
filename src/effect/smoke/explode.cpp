/*
 * Emits flame billboards four at a time, scattered inside the start radius or along a front that
 * moves from the start radius to the end radius. Emit works out the distance from the centre,
 * Direction supplies a unit vector, and SpawnPiece makes the billboard and counts it for Going.
 */
#include "effect/smoke/explode.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

CExplode::CExplode(const D3DXVECTOR3& at, float end, uint8_t is_solid, uint32_t argb, uint32_t masks,
                   uint8_t depth_test, double seconds, float size, float start)
    : CPreloadEmitter(is_solid ? 0.05 : 0.1, seconds, {"explo_00"}),
      position(at),
      end_radius(end),
      solid(is_solid),
      colour(argb),
      mask(masks),
      depth(depth_test),
      duration(seconds),
      piece_size(size),
      start_radius(start) {}

void CExplode::SpawnPiece(const D3DXVECTOR3& q) {
  BillboardParams params = ItemParams(q, 0.0f, 0.0f, draw::ScaledAlpha(colour, 100, 100));
  params.rotation = draw::kTwoPi * draw::R();
  const double lifetime = 0.6 + 0.3 * draw::R();
  // The piece starts with no size and alpha 0, then grows and rises. With piece_size 4 and draws
  // of 0.5 it reaches size 4.2 and climbs 0.8.
  a_billboard(lifetime, params, 5)
      .texture("explo_00")
      .drift(EaseLinear, [&] { return D3DXVECTOR3(0.0f, 0.4f * piece_size * draw::R(), 0.0f); })
      .size_to(EaseRoot4, [&] { return (0.7f + 0.7f * draw::R()) * piece_size; })
      .envelope(0.0f, 0.6f)
      .current_alpha(0u)
      .masks(mask, mask)
      .depth(depth != 0);
  // Stops at the maximum because signed overflow is undefined; Going only asks whether the count
  // is zero.
  if (pieces < INT32_MAX) ++pieces;
}

// Runs before the ticks, so Emit can divide by the duration. NaN fails the comparison and infinity
// the second test.
bool CExplode::Prepare(double) { return duration > 0 && std::isfinite(duration); }

D3DXVECTOR3 CExplode::Direction() const {
  if (solid) return RandomDirection();
  const float angle = draw::kTwoPi * draw::R();
  return D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
}

void CExplode::Emit(unsigned tick, double step) {
  if (end_radius == kBurst) {
    for (int i = 0; i < 4; ++i) {
      // The square root spreads the pieces of a flat burst evenly over the disc, whose area grows
      // with the square of the radius: a draw of 0.25 lands at half the radius.
      const float reach = std::sqrt(draw::R()) * start_radius;
      SpawnPiece(position + reach * Direction());
    }
    return;
  }
  // Taking the step off places tick 0 at the start of the update. With elapsed 0.3, step 0.1,
  // interval 0.05 and duration 0.8, tick 1 gives 0.25 / 0.8 = 0.3125.
  const double progress = (tick * interval + elapsed - step) / duration;
  const float rho = start_radius + (end_radius - start_radius) * static_cast<float>(progress);
  for (int i = 0; i < 4; ++i) {
    const float k = 1.2f - 0.4f * draw::R();
    SpawnPiece(position + rho * k * Direction());
  }
}

bool CExplode::Going() const { return pieces == 0 || elapsed < duration; }

CExplode* SpawnExplode(const D3DXVECTOR3& at, uint8_t solid, float piece_size, float start_radius,
                       float end_radius, uint32_t colour, uint8_t depth, double duration) {
  return new (std::nothrow)
      CExplode(at, end_radius, solid, colour, 1u, depth, duration, piece_size, start_radius);
}

}  // namespace efEffect
