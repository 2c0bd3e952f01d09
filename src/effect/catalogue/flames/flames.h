// Fire that burns in place: CFlame sends up flame particles at a fixed rate
// for a while; CGroundFlame lights a row of flames one after another along
// the x axis, each a held billboard that shoots up, with its own CFlame,
// wind swirls and a sound (and, in the big form, an uppercut).
#pragma once

#include <cstdint>
#include <vector>

#include "effect/shapes/held_item.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// Registered in pass 16 when made. Emits one SpawnFlameParticle per tick of
// `interval` while its elapsed time is under `lifetime`.
class CFlame : public CTickEmitter {
 public:
  CFlame(const D3DXVECTOR3& position, uint32_t colour, double lifetime, double particle_lifetime, double interval,
         float size_a, float size_b);

  double particle_lifetime;
  D3DXVECTOR3 position;
  float size_a;
  float size_b;
  uint32_t colour;

 protected:
  void Emit(unsigned tick, double step) override;
};

// The largest row of flames: counts come from battle data.
inline constexpr uint32_t kMaxGroundFlames = 64;

// Pass 5, not registered: its creator registers it or owns it and steps it.
// One flame per tick of 0.1 s until `count` are placed (the i-th at
// x + 1.5 × size × spacing × i); ends (count − 1) × 0.1 + 0.8 s after its
// start. The step is 0 while its time group is held. AddBounds reports every
// live flame billboard, in the order placed.
class CGroundFlame : public CEffect {
 public:
  static constexpr double kFlameLifetime = 0.8;
  static constexpr double kFlameInterval = 0.1;

  // A count above kMaxGroundFlames places kMaxGroundFlames.
  CGroundFlame(const D3DXVECTOR3& position, uint32_t colour, uint32_t count, bool big, double start_time,
               float spacing, float size);

  bool Update(double step) override;
  void AddBounds(std::vector<EffectBounds>& bounds) override;

  D3DXVECTOR3 position;
  float spacing;
  float size;
  uint32_t colour;
  uint32_t placed = 0;
  uint32_t count;
  bool big;
  // One entry per placed flame (empty when its billboard could not be made
  // or has ended); never shrinks.
  held_items_t flames;

 private:
  void PlaceFlame();
};

// The easing of a flame billboard's height: √(4x) over the first quarter of
// its life, then 1.
float EaseFlameShoot(double x);

}  // namespace efEffect

// A row of ground flames from a request: its position, size and start time;
// the count is the second parameter (as float) truncated, the spacing the
// facing value, both negated when the count is negative; the count is capped
// at kMaxGroundFlames. Unregistered: the caller owns it. Null when it cannot
// be made.
efEffect::CGroundFlame* SpawnGroundFlame(const EffectRequest& request, uint32_t colour, bool big);
