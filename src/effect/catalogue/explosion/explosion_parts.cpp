// The explosion's dome mesh and the factory's explosion.
#include <new>

#include "effect/catalogue/explosion/explosion.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/spawn/glow_spawners.h"

// Builds one dome from a fixed recipe, with start parameters and channels that animate them over
// the lifetime. The colour's alpha matters only at the top, since the rim is forced clear.
CEffectModel* SpawnExplosionDomeScrolling(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass,
                                          double lifetime, float rate) {
  constexpr float kDomeEndAngle = 1.8849558f;  // 0.6 π
  const MeshRecipe recipe{MeshKind::dome, 16, 16, kDomeEndAngle, 0.0f, "effect06", pass, EaseLinear, 0, 1, 0,
                          nullptr,        0};
  // Clear at the rim: the last row's alpha is 0.
  const EffectModelParams params{
      {position.x, position.y, position.z}, {0.0f, 0.0f, 0.0f}, 0.0f, colour, WithAlpha(colour, 0),
      {0.0f, 0.0f, 1.0f, 3.0f}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, EaseSqrt);
  channels.scale.a[0] = channels.scale.a[1] = channels.scale.a[2] = size;
  channels.uv.set(TweenVec4Rate, EaseLinear);
  // Both corners of the texture window move at equal rates, so it slides without stretching: from
  // {0, 0, 1, 3} at rate 1 it stands at {0.1, 1, 1.1, 4} after a second. A negative rate reverses
  // the vertical slide.
  channels.uv.a[0] = channels.uv.a[2] = 0.1f;
  channels.uv.a[1] = channels.uv.a[3] = rate;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.0f;
  // The fade starts at this share of the lifetime: for 1.5 s, at 0.9 s.
  channels.opacity.b[0] = 0.6f;
  return SpawnMeshEffect(recipe, params, lifetime, channels);
}

CEffectModel* SpawnExplosionDome(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass,
                                 double lifetime) {
  return SpawnExplosionDomeScrolling(position, colour, size, pass, lifetime, 1.0f);
}

// Only the request's position and size are read; the colours are fixed here. A size of 2 gives a
// glow of 4 and flares of 0.56.
void SpawnExplosion(const EffectRequest& request) {
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  const float s = request.size;
  SpawnPrimitiveRoot4("circle_11", request.position, 2.0f * s, 0xC8C85032u, 5, 0.7);
  for (int i = 0; i < 2; ++i)
    a_primitive(0.66, ItemParams(p, 0.28f * s, 0.28f * s, 0xFFC86432u), 5).texture("ball_03").envelope(0.1f, 0.8f);
  // The constructor registers the effect, so the pointer can be dropped here. If the allocation
  // fails, the glow and flares still appear.
  new (std::nothrow) efEffect::CExplosion(request.position, s, 1, 1.0f, 1);
}
