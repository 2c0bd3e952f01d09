/*
 * Plays a dark curse in stages on one doubled clock: clouds are drawn in to the position while
 * flames rise, a flat ring collapses onto it, a blast goes off and the screen fades to black. The
 * constructor bounds the size and registers the effect. Run then picks one branch per step, first
 * by where the step started and after that by the milestone it reaches, and Gather keeps its own
 * sub-stage in phase. The spawned pieces have their own lifetimes, so the effect itself draws
 * nothing and just times their making.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/laser/laser.h"
#include "effect/factory/effect_bounds.h"
#include "effect/fades/screen_fade.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace last_curse_local {

// Holds no alpha: the uses OR their own into the top byte, so 0xC8000000 | kDark gives 0xC8141450.
// Used alone it is fully clear.
constexpr uint32_t kDark = 0x141450u;
// Times on the curse's doubled clock.
constexpr double kGathering = 3.0;
constexpr double kGlowsAt = 0.5;
constexpr double kFlamesFrom = 1.0;
constexpr double kBlastAt = 4.5;
constexpr double kFadeAt = 5.5;
constexpr double kEnd = 6.5;

}  // namespace last_curse_local

namespace efEffect {

CLastCurse::CLastCurse(const D3DXVECTOR3& p, float s)
    : CMilestoneEffect(16, 0.0), position(p), size(BoundEffectFloat(s, effect_bound_t::kSize)) {
  Register(kRegisterFreeSlot);
  PlaySoundEffect("ef075", 100, 0);
  PlaySoundEffect("ef104", 100, 0);
}

void CLastCurse::Gather() {
  using namespace last_curse_local;
  const double t = doubled.now();
  const double dt = doubled.step();
  ForEachTick(0.03, t, dt, [&](unsigned) {
    const double lifetime = 0.8 + 0.2 * draw::R();
    const float half = (1.8f + 1.8f * draw::R()) * size;
    const float d = (10.0f + 5.0f * draw::R()) * size;
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    // The bracketed vector has length 1, since cos²a (cos²b + sin²b) + sin²a = 1, so the cloud
    // starts exactly d from the centre, 10 to 15 sizes out.
    const D3DXVECTOR3 from = position + d * D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
    a_billboard(lifetime, ItemParams(from, half, half, 0xC8000000u | kDark), 2)
        .texture("ball_02")
        .move_to(EaseSquare, position)
        .envelope(0.2f, 0.9f)
        .depth(false);
    return true;
  });
  // Tested before phase changes below, so a long step that reaches both 0.5 and 1.0 still makes
  // the glows and then starts the flames.
  if (phase == 0 && reaches_doubled(kGlowsAt))
    for (float k : {5.0f, 10.0f})
      a_billboard(4.2, ItemParams(position, 0.0f, 0.0f, 0xFF000000u | kDark), 2)
          .texture("ball_03")
          .size_to(EaseSqrt, k * size)
          .envelope(0.4f, 0.9f)
          .depth(false);
  // The milestone belongs to a single step, so phase remembers it for the later ones. Setting it
  // before the test lets the flames start in this same step.
  if (reaches_doubled(kFlamesFrom)) phase = 1;
  if (phase == 1) {
    // Time is added to the size rather than multiplied by it: at size 1, k grows from 2.5 at t = 1
    // to about 3.33 at t = 3.
    const float k = static_cast<float>(((t - 1.0) / 6.0 + size) * 2.5);
    // Flames come in pairs, so that i % 2 below turns one half a turn each way.
    const unsigned flames = 2 * BoundedTicks(0.3, t, dt);
    const D3DXVECTOR3 foot = position - D3DXVECTOR3(0.0f, 2.0f * size, 0.0f);
    for (unsigned i = 0; i < flames; ++i) {
      const double lifetime = 1.0 + 0.3 * draw::R();
      const float h = (0.9f + 0.2f * draw::R()) * k;
      BillboardParams params = ItemParams(foot, h / 2.0f, 0.0f, 0xC8000000u | kDark);
      params.pivot[1] = -1.0f;
      a_billboard(lifetime, params, 2)
          .texture("ball_02")
          .size_to(EaseLinear, 1.25f * h, 5.0f * h)
          .rotate_to(EaseSqrt, i % 2 ? 3.1415927f : -3.1415927f)
          .envelope(0.4f, 0.9f)
          .depth(false);
    }
  }
  if (reaches_doubled(1.0) || reaches_doubled(2.0)) PlaySoundEffect("ef104", 100, 0);
}

void CLastCurse::Blast() {
  using namespace last_curse_local;
  const uint32_t dark = 0xFF000000u | kDark;
  // Two streaks of the same width, one four times as thick as the other; both keep their width and
  // thin out to nothing.
  for (float k : {1.0f, 4.0f})
    a_billboard(2.0, ItemParams(position, 120.0f * size, k * size, dark), 2)
        .texture("ball_02")
        .size_to(EaseLinear, 120.0f * size, 0.0f)
        .depth(false);
  a_billboard(2.0, ItemParams(position, 15.0f * size, 15.0f * size, dark), 2)
      .texture("ball_03")
      .envelope(0.0f, 0.2f)
      .depth(false);
  a_billboard(2.0, ItemParams(position, 30.0f * size, 30.0f * size, dark), 2)
      .texture("ball_03")
      .size_to(EaseLinear, 36.0f * size, 0.0f)
      .depth(false);
  SpawnBillboardRoot4("circle_17", &position.x, 60.0f * size, 0xC8000000u | kDark, 2, 0.6);
  SpawnBillboardRoot4("ring00", &position.x, 50.0f * size, 0x64000000u, 2, 2.0);
  new (std::nothrow) CExplode(position + D3DXVECTOR3(0.0f, 5.0f * size, 0.0f), 40.0f * size, 0, dark, 1, 1, 3.0,
                              10.0f * size, 0.0f);
  for (const char* sound : {"ef929", "ef078", "ef079"}) PlaySoundEffect(sound, 100, 0);
}

bool CLastCurse::Run(double) {
  using namespace last_curse_local;
  const double t = doubled.now();
  // The step's start decides, not its end, so a step that straddles 3.0 still gathers over its
  // whole length.
  if (doubled.start() < kGathering) {
    Gather();
  } else if (reaches_doubled(3.8) || reaches_doubled(3.9) || reaches_doubled(4.0)) {
    // One ring however many of its times the step passed.
    static constexpr MeshRecipe kImplosion{MeshKind::ring, 32, 1,    0.3f, 1.0f,    "effect06", 2,
                                           EaseLinear,     1,  0,    0,    nullptr, 0};
    // Zero height makes the ring flat, and the growth target of (0, 0, 0) shrinks it from 40 sizes
    // to a point. The opaque colour is on the top edge and the clear one on the other, the reverse
    // of SpawnPillarRing.
    const EffectModelParams params{{position.x, position.y, position.z},
                                   {40.0f * size, 0.0f, 40.0f * size},
                                   0.0f,
                                   0xFF000000u | kDark,
                                   kDark,
                                   {0.0f, 0.0f, 8.0f, 1.0f}};
    SpawnMeshEffect(kImplosion, params, 0.5, GrowWithEnvelope(EaseSquare, D3DXVECTOR3(0, 0, 0), 0.3f, 1.0f));
    PlaySoundEffect("ef082", 100, 0);
  } else if (reaches_doubled(kBlastAt)) {
    Blast();
  } else if (reaches_doubled(kFadeAt)) {
    SpawnScreenFade(0xFF000000u, 2, 1.5, 0.333, 0.666);
  }
  return t < kEnd;
}

}  // namespace efEffect

// The constructor registers the effect, so the pointer is dropped here and must not be deleted by
// the caller. If the allocation fails, the constructor is skipped and nothing plays.
void SpawnLastCurse(const D3DXVECTOR3& p, float size) { new (std::nothrow) efEffect::CLastCurse(p, size); }
