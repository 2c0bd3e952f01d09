/*
 * Keeps a trail of points and draws it as a ribbon that faces the screen. An owner feeds it
 * through AddPoint and MoveLastPoint, Update ages the points and steps the attached billboards,
 * and Draw passes the arrays to DrawScreenRibbon, which gets each point's look from beam_look. The
 * points, ages and v arrays share one index up to newest, so they must be shifted and filled
 * together.
 */
#include "effect/lightning/effect_beam.h"

#include <algorithm>
#include <cmath>

#include "effect/lightning/screen_ribbon.h"
#include "effect/render/billboard.h"
#include "effect/render/state_scopes.h"
#include "framework/graphics/d3d_texture.h"

namespace {

// The ribbon's look at point i: narrowing with age, or in fade mode fading
// in from the tail while the beam is young and out with age afterwards.
RibbonLook beam_look(const void* owner, int32_t i) {
  const auto& beam = *static_cast<const CEffectBeam*>(owner);
  const double life = beam.point_lifetime;
  const double age = beam.ages[i];
  RibbonLook look{beam.colour, 1.0f, beam.ua, beam.ub, beam.v[i], false};
  if (!(life > 0)) {
    // Points without a lifetime have expired as soon as they were made.
    look.width_factor = 0;
    return look;
  }
  if (!beam.fade_mode) {
    look.width_factor = static_cast<float>(std::max(0.0, 1.0 - age / life));
    return look;
  }
  double g;
  // With a lifetime of 1 and the beam 0.5 old, a point of age 0.5 gets g = 0 and a new one g =
  // 0.5, which is already full alpha. Once the beam is as old as the lifetime, g is 1 − age /
  // life, so age 0.75 gives half alpha. Both formulas agree at the changeover.
  if (beam.elapsed < life)
    g = (beam.elapsed - age) / life;
  else
    g = age < life ? 1.0 - age / life : 0.0;
  const double alpha = static_cast<double>(beam.colour >> 24) * std::min(2 * g, 1.0);
  const uint32_t a = alpha > 0 ? static_cast<uint32_t>(alpha) : 0;
  look.colour = (beam.colour & 0x00FFFFFFu) | a << 24;
  return look;
}

}  // namespace

CEffectBeam::CEffectBeam(uint32_t argb, uint8_t fade, double lifetime, float half, float scroll)
    : CEffect(5), colour(argb), half_width(half), point_lifetime(lifetime), scroll_speed(scroll), fade_mode(fade) {
  Register(kRegisterFreeSlot);
}

CEffectBeam::~CEffectBeam() {
  for (CBillboard* item : items) delete item;
  if (texture) texture->Release();
}

float CEffectBeam::FollowingV(int32_t i) const {
  // Needs i ≥ 1. With a half width of 0.5 and a u range of 1, a point 2 units further on adds 2 to
  // v.
  const D3DXVECTOR3 d = points[i] - points[i - 1];
  const float advance = D3DXVec3Length(&d) * (ub - ua) / (2 * half_width);
  // A ribbon without width repeats nothing.
  return v[i - 1] + (std::isfinite(advance) ? advance : 0.0f);
}

void CEffectBeam::AddPoint(const D3DXVECTOR3& point) {
  // When full, newest stays at 128: all three arrays move down by one and the last place is
  // overwritten below.
  if (newest == kBeamMaxPoints - 1) {
    std::copy(points + 1, points + kBeamMaxPoints, points);
    std::copy(ages + 1, ages + kBeamMaxPoints, ages);
    std::copy(v + 1, v + kBeamMaxPoints, v);
  } else if (++newest == 0) {
    points[0] = point;
    ages[0] = 0;
    v[0] = 0;
    expired = 0;
    return;
  }
  ages[newest] = 0;
  points[newest] = point;
  v[newest] = FollowingV(newest);
}

void CEffectBeam::MoveLastPoint(const D3DXVECTOR3& point) {
  if (newest < 0) return;
  points[newest] = point;
  if (newest >= 1) v[newest] = FollowingV(newest);
}

bool CEffectBeam::Update(double step) {
  if (newest >= 0) {
    int32_t old = 0;
    for (int32_t i = 0; i <= newest; ++i) {
      // Expired points stop ageing and scrolling but keep their places, so newest never falls
      // here.
      if (!(ages[i] < point_lifetime)) {
        ++old;
      } else {
        ages[i] += step;
        v[i] += static_cast<float>(scroll_speed * step);
      }
    }
    // Age is tested before the step is added, so a point that passes its lifetime now counts as
    // expired at the next Update. With a lifetime of 0.1 and steps of 0.06, that is the third one.
    expired = old == newest + 1;
  }
  bool any = false;
  for (CBillboard*& item : items) {
    if (!item) continue;
    // Attached items run on the beam's clock, not on one of their own.
    item->elapsed = elapsed;
    if (item->Update(step)) {
      any = true;
    } else {
      delete item;
      item = nullptr;
    }
  }
  // Only null places are left at this point; finished() needs the vector itself empty.
  if (!any) items.clear();
  return !finished();
}

bool CEffectBeam::Draw() {
  if (newest < 0) return true;
  RenderStateScope depth(D3DRS_ZENABLE, depth_test);
  if (newest >= 1) DrawScreenRibbon(texture, points, newest + 1, 0, newest, half_width, beam_look, this);
  for (CBillboard* item : items) {
    if (!item) continue;
    std::copy(&points[newest].x, &points[newest].x + 3, item->current.position);
    item->Draw();
    // Once more, smaller and four times as bright: the core.
    TextureStageScope bright(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
    // The full size is put back after the core is drawn; otherwise the item would shrink to 0.75
    // of its size at every Draw.
    const float w = item->current.size[0], h = item->current.size[1];
    item->current.size[0] = w * 0.75f;
    item->current.size[1] = h * 0.75f;
    item->Draw();
    item->current.size[0] = w;
    item->current.size[1] = h;
  }
  return true;
}
