/*
 * Sets off one burst and keeps nothing of it: the pieces are handed over as they are made and run
 * by themselves. Lights, flat rings and ring meshes sit about the raised point, the flared rings
 * and wind swirls at the ground point. Pieces of one kind are staggered by giving them a negative
 * elapsed time, and one that cannot be made is passed over while the rest go on.
 */
#include <new>

#include "effect/catalogue/curse_rain/curse_rain.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/resources/effect_texture.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace charge_burst_local {

namespace draw = efEffect::smoke_random;

// A flared ring lying on the ground at p, flaring from 0.65 at its foot to
// 1.2 at its rim and turning at `spin` radians a second; when its mesh
// cannot be built it lives out its time unseen.
void FlaredRing(const D3DXVECTOR3& p, float s, float spin) {
  // The x and z scales start at 0, while the height already has the 0.15 times s that the scale
  // channel ends on, so only the width grows. With the rim at 1.2 and a final scale of 1.2 times
  // s, the rim reaches 1.44 times s.
  const EffectModelParams params{{p.x, p.y, p.z}, {0.0f, s * 0.15f, 0.0f},  0.0f, 0xC8C83232u,
                                 0xC8C83232u,     {0.0f, 0.01f, 6.0f, 1.0f}};
  auto* ring = new (std::nothrow) CEffectModel(params, 5, 0.6);
  if (!ring || !ring->model.BuildRing(32, 1.2f, 0.65f)) return;
  LoadEffectTexture(&ring->texture, "effect01");
  MeshChannels& channels = ring->channels;
  channels.scale.set(TweenVec3, EaseLinear);
  channels.scale.a[0] = 1.2f * s;
  channels.scale.a[1] = 0.15f * s;
  channels.scale.a[2] = 1.2f * s;
  channels.rotation.set(TweenFloatRate, EaseLinear);
  channels.rotation.a[0] = spin;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.0f;
  channels.opacity.b[0] = 0.35f;
  for (EffectModelParams* record : {&ring->base, &ring->current}) {
    // Both records take the new alphas, 255 and 50 in place of the 200 given in params, so that
    // base and current agree.
    record->first_colour = WithAlpha(record->first_colour, 255);
    record->last_colour = WithAlpha(record->last_colour, 50);
  }
}

}  // namespace charge_burst_local

void SpawnChargeBurst(const D3DXVECTOR3& p, float s, float height) {
  namespace draw = charge_burst_local::draw;
  const D3DXVECTOR3 q = p + D3DXVECTOR3(0.0f, height, 0.0f);
  const float at[3] = {q.x, q.y, q.z};
  for (uint32_t colour : {0x78FFFFFFu, 0x78C86432u})
    new (std::nothrow) efEffect::CConcentrate(q, colour, 5, 0.15, 0.005, s * 6.0f, 0.2f);

  auto delayed = [](CEffect* effect, double delay) {
    if (effect) effect->elapsed = -delay;
  };
  auto delayed_item = [](CBillboard* item, double delay) {
    if (item) item->elapsed = -delay;
  };
  for (int i = 0; i < 3; ++i)
    delayed_item(SpawnMovingPrimitive("circle_11", at, s * 3.75f, 0x64C86432u, nullptr, 0.4), 0.08 * i);
  for (int j = 0; j < 2; ++j)
    delayed_item(SpawnMovingPrimitive("circle_04", at, s * 7.5f, 0x64FFFFFFu, nullptr, 0.4), 0.08 * j);
  const float raised[3] = {q.x, q.y + 0.1f, q.z};
  for (int k = 0; k < 3; ++k)
    delayed(SpawnRingModel(raised, 0x64DC4B4Bu, s / 3.0f * 8.0f, 0x64964B64u, 0.3f, 0.5), 0.05 * k);
  // The speeds are 0.3 pi, or 54 degrees a second, one each way.
  for (float spin : {0.9424779f, -0.9424779f}) charge_burst_local::FlaredRing(p, s, spin);

  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  for (int w = 0; w < 10; ++w) {
    const uint32_t alpha = draw::W() % 50u + 100u;
    // Between 0.35 and 0.5 s; the last swirl starts at 0.225 s, so it is over by 0.725 s.
    const double lifetime = 0.35 + 0.15 * draw::T();
    const float end_size = (0.8f + 0.90000004f * static_cast<float>(draw::T())) * s;
    const float rotation = static_cast<float>(draw::T()) * draw::kTwoPi;
    delayed_item(
        rotate_hits::SpawnWindSwirl(rotation, WithAlpha(0xFFFFFFu, alpha), &up, lifetime, p, 1.0f, end_size),
        0.025 * w);
  }
  for (const char* name : {"ef044", "ef061", "ef703", "ef908", "ef933"}) PlaySoundEffect(name, 100, 0.0);
}
