// The factory's builders of smoke puffs and flat explosions. The smoke
// builders take the request's position, size and second parameter; the
// explosion family takes a position and a size its effect id fixes, and
// differs only in colour (one spawner, one row per colour).
#pragma once

#include <cstdint>

#include "effect/recipes/variant_table.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;
namespace efEffect {
class CExplode;
class CSmoke;
}  // namespace efEffect

// Two puffs of pale smoke drifting along x by `drift_x`: one of size `size` a
// quarter of it above p, one smaller beside it. A size or drift that is not
// finite counts as 0.
void SpawnSmokePair(const D3DXVECTOR3& p, float size, float drift_x);
// The same from a request: its position, size and second parameter.
void SpawnSmokePair(const EffectRequest& request);

// A ring of pale smoke a quarter of `size` above p, reaching `size`, that
// puffs only in the last third of its life. The smoke, or null.
efEffect::CSmoke* SpawnShortSmoke(const D3DXVECTOR3& p, float size, float drift_x);
efEffect::CSmoke* SpawnShortSmoke(const EffectRequest& request);

// The colours of the flat explosion.
enum class explode_colour_t : uint8_t { yellow, red, purple };

struct explode_colour_row_t {
  uint32_t colour;
};

inline constexpr variant_table_t<explode_colour_row_t, 3> kExplodeColours{{{
    {0xFF969632u},  // yellow
    {0xFFC85032u},  // red
    {0xFF643296u},  // purple
}}};

// "ef060" and "ef061", then a flat explosion at p reaching `size` in
// min(0.1 size, 0.8) s with pieces of max(0.5 size, 3), every mask, depth
// off. A size that is not finite counts as 0 (the explosion then ends at
// once). The explosion, or null.
efEffect::CExplode* SpawnExplodeFlat(explode_colour_t colour, const D3DXVECTOR3& p, float size);

template <explode_colour_t Colour>
efEffect::CExplode* SpawnExplodeOf(const D3DXVECTOR3& p, float size) {
  return SpawnExplodeFlat(Colour, p, size);
}
// The names the effect id rows give the family.
inline constexpr auto SpawnExplodeYellow = SpawnExplodeOf<explode_colour_t::yellow>;
inline constexpr auto SpawnExplodeRed = SpawnExplodeOf<explode_colour_t::red>;
inline constexpr auto SpawnExplodePurple = SpawnExplodeOf<explode_colour_t::purple>;
