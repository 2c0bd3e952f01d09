/*
 * Launches the ice storm in one call and supplies the spiral motion its smoke follows.
 * SpawnIceStorm starts rings, smoke and sparkles together, and their start delays alone spread
 * them over time; nothing is kept to update or stop them later. TweenSpiral holds no state and
 * works out each position afresh from the elapsed time. The sparkles do not use it, but are set on
 * a matching cone.
 */
#include <cmath>

#include "effect/catalogue/ice/ice_effects.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace ice_storm_local {

constexpr float kPi = 3.1415927f;
constexpr int kRings = 10;
constexpr int kArms = 6;
constexpr int kPuffsPerArm = 50;
constexpr int kSparkles = 25;

void spawn_rings(const D3DXVECTOR3& p, float a) {
  static constexpr MeshRecipe kRing{MeshKind::ring, 32, 1, 0.5f, 1.0f,    "effect06", 5,
                                    EaseLinear,     0,  1, 0,    nullptr, 0};
  const EffectModelParams params{{p.x, p.y, p.z}, {4 * a, 0.0f, 4 * a}, 0.0f,
                                 0x506464C8u,     0x783232C8u,          {0.0f, 0.0f, 8.0f, 1.0f}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, EaseLinear);
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.4f;
  channels.opacity.b[0] = 0.9f;
  // The rings differ just in their start: the tenth waits 0.9 s and, living 0.7 s, is gone at 1.6
  // s.
  for (int i = 0; i < kRings; ++i)
    if (CEffectModel* ring = SpawnMeshEffect(kRing, params, 0.7, channels)) ring->elapsed = -0.1 * i;
}

void spawn_smoke(const D3DXVECTOR3& p, float a) {
  for (int j = 0; j < kArms; ++j)
    for (int k = 0; k < kPuffsPerArm; ++k) {
      // Puffs of one arm share a path and start 0.02 s apart, which strings them out into a
      // spiral; the fiftieth starts at 0.98 s.
      const float s = (0.3f + 0.15f * draw::R()) * a;
      BillboardParams params = ItemParams(p, s, s, 0x78F0F0F0u);
      params.rotation = draw::kTwoPi * draw::R();
      a_billboard(0.8, params, 2)
          .texture("smoke")
          .then([&](CBillboard& puff) {
            puff.position_channel.set(TweenSpiral, EaseLinear);
            // Sets the arm's starting angle, 60 degrees on from the arm before.
            puff.position_channel.a[0] = static_cast<float>(j) * kPi / 3;
            puff.position_channel.a[1] = 6 * a;
            puff.position_channel.a[2] = 5 * a;
          })
          .size_to(EaseSqrt, 1.5f * s)
          .envelope(0.15f, 0.7f)
          .then([](CBillboard& puff) {
            // One grey serves all three colour components, so the puff darkens without a tint.
            // 0.94117653 is the starting 0xF0 / 255, and the alpha target below equals the
            // starting 0x78 / 255, so this channel leaves the alpha alone.
            const float c = (0.7f + 0.3f * draw::R()) * 0.94117653f;
            puff.colour_channel.set(TweenVec4, EaseSquare);
            puff.colour_channel.a[0] = puff.colour_channel.a[1] = puff.colour_channel.a[2] = c;
            puff.colour_channel.a[3] = 0.4705883f;
          })
          .delay(0.02 * k);
    }
}

void spawn_sparkles(const D3DXVECTOR3& p, float a) {
  for (int k = 0; k < kSparkles; ++k) {
    const float t = static_cast<float>(k) / kSparkles;
    // The same fourth-root narrowing as TweenSpiral: before the random factor the radius is 6a at
    // k = 0 and about a at k = 12. Later sparkles stand nearer the axis, higher up, and start
    // later.
    const float rho = (1 - std::pow(t, 0.25f)) * 6 * a * (0.9f + 0.2f * draw::R());
    const float theta = draw::kTwoPi * draw::R();
    const float h = (0.7f + 0.6f * draw::R()) * 5 * a * t;
    const float z = (0.15f + 0.15f * draw::R()) * a;
    BillboardParams params =
        ItemParams(p + D3DXVECTOR3(rho * std::cos(theta), h, rho * std::sin(theta)), z, z, 0xFFFFFFFFu);
    params.rotation = draw::kQuarterPi;
    a_billboard(0.3, params, 5).texture("cross_01").envelope(0.4f, 0.6f).depth(false).delay(0.4 + 0.04 * k);
  }
}

}  // namespace ice_storm_local

void SpawnIceStorm(const D3DXVECTOR3& p, float a) {
  ice_storm_local::spawn_rings(p, a);
  ice_storm_local::spawn_smoke(p, a);
  ice_storm_local::spawn_sparkles(p, a);
  for (const char* name : {"ef048", "ef075", "ef098", "ef112", "ef077"}) PlaySoundEffect(name, 100, 0);
}

bool TweenSpiral(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                 const float* a, const float*) {
  // A lifetime of zero or less counts as finished, which avoids the division and puts the item at
  // the top of the axis.
  const double f = lifetime > 0 ? elapsed / lifetime : 1.0;
  const double e = easing ? easing(f) : f;
  // A delayed item has a negative e, whose fourth root would be NaN; a root of 0 keeps it at the
  // full radius.
  const double root = e > 0 ? std::pow(e, 0.25) : 0.0;
  const double rho = a[1] * (1 - root);
  // Two full turns in all, most of them late: at e = 0.5 the arm has made half a turn, its radius
  // is down to about 0.16 of a[1] and it has climbed an eighth of a[2].
  const double phi = a[0] + 4 * ice_storm_local::kPi * e * e;
  out[0] = static_cast<float>(base[0] + rho * std::sin(phi));
  out[1] = static_cast<float>(base[1] + a[2] * e * e * e);
  out[2] = static_cast<float>(base[2] + rho * std::cos(phi));
  return true;
}
