// The lasting markers of the battle field: the trap circle, the twinkle, the
// encounter mark and the magic barrier. None ends by itself: the factory
// hands each back unregistered (marked endless) and its holder sets its
// place, scale, colour and opacity, steps and deletes it. They show only
// billboards handed to the managers.
#pragma once

#include <cstdint>

#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

// Emits the trap circle's billboards for one step: a shadow disc every
// 0.2 s, a turning ring and a rising ball every 0.1 s, a growing ring every
// 0.6 s; the i-th item of a stream in the step starts aged step − i × its
// interval. Alphas come from the colour's alpha scaled by the opacity
// (0..255, read clamped); opacity 0 emits nothing.
void SpawnTrapCircle(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t opacity, int32_t pass,
                     double elapsed, double step);

namespace efEffect {

// The shared base of the four: pass 16, unregistered, endless, opacity 255;
// the step it emits for (0 while its time group is paused).
class CFieldMarker : public CResident<CEffect> {
 protected:
  CFieldMarker(const D3DXVECTOR3& at, float size, uint32_t argb);
  double active_step(double dt) const;
};

// A marker that keeps one texture loaded while it exists.
class CTexturedMarker : public CFieldMarker {
 public:
  ~CTexturedMarker() override;

  EffectAssets assets;

 protected:
  CTexturedMarker(const D3DXVECTOR3& at, float size, uint32_t argb, const char* texture);
};

class CCircleTrap : public CTexturedMarker {
 public:
  // Keeps "ball_03"; runs one first emission of 1 s, so the circle shows
  // complete at once.
  CCircleTrap(const D3DXVECTOR3& position, float size);
  bool Update(double step) override;

  int32_t pass = 5;
};

class CTwinkle : public CTexturedMarker {
 public:
  // Keeps "cross_00".
  CTwinkle(const D3DXVECTOR3& position, float size);
  // A blinking "cross_00" every 0.2 s while the opacity is not 0.
  bool Update(double step) override;
};

class CEncount : public CFieldMarker {
 public:
  CEncount(const D3DXVECTOR3& position, float size);
  // Aura particles on four rings of falling height; the opacity does not
  // gate it.
  bool Update(double step) override;
};

class CMagicBarrier : public CFieldMarker {
 public:
  // Pre-spawns 60 billboards aged 0, 0.3, ... 17.7 s.
  CMagicBarrier(const D3DXVECTOR3& position, float size);
  // A fresh billboard every 0.3 s while the opacity is not 0.
  bool Update(double step) override;
};

}  // namespace efEffect

// One "mag_deff" billboard of the barrier, starting aged `age` seconds.
void SpawnBarrierBillboard(const efEffect::CMagicBarrier& barrier, double age);

// The factory's spawners (ids 692, 691, 694, 693): the new marker,
// unregistered, or null when it cannot be made.
efEffect::CCircleTrap* SpawnCircleTrap(const D3DXVECTOR3& position, float size);
efEffect::CTwinkle* SpawnTwinkle(const D3DXVECTOR3& position, float size);
efEffect::CEncount* SpawnEncount(const D3DXVECTOR3& position, float size);
efEffect::CMagicBarrier* SpawnMagicBarrier(const D3DXVECTOR3& position, float size);
