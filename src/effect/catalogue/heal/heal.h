// Healing and strengthening on a unit: the heal spiral (ball and cross
// forms), the simple heal shower, the enchant emitter and the one-shot
// enchant streaks, rises, flashes and gathers, with the flat growing
// "circle_18" ring other families lay under their bursts.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/resources/effect_assets.h"
#include "effect/shapes/resident_effect.h"
#include "platform/d3dx9/d3dx9math.h"

class CPrimitive;
struct EffectRequest;

namespace efEffect {

// A spiral of sparkles that rises around P for 0.7 s, two every 0.02 s. The
// ball form ("ball_05" in C) then ends; the cross form ("cross_00",
// twinkling) bursts into 32 crosses and, with n > 0, scatters two ice glints
// per 0.05 s tick until n ticks have gone out. Pass 16; draws nothing itself.
// SetPosition moves later emissions; SetVisible(0) ends it at the next update.
class CHeal : public CResidentEffect {
 public:
  static constexpr double kSpiralTime = 0.7;
  static constexpr double kSpiralInterval = 0.02;
  static constexpr double kGlintInterval = 0.05;
  static constexpr int kBurstCount = 32;
  // Battle data may ask for any glint count; more ticks than this are cut.
  static constexpr int32_t kMaxGlints = 1000;

  CHeal(const D3DXVECTOR3& position, uint32_t colour, float size, float particle_size, int32_t glints,
        uint8_t cross);

  bool Update(double step) override;

  EffectAssets assets;
  int32_t phase = 0;  // 0 the spiral, 1 the glints
  float s1;
  float s2;
  uint32_t heal_colour;  // C; its colour part and alpha byte are read apart
  int32_t glints;        // 0 for none (a negative count too)
  int32_t glints_done = 0;
  uint8_t cross;

 private:
  void SpiralPair(double tau);
  void Burst();
};

// A short shower of "cross_00" sparkles falling around P (one per 0.01 s for
// 0.4 s) with two ticks of ice glints 0.1 s apart. Pass 16; the setters as
// CHeal's.
class CSimpleHeal : public CResidentEffect {
 public:
  static constexpr uint32_t kColour = 0x005050F0u;
  static constexpr uint32_t kTwinkleAlpha = 200;
  static constexpr int32_t kGlintTicks = 2;
  static constexpr double kLifetime = 0.4;

  CSimpleHeal(float size, const D3DXVECTOR3& position);

  bool Update(double step) override;

  float size;
  int32_t glint_ticks_done = 0;
};

// Rising streaks around P (SpawnEnchantStreak every 0.05 s, spread and width
// the size, colour C) until its owner removes it: registered in pass 5 and
// endless, so a caller that keeps nothing of it has it deleted. The holder
// moves it through SetPosition (the resident position).
class CEffectEnchant : public CResidentEffect {
 public:
  static constexpr double kInterval = 0.05;

  CEffectEnchant(float size, const D3DXVECTOR3& position, uint32_t colour);

  bool Update(double step) override;

  float size;
  uint32_t enchant_colour;
};

}  // namespace efEffect

// Size over the life of a flash: √(x / 0.15) below 0.15, 1 until 0.6, then
// linearly back to 0 at 1.
float EaseFlash(double x);

// A flat "circle_18" primitive lying in the XZ plane at the position that
// grows linearly from z0 to z1 over its life, holding its opacity until 0.7
// of it and fading to 0; depth test on. The primitive, or null when it could
// not be made or handed to a manager.
CPrimitive* SpawnCircle18Primitive(const D3DXVECTOR3& position, uint32_t colour, int32_t pass, double lifetime,
                                   float start_size, float end_size);
// The same ring with the other family's argument order.
inline CPrimitive* SpawnGrowingRing(uint32_t colour, int32_t pass, double lifetime, const D3DXVECTOR3& position,
                                    float start_size, float end_size) {
  return SpawnCircle18Primitive(position, colour, pass, lifetime, start_size, end_size);
}

// The colours of the heal spawners' rows.
enum class heal_variant_t : uint8_t {
  blue_cross,    // 1: request, glints from parameter 2
  violet_cross,  // 2
  green_ball,    // 3: request, no glints
  purple_ball,   // 4
  gold,          // 5: position and size, no glints
  gold_glints,   // 6: two glint ticks
  lilac,         // 7
  lilac_glints,  // 8
  violet,        // 9
  violet_glints, // 10
  rose,          // 11
  rose_glints,   // 12
};

// The heal of a request-driven row (1 to 4): position from the request, s1 =
// parameter 3 (1 when 0), s2 = the request's size, n = parameter 2 truncated
// for the cross rows. Null for another variant or when out of memory.
efEffect::CHeal* SpawnHealOf(heal_variant_t variant, const EffectRequest& request);
// The heal of a sized row (5 to 12): s1 = size / 3, s2 = 0.8 or 0.9 s1.
efEffect::CHeal* SpawnHealOf(heal_variant_t variant, const D3DXVECTOR3& position, float size);

efEffect::CSimpleHeal* SpawnSimpleHeal(const EffectRequest& request);

// One streak that flies outward and up from around P. A colour whose colour
// part is 0 takes the next of the program-wide cycle of seven colours,
// keeping its alpha.
void SpawnEnchantStreak(const D3DXVECTOR3& position, uint32_t colour, float spread, float width);
// Two streaks (orange, gold) and six aura particles on a circle of radius a.
void SpawnEnchantRise(const D3DXVECTOR3& position, float spread, float width);
// A star, two shines, a glow and a ring at P that flash up and fade (EaseFlash);
// "ef906".
void SpawnEnchantFlash(const D3DXVECTOR3& position, uint32_t colour, float size);
// Rings and bursting streaks at P in the colour of `kind` (1 to 6; white for
// any other); "ef906" and "ef802".
void SpawnEnchantGather(const D3DXVECTOR3& position, int32_t kind);
