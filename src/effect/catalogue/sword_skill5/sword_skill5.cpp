/*
 * Builds the forms of sword skill 5 from one shared sequence: a rotate attack, a middle part
 * chosen by the form, then the common and closing sounds. The plain form's middle creates a
 * CSwordSkill05, which emits pairs of smoke puffs along a double spiral, and a set of fire rings;
 * the thunder form puts a lightning ball and bolts there instead. The smoky form adds its puffs
 * and star and then calls the plain one. Staggered starts are made by giving an object a negative
 * elapsed time.
 */
#include "effect/catalogue/sword_skill5/sword_skill5.h"

#include <cmath>
#include <limits>
#include <new>

#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/catalogue/rotate_attack/rotate_attack.h"
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/catalogue/sword_skill/sword_skill.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/render/billboard.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace sword_skill5_local {

constexpr float kTwoPi = 6.2831855f;

// Gives 100 pairs per turn at any turn count: two turns give 0.005 s, or 200 pairs in the second.
// Zero, negative, infinite and NaN turns give an infinite interval, so no tick ever falls due.
double PairInterval(float turns) {
  return turns > 0.0f && std::isfinite(turns) ? 0.01 / turns : std::numeric_limits<double>::infinity();
}

// What a form makes between its rotate attack and its closing sounds.
using middle_t = void (*)(const D3DXVECTOR3& p, float s);

// One form of sword skill 5: flash and attack colours, its middle, and the
// sounds that close the shared series.
struct form_t {
  uint32_t flash_colour;
  efEffect::rotate_attack_colours_t colours;
  middle_t middle;
  // Null entries are skipped, so a form may close with fewer than three sounds.
  const char* closing[3];
};

void SpiralAndRings(const D3DXVECTOR3& p, float s) {
  new (std::nothrow) efEffect::CSwordSkill05(p, 2.0f, s, 0.2f * s);
  const float at[3] = {p.x, p.y, p.z};
  // Ring i waits 0.2 × i seconds: the first starts at once, the sixth a full second late.
  for (int i = 0; i < 6; ++i)
    if (CEffectModel* ring = SpawnRingModel(at, 0x64969632u, 4.0f * s, 0x64C83232u, 1.0f, 0.5))
      ring->elapsed = -0.2 * i;
}

void BallAndBolts(const D3DXVECTOR3& p, float s) {
  static constexpr running_bolts_t kBolts{"thunder_00", 20, 0.2, 0.15, 0.03f, 0.03f, 0.4f, 0.8};
  new (std::nothrow) CThunderBall(p, 1, 1.5, 0.9f * s, 0.7f);
  SpawnRunningBolts(p, s, kBolts, 0.0);
}

constexpr form_t kPlain{
    0x64C86432u, efEffect::kRotateAttackWarm, SpiralAndRings, {"ef063", "ef064", "ef072"}};
constexpr form_t kThunder{
    0x646464C8u, {0xC83232C8u, 0xC83241C8u, 0xC83232C8u}, BallAndBolts, {"ef153", "ef930b", nullptr}};

// The middle is the only step that runs different code per form; colours and closing sounds are
// plain data.
void SpawnForm(const D3DXVECTOR3& p, float s, const form_t& form) {
  SpawnRotateAttackCore(p, s, form.flash_colour, form.colours);
  form.middle(p, s);
  PlayRotateAttackSounds();
  PlayRotateAttackDoubleSounds();
  for (const char* name : form.closing)
    if (name) PlaySoundEffect(name, 100, 0);
}

}  // namespace sword_skill5_local

namespace efEffect {

// The interval is computed from the parameter t, not from the member turns, because the base class
// is constructed before any member is set.
CSwordSkill05::CSwordSkill05(const D3DXVECTOR3& p, float t, float s, float z)
    : CTickEmitter(16, sword_skill5_local::PairInterval(t), kDuration),
      position(p),
      size(s),
      puff_size(z),
      turns(t) {
  Register(kRegisterFreeSlot);
}

void CSwordSkill05::Emit(unsigned, double) {
  // Progress comes from the count of pairs, not from elapsed time, so the frame rate does not
  // shift the puffs. With two turns, pair 50 gives f = 50 × 0.005 = 0.25, a radius of 0.625 × size
  // and an angle of π.
  const float f = static_cast<float>(emitted * interval / duration);
  const float radius = (0.5f * f + 0.5f) * size;
  const float angle = turns * sword_skill5_local::kTwoPi * f;
  const D3DXVECTOR3 offset(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
  for (const D3DXVECTOR3& at : {position + offset, position - offset})
    SpawnBurnSmoke(nullptr, false, 5.0f, 5, 0.5, 0.0, at, kPuffColour, puff_size);
}

}  // namespace efEffect

void SpawnSwordSkill05(const D3DXVECTOR3& p, float s) {
  sword_skill5_local::SpawnForm(p, s, sword_skill5_local::kPlain);
}

void SpawnSwordSkill05Smoky(const D3DXVECTOR3& p, float s) {
  // All the puffs are created in this one call; the negative elapsed time spreads their starts,
  // the last 0.99 s late. A null puff is skipped.
  for (int i = 0; i < 100; ++i)
    if (CBillboard* puff = SpawnSwordSmokePuff(p, s, 2.0f * s)) puff->elapsed = -0.01 * i;
  SpawnSparkStar(p, 0, s);
  SpawnSwordSkill05(p, s);
  PlaySoundEffect("ef077", 100, 0);
}

void SpawnSwordSkill05Thunder(const D3DXVECTOR3& p, float s) {
  sword_skill5_local::SpawnForm(p, s, sword_skill5_local::kThunder);
}
