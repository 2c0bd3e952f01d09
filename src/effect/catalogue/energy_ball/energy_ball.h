// The two lasting spots an owner keeps: the energy ball, drawing in sparks
// and turning galaxy discs in one of five colour schemes, and magma, bubbling
// with flashes and lava blobs thrown up in arcs.
#pragma once

#include <cstdint>

#include "effect/catalogue/galaxy_ball/galaxy_ball.h"
#include "effect/recipes/kind_table.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

// An energy ball's colours: its sparks and its four discs.
struct energy_scheme_t {
  uint32_t spark;
  galaxy_disc_colours_t discs;
};

inline constexpr energy_scheme_t kEnergyGreen{0xB432C832u, {0xC8000000u, 0xB464FA14u, 0xA0145014u, 0x8C32C832u}};

// By colour type 1 to 7; 2, 3, 6 and every other type are green.
inline constexpr kind_table_t<energy_scheme_t, 7> kEnergySchemes{
    {{
        {0xC6C85032u, {0xC8000000u, 0xB4C85032u, 0xA0C83232u, 0x8CC86432u}},
        kEnergyGreen,
        kEnergyGreen,
        {0xB4C86432u, {0xC8000000u, 0xB4FFD700u, 0xA03C3C14u, 0x8CC86432u}},
        {0xC6C86496u, {0xC8000000u, 0xB4C86496u, 0xA028143Cu, 0x8C643296u}},
        kEnergyGreen,
        {0xB46464C8u, {0xC8000000u, 0xB487CDEBu, 0xA03232C8u, 0x8C6464C8u}},
    }},
    kEnergyGreen};

namespace efEffect {

// Both spots: pass 5, never registered and never ending by themselves (they
// are endless, so a caller that keeps nothing drops them). Their owner steps
// them, moves them with SetPosition (what they already spawned stays put)
// and deletes them.

// Every 0.02 s a spark flies in to where the ball is at that moment; every
// 0.25 s a set of galaxy discs grows there (to its size in 45 % of its half
// second) and fades from 55 %. Draws per spark: distance, two angles, size.
class CEnergyBall : public CResident<CEffect> {
 public:
  static constexpr double kSparkInterval = 0.02;
  static constexpr double kDiscInterval = 0.25;

  CEnergyBall(const D3DXVECTOR3& position, int32_t colour_type, float size);
  bool Update(double step) override;

  float size;
  int32_t colour_type;
};

// Every 0.1 s two ground flashes and eight lava blobs thrown up from the
// spot. Draws per blob: size, alpha word, lifetime, then (when its manager
// took it) the throw: speed factor, two angles, spread, rise.
class CMagma : public CResident<CEffect> {
 public:
  static constexpr double kBubbleInterval = 0.1;
  static constexpr int32_t kBlobs = 8;

  CMagma(const D3DXVECTOR3& position, float size);
  bool Update(double step) override;

  float size;

 private:
  void Bubble();
};

}  // namespace efEffect

// A new energy ball or magma for the caller, or null.
efEffect::CEnergyBall* SpawnEnergyBall(const D3DXVECTOR3& position, int32_t colour_type, float size);
efEffect::CMagma* SpawnMagma(const D3DXVECTOR3& position, float size);
