/*
 * Composes one-shot bursts from rings, smoke, rays, stones and sounds at the point an effect
 * request gives. Small shared pieces come first, then the ray fan, which takes its shape from a
 * table row, and last the request functions that combine them. The request's first facing
 * component scales the sideways offsets and the ray tilt, so its sign mirrors a burst in x.
 * Nothing spawned is kept or returned.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/upper_bursts/upper_bursts.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"
#include "upper_burst_pieces.h"

namespace draw = efEffect::smoke_random;

namespace upper_burst_pieces {

D3DXVECTOR3 RequestPoint(const EffectRequest& request) {
  return D3DXVECTOR3(request.position[0], request.position[1], request.position[2]);
}

void SpawnBurstSmoke(const D3DXVECTOR3& at, float end_radius) {
  auto* smoke = new (std::nothrow) efEffect::CSmoke(at, 1.0f, end_radius, 0xA0F0F0F0u, nullptr, 0.012, 0.0f);
  // Starts the smoke 0.2 s into its life, skipping its earliest stage.
  if (smoke) smoke->elapsed = 0.2;
}

void SpawnRingPair(ring_spawner_t spawn, const D3DXVECTOR3& at, uint32_t first, float size, uint32_t last,
                   double delay) {
  // The second ring follows 0.07 s after the first, since a negative elapsed time holds it back.
  for (const double d : {delay, delay + 0.07})
    if (CEffectModel* ring = spawn(&at.x, first, size, last, 1.0f, 0.4)) ring->elapsed = -d;
}

void PlayBurstSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlaySoundEffect(name, 100, 0);
}

}  // namespace upper_burst_pieces

using namespace upper_burst_pieces;

void SpawnBurstRayFan(burst_ray_fan_t fan, const D3DXVECTOR3& centre, float s, float f) {
  const burst_ray_fan_row_t& row = kBurstRayFans[fan];
  const float theta = f * row.angle;
  const float c = 0.35f * s;
  for (int i = 0; i < kBurstRays; ++i) {
    // The tilt term makes length depend on the signed angle, so rays can differ between the two
    // facings. Width is then 0.2 to 2 percent of the length: a ray 0.7 long is 0.0014 to 0.014
    // wide.
    const float length = (1.0f - row.tilt * theta) * (1.6f + draw::R()) * row.stretch * c;
    const float width = (0.002f + 0.018f * draw::R()) * length;
    const double lifetime = row.life_base + row.life_spread * draw::T();
    const float pivot_y = 2.7f + 0.5f * draw::R();
    const float rho = 3.0f * draw::R();
    const float phi = draw::kTwoPi * draw::R();
    // Scatters the rays over a disc, standing across the x axis when upright and lying flat
    // otherwise. Its radius, up to 3, does not scale with s.
    const D3DXVECTOR3 offset = row.upright ? D3DXVECTOR3(0.0f, rho * std::sin(phi), rho * std::cos(phi))
                                           : D3DXVECTOR3(rho * std::cos(phi), 0.0f, rho * std::sin(phi));
    // Alpha stays within 160 to 239; a word of 250 gives 170.
    const uint32_t alpha = draw::W() % 80u + 160u;
    if (CBillboard* ray = SpawnSparkBalls(centre + offset, WithAlpha(0xFFFFFFu, alpha), length, width, theta,
                                          pivot_y, lifetime))
      ray->elapsed = -row.delay * draw::T();
  }
}

namespace ring_ray_bursts_local {

// Rings, (smoke), the fan and the sounds of the two ring bursts.
void SpawnRingBurstOf(burst_ray_fan_t fan, const EffectRequest& request, bool smoke) {
  const D3DXVECTOR3 p = RequestPoint(request);
  const float s = request.size;
  const float f = request.facing[0];
  const D3DXVECTOR3 raised(p.x, p.y + 0.3f, p.z);
  SpawnRingPair(SpawnRingModel, raised, 0x506464C8u, 3.0f * s, 0x64C85032u, 0.0);
  if (smoke) SpawnBurstSmoke(D3DXVECTOR3(p.x, p.y + 0.3f + 0.125f * s, p.z), 0.8f * s);
  // The fan sits 1.5 units along the facing whatever the size, while the smoke's height and radius
  // grow with s.
  SpawnBurstRayFan(fan, D3DXVECTOR3(p.x + 1.5f * f, p.y + 0.3f, p.z), s, f);
  PlayBurstSounds({"ef061", "ef933"});
}

}  // namespace ring_ray_bursts_local

using namespace ring_ray_bursts_local;

void SpawnRingRayBurst(const EffectRequest& request) {
  SpawnRingBurstOf(burst_ray_fan_t::ring, request, true);
}

void SpawnRingRayBurstBack(const EffectRequest& request) {
  SpawnRingBurstOf(burst_ray_fan_t::ring_back, request, false);
}

void SpawnStoneBurst(const EffectRequest& request) {
  const D3DXVECTOR3 p = RequestPoint(request);
  const float s = request.size;
  for (int i = 0; i < kBurstRays; ++i) {
    const float size = (0.1f + 0.1f * draw::R()) * s;
    const double lifetime = 0.4 + 0.1 * draw::T();
    BillboardParams params = ItemParams(p, size, size, 0xC86464C8u);
    params.rotation = draw::kTwoPi * draw::R();
    a_billboard(lifetime, params, kBurstItemPass)
        .texture("stone_01")
        .move_to(EaseSqrt,
                 [&] {
                   const float k = (0.8f + 0.4f * draw::R()) * s;
                   const float phi = draw::kTwoPi * draw::R();
                   // Targets lie on an upright circle of radius k whose lowest point is p, so no
                   // stone flies below its start. With k = 1, phi = 0 aims 2 units above p and phi
                   // = pi at p itself.
                   return D3DXVECTOR3(p.x + k * std::sin(phi), p.y + k * (std::cos(phi) + 1.0f), p.z);
                 })
        .envelope(0.1f, 0.7f)
        .depth(false)
        .delay([] { return 0.2 * draw::T(); });
  }
  SpawnBurstSmoke(D3DXVECTOR3(p.x, p.y + 0.3f + 0.125f * s, p.z), 0.8f * s);
  PlayBurstSounds({"ef060", "ef061", "ef803"});
}

void SpawnSmokeRayBurst(const EffectRequest& request) {
  const D3DXVECTOR3 p = RequestPoint(request);
  const float s = request.size;
  const float f = request.facing[0];
  // The smoke is sized by parameter2, the rays by the request's size.
  const float e = 0.4f * request.parameter2.real();
  for (int i = 0; i < 4; ++i) {
    const auto k = static_cast<float>(i);
    // Four puffs trail along the facing, each a little higher and smaller. With e = 2 and f = 1
    // they lie at x offsets 0, 1.2, 2.4 and 3.6, with radii 1.4, 1.2, 1.0 and 0.8.
    SpawnBurstSmoke(D3DXVECTOR3(p.x + 0.6f * k * f * e, p.y - 2.0f + 0.05f * e * k, p.z),
                    (0.7f - 0.1f * k) * e);
  }
  // Above size 4 the fan's centre moves back against the facing, 2 units per unit of size: size 5
  // moves it by 2. The max keeps smaller bursts at p.
  SpawnBurstRayFan(burst_ray_fan_t::smoke, D3DXVECTOR3(p.x - 2.0f * f * std::max(s - 4.0f, 0.0f), p.y, p.z),
                   s, f);
  PlayBurstSounds({"ef061", "ef933"});
}
