/*
 * Builds two hits out of shared pieces: one throws lightning up from a point beside the request's
 * position, the other runs star bursts and a lightning sweep along the facing. Both take their
 * scale from the request's size and parameter 2. A piece that must wait gets a negative elapsed
 * time when it is made, so nothing has to be kept here to start it later. Allocation does not
 * throw, so a piece that cannot be made is left out and the others still appear.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/catalogue/upper_bursts/upper_bursts.h"
#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/smoke/smoke_random.h"
#include "upper_burst_pieces.h"

namespace draw = efEffect::smoke_random;
using namespace upper_burst_pieces;

namespace thunder_bursts_local {

constexpr float kPi = 3.1415927f;
constexpr uint32_t kShineBase = 0xC86432u;
constexpr uint32_t kShineEnd = 0xC83232u;

// A running "thunder_04" bolt from `from` to `to` through their middle,
// waiting `delay`.
CLightningRun* SpawnBurstBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float half_width, float jag,
                              int32_t segments, double lifetime, float tail, double delay) {
  auto* bolt = new (std::nothrow)
      CLightningRun("thunder_04", from, (from + to) / 2.0f, to, half_width, jag, segments, lifetime, tail);
  if (bolt) bolt->elapsed = -delay;
  return bolt;
}

}  // namespace thunder_bursts_local

void SpawnThunderUpperHit(const EffectRequest& request) {
  const float s = request.size;
  const float f = request.facing[0];
  const float a = s / 2.0f;
  const float p2 = request.parameter2.real();
  const double wait = request.parameter3.real();
  const D3DXVECTOR3 p = RequestPoint(request);
  const D3DXVECTOR3 from(p.x + s * f, p.y, p.z - 1.0f);
  SpawnShineBall(from, thunder_bursts_local::kShineBase, 1.5f * s, thunder_bursts_local::kShineEnd, 0.5,
                 wait);
  const int32_t side_segments = ThunderTrunc(3.0f * a, kBoltMaxSegments);
  // The angle q steps through 22.5°, 45°, 67.5° and 90° from the vertical, once to each side. The
  // added 0.7 keeps even the 90° bolt climbing. With v = 4 the first pair ends 1.53 to the side
  // and 6.5 up, the last 4 to the side and 2.8 up. The reach v does not scale with the size, while
  // the bolts' widths do.
  for (int32_t k = 1; k <= 4; ++k) {
    const float q = static_cast<float>(k) * thunder_bursts_local::kPi / 8.0f;
    for (const float side : {-1.0f, 1.0f}) {
      const float v = 4.0f + 2.0f * draw::R();
      const D3DXVECTOR3 to(from.x + side * v * std::sin(q), from.y + v * (std::cos(q) + 0.7f), from.z);
      if (CLightningRun* bolt = thunder_bursts_local::SpawnBurstBolt(from, to, 0.2f * a, 0.8f * a,
                                                                     side_segments, 0.3, 0.7f * a, wait))
        bolt->depth_test = 0;
    }
  }
  const D3DXVECTOR3 top(from.x, p.y + p2, from.z);
  // The cut to a whole number comes before the halving, so a height of 9 gives 4 segments.
  const int32_t up_segments = ThunderTrunc(p2, 2 * kBoltMaxSegments) / 2;
  // The first bolt is the thick core and the other two are thinner strands over the same line.
  // Their life grows with the height: 10 units last 0.2 s.
  for (int32_t i = 0; i < 3; ++i)
    thunder_bursts_local::SpawnBurstBolt(from, top, (i == 0 ? 0.35f : 0.15f) * a, 0.9f * a, up_segments,
                                         0.02 * p2, 0.1f * p2, wait);
  // The sounds do not wait for parameter 3; only the ball and the bolts do.
  PlayBurstSounds({"ef153", "ef931"});
  SpawnRingRayBurst(request);
}

efEffect::CLightningVolt* SpawnTwinkleVoltHit(const EffectRequest& request) {
  const D3DXVECTOR3 p = RequestPoint(request);
  const float s = request.size;
  const float f = request.facing[0];
  const float p2 = request.parameter2.real();
  SpawnSmokeRayBurst(request);
  SpawnShineBall(p, thunder_bursts_local::kShineBase, 0.7f * s, thunder_bursts_local::kShineEnd, 0.3, 0.0);
  // With the 0.07 s gap inside a pair, the four rings start at 0, 0.07, 0.15 and 0.22 s.
  for (int i = 0; i < 2; ++i)
    SpawnRingPair(SpawnRingModelEx, p, 0x50C86432u, 1.3f * s, 0x64C83232u, 0.15 * i);
  // When n is 0 the loop body, and with it the division by n, is not reached. For parameter 2 =
  // 10, n is 3 and the bursts stand at 0, 3.33 and 6.67, short of the full length.
  const int32_t n = ThunderTrunc(p2 / 3.0f, kMaxTwinkleBursts);
  const float e = 0.2f * s;
  for (int32_t j = 0; j < n; ++j) {
    const D3DXVECTOR3 at(p.x + f * p2 * static_cast<float>(j) / static_cast<float>(n),
                         p.y + e * (draw::R() - 0.5f), p.z);
    if (auto* bom = new (std::nothrow) efEffect::CTwinkleBom(at, 0x80C86432u, 1.1f * e, 0.4, e))
      bom->elapsed = -0.04 * j;
  }
  return new (std::nothrow)
      efEffect::CLightningVolt(D3DXVECTOR3(p.x, p.y, p.z - 1.0f), 0.25f * s, 1, request.start_time, f, p2);
}
