// The flower light: a lasting yellow glow on the ground that its holder
// moves, resizes, pauses and ends: a soft disc renewed every 0.1 s, a ring
// spreading every 0.9 s, streaks rising outward from the rim and motes
// floating up from inside.
#pragma once

#include <cstdint>

#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16 when made (time group 2 while the spawn-group flag
// is set); its items go to pass 5. It never ends by itself: a holder's
// SetVisible(0) ends it at its next update (another value before then keeps
// it), and a caller that keeps nothing of it drops it (it is endless). While
// its switch is off it emits nothing but its time runs on, so emission
// resumes at the next multiple of each interval. A holder keeps it through
// the keep flag, so the table only takes it out when it ends and the holder
// deletes it.
class CFlowerLight : public CResident<CEffect> {
 public:
  static constexpr uint32_t kRgb = 0x969632u;
  static constexpr double kGlowInterval = 0.1;
  static constexpr double kRingInterval = 0.9;

  CFlowerLight(const D3DXVECTOR3& position, float size);

  void SetSwitch(int32_t on, int32_t) override { emitting = on != 0; }
  // Draws per streak tick: width, radius, angle, then (when its manager took
  // it) the rise; per mote tick: radius, angle, width, then (when taken) the
  // rise.
  bool Update(double step) override;

  bool emitting = true;

 private:
  void EmitGlow();
  void EmitRing();
  void EmitStreak();
  void EmitMote();
};

}  // namespace efEffect
