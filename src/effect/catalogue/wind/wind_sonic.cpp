#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/wind/wind.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

// trunc(opacity × 255) kept to an alpha byte (no number: 0).
int32_t opacity_alpha(float opacity) {
  const float a = std::trunc(opacity * 255.0f);
  return a > 0 ? static_cast<int32_t>(std::min(a, 255.0f)) : 0;
}

constexpr uint32_t kBlueGrey = 0x6464C8u;

}  // namespace

CWindSonic::CWindSonic(const D3DXVECTOR3& at, float s, uint8_t flag, float opacity, double delay)
    : CEffect(16), position(at), size(s), alpha(opacity_alpha(opacity)), trail(flag), extra_sound(flag) {
  Register(kRegisterFreeSlot);
  // A delay that is no number would leave the elapsed time without one and
  // the sonic without its end.
  const double wait = std::isfinite(delay) ? delay : 0.0;
  for (int i = 0; i < 3; ++i) PlaySoundEffect("ef075b", 100, wait + 0.01 + 0.2 * i);
  elapsed = -wait;
}

bool CWindSonic::Update(double step) {
  if (swirls_made < kSwirls)
    ForEachTick(kTempo / 20.0, elapsed, step, [&](unsigned) {
      SpawnWindSpiral(position, 1.5f * size, 0.0f, WithAlpha(kBlueGrey, alpha200()), 5, kTempo);
      return ++swirls_made < kSwirls;
    });
  if (elapsed < kTempo) return true;

  if (phase == 0) {
    phase = 1;
    for (int32_t i = 0; i < hit_count; ++i) {
      const double delay = 0.18 * i;
      SpawnHitBall(position, 0xC832C832u, 2.0f * size, delay);
      SpawnBall03Primitives(8, 0.6f, delay, position, 0x7864F064u, 0.15f, 2.2f * size);
      SpawnHitCircle(position, 0xC864F064u, 1.6f * size, delay);
    }
  }
  const float at[3] = {position.x, position.y, position.z};
  bool ended = false;
  if (phase < 3)
    ForEachTick(0.2, elapsed, step, [&](unsigned) {
      SpawnRingModelEx(at, WithAlpha(0x64C832u, alpha120()), 3.0f * size, WithAlpha(kBlueGrey, alpha150()),
                       1.0f, 0.6);
      SpawnBillboardRoot4("circle_11", at, 1.8f * size, WithAlpha(kBlueGrey, alpha150()), 5, 0.7);
      PlaySoundEffect("ef810", 100, 0);
      PlaySoundEffect("ef061", 100, 0);
      if (extra_sound) PlaySoundEffect("ef044", 100, 0);
      ended = ++phase >= 3;
      return !ended;
    });
  if (ended) return false;

  if (trail)
    ForEachTick(0.03, elapsed, step, [&](unsigned) {
      for (int j = 0; j < 2; ++j) {
        a_primitive(0.5, ItemParams(position, 0.0f, 0.0f, WithAlpha(kBlueGrey, alpha200())), 5)
            .texture("wind_00")
            .size_to(EaseLinear, (2.0f + 2.0f * static_cast<float>(j)) * size)
            .rotate_to(EaseLinear, draw::kTwoPi)
            .envelope(0.1f, 0.8f)
            .axis([] { return RandomDirection(); })
            .then([](CPrimitive& ring) { ring.align_to_axis = 1; });
      }
      return true;
    });
  return true;
}

}  // namespace efEffect

namespace {

efEffect::CWindSonic* wind_sonic(const D3DXVECTOR3& p, float size, uint8_t flag) {
  return new (std::nothrow) efEffect::CWindSonic(p, 1.3f * size, flag, 1.0f, 0.0);
}

}  // namespace

efEffect::CWindSonic* SpawnWindSonic(const D3DXVECTOR3& p, float size) { return wind_sonic(p, size, 0); }

efEffect::CWindSonic* SpawnWindSonicTrail(const D3DXVECTOR3& p, float size) {
  efEffect::CWindSonic* sonic = wind_sonic(p, size, 1);
  PlaySoundEffect("ef933", 100, 0);
  PlaySoundEffect("ef810", 100, 0);
  return sonic;
}
