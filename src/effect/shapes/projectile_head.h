// The head-quad projectile: an effect that carries its projectile on a head
// quad, an untextured render item it owns and advances itself (never handed
// to a manager, never drawn) whose position channel is the flight path. The
// head's update ending is the projectile's arrival.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;

// One step of a head quad its owner keeps: the step counts only while the
// owner's time group runs; the quad's elapsed time grows by it, then its
// update runs. False once the quad has ended (or there is none).
bool AdvanceHeldQuad(CBillboard* quad, const CEffect& owner, double step);
// Draws a quad its owner keeps, alone: lighting off, the world transform set
// to the identity (the application's stored copy with it), then the lighting
// put back. False without a quad or when it built nothing.
bool DrawHeldQuad(CBillboard* quad);
// Appends the quad's rectangle shrunk by a fifth of its size on every side.
void AddShrunkBounds(const CBillboard& quad, std::vector<EffectBounds>& bounds);

class CHeadQuadEffect : public CEffect {
 public:
  // Left unregistered, with the start time as its elapsed time: the
  // requester registers it when it keeps it.
  CHeadQuadEffect(int32_t pass, double start_time, double flight_time, const D3DXVECTOR3& start,
                  const D3DXVECTOR3& end, float size, uint32_t colour);
  // Deletes the head.
  ~CHeadQuadEffect() override;

  // Without a head, false. Advances the head; when its update ends, the
  // projectile arrives (Arrive, once) and the effect ends; otherwise Fly.
  bool Update(double step) override;
  // The head's rectangle shrunk by a fifth of its size on every side.
  void AddBounds(std::vector<EffectBounds>& bounds) override;

  // The head's current position (the start point without a head).
  D3DXVECTOR3 HeadPosition() const;

  double flight_time;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  uint32_t colour;
  // Owned; null when it could not be made.
  CBillboard* head = nullptr;
  bool arrived = false;

 protected:
  // Makes the head: lifetime = flight time, at the start point, half-size
  // (size, size), in the effect's pass; the caller sets its channels. Null
  // when it cannot be made.
  CBillboard* MakeHead(uint32_t head_colour);
  // One step of the head: the step counts only while the effect's time group
  // runs; the head's elapsed time grows by it, then its update runs. False
  // once the head has ended (or there is none).
  bool AdvanceHead(double step);
  // The work of a step in flight (puffs at the head and the like).
  virtual bool Fly(double step);
  // Called once, in the step in which the head ends.
  virtual void Arrive();
};
