// Healing: a spiral of twinkling crosses rising around the target that ends
// in a burst of crosses and, when asked, a shower of ice glints; and the
// point cure, tilted wind swirls gathering at a point before a burst of
// small balls, a cross flash and an optional ring.
#pragma once

#include <cstdint>
#include <string_view>

#include "effect/recipes/variant_table.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16. A holder moves it (SetPosition) and sets its alpha
// (SetVisible); alpha 0 ends it at its next update.
class CHealing : public CResident<CEffect> {
 public:
  // The spiral lasts this long; the burst comes when it is over.
  static constexpr double kSpiralTime = 7.0 / 15.0;

  // f scales the particle size; n glint ticks (none for n ≤ 0) of glint
  // size g follow the burst; s1 is the spiral's radius, h its height.
  CHealing(const D3DXVECTOR3& position, float f, uint32_t colour, int32_t n, float g, float s1, float h);
  ~CHealing() override;

  // Draws per spiral cross: lifetime, size, rotation, drop, the turn's sign
  // word and amount, the twinkle word; per burst cross: lifetime, size,
  // rotation, rise speed, throw radius, throw angle, twinkle word; per glint:
  // lifetime, distance, two angles, size.
  bool Update(double step) override;

  int32_t alpha() const { return visible; }

  EffectAssets assets;  // "cross_00", "cross_01", "circle_01"
  float radius;         // s1
  float height;         // h
  float particle;       // k
  uint32_t rgb;         // K
  double glint_time = 0;
  int32_t glint_count;  // n, at least 0
  int32_t glints_done = 0;
  float glint_size;  // g

 private:
  void Spiral(double step);
  void Burst();
  // False once the n-th glint tick is out.
  bool Glints(double step);
};

// Registered in pass 16; ends in the update that crosses 0.4 s.
class CPointCure : public CResident<CEffect> {
 public:
  CPointCure(float size, const D3DXVECTOR3& position, uint32_t colour, bool ring, float cross_factor);

  // Replaces the colour's alpha byte by the value's low byte.
  void SetVisible(int32_t value) override;
  // Draws per swirl: two axis angles; per ball: lifetime, size, distance and
  // two angles.
  bool Update(double step) override;

  float size;
  bool ring;
  float cross_factor;

 private:
  void Burst();
};

}  // namespace efEffect

// One point cure: where it stands, its colour, ring and cross factor, and
// whether the factory gets it back.
struct point_cure_row_t {
  std::string_view builder;
  bool raised;  // stands the size above the position
  uint32_t colour;
  bool ring;
  float cross_factor;
  bool returned;
};

inline constexpr variant_table_t<point_cure_row_t, 7> kPointCures{{{
    {"SpawnPointCureRaised", true, 0xC8C86496u, false, 1.0f, true},
    {"SpawnPointCureRaisedRing", true, 0xC8C85032u, true, 1.0f, true},
    {"SpawnPointCureGreen", false, 0xC864FA14u, false, 1.0f, false},
    {"SpawnPointCureGreenRing", false, 0xC864FA14u, true, 1.2f, false},
    {"SpawnPointCureGold", false, 0xC8FFD700u, false, 1.0f, false},
    {"SpawnPointCureRed", false, 0xFFFF6446u, false, 1.0f, false},
    {"SpawnPointCureRedRing", false, 0xFFFF6446u, true, 1.2f, false},
}}};

// The point cure of row `row` at p with size s (registered); null for
// another row or when it cannot be made.
efEffect::CPointCure* SpawnPointCure(int32_t row, const D3DXVECTOR3& p, float s);
