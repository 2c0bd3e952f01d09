/*
 * Marches a row of ice pillars forward from a point and closes it with sounds. The factory
 * functions turn a facing angle into a level unit direction, look up a size and allocate the
 * effect, which registers itself on construction. Updates then turn elapsed time into ticks, and a
 * tick makes one rank; the count of ranks made sets both the distance of the next rank and the end
 * of the march.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/ice_pillars/ice_pillars.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

// `side` has the dot product u.y² with `u`, so the two are perpendicular only while `u` is level;
// (0, 0, 1) gives (1, 0, 0).
CIce::CIce(const D3DXVECTOR3& p, const D3DXVECTOR3& u, float s)
    : CEffect(16), position(p), direction(u), side(u.z, u.y, -u.x), size(s) {
  Register(kRegisterFreeSlot);
  for (const char* name : {"ice_00", "cross_00", "wind_00"}) assets.AddTexture(name);
  PlaySoundEffect("ef376", 100, 0);
  PlaySoundEffect("ef051", 100, 0);
}

void CIce::Rank() {
  // Counting first puts rank one 5 units ahead rather than on `position`, and rank six 30 ahead.
  ++ranks_made;
  const float ahead = 5.0f * static_cast<float>(ranks_made);
  for (const float sigma : {0.0f, 1.0f, -1.0f}) {
    // The lifetime is what remains of 0.8 s, so pillars of late ranks live shorter and the whole
    // row goes together.
    ice_pillar_t pillar{position + ahead * direction + 5.0f * sigma * side,
                        4.0f * size * (0.9f + 0.2f * draw::R()),
                        24.0f * size,
                        0.8 - elapsed,
                        7.0f * size,
                        size,
                        0.0};
    SpawnIcePillar(pillar, IceShardSize(17.0f * size), true);
  }
}

bool CIce::Update(double step) {
  if (ranks_made < kRanks)
    ForEachTick(0.01, elapsed, step, [&](unsigned) {
      Rank();
      // Returning false stops the ticks, so a long step cannot make a seventh rank.
      return ranks_made < kRanks;
    });
  if (ranks_made < kRanks || elapsed < 0.8) return true;
  PlaySoundEffect("ef095", 100, 0);
  PlaySoundEffect("ef376", 100, 0);
  if (size >= 0.6f) PlaySoundEffect("ef806", 100, 0);
  if (size >= 0.8f) PlaySoundEffect("ef803", 100, 0);
  return false;
}

}  // namespace efEffect

namespace {

// The sizes of the factory's rows of ice.
enum class ice_row_t : uint8_t { small, medium, large };
constexpr variant_table_t<float, 3> kIceRowSizes{{0.5f, 0.7f, 0.9f}};

efEffect::CIce* spawn_ice_row(ice_row_t row, const D3DXVECTOR3& p, float facing) {
  const D3DXVECTOR3 u(std::sin(facing), 0.0f, std::cos(facing));
  return new (std::nothrow) efEffect::CIce(p, u, kIceRowSizes[row]);
}

}  // namespace

efEffect::CIce* SpawnIceSmall(const D3DXVECTOR3& p, float facing) {
  return spawn_ice_row(ice_row_t::small, p, facing);
}
efEffect::CIce* SpawnIceMedium(const D3DXVECTOR3& p, float facing) {
  return spawn_ice_row(ice_row_t::medium, p, facing);
}
efEffect::CIce* SpawnIceLarge(const D3DXVECTOR3& p, float facing) {
  return spawn_ice_row(ice_row_t::large, p, facing);
}
