// The drain: a streak that leaves a point upwards, bends over and homes in on
// its target, trailing a ribbon with a glowing head and shedding falling
// sparks; the trios of drains and the other spawners built on it, and the
// cloud of rising motes.
#pragma once

#include <cstdint>

#include "effect/shapes/trail_owner.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// The three colours of a drain.
struct drain_colours_t {
  uint32_t trail;
  uint32_t head;
  uint32_t sparks;
};

inline constexpr drain_colours_t kDrainBlue{0xC82828B4u, 0x78283CFFu, 0xA05050B4u};
inline constexpr drain_colours_t kDrainPurple{0xC8B428B4u, 0x78FF3CFFu, 0xA0B450B4u};
inline constexpr drain_colours_t kDrainGreen{0xC828B428u, 0x7828FF3Cu, 0xA050B450u};

// Registered in pass 5, where it draws its ribbon until the head arrives;
// the ribbon (with the head sprite riding on its newest point) then goes on
// in the table by itself and fades over its point life. The update that
// arrives returns false.
class CDrain : public CTrailOwner {
 public:
  static constexpr double kPointLife = 0.3;
  // World units the head covers in a second.
  static constexpr double kHeadSpeed = 60.0;

  // Draws the launch direction (two angles).
  CDrain(const D3DXVECTOR3& start, const D3DXVECTOR3& target, bool blue, double speed, float scale);

  bool Update(double step) override;
  bool Draw() override;

  // The steering at clock s: the way to the target blended with the launch
  // direction, pure homing from s = 1 on (not normalised).
  D3DXVECTOR3 Steering(const D3DXVECTOR3& to_target, double s) const;

  bool arrived = false;
  D3DXVECTOR3 position;
  D3DXVECTOR3 target;
  D3DXVECTOR3 launch;
  float scale;
  uint8_t blue;
  // Multiplies the elapsed time in the steering and the emission clocks.
  double speed;
  drain_colours_t colours;
  // Rides on the ribbon, which owns it; null before the first update or
  // when it could not be made.
  CBillboard* head_sprite = nullptr;

 private:
  // The ribbon and its head sprite; false when the ribbon cannot be made.
  bool MakeTrail();
  void Arrive(double s);
  void DropSpark();
};

}  // namespace efEffect

// Three drains from `position` to `second` 0.1 s apart (after `delay` for
// the delayed forms), of scale 0.3 × `scale`, with their sounds.
void SpawnDrainTrioBlue(const D3DXVECTOR3& position, const D3DXVECTOR3& second, float scale);
void SpawnDrainTrioPurple(const D3DXVECTOR3& position, const D3DXVECTOR3& second, float scale);
void SpawnDrainTrioBlueDelayed(const D3DXVECTOR3& position, const D3DXVECTOR3& second, float scale, double delay);
void SpawnDrainTrioPurpleDelayed(const D3DXVECTOR3& position, const D3DXVECTOR3& second, float scale,
                                 double delay);
void SpawnDrainTrioGreenDelayed(const D3DXVECTOR3& position, const D3DXVECTOR3& second, float scale,
                                double delay);

// Six quick purple drains 0.1 s apart from (x + p2 × facing x, y + p3, z)
// into the request's position, of scale 0.15 × size.
void SpawnDrainFromOffset(const EffectRequest& request);

// 120 motes rising from a disc of radius `size` about `position` over a
// second, 0.01 s apart, in `pass`, then "ef077b". Their alpha is
// ⌊⌊a² / 255⌋ × 0.6⌋ of the colour's a.
void SpawnDrainParticles(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass);

// Purple and dark motes with seven rounds of swirling wind rings.
void SpawnDarkVortex(const D3DXVECTOR3& position, float size);
