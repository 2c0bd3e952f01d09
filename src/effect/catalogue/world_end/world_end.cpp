#include "effect/catalogue/world_end/world_end.h"

#include <new>

#include "effect/factory/effect_bounds.h"
#include "effect/fades/screen_fade.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace world_end_local {

constexpr float kPi = 3.1415927f;
constexpr double kGlowsAt = 0.5;
constexpr double kRingTimes[] = {3.8, 4.0, 4.2};

// The ring that implodes onto the centre: 32 segments, radius 0.3 at the top
// row and 1.0 at the bottom, "effect06" eight times around, facing the
// viewer and drawn over everything.
constexpr MeshRecipe kImplosion{MeshKind::ring, 32, 1, 0.3f, 1.0f,    "effect06", 2,
                                EaseLinear,     1,  0, 0,    nullptr, 0};

}  // namespace world_end_local

namespace efEffect {

CWorldEnd::CWorldEnd(const D3DXVECTOR3& at, uint32_t a, uint32_t b, float s)
    : CEffect(16, 0.0),
      centre(at),
      size(BoundEffectFloat(s, effect_bound_t::kSize)),
      colour_a(a),
      colour_b(b) {
  Register(kRegisterFreeSlot);
  PlaySoundEffect("ef075", 100, 0);
  PlaySoundEffect("ef104", 100, 0);
}

void CWorldEnd::Gather() {
  using namespace world_end_local;
  const double e = clock.now();
  const double step = clock.step();
  const unsigned sparks = BoundedTicks(0.03, e, step);
  for (unsigned n = 0; n < sparks; ++n) {
    const double lifetime = draw::T() * 0.19999999999999996 + 0.8;
    const float h = static_cast<float>(draw::T() * 1.8 + 1.8) * size;
    const float d = static_cast<float>(draw::T() * 5.0 + 10.0) * size;
    const D3DXVECTOR3 from = centre + d * RandomDirection();
    a_billboard(lifetime, ItemParams(from, h, h, WithAlpha(colour_a, 0xC8)), 2)
        .texture("ball_02")
        .move_to(EaseSquare, centre)
        .envelope(0.2f, 0.9f)
        .depth(false);
  }
  if (state == 0 && clock.reaches(kGlowsAt))
    for (const float k : {5.0f, 10.0f})
      a_billboard(4.2, ItemParams(centre, 0.0f, 0.0f, WithAlpha(colour_a, 0xFF)), 2)
          .texture("ball_03")
          .size_to(EaseSqrt, k * size)
          .envelope(0.4f, 0.9f)
          .depth(false);
  if (state == 0 && clock.reaches(kPillarsFrom)) state = 1;
  if (state == 1) {
    const float w = static_cast<float>(((e - 1.0) / 6.0 + size) * 2.5);
    const unsigned pillars = 2 * BoundedTicks(0.3, e, step);
    const D3DXVECTOR3 foot(centre.x, centre.y - 2.0f * size, centre.z);
    for (unsigned i = 0; i < pillars; ++i) {
      const double lifetime = draw::T() * 0.30000000000000004 + 1.0;
      const float g = static_cast<float>(draw::T() * 0.20000005 + 0.9) * w;
      BillboardParams params = ItemParams(foot, g * 0.5f, 0.0f, WithAlpha(colour_a, 0xC8));
      params.pivot[1] = -1.0f;  // hangs from its top edge and swings about it
      a_billboard(lifetime, params, 2)
          .texture("ball_02")
          .size_to(EaseLinear, g * 5.0f * 0.25f, g * 5.0f)
          .rotate_to(EaseSqrt, i % 2 == 0 ? -kPi : kPi)
          .envelope(0.4f, 0.9f)
          .depth(false);
    }
  }
  if (clock.reaches(1.0) || clock.reaches(2.0)) PlaySoundEffect("ef104", 100, 0);
}

void CWorldEnd::Implode() const {
  using namespace world_end_local;
  const EffectModelParams params{{centre.x, centre.y, centre.z},
                                 {40.0f * size, 0.0f, 40.0f * size},
                                 0.0f,
                                 WithAlpha(colour_a, 0xFF),
                                 WithAlpha(colour_a, 0),
                                 {0.0f, 0.0f, 8.0f, 1.0f}};
  SpawnMeshEffect(kImplosion, params, 0.5, GrowWithEnvelope(EaseSquare, D3DXVECTOR3(0, 0, 0), 0.3f, 1.0f));
  PlaySoundEffect("ef082", 100, 0);
}

void CWorldEnd::Blast() const {
  const uint32_t full = WithAlpha(colour_a, 0xFF);
  // Two flat flashes that close to a line.
  for (const float k : {1.0f, 4.0f})
    a_billboard(1.0, ItemParams(centre, 120.0f * size, k * size, full), 2)
        .texture("ball_02")
        .size_to(EaseLinear, 120.0f * size, 0.0f)
        .delay(1.0)
        .depth(false);
  a_billboard(1.0, ItemParams(centre, 15.0f * size, 15.0f * size, full), 2)
      .texture("ball_03")
      .envelope(0.0f, 0.2f)
      .delay(1.0)
      .depth(false);
  a_billboard(1.0, ItemParams(centre, 30.0f * size, 30.0f * size, full), 2)
      .texture("ball_03")
      .size_to(EaseLinear, 36.0f * size, 0.0f)
      .delay(1.0)
      .depth(false);
  a_billboard(1.0, ItemParams(centre, 0.0f, 0.0f, full), 2)
      .texture("ball_03")
      .size_to(EaseLinear, 30.0f * size)
      .delay(0.1)
      .depth(false);
  SpawnBillboardRoot4("circle_17", &centre.x, 60.0f * size, WithAlpha(colour_a, 0xC8), 2, 0.6);
  SpawnBillboardRoot4("ring00", &centre.x, 50.0f * size, WithAlpha(colour_b, 0x64), 2, 2.0);
  PlaySoundEffect("ef933", 100, 0.1);
}

bool CWorldEnd::Update(double step) {
  using namespace world_end_local;
  // The second advance: the clock runs at twice the frame time.
  elapsed += step;
  clock.advance(elapsed, 2.0 * step);
  if (clock.start() < kGathering) {
    Gather();
    return true;
  }
  bool ring = false;
  for (const double t : kRingTimes) ring = ring || clock.reaches(t);
  if (ring) {
    // One ring however many of its times the step passed.
    Implode();
  } else if (clock.reaches(kBlastAt)) {
    Blast();
  } else if (clock.reaches(kFadeAt)) {
    SpawnScreenFade(WithAlpha(colour_b, 0xFF), 2, 1.5, 0.333, 0.666);
  } else if (clock.now() >= kEnd) {
    return false;
  }
  return true;
}

}  // namespace efEffect

efEffect::CWorldEnd* SpawnWorldEnd(const D3DXVECTOR3& centre, world_end_look_t look) {
  const world_end_colouring_t& c = kWorldEndColourings[look];
  return new (std::nothrow) efEffect::CWorldEnd(centre, c.main, c.second, 1.5f);
}
