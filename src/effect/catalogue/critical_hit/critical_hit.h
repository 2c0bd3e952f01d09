// The critical hit: after a short burst of light, two quick slash streaks
// across the target as the effect camera sees it, each with a ring, the star
// flash and a spray of sparks; and that spray, which other hits use too.
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; it draws nothing itself. The slashes fire at 0.01 s
// and 0.15 s, at most one an update; the effect ends with the second.
class CCriticalHit : public CMilestoneEffect {
 public:
  static constexpr int kSlashes = 2;
  static constexpr double kSlashMoments[kSlashes] = {0.01, 0.15};

  // Keeps "recite_0" loaded, starts the light burst and registers.
  CCriticalHit(const D3DXVECTOR3& position, uint32_t slash_colour, uint32_t flash_colour, float size);

  // The three star pieces of one slash at the effect's position.
  void SpawnFlashes();

  EffectAssets assets;
  D3DXVECTOR3 position;
  float size;
  uint32_t slash_colour;
  uint32_t flash_colour;
  int slash_count = 0;

 protected:
  bool Run(double step) override;

 private:
  void Slash();
};

}  // namespace efEffect

// The two forms of the critical hit, one spawner over their rows.
enum class critical_hit_t : uint8_t { blue, red };
// Plays the form's sounds and starts its critical hit (size 1) at `position`;
// the effect, or null when it could not be made.
efEffect::CCriticalHit* SpawnCriticalHitOf(critical_hit_t form, const D3DXVECTOR3& position);

// 24 "ball_03" sparks in pass 5 flying out of p in random directions to
// (0.9 … 1.8) × r, in the colour's RGB with alpha 128 … 254. Draws per
// spark: the lifetime, the size, the alpha word, then (when taken) the two
// direction angles and the reach.
void SpawnBall03Spray(const D3DXVECTOR3& p, uint32_t colour, float r);
