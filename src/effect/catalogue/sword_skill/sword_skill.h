// Sword skill 4, a pillar of light with rising fire rings and smoke at its
// foot; and the slash sparks: a diagonal stroke of three hit-spark bursts
// facing the camera, followed by radiating streaks, in seven colourings.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/render/billboard.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16. On construction: a "beam_02" pillar turning about
// the vertical towards the camera, swelling to 0.25 s wide and back
// (EaseRiseHoldFall) while its picture scrolls, three "ball_02" glows and
// eight sounds. Then a fire ring per 0.1 s (draws: its angle) and a rising
// smoke puff per 0.01 s (draws: size, distance, angle, then the puff's);
// ends on the step that makes its sixth ring.
class CSwordSkill04 : public CEffect {
 public:
  static constexpr uint32_t kRings = 6;

  CSwordSkill04(const D3DXVECTOR3& position, float size);

  bool Update(double step) override;

  double pillar_lifetime = 1.0;
  D3DXVECTOR3 position;
  float size;
  uint32_t rings_made = 0;

 private:
  void Ring();
  void Smoke();
};

}  // namespace efEffect

// Two "circle_11" flashes 0.08 s apart, a "circle_04" flash and a sword
// skill 4.
void SpawnSwordSkill04(const D3DXVECTOR3& position, float size);

// A red smoke puff near the foot of a sword skill of size s, rising `rise`:
// draws its size v = (0.1 u + 0.4) 0.8 s, its distance v/2 + u v/2 and its
// angle, then the puff's own. The puff, or null.
CBillboard* SpawnSwordSmokePuff(const D3DXVECTOR3& position, float size, float rise);

// Three hit-spark bursts along a stroke at `angle` (radians; 72° stands
// vertical) in the vertical plane facing the camera: before, at and after
// the position, 0.025 s apart. Returns the delay the streaks that follow use.
double SpawnSlashSparks(const D3DXVECTOR3& position, uint32_t spark_colour, float size, float angle,
                        uint32_t second_colour);

// The slash colourings, in the order of the rows.
enum class slash_t : uint8_t { pink4, pink, green, yellow, blue, orange, orange_spiral };

// The slash of a colouring: sparks, "ball_03" shards, "hit2" streaks (not
// for pink4), sounds; orange_spiral first winds four arms of smoke outward.
void SpawnSlashOf(slash_t slash, const D3DXVECTOR3& position, float size, float angle);

// A green slash 1.4 × size above the position, slanted at 5π/4 and struck at
// 1.4 × size, then the large poison cloud at the position.
void SpawnPoisonStrike(const D3DXVECTOR3& position, float size);
