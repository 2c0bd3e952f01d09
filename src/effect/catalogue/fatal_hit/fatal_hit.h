// The fatal hit: a white and coloured flash, a spray of "hit2" shards and a
// cross of two "ball_03" streaks that opens three times in quick succession.
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; draws nothing itself. Every 0.04 s it hands a
// crossed pair of streaks to pass 5, and it ends with the third pair (the
// rest of a long step's ticks are dropped). No draws.
class CFatalHit : public CTickEmitter {
 public:
  static constexpr double kInterval = 0.04;
  static constexpr uint32_t kPairs = 3;

  // Streaks `size` long and size / 20 × scale thick, crossed at π/4 + angle.
  CFatalHit(const D3DXVECTOR3& position, uint32_t colour, float angle, float scale, float size);

  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  float angle;
  float scale;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// The whole burst at p of size s: flashes, two "hit1" glows in `colour`
// with 4/5 of its alpha (in fifths), shards in `shard_colour` and the cross
// in `colour` with 3/5 of its alpha, then "sb021" and "sb023". Draws: those
// of the shards.
void SpawnFatalHit(const D3DXVECTOR3& p, uint32_t colour, float s, uint32_t shard_colour);
