// Light streaks that gather into a point or burst out of it.
#pragma once

#include <cstdint>

#include "effect/smoke/preload_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

class CConcentrate : public CPreloadEmitter {
 public:
  // Streaks of `colour` in `streak_pass` around `position`, one per
  // `interval` seconds for `duration` seconds, reaching `radius` with width
  // `size`. They burst outward unless the creator sets `gather` right after.
  CConcentrate(const D3DXVECTOR3& position, uint32_t colour, int32_t streak_pass, double duration,
               double interval, float radius, float size);

  D3DXVECTOR3 position;
  uint32_t colour;
  int32_t streak_pass;
  float radius;
  float size;
  uint8_t gather = 0;

 protected:
  // Draws: lifetime, rotation, alpha word, pivot, width; gathering: length,
  // then (when handed over) the texture bit and the end width; bursting: the
  // start width, then (when handed over) the texture bit and the end length.
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect
