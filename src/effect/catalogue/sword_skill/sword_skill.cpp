#include "effect/catalogue/sword_skill/sword_skill.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/fire_storm/fire_storm.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

constexpr auto kSwell = EaseRiseHoldFall<0.05, 0.7>;
constexpr double kPartLifetime = 1.0;
constexpr uint32_t kRingColour = 0x78C85032u;

}  // namespace

CSwordSkill04::CSwordSkill04(const D3DXVECTOR3& at, float s) : CEffect(16), position(at), size(s) {
  Register(kRegisterFreeSlot);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  BillboardParams pillar = ItemParams(at, 0.0f, 40.0f, 0xA0FFFFFFu);
  pillar.pivot[1] = 1.0f;
  pillar.uv[0] = 0.25f;
  pillar.uv[1] = 0.0f;
  pillar.uv[2] = 0.5f;
  pillar.uv[3] = 20.0f / s;
  a_primitive(pillar_lifetime, pillar, 5)
      .texture("beam_02")
      .axis(up)
      .then([](CPrimitive& item) { item.face_camera = 1; })
      .size_to(kSwell, 0.25f * s, 40.0f)
      .then([](CPrimitive& item) {
        item.uv_channel.set(TweenVec4Rate, EaseLinear);
        item.uv_channel.a[1] = -5.0f;
        item.uv_channel.a[3] = -5.0f;
      });
  for (float w : {s, 1.2f * s, 1.44f * s})
    a_primitive(kPartLifetime, ItemParams(at, 0.0f, 0.0f, 0xA0C85032u), 5)
        .texture("ball_02")
        .axis(up)
        .size_to(kSwell, w);
  for (const char* sound : {"ef909", "ef077", "ef933", "ef931", "ef803", "ef063", "ef064", "ef072"})
    PlaySoundEffect(sound, 100, 0);
}

void CSwordSkill04::Ring() {
  static constexpr MeshRecipe kRing{MeshKind::ring, 12, 1, 1.5f, 1.0f, "effect09", 5, nullptr, 0, 1, 0,
                                    nullptr,        0};
  const float angle = draw::kTwoPi * draw::R();
  const float s = size;
  const EffectModelParams params{{position.x, position.y, position.z},
                                 {0.3f * s, 1.2f * s, 0.3f * s},
                                 angle,
                                 WithAlpha(kRingColour, 0),  // the top edge is transparent
                                 kRingColour,
                                 {0.0f, 0.0f, 2.0f, 1.0f}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, EaseLinear);
  channels.scale.a[0] = s;
  channels.scale.a[1] = 0.3f * s;
  channels.scale.a[2] = s;
  channels.rotation.set(TweenFloat, EaseLinear);
  channels.rotation.a[0] = angle + 0.31415927f;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.2f;
  channels.opacity.b[0] = 0.8f;
  SpawnMeshEffect(kRing, params, 0.4, channels);
}

void CSwordSkill04::Smoke() {
  const float v = (0.1f * draw::R() + 0.4f) * 0.8f * size;
  const float d = v / 2.0f + draw::R() * v / 2.0f;
  const float theta = draw::kTwoPi * draw::R();
  SpawnRisingSmokePuff(position + D3DXVECTOR3(d * std::cos(theta), 0.0f, d * std::sin(theta)), 0x64C83232u,
                       v / 3.0f, 4.0f * size, 10.0f, 0.4);
}

bool CSwordSkill04::Update(double step) {
  for (unsigned k = BoundedTicks(0.1, elapsed, step); k > 0; --k) {
    Ring();
    if (++rings_made >= kRings) return false;
  }
  for (unsigned k = BoundedTicks(0.01, elapsed, step); k > 0; --k) Smoke();
  return true;
}

}  // namespace efEffect

void SpawnSwordSkill04(const D3DXVECTOR3& position, float size) {
  const float p[3] = {position.x, position.y, position.z};
  for (double delay : {0.0, 0.08})
    if (CBillboard* flash = SpawnBillboard("circle_11", p, 2.0f * size, 0x64C85032u, 5, 0.4))
      flash->elapsed = -delay;
  SpawnBillboard("circle_04", p, 4.0f * size, 0x64FFFFFFu, 5, 0.4);
  new (std::nothrow) efEffect::CSwordSkill04(position, size);
}
