/*
 * Holds the shared part of a paper charm's flight: one quad, owned from constructor to destructor,
 * and the means to place it. Along turns progress into a point, StepQuad takes a point and an
 * angle, and Draw shows the result.
 */
#include <cmath>

#include "effect/catalogue/paper_charms/paper_charms.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/projectile_head.h"

namespace charm_flight_local {

constexpr float kPi = 3.1415927f;
// The charm's width over its height.
constexpr float kCharmAspect = 0.33536586f;

template <class Item>
CBillboard* MakeCharm(double lifetime, const BillboardParams& params) {
  // Either item type is returned as a CBillboard pointer, so the flight handles flat and upright
  // charms alike.
  return a_held_item<Item>(lifetime, params, 2).texture("fuda").envelope(0.0f, 0.95f).item();
}

}  // namespace charm_flight_local

float CharmFacing(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  using charm_flight_local::kPi;
  const D3DXVECTOR3 d = to - from;
  // The larger horizontal part picks one of four headings, and ties go to x: (3, 0, -2) gives π/2,
  // as does a zero distance.
  if (std::fabs(d.x) >= std::fabs(d.z)) return d.x < 0.0f ? -0.5f * kPi : 0.5f * kPi;
  return d.z < 0.0f ? kPi : 0.0f;
}

namespace efEffect {

CCharmFlight::CCharmFlight(bool flat, uint32_t colour, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                           float turn, double lifetime, float charm_size)
    : CEffect(2), start(from), end(to), size(charm_size), rotation(turn) {
  using namespace charm_flight_local;
  Register(kRegisterAppend);
  BillboardParams params = ItemParams(from, charm_size * kCharmAspect, charm_size, colour);
  params.rotation = turn;
  quad = flat ? MakeCharm<CPrimitive>(lifetime, params) : MakeCharm<CBillboard>(lifetime, params);
}

CCharmFlight::~CCharmFlight() { delete quad; }

bool CCharmFlight::Draw() {
  DrawHeldQuad(quad);
  return true;
}

D3DXVECTOR3 CCharmFlight::Along(double f) const {
  // Not clamped: 0.5 is the midpoint, and values above 1 run past the end.
  const auto t = static_cast<float>(f);
  return start + t * (end - start);
}

void CCharmFlight::StepQuad(double step, const D3DXVECTOR3& at, float turn) {
  if (!quad) return;
  AdvanceHeldQuad(quad, *this, step);
  // Written after the advance, so the flight's place and angle replace whatever the quad's own
  // step left there.
  quad->current.position[0] = at.x;
  quad->current.position[1] = at.y;
  quad->current.position[2] = at.z;
  quad->current.rotation = turn;
}

}  // namespace efEffect
