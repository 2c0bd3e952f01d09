// World end: the largest single spell. Energy is drawn into a point, pillars
// of light sweep up around it, three rings implode, a flat blast spreads out
// with a ring wave and the screen fades. Its clock runs at twice the frame
// time; it exists in a light and a dark colouring.
#pragma once

#include <cstdint>

#include "effect/base/effect.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/milestone_clock.h"
#include "platform/d3dx9/d3dx9math.h"

// A colouring: `main` tints every piece (its alpha byte is replaced by each
// piece's own), `second` the ring wave and the screen fade.
struct world_end_colouring_t {
  uint32_t main;
  uint32_t second;
};

enum class world_end_look_t : uint8_t { light, dark };

inline constexpr variant_table_t<world_end_colouring_t, 2> kWorldEndColourings{{{
    {0x00A0D2F0u, 0x00FFFFFFu},  // light: light blue and white
    {0x00141450u, 0x00000000u},  // dark: dark blue and black
}}};

namespace efEffect {

// Registered in pass 16; draws nothing itself. Each update adds the step to
// the elapsed time once more, so its clock e runs double; on it: gathering
// sparks until 3.0 (two core glows at 0.5), sweeping pillars from 1.0, an
// imploding ring once when the clock passes 3.8, 4.0 or 4.2, the blast at
// 4.5, the screen fade at 5.5; it ends once e reaches 6.5 (3.25 s of frame
// time). Plays "ef075" and "ef104" when made.
class CWorldEnd : public CEffect {
 public:
  static constexpr double kGathering = 3.0;
  static constexpr double kPillarsFrom = 1.0;
  static constexpr double kBlastAt = 4.5;
  static constexpr double kFadeAt = 5.5;
  static constexpr double kEnd = 6.5;

  CWorldEnd(const D3DXVECTOR3& centre, uint32_t colour_a, uint32_t colour_b, float size);

  // Draws per gathering spark: lifetime, half size, distance, then the
  // direction's two angles; per pillar: lifetime, then width.
  bool Update(double step) override;

  int32_t state = 0;  // 0 gathering, 1 pillars (from 1.0 on the clock)
  D3DXVECTOR3 centre;
  float size;
  uint32_t colour_a;
  uint32_t colour_b;
  // The doubled clock: the elapsed time after both advances, its step 2 dt.
  milestone_clock_t clock;

 private:
  void Gather();
  void Implode() const;
  void Blast() const;
};

}  // namespace efEffect

// A world end at `centre` in the named colouring, size 1.5 as the factory's.
efEffect::CWorldEnd* SpawnWorldEnd(const D3DXVECTOR3& centre, world_end_look_t look);
