// The ice and snow spells: a row of ice needles that grow out of the ground
// and shatter, the hanging bounds of a rain of needles, a snow storm that
// blows streaks and flakes sideways, and a whirling ice storm of rings, smoke
// and sparkles.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/held_item.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// A row of ice needles along x, one more every 0.18 s from its first update:
// each a bounds quad, five "ice_00" crystals (the tallest in the middle)
// that shatter after 0.8 s, two glows, two wind rings and "ef051"; "ef095"
// once the first needle's life is over. Pass 5. Bounds: every live quad.
class CIceNeedle : public CEffect {
 public:
  static constexpr double kNeedleLifetime = 0.8;
  static constexpr double kNeedleInterval = 0.18;
  // A row longer than this (battle data may ask for any) is cut to it.
  static constexpr uint32_t kMaxNeedles = 32;

  // A count below 1 (or no number) makes one needle. Registered (mode 5)
  // when `register_now`, else its creator registers it.
  CIceNeedle(const D3DXVECTOR3& position, int32_t count, bool register_now, double start_elapsed,
             float facing, float size);

  bool Update(double step) override;
  void AddBounds(std::vector<EffectBounds>& bounds) override { bounds_quads.add_bounds(bounds); }

  EffectAssets assets;
  D3DXVECTOR3 position;
  float facing;           // −1, 0 or 1: the row's way along x and the crystals' lean
  D3DXVECTOR3 direction;  // unit (facing, 3, 0)
  float size;
  uint32_t placed = 0;
  uint32_t count;
  held_items_t bounds_quads;

 private:
  // Needle i: draws 15 for its crystals (segment word and texture drift
  // each), one for its wind, then its two wind rings'.
  void Place(uint32_t i);
};

// The bounds of a rain of needles: one quad hanging below the top point that
// widens and lengthens over the first 0.4 of its 1.2 s. Pass 5, unregistered.
class CIceSpecial : public CEffect {
 public:
  static constexpr double kLifetime = 1.2;

  CIceSpecial(const D3DXVECTOR3& position, double start_elapsed, float height, float width);

  bool Update(double step) override;
  void AddBounds(std::vector<EffectBounds>& bounds) override { bounds_quads.add_bounds(bounds); }

  D3DXVECTOR3 top;
  float height;
  float width;
  held_items_t bounds_quads;
};

// A snow storm: every 0.01 s four sideways streaks and a flake around its
// position. Registered in pass 16, it ends after its lifetime; otherwise it
// sits in pass 5 with a bounds quad (growing to the ring size) whose end
// ends it. Unless told not to, it lays a "circle_11" ring of the same life.
class CBlizzard : public CBoundsQuadEffect {
 public:
  CBlizzard(const D3DXVECTOR3& position, bool register_now, bool no_ring, double lifetime,
            double start_elapsed, float ring_size, float spread);

  bool Update(double step) override;

  double lifetime;
  D3DXVECTOR3 position;
  float ring_size;
  float spread;
};

}  // namespace efEffect

// The factory's needle row: position, size, start time; count = parameter 2
// truncated (its sign flips the facing), capped at CIceNeedle::kMaxNeedles.
// Unregistered; null when it cannot be made.
efEffect::CIceNeedle* SpawnIceNeedle(const EffectRequest& request);
// Six rows of three one-needle rows falling from 20 × 1.5 size above the
// position, the top row first; returns their unregistered bounds holder.
efEffect::CIceSpecial* SpawnIceFall(const EffectRequest& request);
// "ef077b", "ef117c", "ef121", then one unregistered storm 1 unit nearer in
// z, living parameter 2 seconds, ring and spread the request size.
efEffect::CBlizzard* SpawnBlizzard(const EffectRequest& request);

// Registered storms of 3 s at p for size a (rings 8a, spreads 12a and 15.6a;
// the quads add 11a rings of spreads 16.5a and 21.45a), with their sounds;
// the bare forms lay no rings and play nothing.
void SpawnBlizzardPair(const D3DXVECTOR3& p, float a);
void SpawnBlizzardPairBare(const D3DXVECTOR3& p, float a);
void SpawnBlizzardQuad(const D3DXVECTOR3& p, float a);
void SpawnBlizzardQuadBare(const D3DXVECTOR3& p, float a);

// Ten shrinking rings, 300 smoke puffs on six spiral arms and 25 sparkles in
// a climbing cone at p for size a, and five sounds.
void SpawnIceStorm(const D3DXVECTOR3& p, float a);

// A position channel: e = easing(elapsed / lifetime); base + (ρ sin φ, A.z e³,
// ρ cos φ) with ρ = A.y (1 − e^(1/4)) and φ = A.x + 4π e²: an arm that winds
// in to the axis while it climbs to A.z. B is not read. True.
bool TweenSpiral(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float* b);
