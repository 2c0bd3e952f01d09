#include <algorithm>

#include "effect/catalogue/laser/laser.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/catalogue/special_fire/fire_impact.h"
#include "effect/factory/effect_bounds.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/render/primitive.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace pale_burst_local {

// One hopping ring of the burst: colour, width and height by R, top radius,
// pass.
struct hop_ring_t {
  uint32_t colour;
  float width;
  float height;
  float top_radius;
  int32_t pass;
};

constexpr hop_ring_t kRings[] = {
    {0xFF5AC8FFu, 0.8f, 8.0f, 1.0f, 2},
    {0xFF5AC8FFu, 1.0f, 4.0f, 2.0f, 2},
    {0x40FFFFFFu, 0.8f, 8.0f, 1.0f, 5},
    {0x40FFFFFFu, 1.0f, 4.0f, 2.0f, 5},
};
constexpr int kSwirls = 6;

// A delay that is no number, infinite or negative would leave the pieces
// waiting for ever or start them part-way: it is bounded to [0, 60] s.
double BoundedDelay(double delay) { return std::max(0.0, BoundEffectValue(delay, effect_bound_t::kStartTime)); }

}  // namespace pale_burst_local

CEffectModel* SpawnRingBurstModel(const D3DXVECTOR3& p, uint32_t colour, float w, float h, float q, int32_t pass,
                                  double lifetime, double delay) {
  const MeshRecipe ring{MeshKind::ring, 12,         1, q, 1.0f, "effect01", pass, EaseLinear,
                        0,              1,          static_cast<uint8_t>(pass != 2 ? 1 : 0),
                        nullptr,        0};
  const EffectModelParams params{
      {p.x, p.y, p.z}, {0.0f, 0.0f, 0.0f}, 0.0f, colour & 0x00FFFFFFu,  // the top edge clear
      colour,          {0.0f, 0.0f, 4.0f, 1.0f}};
  MeshChannels channels;
  // Widens steadily while its height rises to h and falls back.
  channels.scale.set(TweenArc, EaseLinear);
  channels.scale.a[0] = w;
  channels.scale.a[1] = h;
  channels.scale.a[2] = w;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.1f;
  channels.opacity.b[0] = 0.9f;
  CEffectModel* model = SpawnMeshEffect(ring, params, lifetime, channels);
  if (model) model->elapsed = -pale_burst_local::BoundedDelay(delay);
  return model;
}

void SpawnBall03Burst(const D3DXVECTOR3& p, float r, double delay) {
  using namespace pale_burst_local;
  delay = BoundedDelay(delay);
  for (const hop_ring_t& ring : kRings)
    SpawnRingBurstModel(p, ring.colour, ring.width * r, ring.height * r, ring.top_radius, ring.pass, 0.5, delay);
  fire_debris::SpawnDebrisBurst("ball_03", p, 0.2f * r, 0x6487CDEBu, 5, 12, 0, delay, 1.2f * r, 8.0f * r);
  const D3DXVECTOR3 at = p + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  for (int i = 0; i < kSwirls; ++i) {
    const float s = (0.8f + 0.4f * draw::R()) * r;
    CPrimitive* swirl = SpawnWindPrimitive(at, i % 2 ? 0xA087CDEBu : 0xA0FFFFFFu, s / 2.0f, 2.0f * s, 5, 0.6);
    if (swirl) swirl->elapsed = -(0.25 + 0.08 * i + delay);
  }
}
