// The ice pillar (an upright spike with its foot) and the single ice burst.
#include <cmath>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

// Everything at the foot takes pillar.delay, so it appears together. The random draws run in a
// fixed order: gusts, two glow heights, cross height, cross lifetime, cross size. Keeping the
// first four in separate statements holds that order, which C++ does not promise between the
// arguments of one call.
void SpawnIcePillarFoot(const ice_pillar_t& pillar) {
  const D3DXVECTOR3& q = pillar.at;
  for (int i = 0; i < 2; ++i) SpawnIceWind(q, pillar.wind, pillar.wind_order, pillar.delay);
  a_billboard(pillar.lifetime, ItemParams(q, 1.2f * pillar.width, 1.2f * pillar.width, 0x406464C8u), 5)
      .texture("ball_02")
      .envelope(0.1f, 0.9f)
      .delay(pillar.delay)
      .depth(false);
  D3DXVECTOR3 glows[2];
  for (auto& at : glows) at = q + D3DXVECTOR3(0.0f, draw::R() * pillar.height, 0.0f);
  SpawnIceGlows(glows, 0.8f * pillar.width, 0xA03232C8u, pillar.lifetime, pillar.delay);
  const D3DXVECTOR3 at = q + D3DXVECTOR3(0.0f, draw::R() * pillar.height, 0.0f);
  // The cross lasts 1.5 to 2.2 s whatever the pillar's own lifetime is.
  const double lifetime = 1.5 + 0.7 * static_cast<double>(draw::R());
  SpawnIceCross(at, 0xFF6464C8u, (4.0f + 4.0f * draw::R()) * pillar.glint, draw::kQuarterPi, lifetime,
                pillar.delay);
}

// Clears x and z only, so the spike keeps its height. Base and current scale are both cleared so
// that they agree from the start.
void WidenFromNothing(CEffectModel& spike) {
  spike.base.scale[0] = spike.base.scale[2] = 0.0f;
  spike.current.scale[0] = spike.current.scale[2] = 0.0f;
}

// The foot is made even when the crystal is not, so a null result does not mean that nothing
// appeared.
CEffectModel* SpawnIcePillar(const ice_pillar_t& pillar, uint32_t shard_size, bool grow_width) {
  static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
  const ice_crystal_at_t at{{pillar.at.x, pillar.at.y, pillar.at.z},
                            pillar.width,
                            pillar.height,
                            0.0f,
                            kUp,
                            shard_size,
                            pillar.lifetime,
                            0.0};
  CEffectModel* spike = SpawnIceCrystal(kIceSpikeCrystal, at);
  if (spike && grow_width) WidenFromNothing(*spike);
  SpawnIcePillarFoot(pillar);
  return spike;
}

CEffectModel* SpawnIceBurst(const D3DXVECTOR3& p, float s) {
  // At s = 0.6 the 4 and 24 become 2.4 and 14.4, and the shard size is worked out from 40.8. The
  // 0.8 does not scale.
  const ice_pillar_t pillar{p, 4.0f * s, 24.0f * s, 0.8, 7.0f * s, s, 0.0, ice_wind_order_t::size_first};
  CEffectModel* spike = SpawnIcePillar(pillar, IceShardSize(68.0f * s), false);
  for (const char* name : {"ef376", "ef051", "ef095", "ef376"}) PlaySoundEffect(name, 100, 0);
  return spike;
}

// The side bursts stand a fixed 2.5 away along x, whatever their size. Each burst plays its own
// sounds.
void SpawnIceBurstTriple(const D3DXVECTOR3& p) {
  SpawnIceBurst(p, 0.6f);
  SpawnIceBurst(p - D3DXVECTOR3(2.5f, 0.0f, 0.0f), 0.4f);
  SpawnIceBurst(p + D3DXVECTOR3(2.5f, 0.0f, 0.0f), 0.4f);
}
