// The trap indicator: the lasting marker of a trap on the battle floor (a
// dark disc, a slowly turning ring and either expanding circles with rising
// balls or a pair of scrolling domes, optionally with twinkling crosses). It
// never ends by itself: the factory hands it back unregistered and its
// holder registers, moves, scales, colours, fades and deletes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "effect/recipes/variant_table.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

// What one trap row shows.
struct trap_row_t {
  std::string_view builder;  // the id table's name of its spawner
  uint32_t colour;           // ARGB; RGB 0 draws white in pass 6
  bool sparkles;
  bool domes;
};

// The indicators of effect ids 469 to 479, in id order.
inline constexpr variant_table_t<trap_row_t, 11> kTrapRows{{{
    {"SpawnTrap", 0xB4F01414u, false, false},
    {"SpawnTrap2", 0x6400FF00u, false, false},
    {"SpawnTrap3", 0x64FFFF00u, false, false},
    {"SpawnTrap4", 0x78000000u, false, false},
    {"SpawnTrap5", 0xF02828FFu, true, false},
    {"SpawnTrap6", 0xF01E30FFu, true, false},
    {"SpawnTrap7", 0xF02A1EFFu, true, false},
    {"SpawnTrap8", 0xF03C14F0u, true, false},
    {"SpawnTrap9", 0xF01450F0u, true, false},
    {"SpawnTrap10", 0x64FFFFFFu, false, false},
    {"SpawnTrap11", 0x64FFFFFFu, false, true},
}}};
inline constexpr int32_t kFirstTrapEffectId = 469;

// What a trap's particles look like at one update.
struct trap_look_t {
  D3DXVECTOR3 position;
  uint32_t colour;
  float size;
  int32_t opacity;  // 0..255; read clamped
  int32_t pass;
  bool sparkles;
  bool domes;
};

// Emits the parts of a trap whose intervals the step passed (CountTicks over
// elapsed and step): the shadow disc every 0.2 s, the turning ring and (no
// domes) a rising ball every 0.1 s, a growing circle every 0.6 s or a pair
// of domes every 0.5 s (and on the first step that advances time), a
// twinkling cross every 0.25 s with sparkles. Draws per ball: r, u, e, then
// its rise; per cross: eight (lifetime, size, rotation, radius, angle, rise,
// turn, raw twinkle word).
void EmitTrapParticles(const trap_look_t& look, double elapsed, double step);

namespace efEffect {

// Left unregistered when made; opacity 255.
class CTrap : public CResident<CEffect> {
 public:
  CTrap(const D3DXVECTOR3& position, uint32_t colour, bool sparkles, bool domes, float size);
  ~CTrap() override;

  // Emits while the opacity is not 0; always true.
  bool Update(double step) override;

  EffectAssets assets;  // "ball_03", held while the trap exists
  int32_t pass = 5;
  bool sparkles;
  bool domes;
};

}  // namespace efEffect

// The trap of row `row` (0..10, ids 469..479) at the position with that
// size, unregistered; null for another row or when it cannot be made.
efEffect::CTrap* SpawnTrapIndicator(int32_t row, const D3DXVECTOR3& position, float size);
