/*
 * Builds beam trails with billboards riding on them and runs a small array of such trails for one
 * owning effect. AddTrail fills the next place and takes the beam out of the effect table, so from
 * then on AdvanceTrails and DrawTrails have to drive it. ReleaseTrails hands unfinished beams back
 * to the table, and beams still in the array die with the owner.
 */
#include "effect/shapes/trail_owner.h"

#include <cfloat>
#include <new>

#include "effect/lightning/effect_beam.h"
#include "effect/render/billboard.h"
#include "effect/render/state_scopes.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

void AttachTrailGlows(CEffectBeam& trail, const D3DXVECTOR3& at, float size, uint32_t colour,
                      double lifetime) {
  for (const char* texture : {"shine_00", "ball_02"}) {
    BillboardParams params;
    const float position[3] = {at.x, at.y, at.z};
    const float half[2] = {size, size};
    InitBillboardParams(params, position, half, colour, 0.0f);
    auto* glow = new (std::nothrow) CBillboard(lifetime, params, 5);
    // A glow that cannot be made is skipped, and the next texture is still tried.
    if (!glow) continue;
    LoadEffectTexture(&glow->texture, texture);
    glow->opacity_channel.set(TweenEnvelope, EaseLinear);
    glow->opacity_channel.a[0] = 0.1f;
    glow->opacity_channel.b[0] = 0.8f;
    glow->depth_test = 0;
    trail.items.push_back(glow);
  }
}

CBillboard* AttachTrailHead(CEffectBeam& trail, const D3DXVECTOR3& at, float size, uint32_t colour,
                            bool depth_test) {
  BillboardParams params;
  const float position[3] = {at.x, at.y, at.z};
  const float half[2] = {size, size};
  const float cell[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  InitBillboardParams(params, position, half, colour, 0.0f, cell);
  auto* head = new (std::nothrow) CBillboard(static_cast<double>(FLT_MAX), params, 5);
  if (!head) return nullptr;
  LoadEffectTexture(&head->texture, "par01");
  head->depth_test = depth_test ? 1 : 0;
  trail.items.push_back(head);
  return head;
}

void FadeTrailHead(CBillboard& head, double now, double fade) {
  head.lifetime = now + fade;
  head.opacity_channel.set(TweenEnvelope, EaseLinear);
  head.opacity_channel.a[0] = 0.0f;
  // The fall starts at this fraction of the new lifetime. With now 3 and fade 1 the lifetime is 4
  // and the fraction 0.75, which is again the moment 3.
  head.opacity_channel.b[0] = static_cast<float>(now / (now + fade));
}

CTrailOwner::CTrailOwner(int32_t pass, double start_time) : CEffect(pass, start_time) {}

CTrailOwner::~CTrailOwner() {
  for (CEffectBeam* trail : trails) delete trail;
  // This head must not also ride in a trail's items, since the trails delete theirs above and it
  // would be freed twice.
  delete head;
}

CEffectBeam* CTrailOwner::AddTrail(const TrailRecipe& recipe) {
  if (trail_count >= kMaxTrails) return nullptr;
  auto* trail = new (std::nothrow) CEffectBeam(recipe.colour, recipe.fade_mode, recipe.point_lifetime,
                                               recipe.half_width, recipe.scroll_speed);
  if (!trail) return nullptr;
  // The count grows only once the beam exists, so a failed allocation leaves the array and the
  // count as they were.
  trails[static_cast<size_t>(trail_count++)] = trail;
  trail->flags |= kEffectFlagKeep;
  // The owner steps the beam itself; left in the table, it would be advanced a second time.
  trail->Unregister();
  if (recipe.texture) LoadEffectTexture(&trail->texture, recipe.texture);
  trail->ua = recipe.ua;
  trail->ub = recipe.ub;
  trail->depth_test = recipe.depth_test;
  return trail;
}

bool CTrailOwner::AddHomingTrail(const HomingTrailRecipe& recipe, const D3DXVECTOR3& at, CBillboard*& head) {
  const float w = recipe.width;
  // A width of 0.5 gives a ribbon half-width of 0.8 and, below, a head half-size of 3.
  CEffectBeam* trail = AddTrail({recipe.colour, 0, recipe.point_life, 1.6f * w, 1.0f, "beam_00", 0.0f, 0.25f, 1});
  if (!trail) return false;
  trail->AddPoint(at);
  head = AttachTrailHead(*trail, at, 6.0f * w, recipe.head_colour, recipe.head_depth_test);
  return true;
}

bool CTrailOwner::AdvanceTrails(double step) {
  int32_t finished = 0;
  for (int32_t i = 0; i < trail_count; ++i) {
    CEffectBeam* trail = trails[static_cast<size_t>(i)];
    if (!trail) return false;
    if (!trail->finished()) {
      trail->elapsed += step;
      trail->Update(step);
    }
    // Tested again after the update, so a trail that ends in this very step is counted at once.
    if (trail->finished()) ++finished;
  }
  // An owner without trails goes on. With three trails, two finished still give true, and the
  // third ends it.
  return trail_count == 0 || finished < trail_count;
}

bool CTrailOwner::DrawTrails() {
  for (int32_t i = 0; i < trail_count; ++i) {
    CEffectBeam* trail = trails[static_cast<size_t>(i)];
    if (!trail) return false;
    if (!trail->finished()) trail->Draw();
  }
  return true;
}

void CTrailOwner::ReleaseTrails() {
  for (int32_t i = 0; i < trail_count; ++i) {
    // A reference, so that the null written below clears the array place itself and the destructor
    // cannot delete a beam that is gone or back in the table.
    CEffectBeam*& trail = trails[static_cast<size_t>(i)];
    if (trail && trail->finished()) {
      delete trail;
    } else if (trail) {
      trail->flags = (trail->flags & ~kEffectFlagKeep) | kEffectFlagStarted;
      trail->Register(kRegisterAppend);
    }
    trail = nullptr;
  }
  trail_count = 0;
}

void CTrailOwner::DrawHead(const D3DXVECTOR3& at) {
  if (!head) return;
  head->current.position[0] = at.x;
  head->current.position[1] = at.y;
  head->current.position[2] = at.z;
  if (head->pass == 0) {
    head->Draw();
    return;
  }
  // Depth testing stays off until this scope object is destroyed at the end of the function, so it
  // covers the draw below.
  RenderStateScope depth(D3DRS_ZENABLE, FALSE);
  head->Draw();
}
