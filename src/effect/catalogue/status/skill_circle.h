// The skill circle: light streaks rising from a circle around a unit while
// four ground rings with a flash spread out, and the flat "circle_18" ground
// flash other effects share.
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;

namespace efEffect {

// Registered in pass 16 when made. A holder moves it (SetPosition) and ends
// it (SetVisible(0) stops it at its next update); otherwise it ends in the
// update that makes its fourth ring, 0.4 / time_scale seconds in. The colour
// gives the RGB of its items (a holder's SetColor changes nothing).
class CSkill : public CResident<CEffect> {
 public:
  static constexpr int32_t kRingCount = 4;

  CSkill(const D3DXVECTOR3& position, uint32_t colour, double time_scale, float size, float ring_height);
  ~CSkill() override;

  void SetColor(uint32_t) override {}
  // Streaks one per 0.02 / k s; rings one per 0.1 / k s. Draws per streak:
  // the lifetime (t), width, length, radius, angle, then (when its manager
  // took it) the end height; per ring the ring's own.
  bool Update(double step) override;

  EffectAssets assets;  // stays empty
  float size;
  float ring_height;
  int32_t rings_made = 0;
  double time_scale;
};

}  // namespace efEffect

// One ground ring of the skill circle: a 12-segment band of height h that
// widens upward from 0.7 s at the ground (its top edge transparent) and
// flattens into a ground annulus from s to 1.5 s while it turns by π/20 and
// fades, in pass 5, living L. Draws: the start angle (even when the ring
// cannot be made). The ring, or null.
CEffectModel* SpawnSkillRing(double lifetime, const D3DXVECTOR3& position, uint32_t colour, float radius,
                    float height);

// A flat "circle_18" primitive at the position growing from half-size
// start_size to end_size while it fades in, holds and fades out (envelope
// (0, 0.7)), with the depth test as the flag says. No draws. False when its
// manager refused it.
bool SpawnCircle18Ground(const D3DXVECTOR3& position, float start_size, float end_size, uint32_t colour,
                         int32_t pass, uint8_t depth_test, double lifetime);
