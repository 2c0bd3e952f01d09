// Healing circles: a circle of rising, twinkling crosses over the healed area
// that, for the area healing, ends in ice-cross glints around it; cherry
// blossom leaves tossed up and fluttering down; and the heal spawners the
// effect table names, one row each.
#pragma once

#include <cstdint>
#include <string_view>

#include "effect/recipes/variant_table.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16. A holder moves it (SetPosition) and sets the
// crosses' opacity 0 to 255 (SetVisible); opacity 0 hides later crosses but
// does not end it.
class CAreaHealing : public CResident<CEffect> {
 public:
  static constexpr double kCrossTime = 7.0 / 15.0;
  static constexpr int32_t kGlintPairs = 6;

  // f scales the crosses, g is the big glint's size (none for g ≤ 0), s the
  // circle's radius and h the healed unit's height.
  CAreaHealing(const D3DXVECTOR3& position, float f, float g, float s, float h);
  ~CAreaHealing() override;

  // Draws per cross: lifetime, size, rotation, distance, direction, height,
  // rise, the turn's sign word and amount, the twinkle word; per glint:
  // lifetime, direction, distance, size.
  bool Update(double step) override;

  EffectAssets assets;  // "cross_00", "cross_01", "circle_01"
  float size;           // S
  float height;         // H
  float cross_size;
  double glint_time = 0;
  int32_t glint_pairs = kGlintPairs;
  int32_t pairs_done = 0;
  float glint_size;

 private:
  void Crosses(double step);
  bool Glints(double step);
};

// Registered in pass 16; ends as soon as it has emitted its leaf limit (at
// least one leaf).
class CSakura : public CEffect {
 public:
  // Leaves start around p, are tossed 1.4 r far and come to rest on y =
  // ground; trunc(10 r) leaves.
  CSakura(const D3DXVECTOR3& p, float r, float ground);

  // Ten leaves per 0.01 s crossed. Draws per leaf: lifetime, two angles,
  // size, rotation, then (when made) the toss, its phase, the turn and the
  // start angle.
  bool Update(double step) override;

  const char* texture = "leaf00";
  double leaf_lifetime = 3.0;
  D3DXVECTOR3 position;
  float leaf_size = 0.5f;
  uint32_t colour = 0xD2FFFFFFu;
  float spread;
  int32_t leaf_limit;
  int32_t leaves = 0;
  float ground;
};

}  // namespace efEffect

// What one heal spawner builds over the circle: the healing spiral or the
// area healing, the light rain before a spiral, a white cure, blossoms.
enum class heal_circle_t : uint8_t { healing, area, light_rain };

struct heal_row_t {
  std::string_view builder;
  heal_circle_t circle;
  float factor;  // the crosses' radius factor
  uint32_t colour;
  int32_t glints;      // glint pairs of the spiral
  float glint_size;    // × S
  bool cure;           // a white cure of bad status as well
  int32_t blossoms;    // cherry-blossom scatters, 0.2 s apart
  float blossom_r;     // × S
  float blossom_high;  // × H above the position
};

inline constexpr uint32_t kHealPink = 0xC86464C8u;
inline constexpr uint32_t kHealViolet = 0xC8A050F0u;
inline constexpr uint32_t kHealGreen = 0xC850C810u;

inline constexpr variant_table_t<heal_row_t, 12> kHealRows{{{
    {"SpawnHealing", heal_circle_t::healing, 0.9f, kHealPink, 0, 0.0f, false, 0, 0.0f, 0.0f},
    {"SpawnHealing2", heal_circle_t::healing, 1.0f, kHealPink, 6, 3.6f, false, 0, 0.0f, 0.0f},
    {"SpawnAreaHealing", heal_circle_t::area, 1.0f, kHealPink, 0, 1.2f, false, 0, 0.0f, 0.0f},
    {"SpawnHealing3", heal_circle_t::healing, 0.9f, kHealViolet, 0, 0.0f, false, 0, 0.0f, 0.0f},
    {"SpawnHealing4", heal_circle_t::healing, 1.0f, kHealViolet, 6, 3.6f, false, 0, 0.0f, 0.0f},
    {"SpawnHealing5", heal_circle_t::healing, 0.9f, kHealGreen, 0, 0.0f, false, 0, 0.0f, 0.0f},
    {"SpawnHealing6", heal_circle_t::healing, 1.0f, kHealGreen, 4, 0.0f, false, 0, 0.0f, 0.0f},
    {"SpawnHealing7", heal_circle_t::healing, 1.0f, kHealGreen, 6, 3.6f, false, 0, 0.0f, 0.0f},
    {"SpawnCureBadStatus", heal_circle_t::healing, 0.9f, kHealPink, 0, 0.0f, true, 0, 0.0f, 0.0f},
    {"SpawnHealing8", heal_circle_t::light_rain, 0.9f, kHealViolet, 0, 0.0f, false, 0, 0.0f, 0.0f},
    {"SpawnSakura", heal_circle_t::healing, 0.9f, kHealPink, 0, 0.0f, false, 2, 1.3f, 1.0f},
    {"SpawnSakura2", heal_circle_t::area, 1.0f, kHealPink, 0, 1.2f, false, 3, 0.9f, 0.7f},
}}};

// The heal of row `row` at p over radius s for a unit of height h (nothing
// for another row).
void SpawnHealRow(int32_t row, const D3DXVECTOR3& p, float s, float h);
