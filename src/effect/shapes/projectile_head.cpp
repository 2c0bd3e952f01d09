/*
 * Carries a projectile on a quad whose current position is the projectile's own. MakeHead must
 * come before the first Update; each Update then steps the head and goes on to Fly while it lives,
 * or to Arrive when it ends. The free functions offer the same stepping, drawing and bounds for
 * quads kept by other owners.
 */
#include "effect/shapes/projectile_head.h"

#include <new>

#include "core/graphic/state_keepers.h"
#include "effect/base/shared_values.h"
#include "effect/render/billboard.h"
#include "effect/render/state_scopes.h"

CHeadQuadEffect::CHeadQuadEffect(int32_t pass, double start_time, double flight, const D3DXVECTOR3& from,
                                 const D3DXVECTOR3& to, float head_size, uint32_t argb)
    : CEffect(pass, start_time), flight_time(flight), start(from), end(to), size(head_size), colour(argb) {}

CHeadQuadEffect::~CHeadQuadEffect() { delete head; }

CBillboard* CHeadQuadEffect::MakeHead(uint32_t head_colour) {
  // A second call replaces the head, so pointers from an earlier call become invalid.
  delete head;
  BillboardParams params;
  const float position[3] = {start.x, start.y, start.z};
  const float half[2] = {size, size};
  InitBillboardParams(params, position, half, head_colour, 0.0f);
  head = new (std::nothrow) CBillboard(flight_time, params, pass_id);
  return head;
}

bool AdvanceHeldQuad(CBillboard* quad, const CEffect& owner, double step) {
  if (!quad) return false;
  // With no mask bit in common the step is 0: Update still runs, but the quad's time stands still.
  const double s = (owner.time_mask & CurrentTimeMask) != 0 ? step : 0.0;
  quad->elapsed += s;
  return quad->Update(s);
}

bool DrawHeldQuad(CBillboard* quad) {
  RenderStateScope lighting(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  plovik::graphic::set_world_transform(identity);
  return quad && quad->Draw();
}

void AddShrunkBounds(const CBillboard& quad, std::vector<EffectBounds>& bounds) {
  const EffectBounds b = quad.GetBounds();
  const float w = b.right - b.left, h = b.bottom - b.top;
  // A quad from 100 to 150 across is 50 wide and reports 110 to 140.
  bounds.push_back({b.left + 0.2f * w, b.top + 0.2f * h, b.right - 0.2f * w, b.bottom - 0.2f * h});
}

bool CHeadQuadEffect::AdvanceHead(double step) { return AdvanceHeldQuad(head, *this, step); }

D3DXVECTOR3 CHeadQuadEffect::HeadPosition() const {
  if (!head) return start;
  return {head->current.position[0], head->current.position[1], head->current.position[2]};
}

bool CHeadQuadEffect::Update(double step) {
  // An effect without a head ends here and never calls Arrive.
  if (!head) return false;
  if (!AdvanceHead(step)) {
    // The ended head is not deleted, so a further Update could come back here; the flag, set
    // before the call, keeps Arrive to one run.
    if (!arrived) {
      arrived = true;
      Arrive();
    }
    return false;
  }
  return Fly(step);
}

bool CHeadQuadEffect::Fly(double) { return true; }

void CHeadQuadEffect::Arrive() {}

void CHeadQuadEffect::AddBounds(std::vector<EffectBounds>& bounds) {
  if (head) AddShrunkBounds(*head, bounds);
}
