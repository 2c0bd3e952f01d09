/*
 * Plays three sounds and then allocates a single CFire; if that allocation fails, the sounds are
 * still heard.
 */
#include <new>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/fireball/fireball.h"
#include "framework/sound/play_sound_effect.h"

void SpawnBigFire(const D3DXVECTOR3& p) {
  for (const char* sound : {"ef063", "ef064", "ef704"}) PlaySoundEffect(sound, 100, 0);
  new (std::nothrow) efEffect::CFire(p, 0.5f, 10.0f, 15, 0xA0C85032u, 0xC8F0321Fu, 0, 0.03, 1.5, 3.5f, 3.5f);
}
