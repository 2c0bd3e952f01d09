// A trail ribbon through up to 129 recorded points, oldest first. Points age
// and expire after the point lifetime; the ribbon narrows (or, in fade mode,
// fades) along their ages. Render items attached to it ride on its newest
// point and end with it.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
class D3DTexture;

constexpr int32_t kBeamMaxPoints = 129;

class CEffectBeam : public CEffect {
 public:
  // Registered in pass 5.
  CEffectBeam(uint32_t colour, uint8_t fade_mode, double point_lifetime, float half_width, float scroll_speed);
  // Deletes the attached items and drops the texture.
  ~CEffectBeam() override;

  // Appends a point (the oldest is dropped when the beam is full); its v
  // follows the previous point's by one texture repeat per ribbon width.
  void AddPoint(const D3DXVECTOR3& point);
  // Moves the newest point (its age stays).
  void MoveLastPoint(const D3DXVECTOR3& point);
  // Ages the points and runs the attached items; false once every point has
  // expired and no item is left.
  bool Update(double step) override;
  bool Draw() override;

  int32_t point_count() const { return newest + 1; }
  // Expired with no attached item left: what an owner stops advancing.
  bool finished() const { return expired && items.empty(); }

  uint8_t expired = 0;
  int32_t newest = -1;
  double ages[kBeamMaxPoints] = {};
  D3DXVECTOR3 points[kBeamMaxPoints];
  uint32_t colour;
  float v[kBeamMaxPoints] = {};
  // Owned; an ended item leaves a null place until all have ended.
  std::vector<CBillboard*> items;
  // Counted.
  D3DTexture* texture = nullptr;
  float ua = 0.0f, ub = 1.0f;
  float half_width;
  double point_lifetime;
  float scroll_speed;
  uint8_t fade_mode;
  uint8_t depth_test = 1;

 private:
  // The v of point i, one repeat of the texture's u range per ribbon width
  // past point i − 1.
  float FollowingV(int32_t i) const;
};
