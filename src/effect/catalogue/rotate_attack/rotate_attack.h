// The rotate attack: two funnel rings turning opposite ways about the target
// while bursts of streaks fly out of it, with a rotating hit; and the factory
// spawners around it (ground flashes, a second larger attack, a sweeping
// beam).
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

class CEffectModel;

namespace efEffect {

// The colours of one attack: its streak bursts, its rings, its rotating hit.
struct rotate_attack_colours_t {
  uint32_t spark;
  uint32_t ring;
  uint32_t hit;
};

// The warm colours of the factory's attacks.
inline constexpr rotate_attack_colours_t kRotateAttackWarm{0xC8C83232u, 0xC8C84132u, 0xC8C83232u};

// Registered in pass 16. When made: two funnel rings living the duration L
// (s wide and 1.5 s high turning 4π L; 1.5 s wide and s high turning −4π L)
// and a rotating hit of size H for L − 0.3 s. Then one burst of streaks per
// 0.1 s until its elapsed time reaches L − 0.3 s (a duration that is not a
// finite number ends it at its first update). Draws: those of the bursts.
class CRotateAttack : public CTickEmitter {
 public:
  static constexpr double kInterval = 0.1;
  static constexpr double kTail = 0.3;

  CRotateAttack(const D3DXVECTOR3& p, uint32_t spark_colour, uint32_t ring_colour, uint32_t hit_colour,
                double duration, float s, float hit_size);

  double duration;
  D3DXVECTOR3 position;
  float size;
  uint32_t spark_colour;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// A 12-segment "effect09" funnel in pass 5 (radius 1 at its clear top row,
// 0.1 at its bottom row) of scale (w, h, w), turning linearly from 0 to
// `end_rotation` about the vertical over `lifetime`, fading in over the
// first tenth and out from 0.9, no back-face culling. Null when it could
// not be made.
CEffectModel* SpawnRotateAttackRing(const D3DXVECTOR3& p, uint32_t colour, float w, float h,
                                    float end_rotation, double lifetime);

// The ground flashes: two "circle_11" in `colour` growing to 2S (the second
// 0.08 s later) and a white "circle_04" growing to 4S, all lying flat for
// 0.4 s.
void SpawnFlatGroundFlashes(const D3DXVECTOR3& p, float s, uint32_t colour);

// An attack at P of duration 1.3 s, size S / 3, rotating hit S in `colours`,
// after the ground flashes in `flash_colour`. No sounds. The attack, or
// null.
efEffect::CRotateAttack* SpawnRotateAttackCore(const D3DXVECTOR3& p, float s, uint32_t flash_colour,
                                               const efEffect::rotate_attack_colours_t& colours);
// "ef060", "ef073", "ef704", "ef810", then "ef810" after 0.3 s.
void PlayRotateAttackSounds();
// The second, larger attack (size 0.7 S, rotating hit 1.5 S) in the warm
// colours, without sounds. The attack, or null.
efEffect::CRotateAttack* SpawnRotateAttackLarge(const D3DXVECTOR3& p, float s);
// "ef810" after 0.6 s, then "ef933".
void PlayRotateAttackDoubleSounds();

// The flashes, the warm attack and its sounds.
void SpawnRotateAttack(const D3DXVECTOR3& p, float s);
// As SpawnRotateAttack, then the larger attack and two more sounds.
void SpawnRotateAttackDouble(const D3DXVECTOR3& p, float s);
// As SpawnRotateAttackDouble, then a thunder beam (1 s, sweep radius
// 20 S / 14) and four sounds.
void SpawnRotateAttackBeam(const D3DXVECTOR3& p, float s);
