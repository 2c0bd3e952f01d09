// The aria chant circle: while a spell is chanted, thin rays of light in
// three colours converge on a point and a disc pulses there every 0.2 s; its
// holder moves, scales and fades it and switches the pulses off.
#pragma once

#include <cstdint>

#include "effect/recipes/kind_table.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

// The three ray colours of an aria (RGB; alpha ignored): the main one also
// colours the pulses.
struct aria_colours_t {
  uint32_t main;
  uint32_t second;
  uint32_t third;
};

// The colour sets 1..7 and the white of every other set.
extern const kind_table_t<aria_colours_t, 7> kAriaColours;

namespace efEffect {

// Registered in pass 16 when made; its items go to pass 5. Per tick of
// 0.03 s three rays; when the pulse switch is on, a pulse in an update that
// passed a multiple of 0.2 s with 0.3 < t < duration − 0.1. Ends when its
// time reaches the duration. The holder's visibility is an alpha level 0..255
// for what it emits from then on (0 emits fully transparent items but does
// not end it); its SetColor changes nothing.
class CAria : public CResident<CEffect> {
 public:
  static constexpr double kPulseInterval = 0.2;
  static constexpr double kRayInterval = 0.03;

  // Stores the position with z reduced by 1 and plays "ef805".
  CAria(const D3DXVECTOR3& position, const aria_colours_t& colours, double duration, float size);

  void SetColor(uint32_t) override {}
  void SetSwitch(int32_t on, int32_t) override { pulse_on = on != 0; }
  // Draws per ray tick: the main ray's rotation, pivot, lifetime (t), alpha
  // word, length and width, then for each extra ray its length, width, alpha
  // word, rotation, pivot and lifetime (t). A pulse draws none.
  bool Update(double step) override;

  // The alpha level the holder gave, kept in 0..255.
  uint32_t alpha_level() const;

  double duration;
  float base_size;  // 0.75 × the size given
  aria_colours_t colours;
  bool pulse_on = true;

 private:
  void EmitPulse();
  void EmitRays();
};

}  // namespace efEffect

// An aria in colour set `set` (any other set white). The effect, or null.
efEffect::CAria* SpawnAria(const D3DXVECTOR3& position, int32_t set, float size, double duration);
// SpawnAria at the request's position and size, the colour set its second
// parameter gives and the duration its third gives (1.2 s when that is 0).
efEffect::CAria* SpawnAriaFromRequest(const EffectRequest& request);
