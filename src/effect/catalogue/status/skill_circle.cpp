#include "effect/catalogue/status/skill_circle.h"

#include <cmath>

#include "effect/catalogue/heal/heal.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/random_points.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

CSkill::CSkill(const D3DXVECTOR3& at, uint32_t argb, double k, float s, float h)
    : CResident<CEffect>(16), size(s), ring_height(h), time_scale(k) {
  position = at;
  colour = argb;
  Register(kRegisterFreeSlot);
}

CSkill::~CSkill() = default;

bool CSkill::Update(double step) {
  // A time scale that is no positive number would leave the circle without
  // ticks, never ending.
  if (hidden() || !(time_scale > 0 && std::isfinite(time_scale))) return false;
  const uint32_t streak_colour = WithAlpha(colour, 0x78);
  ForEachTick(0.02 / time_scale, elapsed, step, [&](unsigned) {
    const double lifetime = (0.12 + 0.06 * draw::T()) / time_scale;
    const float w = (0.02f + 0.04f * draw::R()) * size;
    const float l = (0.8f + 0.8f * draw::R()) * size;
    const float k = (0.7f + 0.2f * draw::R()) * size;
    const float theta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 out(std::cos(theta), 0.0f, std::sin(theta));
    const D3DXVECTOR3 start = position + k * out;
    D3DXVECTOR3 end;
    a_primitive(lifetime, ItemParams(start, w, l, streak_colour), 5)
        .texture("effect06")
        .move_to(EaseLinear,
                 [&] {
                   end = D3DXVECTOR3(position.x + 1.25f * k * out.x, position.y + (2.0f + draw::R()) * size,
                                     position.z + 1.25f * k * out.z);
                   return end;
                 })
        .envelope(0.2f, 0.8f)
        .stand_along(start, end);
    return true;
  });
  if (rings_made >= kRingCount) return false;
  const D3DXVECTOR3 ground = position + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  const float at[3] = {ground.x, ground.y, ground.z};
  ForEachTick(0.1 / time_scale, elapsed, step, [&](unsigned) {
    SpawnPrimitiveRoot4("circle_18", at, 1.6f * size, WithAlpha(colour, 0x78), 5, 0.3 / time_scale);
    SpawnSkillRing(0.3 / time_scale, ground, WithAlpha(colour, 0x64), size, ring_height);
    return ++rings_made < kRingCount;
  });
  return rings_made < kRingCount;
}

}  // namespace efEffect

CEffectModel* SpawnSkillRing(double lifetime, const D3DXVECTOR3& q, uint32_t colour, float s, float h) {
  return SpawnCrownBand(q, D3DXVECTOR3(0.7f * s, h, 0.7f * s), D3DXVECTOR3(s, 0.0f, s), colour, 5, lifetime,
                        EaseSquare);
}

bool SpawnCircle18Ground(const D3DXVECTOR3& p, float start_size, float end_size, uint32_t colour,
                         int32_t pass, uint8_t depth_test, double lifetime) {
  CPrimitive* ring = SpawnCircle18Primitive(p, colour, pass, lifetime, start_size, end_size);
  if (ring) ring->depth_test = depth_test != 0 ? 1 : 0;
  return ring != nullptr;
}
