/*
 * Builds a layered hit burst. SpawnSkillHit1 throws the shards, allocates the effect object and
 * plays two sounds; it drops the pointer, so the object lives on through the registration made in
 * its constructor. Fire later makes the rings, flash, sparks and rays from the stored position,
 * size and colours.
 */
#include "effect/catalogue/skill_hit_burst/skill_hit_burst.h"

#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/skill_column/skill_column.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace draw = smoke_random;

// For s = 10 the spawner passes x = 1.5, giving size 10.5 and no facing ring; that ring needs s of
// about 16.7 or more.
CSkillHit1::CSkillHit1(const D3DXVECTOR3& p, float x) : COneShot(16), position(p), size(7.0f * x) {
  Register(kRegisterPassOrder);
  if (x >= kFacingRingFrom) {
    const float at[3] = {p.x, p.y, p.z};
    SpawnRingModelEx(at, 0xA06464C8, 30.0f * x, 0xC8C86432, 1.0f, 0.7);
  }
}

void CSkillHit1::Fire(double) {
  static constexpr MeshRecipe kRing{MeshKind::ring, 16, 1, 1.0f, 0.3f, "effect06", 5, EaseLinear, 1, 0, 0,
                                    nullptr,        0};
  const float s = size;
  for (int i = 0; i < 2; ++i) {
    const EffectModelParams params{{position.x, position.y, position.z},
                                   {0.3f * s, 0.0f, 0.3f * s},
                                   draw::kTwoPi * draw::R(),
                                   colour,
                                   colour & 0x00FFFFFFu,
                                   {0.0f, 0.0f, 5.0f, 0.75f}};
    MeshChannels channels = GrowWithEnvelope(EaseSqrt, D3DXVECTOR3(s, 0.0f, s), 0.2f, 0.6f);
    channels.rotation.set(TweenFloatRate, EaseLinear);
    channels.rotation.a[0] = i == 0 ? -kRingSpin : kRingSpin;
    // A ring that cannot be made ends the step, so the flash, sparks and rays are skipped too.
    if (!SpawnMeshEffect(kRing, params, 0.25, channels)) return;
  }
  a_billboard(0.25, ItemParams(position, 0.0f, 0.0f, colour), 5)
      .texture("circle_18")
      .size_to(EaseRoot4, 0.6f * s)
      .envelope(0.2f, 0.65f)
      .depth(false);
  for (int n = 0; n < 10; ++n) {
    const float half = 0.3f + 0.2f * draw::R();
    SpawnFlyingSpark(position, spark_colour, s, half, false, 0.4 + 0.1 * draw::R());
  }
  // One random base angle turns the whole fan; the step of 1.2566371 is a fifth of a turn, so the
  // rays stay evenly spaced.
  const float base_angle = draw::kTwoPi * draw::R();
  for (int j = 0; j < 5; ++j) {
    BillboardParams ray = ItemParams(position, 0.3f, 0.0f, 0xFFC83232);
    ray.pivot[1] = 0.8f;
    ray.rotation = base_angle + 1.2566371f * static_cast<float>(j);
    a_billboard(0.3, ray, 5)
        .texture("ball_05")
        .size_to(EaseSquare, 0.3f, 1.1f * s)
        .pivot_to(EaseSquare, 0.0f, 1.2f)
        .envelope(0.0f, 0.7f)
        .depth(false);
  }
}

void SpawnSkillHit1(const D3DXVECTOR3& p, float s) {
  SpawnHit2Primitives2(p, 0xC8C86432, 0.2f, s, 1.0f, 0.0);
  // When allocation fails the constructor does not run, so the facing ring is missing as well, but
  // the sounds still play.
  new (std::nothrow) CSkillHit1(p, 0.15f * s);
  PlaySoundEffect("ef044", 100, 0.0);
  PlaySoundEffect("ef073", 100, 0.0);
}

}  // namespace efEffect
