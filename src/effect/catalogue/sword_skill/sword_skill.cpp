/*
 * Raises a pillar of light and keeps feeding fire rings and smoke at its foot until the last ring
 * is made. The constructor registers the effect and makes the one-off parts, the beam, glows and
 * sounds; Update then adds the repeating parts by time ticks. The spawn function discards the
 * pointer, so registration in the constructor is what keeps the effect reachable.
 */
#include "effect/catalogue/sword_skill/sword_skill.h"

#include <cmath>
#include <new>

#include "effect/catalogue/fire_storm/fire_storm.h"
#include "effect/catalogue/lightning_pillar/lightning_pillar.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

constexpr double kPartLifetime = 1.0;
constexpr uint32_t kRingColour = 0x78C85032u;
constexpr float kRingTurn = 0.31415927f;  // π/10 to float precision

}  // namespace

CSwordSkill04::CSwordSkill04(const D3DXVECTOR3& at, float s) : CEffect(16), position(at), size(s) {
  Register(kRegisterFreeSlot);
  // pillar_lifetime already holds its default here, since member initialisers run before the
  // constructor body. Changing it later does not alter this beam.
  SpawnPillarBeam(at, "beam_02", pillar_lifetime, 0.25f * s, 20.0f / s, 0.0, true);
  SpawnPillarGlows(at, 0xA0C85032u, kPartLifetime, {s, 1.2f * s, 1.44f * s}, 0.0, true);
  for (const char* sound : {"ef909", "ef077", "ef933", "ef931", "ef803", "ef063", "ef064", "ef072"})
    PlaySoundEffect(sound, 100, 0);
}

void CSwordSkill04::Ring() { SpawnPillarRing(position, size, kRingColour, true, kRingTurn); }

void CSwordSkill04::Smoke() { SpawnSwordSmokePuff(position, size, 4.0f * size); }

bool CSwordSkill04::Update(double step) {
  for (unsigned k = BoundedTicks(0.1, elapsed, step); k > 0; --k) {
    Ring();
    // Returning inside the loop caps the rings at kRings even when a long step holds several
    // ticks; that last step makes no smoke.
    if (++rings_made >= kRings) return false;
  }
  for (unsigned k = BoundedTicks(0.01, elapsed, step); k > 0; --k) Smoke();
  return true;
}

}  // namespace efEffect

CBillboard* SpawnSwordSmokePuff(const D3DXVECTOR3& position, float s, float rise) {
  const float v = (0.1f * draw::R() + 0.4f) * 0.8f * s;
  // Between v / 2 and v from the centre, which leaves the middle clear: for s = 1, v is 0.32 to
  // 0.4.
  const float d = v / 2.0f + draw::R() * v / 2.0f;
  const float theta = draw::kTwoPi * draw::R();
  return SpawnRisingSmokePuff(position + D3DXVECTOR3(d * std::cos(theta), 0.0f, d * std::sin(theta)),
                              0x64C83232u, v / 3.0f, rise, 10.0f, 0.4);
}

void SpawnSwordSkill04(const D3DXVECTOR3& position, float size) {
  SpawnGroundFlashes(position, 0x64C85032u, 2.0f * size, 4.0f * size, 0.08);
  new (std::nothrow) efEffect::CSwordSkill04(position, size);
}
