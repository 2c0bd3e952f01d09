// The combo burst: a short flash around a unit with streaks flying out and
// up, collapsing crown rings and widening ground circles, in a colour pair of
// its own or one chosen by a colour kind.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/recipes/kind_table.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

// Registered in pass 16 when made; every item it makes goes to its item
// pass. A flat "circle_02" disc flashes at once; then per tick of 0.02 s a
// streak, per tick of 0.1 s a ring (four in all) and per tick of 0.07 s a
// circle (three in all). It ends in the update that makes its fourth ring,
// when its time first reaches 0.4 s.
class CCombo : public CEffect {
 public:
  static constexpr double kUnit = 0.35;  // the life of rings and circles
  static constexpr int32_t kRingTicks = 4;
  static constexpr int32_t kCircleTicks = 3;

  // Draws none; plays "ef802" when `sound` is set.
  CCombo(float size, const D3DXVECTOR3& position, uint32_t ring_colour, uint32_t streak_colour, bool sound,
         int32_t item_pass);

  // Draws per streak: the lifetime (t), width, length, radius, angle, alpha,
  // then (when its manager took it) the rise; per ring the crown's angle;
  // per circle the flat ring's angle.
  bool Update(double step) override;

  D3DXVECTOR3 centre;  // the position raised by 0.3
  float size;
  uint32_t ring_colour;
  uint32_t streak_colour;
  int32_t item_pass;
  int32_t rings_done = 0;
  int32_t circles_done = 0;

 private:
  void EmitStreak();
  void EmitRing();
  void EmitCircle();
};

}  // namespace efEffect

// A combo's ring and streak colours.
struct combo_colours_t {
  uint32_t ring;
  uint32_t streak;
};

// The colour pairs of kinds 1..6 and of every other kind.
extern const kind_table_t<combo_colours_t, 6> kComboKinds;

// A combo of time group 2 in item pass 5 with its sound, then "ef109": the
// pair of kind 1 (red) and of kind 2 (blue).
void SpawnCombo1(const D3DXVECTOR3& position, float size);
void SpawnCombo2(const D3DXVECTOR3& position, float size);
// The same at the request's position and size, in the pair of the kind its
// second parameter gives.
void SpawnComboByKind(const EffectRequest& request);
