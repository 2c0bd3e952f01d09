// The thrown projectile: an arrow, kunai, shuriken or rock model, or a flat
// sprite cut from the "throw" sheet, flown from a start through an apex to a
// target along the arrow's two Bézier halves, turned along its flight and
// spinning, with the launch sounds, glow, sparkle trail and arrival burst its
// kind asks for; and the three arrow spawners the factory reaches it by.
#pragma once

#include <array>
#include <cstdint>

#include "effect/catalogue/arrows/arrow.h"
#include "effect/shapes/trail_owner.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DObject;

// What a projectile does when it reaches its target.
enum class projectile_arrival_t : uint8_t {
  linger,   // rests at the target for 0.2 s
  burst,    // spark burst, flat explosion, ground ring and "ef803"; ends
  explode,  // a widening ring of flames and "ef060", "ef061"; ends
};

// One kind of the kind table.
struct projectile_kind_t {
  const char* model;          // the effect model, or null for a sprite
  float lift;                 // model units ahead of the path point at launch
  std::array<float, 4> cell;  // the sprite's cell of the 128 × 128 "throw" sheet, in pixels
  float width_factor;         // the sprite's half width per unit of size
  uint8_t glow;               // a "ball_02" glow and the sparkle trail
  uint8_t keep_up;            // turns its z axis along the flight, its y axis up
  projectile_arrival_t arrival;
  const char* launch_sound;  // with "ef037" at 0.01 s; none when null
};

// Kinds 0 to 9; any other kind flies the path and lingers, showing nothing.
const projectile_kind_t& ProjectileKind(int32_t kind);

namespace efEffect {

// Registered in pass 5 (kind 1) or 0. Lives until its arrival for bursting
// and exploding kinds, else until 0.2 s after it; a flight time that is not
// a positive finite number counts as arrived at once.
class CProjectile : public CTrailOwner {
 public:
  CProjectile(int32_t kind, const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& target,
              float size, double flight_time);
  // Drops the model reference; the own billboard goes with the owner.
  ~CProjectile() override;

  bool Update(double step) override;
  bool Draw() override;

  // The flight time, or 0 when it is not a positive finite number.
  double Arrival() const;
  // Writes the world matrix of the pose at fraction f of the flight.
  void Pose(double f);
  // Where the world matrix puts the model's origin.
  D3DXVECTOR3 Tip() const;

  int32_t kind;
  double flight_time;
  arrow_path_t path;
  float size;
  // One reference, or null (a sprite, or not loadable).
  D3DObject* model = nullptr;
  float lift;
  D3DXMATRIX world;

 private:
  void Arrive() const;
};

}  // namespace efEffect

// Kind 0 at 1.5 × size, its apex raised by the arc height.
efEffect::CProjectile* SpawnArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float height,
                                  float size, double flight_time);
// Kind 1 at 1.5 × size on the flat path.
efEffect::CProjectile* SpawnTrailArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float size,
                                       double flight_time);
// Kind 2 at 1.5 × size, arced, starting after `delay`.
efEffect::CProjectile* SpawnBurstArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float height,
                                       float size, double flight_time, double delay);
