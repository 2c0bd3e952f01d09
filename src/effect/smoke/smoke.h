// Smoke: a ring of puffs that spreads and rises (CSmoke), and clouds thrown
// out of a ball (CSmokeBall).
#pragma once

#include <cstdint>

#include "effect/smoke/preload_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

class CSmoke : public CPreloadEmitter {
 public:
  // Puffs one per `interval` seconds for 0.6 s on a ring growing from
  // `start_radius` to `end_radius` around `position`, sized by `scale`,
  // drifting with `drift` when given.
  CSmoke(const D3DXVECTOR3& position, float scale, float end_radius, uint32_t colour,
         const D3DXVECTOR3* drift, double interval, float start_radius);

  static constexpr double kDuration = 0.6;

  D3DXVECTOR3 position;
  float scale;
  uint32_t colour;
  uint8_t alpha;
  float start_radius, end_radius;
  uint8_t has_drift;
  D3DXVECTOR3 drift{0.0f, 0.0f, 0.0f};

 protected:
  // The ring's radius, speed and pull at this update's elapsed time.
  bool Prepare(double step) override;
  // Draws: angle, the two size factors, alpha, lifetime; then (when handed
  // over) the darkening.
  void Emit(unsigned tick, double step) override;

 private:
  float ring_ = 0, speed_ = 0, pull_ = 0, rise_ = 0;
};

class CSmokeBall : public CPreloadEmitter {
 public:
  // Clouds one per 0.02 / time_scale seconds until 1 / time_scale, light and
  // dark in turn; plays "ef072". A time scale that is not a positive finite
  // number ends the effect in its first update.
  CSmokeBall(const D3DXVECTOR3& position, double time_scale);

  D3DXVECTOR3 position;
  double time_scale;
  uint32_t light = 0xF0F0F0u;
  uint32_t dark = 0xB4B4B4u;
  uint8_t light_next = 0;

 protected:
  bool Prepare(double step) override;
  // Draws: distance, the two angles, alpha word, rise, scale; then the
  // cloud's own.
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect
