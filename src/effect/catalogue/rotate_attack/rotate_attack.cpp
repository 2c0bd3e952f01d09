/*
 * Runs a spinning attack as a timed emitter, together with the calls that combine it with flashes,
 * sounds, a larger twin and a beam. Constructing a CRotateAttack registers it and at once makes
 * its two counter-turning rings and a rotating hit; after that, its ticks only add streak bursts.
 * The spawners build on each other: the beam version calls the double, which calls the plain
 * attack, which calls the core. A change to the core therefore reaches all three.
 */
#include "effect/catalogue/rotate_attack/rotate_attack.h"

#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/render/primitive.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace rotate_attack_local {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFlashLife = 0.4;
constexpr double kFlashStagger = 0.08;

}  // namespace rotate_attack_local

namespace efEffect {

CRotateAttack::CRotateAttack(const D3DXVECTOR3& p, uint32_t spark, uint32_t ring, uint32_t hit, double t,
                             float s, float hit_size)
    : CTickEmitter(16, kInterval, std::isfinite(t) ? t - kTail : 0.0),
      duration(t),
      position(p),
      size(s),
      spark_colour(spark) {
  Register(kRegisterFreeSlot);
  // Two full turns per second whatever the duration: 1.3 s gives about 16.3 rad, or 2.6 turns.
  const float turn = static_cast<float>(4.0 * rotate_attack_local::kPi * t);
  SpawnRotateAttackRing(p, ring, s, 1.5f * s, turn, t);
  SpawnRotateAttackRing(p, ring, 1.5f * s, s, -turn, t);
  new (std::nothrow) CRotateHit(p, hit, t - kTail, hit_size);
}

void CRotateAttack::Emit(unsigned, double) {
  // The fields are read on every tick, so changing them through the returned pointer alters the
  // bursts still to come, but not the rings or the hit already made.
  SpawnHit2Primitives2(position, spark_colour, size / 50.0f, 1.5f * size, 0.8f, 0.0);
}

}  // namespace efEffect

CEffectModel* SpawnRotateAttackRing(const D3DXVECTOR3& p, uint32_t colour, float w, float h,
                                    float end_rotation, double lifetime) {
  const MeshRecipe funnel{MeshKind::ring, 12, 1, 1.0f, 0.1f, "effect09", 5, EaseLinear, 0, 1, 0, nullptr, 0};
  // One end of the funnel gets the colour with its alpha cleared and the other the full colour, so
  // 0xC8C84132 fades to 0x00C84132 across the mesh.
  const EffectModelParams params{{p.x, p.y, p.z},      {w, h, w}, 0.0f,
                                 colour & 0x00FFFFFFu, colour,    {0.0f, 0.0f, 3.0f, 1.0f}};
  // The target scale equals the starting scale above, so the ring keeps its size and only the
  // envelope and the rotation change.
  MeshChannels channels = GrowWithEnvelope(EaseLinear, D3DXVECTOR3(w, h, w), 0.1f, 0.9f);
  channels.rotation.set(TweenFloat, EaseLinear);
  channels.rotation.a[0] = end_rotation;
  return SpawnMeshEffect(funnel, params, lifetime, channels);
}

void SpawnFlatGroundFlashes(const D3DXVECTOR3& p, float s, uint32_t colour) {
  using namespace rotate_attack_local;
  const float at[3] = {p.x, p.y, p.z};
  SpawnMovingPrimitive("circle_11", at, 2.0f * s, colour, nullptr, kFlashLife);
  // The second flash may be null, so it is tested before its clock is set back to make it start
  // late.
  if (CPrimitive* late = SpawnMovingPrimitive("circle_11", at, 2.0f * s, colour, nullptr, kFlashLife))
    late->elapsed = -kFlashStagger;
  SpawnMovingPrimitive("circle_04", at, 4.0f * s, 0x64FFFFFFu, nullptr, kFlashLife);
}

efEffect::CRotateAttack* SpawnRotateAttackCore(const D3DXVECTOR3& p, float s, uint32_t flash_colour,
                                               const efEffect::rotate_attack_colours_t& colours) {
  SpawnFlatGroundFlashes(p, s, flash_colour);
  // With s = 12 the streaks and rings work from size 4, while the rotating hit gets the full 12.
  return new (std::nothrow)
      efEffect::CRotateAttack(p, colours.spark, colours.ring, colours.hit, 1.3, s / 3.0f, s);
}

void PlayRotateAttackSounds() {
  for (const char* name : {"ef060", "ef073", "ef704", "ef810"}) PlaySoundEffect(name, 100, 0);
  PlaySoundEffect("ef810", 100, 0.3);
}

efEffect::CRotateAttack* SpawnRotateAttackLarge(const D3DXVECTOR3& p, float s) {
  // The size is 2.1 times that of the core attack for the same s, and the hit 1.5 times.
  const auto& c = efEffect::kRotateAttackWarm;
  return new (std::nothrow) efEffect::CRotateAttack(p, c.spark, c.ring, c.hit, 1.3, 0.7f * s, 1.5f * s);
}

void PlayRotateAttackDoubleSounds() {
  PlaySoundEffect("ef810", 100, 0.6);
  PlaySoundEffect("ef933", 100, 0);
}

void SpawnRotateAttack(const D3DXVECTOR3& p, float s) {
  // The returned pointer can be dropped because the constructor has already registered the attack.
  SpawnRotateAttackCore(p, s, 0x64C86432u, efEffect::kRotateAttackWarm);
  PlayRotateAttackSounds();
}

void SpawnRotateAttackDouble(const D3DXVECTOR3& p, float s) {
  SpawnRotateAttack(p, s);
  SpawnRotateAttackLarge(p, s);
  PlayRotateAttackDoubleSounds();
}

void SpawnRotateAttackBeam(const D3DXVECTOR3& p, float s) {
  SpawnRotateAttackDouble(p, s);
  // The sweep radius is 20 when s is 14 and shrinks in proportion, so s = 7 gives 10.
  new (std::nothrow) efEffect::CThunderBeam(p, 0.0f, true, true, 1.0, 0.35f, 20.0f * s / 14.0f);
  for (const char* name : {"ef146b", "ef153", "ef931", "ef803"}) PlaySoundEffect(name, 100, 0);
}
