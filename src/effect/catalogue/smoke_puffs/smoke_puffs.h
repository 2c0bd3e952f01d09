// The small smoke effects at the low end of the effect ids: a puff where a
// figure steps, a short smoke column, a small burst of puffs on a sphere,
// and the flame bursts (one spawner over a colour-and-sound row table). Each
// takes a position and a size; a size that is not finite counts as 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "effect/recipes/variant_table.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
namespace efEffect {
class CSmoke;
}  // namespace efEffect

// Two pale puffs a quarter of `size` above p: one of the full size, one
// 0.5-0.7 of it at 0.5-0.7 × size beside it. Draws: the first puff's, then
// the distance, the angle and the second size, then the second puff's. The
// second billboard, or null when its manager refused it.
CBillboard* SpawnSmokePuff(const D3DXVECTOR3& p, float size);

// A pale smoke ring a quarter of `size` above p reaching `size`, of which
// only the last 0.2 s of puffing runs. The smoke (registered), or null.
efEffect::CSmoke* SpawnSmoke(const D3DXVECTOR3& p, float size);

// A spherical burst of orange-brown puffs of max(1.3, 0.3 size) growing out
// to `size` for 0.5 s, mask 1, no depth test.
void SpawnExplodeSmall(const D3DXVECTOR3& p, float size);

// What one flame burst looks and sounds like.
struct flame_burst_row_t {
  std::string_view builder;  // the id table's name of its spawner
  uint32_t smoke_colour;
  uint32_t flame_colour;
  const char* sounds[2];
};

// Orange (id 215), blue (id 60).
inline constexpr variant_table_t<flame_burst_row_t, 2> kFlameBursts{{{
    {"SpawnFire", 0xA0C85032u, 0xC8F0321Fu, {"ef063", "ef064"}},
    {"SpawnFire2", 0xA06464C8u, 0xC83232C8u, {"ef064", "ef228"}},
}}};

// A fire column of row `row` scaled by size / 6, then the row's two sounds,
// "ef704" from size 5 and "ef703" from size 7. Nothing for another row.
void SpawnFlameBurstOf(int32_t row, const D3DXVECTOR3& p, float size);
inline void SpawnFlameBurst(const D3DXVECTOR3& p, float size) { SpawnFlameBurstOf(0, p, size); }
inline void SpawnFlameBurstBlue(const D3DXVECTOR3& p, float size) { SpawnFlameBurstOf(1, p, size); }
