// Marks on a unit or a spot of the battlefield: the battle status indicator
// in its colour variants (falling smoke clouds, then rising bubbles) and the
// magic square, a turning ground ring a holder can keep showing.
#pragma once

#include <cstdint>

#include "effect/recipes/variant_table.h"
#include "effect/shapes/resident_effect.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/preload_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; keeps "smoke_00" loaded and plays "ef072" and
// "ef098" when made. Per tick of 0.04 s: below 0.7 s a smoke cloud falling
// around the foot, from then on a bubble rising in the bubble pass; ends at
// 1.2 s.
class CBatStatus : public CPreloadEmitter {
 public:
  static constexpr double kBubblesFrom = 0.7;
  static constexpr double kDuration = 1.2;

  CBatStatus(const D3DXVECTOR3& position, uint32_t smoke_colour, uint32_t bubble_colour, int32_t bubble_pass);

  D3DXVECTOR3 position;
  uint32_t smoke_colour;
  uint32_t bubble_colour;
  int32_t bubble_pass;

 protected:
  // Draws per cloud: distance, the two angles, the fall, the scale, then the
  // cloud's own; per bubble: distance, the two angles, the size, then (when
  // its manager took it) the rise.
  void Emit(unsigned tick, double step) override;
};

// A flat "s_ring0" ring re-emitted in pass 5 once per 0.1 s while it turns
// at `turn_rate` radians per second. Made stopped: it ends at its first
// update at or after `duration`, unless a holder shows it (SetVisible with a
// non-zero value), which keeps it running until it is hidden again.
// Registered in pass 16.
class CMagicSquare : public CResident<CTickEmitter> {
 public:
  CMagicSquare(const D3DXVECTOR3& position, uint32_t colour, float turn_rate, double duration, float size);

  // A holder's SetColor and SetScale change nothing.
  void SetColor(uint32_t) override {}
  void SetScale(float) override {}

  double duration;
  float size;
  float turn_rate;

 protected:
  bool Prepare(double step) override;
  // No draws.
  void Emit(unsigned tick, double step) override;
  bool Going() const override { return true; }
};

}  // namespace efEffect

// The indicator at P with a ring of smoke at height h (none when h is not
// above 0) growing to radius z, puffing through the last 0.4 s of its 0.6 s.
// The indicator, or null when it cannot be made.
efEffect::CBatStatus* SpawnBattleStatus(const D3DXVECTOR3& position, uint32_t smoke_colour,
                                        float smoke_height, float size, uint32_t bubble_colour,
                                        int32_t bubble_pass);

// The colour variants of the indicator: each is SpawnBattleStatus with its
// row's colours and bubble pass, smoke height z / 3 and size z.
enum class status_colour_t : uint8_t { green, pink, orange, white, red, black, olive };

struct status_colours_t {
  const char* builder;  // the name the effect id table gives the variant
  uint32_t smoke;
  uint32_t bubble;
  int32_t bubble_pass;
};

extern const variant_table_t<status_colours_t, 7> kStatusColours;

efEffect::CBatStatus* SpawnStatus(status_colour_t colour, const D3DXVECTOR3& position, float size);

// Green, pink, orange, white and red indicators without smoke, then one dark
// ring of smoke at z / 3 when that is above 0.
void SpawnStatusAll(const D3DXVECTOR3& position, float size);

// A black and a purple indicator, each with its smoke, and five sounds.
void SpawnStatusDark(const D3DXVECTOR3& position, float size);

// Two magic squares turning opposite ways for 1 s, the larger one fainter,
// and "ef805".
void SpawnMagicSquarePair(const D3DXVECTOR3& position, float size);
