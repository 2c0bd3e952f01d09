/*
 * Drives a rotating hit: a timed emitter that makes two counter-turning bands when constructed and
 * then releases one randomised wind swirl per tick. The bands and swirls come from free functions
 * that do not depend on the emitter, so they can be used by themselves. Once spawned, the bands
 * run for their own fixed life, whatever the duration of the hit. A packing helper turns four
 * float channels into the colour the constructor expects.
 */
#include "effect/catalogue/rotate_hits/rotate_hit.h"

#include <cmath>
#include <new>

#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"

namespace draw = efEffect::smoke_random;

namespace rotate_hit_local {

// Over the 0.6 s life of a band this comes to about 0.57 rad, roughly 32 degrees.
constexpr float kTurnRate = 0.3f * 3.14159265f;

uint8_t ChannelByte(float x) {
  // NaN fails this test and is then caught by the negated one below, so the cast only sees values
  // between 0 and 1. Adding a half rounds to nearest: 0.5 becomes 128.
  if (x >= 1.0f) return 255;
  if (!(x > 0.0f)) return 0;
  return static_cast<uint8_t>(x * 255.0f + 0.5f);
}

}  // namespace rotate_hit_local

namespace efEffect {

CRotateHit::CRotateHit(const D3DXVECTOR3& p, uint32_t c, double t, float s)
    : CTickEmitter(16, kInterval, std::isfinite(t) ? t : 0.0),
      position(p),
      size(s),
      colour(c),
      duration(t) {
  Register(kRegisterFreeSlot);
  rotate_hits::SpawnTurningBands(position, size, 1.4f, colour, rotate_hit_local::kTurnRate, nullptr);
}

void CRotateHit::Emit(unsigned, double) {
  // Alpha falls between 100 and 149 over plain white, so the hit's own colour tints the bands but
  // not the swirls.
  const uint32_t alpha = 100 + draw::W() % 50;
  const double lifetime = RandomRange({0.35, 0.5});
  const float end_size = (0.8f + 0.9f * draw::R()) * size;
  const float rotation = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  rotate_hits::SpawnWindSwirl(rotation, alpha << 24 | 0xFFFFFFu, &up, lifetime,
                              D3DXVECTOR3(position.x, position.y + 1.0f, position.z), 1.0f, end_size);
}

}  // namespace efEffect

uint32_t RotateHitColour(float red, float green, float blue, float alpha) {
  using rotate_hit_local::ChannelByte;
  // Widening comes before the shift because a byte promotes to signed int, where 255 shifted by 24
  // would not fit.
  return uint32_t{ChannelByte(alpha)} << 24 | uint32_t{ChannelByte(red)} << 16 |
         uint32_t{ChannelByte(green)} << 8 | ChannelByte(blue);
}

efEffect::CRotateHit* SpawnRotateHitRGBA(const D3DXVECTOR3& position, float size, double duration, float red,
                                         float green, float blue, float alpha) {
  return new (std::nothrow)
      efEffect::CRotateHit(position, RotateHitColour(red, green, blue, alpha), duration, size);
}

namespace rotate_hits {

CPrimitive* SpawnWindSwirl(float rotation, uint32_t colour, const D3DXVECTOR3* axis, double lifetime,
                           const D3DXVECTOR3& position, float z0, float z1) {
  BillboardParams params = ItemParams(position, z0, z0, colour);
  params.rotation = rotation;
  return a_primitive(lifetime, params, 5)
      .texture("wind_00")
      .then([&](CPrimitive& swirl) {
        // The axis is +y even when none is given, so a flat swirl and one that Emit makes with an
        // explicit +y differ in the align flag, not in the axis.
        swirl.set_axis(axis ? *axis : D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        swirl.align_to_axis = axis ? 1 : 0;
        swirl.face_camera = 0;
      })
      .size_to(EaseSquare, z1)
      .envelope(0.3f, 0.7f)
      .depth(true)
      .item();
}

void SpawnTurningBands(const D3DXVECTOR3& position, float r, float width, uint32_t colour, float turn_rate,
                       EaseFunc row_colours) {
  const MeshRecipe band{MeshKind::ring, 32, 1, 1.2f, 0.65f, "effect01", 5, row_colours, 0, 1, 0, nullptr, 0};
  // The starting scale is zero across but already full in height, so a band only widens. The
  // caller's alpha is replaced: 0xC8C83232 gives 0xFFC83232 and 0x32C83232.
  const EffectModelParams params{{position.x, position.y, position.z},
                                 {0.0f, 0.15f * r, 0.0f},
                                 0.0f,
                                 WithAlpha(colour, 255),
                                 WithAlpha(colour, 50),
                                 {0.0f, 0.01f, 6.0f, 1.0f}};
  for (const float turn : {turn_rate, -turn_rate}) {
    MeshChannels channels =
        GrowWithEnvelope(EaseLinear, D3DXVECTOR3(width * r, 0.15f * r, width * r), 0.0f, 0.35f);
    channels.rotation.set(DriftFloat, EaseLinear);
    // With DriftFloat this value is a rate per second, unlike the end angle that the attack's
    // rings give to TweenFloat.
    channels.rotation.a[0] = turn;
    SpawnMeshEffect(band, params, efEffect::CRotateHit::kRingLife, channels);
  }
}

}  // namespace rotate_hits
