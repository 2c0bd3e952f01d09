// Explosion flames filling a growing ring (flat) or ball (solid), or, with
// the largest float as end radius, a burst inside the start radius.
#pragma once

#include <cfloat>
#include <cstdint>

#include "effect/smoke/preload_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

class CExplode : public CPreloadEmitter {
 public:
  // The end radius that asks for a burst.
  static constexpr float kBurst = FLT_MAX;

  // Four "explo_00" pieces of size about `piece_size` per tick (0.05 s solid,
  // 0.1 s flat) for `duration` seconds, on a ring or ball from `start_radius`
  // to `end_radius`; the pieces take `mask` as their time and draw masks and
  // test depth when `depth` is set.
  CExplode(const D3DXVECTOR3& position, float end_radius, uint8_t solid, uint32_t colour, uint32_t mask,
           uint8_t depth, double duration, float piece_size, float start_radius);

  // One piece at q. Draws: alpha word, rotation, lifetime; then (when handed
  // over) the rise and the end size. Counted even when refused, so that an
  // explosion whose pieces all fail still ends at its duration.
  void SpawnPiece(const D3DXVECTOR3& q);

  D3DXVECTOR3 position;
  float end_radius;
  uint8_t solid;
  uint32_t colour;
  uint32_t mask;
  uint8_t depth;
  double duration;
  float piece_size;
  float start_radius;
  int32_t pieces = 0;

 protected:
  // A duration that is not a positive finite number ends the effect at once.
  bool Prepare(double step) override;
  void Emit(unsigned tick, double step) override;
  // Until the first piece exists; then while elapsed < duration.
  bool Going() const override;

 private:
  // A unit direction: in the ground plane, or any way for a solid explosion.
  D3DXVECTOR3 Direction() const;
};

// A CExplode with mask 1.
CExplode* SpawnExplode(const D3DXVECTOR3& position, uint8_t solid, float piece_size, float start_radius,
                       float end_radius, uint32_t colour, uint8_t depth, double duration);

}  // namespace efEffect
