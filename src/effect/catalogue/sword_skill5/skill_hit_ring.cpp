// The skill-hit flashes of the sword skill family: a column with two thin
// smoke clouds, and a column ringed by six small ones.
#include <cmath>
#include <new>

#include "effect/catalogue/skill_column/skill_column.h"
#include "effect/catalogue/sword_skill5/sword_skill5.h"
#include "effect/smoke/smoke.h"
#include "framework/sound/play_sound_effect.h"

void SpawnFlashSmokePair(const D3DXVECTOR3& p, float s) {
  efEffect::SpawnSkillHit10(p, s, 0.0);
  const D3DXVECTOR3 at(p.x, p.y + s / 8.0f, p.z);
  for (int i = 0; i < 2; ++i)
    if (auto* smoke = new (std::nothrow) efEffect::CSmoke(at, 1.0f, s, 0x50F0F0F0u, nullptr, 0.012, 0.0f))
      smoke->elapsed = 0.2;
}

void SpawnSkillHitRing(const D3DXVECTOR3& p, float s) {
  efEffect::SpawnSkillHit10(p, s, 0.0);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 3.0f;
    const D3DXVECTOR3 at = p + 0.8f * s * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
    new (std::nothrow) efEffect::CSkillHit10(at, up, true, 0.06f * s);
  }
  PlaySoundEffect("ef078c", 100, 0);
  PlaySoundEffect("ef079", 100, 0);
}
