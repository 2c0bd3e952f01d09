// Hits that strike along a direction: the thrust (funnel rings at the point
// of contact, rings pushed forward along the direction, spikes shot out of
// the target), the poison bubbles blown along a direction, the invisible
// flare marker that lends its extent to the bounds, and their spawners. The
// effects are made in pass 16 and draw nothing themselves.
#pragma once

#include <cstdint>

#include "effect/catalogue/thrust_hits/thrust_shape.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/held_item.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// A thrust of size s at P along the unit direction D, warm or cool, on the
// thrust shape: its funnels grow evenly, its pushed rings are blue in both
// schemes, and it sounds "ef704" and "ef933" when made.
class CHitThrust2 : public CThrustShape {
 public:
  CHitThrust2(const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint8_t cool, float s);

  int32_t& spikes = spike_count;
};

// A stream of poison bubbles of size s from P blown along the unit
// direction D in colour C: ten "bubble_00" sprites per 0.1 s, each flying
// 0.8 s to 1.2 s along D and up to 0.6 of that across it. Ends at 1 s.
// Draws per bubble: its size, then (when its manager took it) the angle
// across D, the length and the spread.
class CBubblePoison : public CTickEmitter {
 public:
  static constexpr double kInterval = 0.1;
  static constexpr double kLife = 1.0;
  static constexpr int32_t kBubblesPerTick = 10;

  CBubblePoison(const D3DXVECTOR3& p, const D3DXVECTOR3& d, uint32_t colour, float s);

  D3DXVECTOR3 position;
  D3DXVECTOR3 direction;
  float size;
  uint32_t colour;
  // Turns the up axis (0, 1, 0) onto D.
  D3DXMATRIX turn;

 protected:
  void Emit(unsigned tick, double step) override;
};

// The flare's invisible marker of size s at P, pivot (−0.6 d, 0): it lends
// its rectangle to the bounds for `lifetime` seconds and is never drawn. Not
// registered: the requester registers it when it keeps it. Ends with its
// marker (at once when the marker could not be made). No draws.
class CFlareBurst : public CBoundsQuadEffect {
 public:
  CFlareBurst(const D3DXVECTOR3& p, double lifetime, double start_time, float d, float s);
  bool Update(double step) override;
};

}  // namespace efEffect

struct EffectRequest;

// Thrusts of size s along the angle a, D = (sin a, 0, cos a); warm or cool.
void SpawnHitThrust2Warm(const D3DXVECTOR3& p, float s, float a);
void SpawnHitThrust2Cool(const D3DXVECTOR3& p, float s, float a);
// Poison bubbles of size s along the angle a, green or orange.
void SpawnBubblePoisonGreen(const D3DXVECTOR3& p, float s, float a);
void SpawnBubblePoisonOrange(const D3DXVECTOR3& p, float s, float a);

// 24 white spark streaks of the request's size s darting out of its
// position, alphas 160 to 239, each after a delay below 0.2 s; "ef061" and
// "sb006". Draws per streak: lifetime, height, angle, width, alpha word,
// pivot end, then (when its manager took it) the delay.
void SpawnSparkStreaks(const EffectRequest& request);
// The spark streaks, then a warm thrust of half the request's size along
// (d, 0, 0), d the facing value. The thrust, or null.
efEffect::CHitThrust2* SpawnThrustHit(const EffectRequest& request);
// Twelve "ice_01" shards thrown out across the view, "ef703" and "ef095",
// then the spark streaks and a cool thrust as SpawnThrustHit's. Draws per
// shard: size, lifetime, rotation, then (when its manager took it) spread,
// angle and delay.
efEffect::CHitThrust2* SpawnIceThrustHit(const EffectRequest& request);
// A slash turned by d quarter turns, the spark streaks and a warm thrust as
// SpawnThrustHit's, then the flare's marker for 0.6 s from the request's
// start time, which it returns unregistered (null when it cannot be made).
efEffect::CFlareBurst* SpawnFlareBurst(const EffectRequest& request);

// A body press of size s at P: a spreading ring of 3 s just above P, smoke
// rings from 3 above it already 0.2 s on, and "sb006".
void SpawnPressHit(const D3DXVECTOR3& p, float s);
// Twenty "ball_02" pillars rising from s below the request's position, one
// each 0.05 s, turning alternately both ways, two "ball_03" glows and
// "ef104". Draws per pillar: lifetime and width; none for the glows.
void SpawnRisingPillars(const EffectRequest& request);

// A blood splash of size b at P: 24 "blood_00" drops in a ball of 1.27 b
// around P from 0.28 s on, one each 0.02 s, over a splash at P; "ef098",
// "sb022" and "sb023". Draws per drop: distance, two angles, size.
void SpawnBloodSplash(const D3DXVECTOR3& p, float b);
// One "blood_01" splat of 0.93 b at P and "se089". No draws.
void SpawnBloodSplat(const D3DXVECTOR3& p, float b);
