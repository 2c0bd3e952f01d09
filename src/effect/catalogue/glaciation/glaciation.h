// Glaciation: a dome of 25 ice spikes that grows out of the ground, glows,
// throws off glints and shatters; the single ice burst; and the pieces every
// ice spike of the catalogue comes with (the ice glint, the wind gusts at
// its foot and its glows). Random values come from the program-wide engine in
// the order the comments give.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/held_item.h"
#include "effect/shapes/milestone_effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class CEffectModel;
struct EffectRequest;

// The ice glint: a "cross_01" star of colour C, rotation ρ, that grows to
// half-size z and shrinks back (EaseSineBump), and a "circle_01" ring
// growing from 0.3 z to 0.4 z in C with a third of its alpha; both pass 5,
// envelope (0.1, 0.6), depth test off, starting after `delay`. Draws
// nothing. The ring, or null.
CBillboard* SpawnIceCross(const D3DXVECTOR3& q, uint32_t colour, float size, float rotation, double lifetime,
                          double delay);

// Which comes first in the draws of a wind gust: the size factor (then the
// lifetime) or the lifetime (drawn as a double, then the size factor).
enum class ice_wind_order_t : uint8_t { size_first, lifetime_first };

// A gust at p: two "wind_00" rings (SpawnWindPrimitive) in pass 2 living
// 0.7 + 0.2 r s, colour 0xC8FFFFFF (or the one given), of G = g (0.8 + 0.4 r),
// the first growing from 0.4 G to G, the second from 0.2 G to 0.7 G, both
// after `delay`.
void SpawnIceWind(const D3DXVECTOR3& p, float g, ice_wind_order_t order, double delay,
                  uint32_t colour = 0xC8FFFFFFu);

// Two "ball_02" glows at at[0] and at[1] of half-size `size` in pass 5,
// colours 0xA0643296 and `second_colour`, envelope (0.1, 0.9), depth test
// off, after `delay`. Draws nothing (callers draw both places first).
void SpawnIceGlows(const D3DXVECTOR3 (&at)[2], float size, uint32_t second_colour, double lifetime,
                   double delay);

// ⌊v⌋ as a shard size: 0 for what is no positive number, at most 4096.
uint32_t IceShardSize(float v);

// The 25 spike directions of a glaciation: straight up, then rings of 3, 6,
// 9 and 6 at elevations 67.5°, 45°, 22.5° and 0°. Built on first use.
const std::array<D3DXVECTOR3, 25>& GlaciationSpikeDirections();

// A glaciation spike at p: a coarse ice crystal (three or four sides) of
// width e and height h turned onto u, living `lifetime`, whose shatter
// throws shards of size n. Null when its mesh cannot be built.
CEffectModel* SpawnGlaciationSpike(const D3DXVECTOR3& p, float e, float h, const D3DXVECTOR3& u, uint32_t n,
                                   double lifetime);

// What surrounds a spike standing at `at`, of width E and height H.
struct ice_pillar_t {
  D3DXVECTOR3 at;
  float width;
  float height;
  double lifetime;
  float wind;   // k: the gusts' size
  float glint;  // c: the glint's size scale
  double delay;
  ice_wind_order_t wind_order = ice_wind_order_t::lifetime_first;
};

// At the foot of a spike: two gusts of k, a "ball_02" of 1.2 E (0x406464C8),
// two glows of 0.8 E at heights r H and a glint of (4 + 4 r) c at height r H
// living 1.5 + 0.7 r s, all after the delay. Draws: the gusts', per glow its
// height, then the glint's height, lifetime and size.
void SpawnIcePillarFoot(const ice_pillar_t& pillar);

// A spike that starts without width as well as without height.
void WidenFromNothing(CEffectModel& spike);

// An upright spike (`kIceSpikeCrystal`) with shards of `shard_size` and its
// foot; with `grow_width` the spike also widens from nothing as it rises.
CEffectModel* SpawnIcePillar(const ice_pillar_t& pillar, uint32_t shard_size, bool grow_width);

namespace efEffect {

// Registered in pass 5 after start delay d: one spike per tick of 0.01 s
// (25 in all, sizes drawn as they come) with two glows and a glint each,
// wind gusts per tick of 0.1 s while its time before the step is under
// 0.6 s; closes with four sounds when T passes with all 25 spikes made and
// ends 1.9 s after T. Its bounds quad (held, never drawn) grows to 12 s in
// the first 15 % of T, or is a fixed 100 from size 1 on; reported until T.
class CGlaciation : public CBoundsQuadHolder<CMilestoneEffect> {
 public:
  static constexpr uint32_t kSpikes = 25;

  // `unused` is part of the signature callers use; the class ignores it.
  CGlaciation(const D3DXVECTOR3& position, int32_t unused, double duration, double delay, float size);

  void AddBounds(std::vector<EffectBounds>& bounds) override;

  EffectAssets assets;
  double duration;
  D3DXVECTOR3 position;
  float size;
  uint32_t spikes_made = 0;

 protected:
  bool Run(double step) override;

 private:
  // One spike with its glows and glint.
  void Grow();
};

}  // namespace efEffect

// The factory's glaciations, with T = 1.3 s and no delay (null when
// allocation fails).
namespace glaciation {
// Under the camera target: (target x, target y − 8, request z − 1), of size
// request size × 0.13.
efEffect::CGlaciation* SpawnGlaciation(const EffectRequest& request);
}  // namespace glaciation
// At the request position lowered by 1 in z, of the request size.
efEffect::CGlaciation* SpawnGlaciationAt(const EffectRequest& request);
// At p, size 0.5, T = 0.6 s.
efEffect::CGlaciation* SpawnSmallGlaciation(const D3DXVECTOR3& p);

// One upright spike (0.8 s, width 4 s, height 24 s, shards ⌊68 s⌋) with two
// gusts, a ball, two glows and a glint, and four sounds. Draws: the spike's,
// per gust its size and lifetime, per glow its height, then the glint's
// height, lifetime and size. The spike, or null.
CEffectModel* SpawnIceBurst(const D3DXVECTOR3& p, float size);
// A burst of size 0.6 at p and of size 0.4 at 2.5 either side along x.
void SpawnIceBurstTriple(const D3DXVECTOR3& p);
