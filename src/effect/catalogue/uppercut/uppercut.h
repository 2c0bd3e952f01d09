// Uppercuts: a burst of power rising from a point on the ground. Short
// spinning "effect09" cylinders shoot up and flatten while a fountain of
// "ball_02" streaks sprays upward and outward, all within 0.3 s. The effect
// itself draws nothing; its rings and streaks go to its item pass.
#pragma once

#include <array>
#include <cstdint>

#include "effect/base/effect.h"
#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

namespace efEffect {

class CEffectEnchant;

// The palette a black uppercut of pass 5 walks, one colour per ring or
// streak, then again from the start.
inline constexpr std::array<uint32_t, 7> kUppercutRainbow{0xC83232u, 0xC86432u, 0x969632u, 0x32C832u,
                                                          0x5FBEFFu, 0x3232C8u, 0x643296u};

// The two program-wide cursors into the palette, shared by every uppercut
// and never reset by the effects: one for rings, one for streaks.
struct uppercut_rainbow_t {
  uint32_t ring = 0;
  uint32_t streak = 0;
};
uppercut_rainbow_t& UppercutRainbow();

// Registered in pass 16 when made. Each update lays a ring per tick of 0.05 s
// and a streak per tick of 0.005 s; it ends in the update of its 60th streak.
// SetPosition moves later rings and streaks; the other setters do nothing.
class CUpper : public CEffect {
 public:
  static constexpr int32_t kStreaks = 60;
  static constexpr double kRingInterval = 0.05;
  static constexpr double kStreakInterval = 0.005;
  static constexpr double kItemLife = 0.3;

  // A speed factor of 0 (or one that is not finite) counts as 1. With
  // `sounds` plays "ef064", "ef109" and "ef802".
  CUpper(const D3DXVECTOR3& position, uint32_t colour, float speed, bool sounds, int32_t pass, float size);

  bool Update(double step) override;
  void SetPosition(const float* to) override;

  D3DXVECTOR3 position;
  float size;
  uint32_t colour;  // RGB 0 in pass 5: the rainbow
  int32_t made = 0;
  float speed;
  int32_t pass;

 private:
  // The colour of the next ring or streak: the palette at `cursor` (which
  // advances) for a black colour in pass 5, else the colour itself.
  uint32_t NextColour(uint32_t& cursor) const;
  void EmitRing();
  void EmitStreak();
};

}  // namespace efEffect

// One uppercut at `position`; pass 5 with sounds unless the name says.
void SpawnUppercutWhite(const D3DXVECTOR3& position, float size);
void SpawnUppercutGreen(const D3DXVECTOR3& position, float size);
void SpawnUppercutRedPass2(const D3DXVECTOR3& position, float size);
// A red uppercut without sounds and an orange one with them, then two smoke
// clouds at twice the size.
void SpawnUppercutPairSmoke(const D3DXVECTOR3& position, float size);
// Three pairs (rainbow-less black and orange, pass 2, no sounds) 0.3 s apart,
// then "ef026" and "ef098".
void SpawnUppercutTriple(const D3DXVECTOR3& position, float size);

// The colours of the request-driven uppercut rows.
enum class uppercut_request_colour_t : uint8_t { red, orange, purple, light_green, blue };
// One uppercut at the request's position and size in that colour, only when
// the request's second parameter (as float) is 0.
void SpawnRequestUppercut(uppercut_request_colour_t colour, const EffectRequest& request);
// When the second parameter is 0, a rainbow uppercut with the third as speed
// factor; then always an enchant of size third × size, colour 0x64000000,
// registered. The enchant, or null when it could not be made.
efEffect::CEffectEnchant* SpawnRequestUppercutEnchant(const EffectRequest& request);
// A combo ring burst and an uppercut (speed size / 3) of the type's colours
// in time group 2, then an enchant of the half-alpha main colour, registered.
// The enchant, or null when it could not be made.
efEffect::CEffectEnchant* SpawnUppercutEnchant(const D3DXVECTOR3& position, int32_t type, float size);
