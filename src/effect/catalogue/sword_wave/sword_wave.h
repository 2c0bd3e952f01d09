// The sword skill wave: a long, low ring wave rising and falling three times
// in front of the attacker along a heading, streaks flying up from its line
// and, in the strong form, three lightning arcs along it.
#pragma once

#include <cstdint>

#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Registered in pass 16; plays "ef908", "ef933", "ef060". Each update makes
// a ring wave per 0.1 s tick until three are made, then (from 0.1 s) a
// streak per 0.02 s tick, then the arcs once when 0.1 s is reached with the
// bolts flag set. Ends at 0.6 s.
class CSwordSkill : public CTickEmitter {
 public:
  static constexpr uint32_t kWaves = 3;

  // Size, height and heading are bounded (NaN, infinite, negative sizes).
  CSwordSkill(const D3DXVECTOR3& position, float heading, uint8_t bolts, float size, float height);

  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
  float height;
  float heading;
  uint8_t bolts;
  uint32_t wave_count = 0;

 protected:
  bool Prepare(double step) override;
  void Emit(unsigned tick, double step) override;

 private:
  D3DXVECTOR3 direction() const;
  D3DXVECTOR3 centre() const;
  void Wave();
  void Arcs();
};

}  // namespace efEffect
