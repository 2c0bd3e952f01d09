// Charm seals and the capture: paper charms that fly onto a target and stick
// with a flash or drop away, and the capture's turning floor rings with glow
// balls and streaks converging on a circle about the target. Both take a
// colour index (1 to 7) from battle data; any other index takes the last row.
#pragma once

#include <cstdint>

#include "effect/recipes/kind_table.h"
#include "effect/shapes/tick_emitter.h"
#include "platform/d3dx9/d3dx9math.h"

struct seal_colours_t {
  uint32_t charm;
  uint32_t capture;
};

inline constexpr kind_table_t kSealColours{std::array<seal_colours_t, 7>{{{0xFFFA5A32u, 0x6EFA5032u},
                                                                          {0xFF5A5AFFu, 0x823C3CFAu},
                                                                          {0xFF6EDC6Eu, 0x6432C832u},
                                                                          {0xFFF0F032u, 0x64789632u},
                                                                          {0xFF7832F0u, 0x785032A0u},
                                                                          {0xFFFAA032u, 0x6EC88232u},
                                                                          {0xFF64B4FAu, 0x6E64A0DCu}}},
                                           seal_colours_t{0xFFFFFFFFu, 0x64787878u}};

// How long a charm flies before it lands.
inline constexpr double kCharmFlight = 0.7;

// One charm after `delay`: it flies onto p spinning and shrinking, then
// sticks with a glow and two crosses (success) or drops 1.5 s while turning a
// further quarter turn. Returns its landing time, delay + 0.7. No draws.
double SpawnCharmSeal(bool success, double delay, const D3DXVECTOR3& p, int32_t colour_index, float s);

// The seals of one, two and three charms (0.08 s apart): "ef037" at once, then
// at the first landing "ef906" and "ef014" (success) or "se023".
enum class charm_seals_t : uint8_t { one, two, three };
void SpawnCharmSealsOf(charm_seals_t seals, const D3DXVECTOR3& p, int32_t colour_index, float s,
                       bool success);

namespace efEffect {

// The capture ring emitter: registered in pass 16; every 0.1 s until its
// duration a flat "s_ring0" ring of half size `size` turning at `spin`
// radians a second, lying 0.3 above the position.
class CHokaku : public CTickEmitter {
 public:
  static constexpr double kInterval = 0.1;

  CHokaku(const D3DXVECTOR3& position, uint32_t colour, float spin, double duration, float size);

  D3DXVECTOR3 position;
  float size;
  uint32_t colour;
  float spin;

 protected:
  void Emit(unsigned tick, double step) override;
};

}  // namespace efEffect

// Sixty glow balls falling onto a circle of radius s about p and sixty
// streaks rushing down onto a ring at 0.9 s to s, 0.01 s apart after
// `delay`, in `colour` at 0.6 of its alpha. Draws eight fractions each.
void SpawnCaptureBurst(const D3DXVECTOR3& p, uint32_t colour, float s, double delay);

// "ef805" and "ef70z2", two ring emitters turning opposite ways (the outer at
// half alpha and 1.3 times the size) and two capture bursts 0.5 s apart.
void SpawnCapture(const D3DXVECTOR3& p, int32_t colour_index, float s);
