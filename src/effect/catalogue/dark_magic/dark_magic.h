// A dark spell: motes of light gather into a glowing core for a set time,
// then a violet flash and black holes burst out at once; and an unrelated
// burst of violet rings and sparks. Random values come from the
// program-wide engine.
#pragma once

#include <cstdint>

#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// Registered in pass 16. The constructor lays the whole gathering (four
// glows, sixty motes, three sounds); the update that reaches `time` bursts
// (a violet ring, the satellite black holes one by one in the plane facing
// the camera, the white flash, the central black hole, the sounds) and ends.
class CDarkMagic : public CMilestoneEffect {
 public:
  CDarkMagic(const D3DXVECTOR3& position, uint8_t extra_sounds, int32_t satellites, uint8_t flash, double time,
             float size);

  double time;
  D3DXVECTOR3 position;
  float size;
  uint8_t extra_sounds;
  int32_t satellites;
  uint8_t flash;

 protected:
  bool Run(double step) override;

 private:
  void Burst();
};

}  // namespace efEffect

// The four forms, at the request's position with time 1 s and size 2.5 ×
// the request's: no extras; sixteen satellites and extra sounds; twenty
// satellites, extra sounds and the white flash.
void SpawnDarkMagic(const EffectRequest& request);
void SpawnDarkMagicSatellites(const EffectRequest& request);
void SpawnDarkMagicFull(const EffectRequest& request);
// The sixteen-satellite form at `position` for `size` (× 2.5).
void SpawnDarkMagicAt(const D3DXVECTOR3& position, float size);

// Violet shards, rings and 32 sparks at `position` for `size`.
void SpawnVioletBurst(const D3DXVECTOR3& position, float size);
