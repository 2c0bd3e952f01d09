// The arrow's impact at its end point: a spark hit, or the hit of its
// impact level in the colours of its look.
#include <new>

#include "effect/catalogue/arrows/arrow.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/render/state_scopes.h"
#include "effect/smoke/explode.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

void CArrow::Impact() const {
  const D3DXVECTOR3& e = path.end;
  const float s = size;
  if (spark_impact) {
    // Yellow, strong, without streaks, with lightning and circles.
    SpawnSparkHitBurst(e, 3.0f * s);
    return;
  }
  const bool alt = alternate_look != 0;
  const float a = 4.0f * s;
  if (impact_level >= 1) {
    SpawnHitBall(e, LookColour(alt, 0xDC3232C8u, 0xDCC85032u), a, 0.0);
    SpawnBall03Primitives(8, 0.6f, 0.0, e, LookColour(alt, 0x8C6464C8u, 0x8CC86432u), 0.15f, 1.1f * a);
    SpawnHit2Primitives3(12, 0.5f, 0.8f, 0.0, e, LookColour(alt, 0xF03232C8u, 0xF0C85032u), 1.2f * a);
    SpawnHitCircle(e, 0x506464C8u, a, 0.0);
    PlaySoundEffect("sb023", 100, 0);
  }
  if (impact_level >= 2) {
    SpawnArrowBurst(e, LookColour(alt, 0xC86464C8u, 0xC8C86432u), a);
    // Every flame of the explosion at the one point above the end.
    new (std::nothrow) CExplode(D3DXVECTOR3(e.x, e.y + s, e.z), 0.0f, 0,
                                LookColour(alt, 0xDC3232C8u, 0xC8C85032u), 1, 1, 0.1, 2.5f * s, 0.0f);
    const float at[3] = {e.x, e.y, e.z};
    SpawnPrimitiveRoot4("circle_04", at, 15.0f * s, 0xC86464C8u, 5, 0.6);
    PlaySoundEffect("ef060", 100, 0);
  }
  if (impact_level >= 3) {
    float colour[4];
    UnpackColor(LookColour(alt, 0xC887CDEBu, 0xC8FF6446u), colour);
    SpawnRotateHitRGBA(e, 7.0f * s, 0.3, colour[0], colour[1], colour[2], colour[3]);
    PlaySoundEffect("ef803", 100, 0);
  }
}

}  // namespace efEffect
