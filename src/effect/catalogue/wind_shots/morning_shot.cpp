#include "effect/catalogue/burst_strikes/burst_strikes.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/wind_shots/wind_shots.h"
#include "effect/recipes/item_builder.h"
#include "framework/sound/play_sound_effect.h"

namespace morning_shot_local {

constexpr float kDrop = 40.0f;

}  // namespace morning_shot_local

namespace efEffect {

CMorningShot::CMorningShot(const D3DXVECTOR3& p, float s) : CMilestoneEffect(16), position(p), size(s) {
  Register(kRegisterFreeSlot);
  const D3DXVECTOR3 above = p + D3DXVECTOR3(0.0f, morning_shot_local::kDrop, 0.0f);
  a_billboard(kFall, ItemParams(above, s, s, 0xFFFFFFFFu), 0).texture("frypan").move_to(EaseLinear, p);
}

void CMorningShot::Impact() const {
  const float c = 5.0f * size;
  SpawnBall03Fountain(position, 0xC8C86432u, c);
  SpawnCircleFlash(2, 1.4f, 0.0, position, 0xF0C83232u, c);
  SpawnHit2Primitives3(12, 1.0f, 0.8f, 0.0, position, 0xF0C83232u, 1.2f * c);
}

bool CMorningShot::Run(double) {
  if (reaches(kFall)) {
    SpawnBurstFlashRings(position, 5.0f * size);
    Impact();
    for (const char* name : {"sb005", "sb001", "sb000", "sb006", "ef909", "ef044", "ef703"})
      PlaySoundEffect(name, 100, 0);
  }
  if (reaches(kSecondImpact)) {
    Impact();
    return false;
  }
  // A clock that is no number never reaches its moments: it ends.
  return clock.now() < kSecondImpact;
}

}  // namespace efEffect
