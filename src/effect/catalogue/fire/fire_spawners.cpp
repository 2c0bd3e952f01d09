/*
 * Turns a fire kind or a molotov grade into a running effect. Each spawner looks up its row, plays
 * the grade's sounds and constructs the effect, which registers itself; the returned pointer may
 * be null.
 */
#include <new>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace fire_spawners_local {

constexpr const char* kFireSounds[] = {"ef063", "ef064", "ef704", "ef703"};
constexpr int32_t kFireSoundCount = 4;

void PlayFireSounds(int32_t count) {
  // The second bound keeps a row with too large a count from reading past the sound list.
  for (int32_t i = 0; i < count && i < kFireSoundCount; ++i) PlaySoundEffect(kFireSounds[i], 100, 0);
}

// A ground flash of SpawnMovingPrimitive that starts `delay` seconds late.
void DelayedGroundFlash(const char* texture, const D3DXVECTOR3& p, float size, uint32_t colour,
                        double delay) {
  const float at[3] = {p.x, p.y, p.z};
  // A negative elapsed time has to run up to zero first, which is what makes the flash late.
  if (CPrimitive* item = SpawnMovingPrimitive(texture, at, size, colour, nullptr, 0.4))
    item->elapsed = -delay;
}

}  // namespace fire_spawners_local

efEffect::CFire* SpawnFireOf(fire_t fire, const D3DXVECTOR3& p) {
  const fire_row_t* row = kFires.find(static_cast<int>(fire));
  if (!row) return nullptr;
  const fire_grade_row_t& g = kFireGrades[row->grade];
  // The sounds come before the allocation, so they are heard even if null is returned.
  fire_spawners_local::PlayFireSounds(g.sounds);
  return new (std::nothrow)
      efEffect::CFire(p, g.flame_size, g.flame_spread, g.flame_limit, row->smoke_colour, row->flame_colour, 0,
                      g.flame_interval, g.flame_lifetime, g.smoke_size, g.ring_size);
}

efEffect::CMolotov* SpawnMolotovOf(fire_grade_t grade, const D3DXVECTOR3& p, float s) {
  const fire_grade_row_t* g = kFireGrades.find(static_cast<int>(grade));
  if (!g) return nullptr;
  if (grade == fire_grade_t::large) {
    fire_spawners_local::DelayedGroundFlash("circle_11", p, 4.2f * s, 0x64C85032u, 0.1);
    fire_spawners_local::DelayedGroundFlash("circle_11", p, 4.2f * s, 0x64C85032u, 0.18);
    fire_spawners_local::DelayedGroundFlash("circle_04", p, 6.0f * s, 0x64FFFFFFu, 0.1);
  }
  fire_spawners_local::PlayFireSounds(g->sounds);
  // Sizes 2, 3 and 4 give the same flame and smoke sizes and spreads as the small, medium and
  // large rows. The row's ring size serves only as a switch here; the ring takes its size from s.
  return new (std::nothrow)
      efEffect::CMolotov(p, s / 20.0f + 0.3f, 3.0f * s, g->flame_limit, g->flame_interval, g->flame_lifetime,
                         s, g->ring_size > 0 ? s : 0.0f);
}
