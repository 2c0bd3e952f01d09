/*
 * Builds a black slash hit in one call: a streak travels to the point, and puffs, sparks and ring
 * meshes follow. The parts are tied together by `arrival`, the streak's delay plus its life, which
 * the later items take as their own delay. Changing either input therefore moves the rest of the
 * impact with the streak.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/debris_bursts/debris_bursts.h"
#include "effect/catalogue/laser/laser.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace dark_slash_impact_local {

namespace draw = efEffect::smoke_random;

// Takes one draw from the shared engine, so adding or reordering calls changes the random values
// that follow.
float Between(float a, float b) { return a + (b - a) * draw::R(); }

}  // namespace dark_slash_impact_local

CEffectModel* SpawnDarkSlashImpact(const D3DXVECTOR3& point, float approach, float size, float angle,
                                   double streak_life, double delay) {
  namespace draw = efEffect::smoke_random;
  using dark_slash_impact_local::Between;
  const D3DXVECTOR3 way(std::cos(angle), std::sin(angle), 0.0f);
  const float w = size * Between(0.04f, 0.06f);
  const float length = size * Between(0.8f, 1.2f);
  // The streak starts with no height and stretches to `length` while its width shrinks to a third.
  // With angle 0 and `approach` 2 it starts 2 units to the negative x side of the point and moves
  // towards positive x.
  a_primitive(streak_life, ItemParams(point - approach * way, w, 0.0f, 0xC8000000u), 2)
      .texture("hit2")
      .size_to(EaseLinear, w / 3.0f, length)
      .move_to(EaseLinear, point)
      .envelope(0.0f, 0.8f)
      .delay(delay)
      .stand_on(-way)
      .depth(false);

  // The rest appears when the streak arrives.
  const double arrival = streak_life + delay;
  for (int n = 0; n < 6; ++n)
    debris_bursts::SpinningWindQuad(point, size * Between(0.1f, 0.15f), 0x32000000u, 2, arrival);

  const float k = size * Between(0.02f, 0.03f);
  for (int n = 0; n < 4; ++n) {
    // Runs from 0.12 down to 0.024 of `size`, so no spark starts exactly at the point.
    const float rho = 0.12f * size - 0.096f * size * draw::R();
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 v(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
    const float half = k * Between(0.3f, 0.9f);
    // Becomes the top byte of the colour, leaving the rest black: a factor of 1.25 gives 125,
    // hence 0x7D000000. The cap at 255 keeps a larger factor from overflowing that byte.
    const auto alpha = static_cast<uint32_t>(std::min(255.0f, std::trunc(100.0f * Between(0.7f, 1.3f))));
    const double lifetime = 0.4 + 0.2 * draw::T();
    a_billboard(lifetime, ItemParams(point + rho * v, half, half, alpha << 24), 2)
        .texture("ball_03")
        .fly(
            EaseLinear,
            [&] {
              // The sideways part is one to two times the starting offset. The upward part is at
              // least 0.8 of `size`, less at most 0.12, so even a spark that starts below the
              // point is thrown upwards.
              const float out = (1.0f + draw::R()) * rho;
              const float up = 0.8f * size * (1.0f + draw::R()) + rho * v.y;
              return D3DXVECTOR3(out * v.x, up, out * v.z);
            },
            D3DXVECTOR3(0.0f, -1.6f * size, 0.0f))
        .envelope(0.0f, 0.7f)
        .depth(true)
        .delay(arrival);
  }

  // Two darker rings and two fainter ones of the same shapes. Width and height are multiples of
  // `size`, while `top` is passed on unscaled.
  const struct {
    uint32_t colour;
    float width, height, top;
  } rings[] = {{0x32000000u, 0.04f, 0.8f, 1.0f},
               {0x32000000u, 0.05f, 0.4f, 2.0f},
               {0x06000000u, 0.04f, 0.8f, 1.0f},
               {0x06000000u, 0.05f, 0.4f, 2.0f}};
  // Overwritten on each pass, so the caller receives the result of the fourth spawn alone.
  CEffectModel* last = nullptr;
  for (const auto& ring : rings)
    last = SpawnRingBurstModel(point, ring.colour, ring.width * size, ring.height * size, ring.top, 2, 0.4, arrival);
  return last;
}
