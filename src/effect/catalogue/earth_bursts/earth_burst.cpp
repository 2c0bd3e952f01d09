/*
 * Builds one burst of earth from short-lived items: a flare that narrows as it rises, two flat
 * rings and a set of thrown clods. All share the depth flag and the start time, which is an
 * elapsed time, so the builder items take it negated as a delay while the rings take it directly.
 * Nothing is kept afterwards, and a ring that cannot be made is left out without stopping the
 * rest.
 */
#include <algorithm>
#include <cmath>

#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/tweens.h"

namespace draw = efEffect::smoke_random;

namespace earth_burst_local {

constexpr uint32_t kFlareColour = 0x64C86432u;
constexpr uint32_t kClodColour = 0x00C86432u;
constexpr int kClods = 8;
const D3DXVECTOR3 kGravity(0.0f, -10.0f, 0.0f);

// A flat ring that takes the burst's depth flag and start.
void Ring(const char* texture, const D3DXVECTOR3& p, float size, uint32_t colour, double lifetime, uint8_t z,
          double start) {
  const float at[3] = {p.x, p.y, p.z};
  if (CPrimitive* ring = SpawnPrimitiveRoot4(texture, at, size, colour, 5, lifetime)) {
    ring->depth_test = z;
    ring->elapsed = start;
  }
}

// The clod's throw: k, a, b, the factor of m and the vertical factor, drawn
// in that order.
D3DXVECTOR3 Throw(float h) {
  // Separate statements fix the order of the draws, which C++ would leave open among constructor
  // arguments. With h = 18 the upward part is 20 to 40 plus k sin a, and that last term does not
  // grow with h.
  const float k = 5.0f - 4.0f * draw::R();
  const float a = draw::kTwoPi * draw::R();
  const float b = draw::kTwoPi * draw::R();
  const float m = (1.0f + draw::R()) * h / 18.0f;
  const float up = (20.0f + 20.0f * draw::R()) * h / 18.0f;
  return D3DXVECTOR3(std::cos(b) * std::cos(a) * k * m, up + k * std::sin(a), std::sin(b) * std::cos(a) * k * m);
}

void Clod(const D3DXVECTOR3& p, uint8_t z, float s, float h, double start) {
  const float size = s * (0.1f + 0.4f * draw::R());
  // Gives 140 to 254. It is shifted into the top byte, which kClodColour leaves at zero so that
  // the OR sets the alpha exactly.
  const uint32_t alpha = 140u + draw::W() % 115u;
  const double lifetime = RandomRange({0.8, 1.2});
  a_billboard(lifetime, ItemParams(p, size, size, alpha << 24 | kClodColour), 5)
      .texture("ball_02")
      .fly(EaseLinear, [&] { return Throw(h); }, kGravity)
      .envelope(0.0f, 0.7f)
      .depth(z != 0)
      .delay(-start);
}

}  // namespace earth_burst_local

bool SpawnEarthBurst(const D3DXVECTOR3& p, uint8_t z, float s, float h, double lifetime, double start) {
  using namespace earth_burst_local;
  BillboardParams flare = ItemParams(p, 2.0f * s, 0.0f, kFlareColour);
  flare.pivot[0] = 0.0f;
  flare.pivot[1] = 1.0f;
  a_billboard(lifetime, flare, 5)
      .texture("ball_05")
      .size_to(EaseRoot4, 0.0f, h)
      .envelope(0.0f, 0.7f)
      .depth(z != 0)
      .delay(-start);
  Ring("circle_02", p, 1.7f * s, 0xFFC89664u, 1.2 * lifetime, z, start);
  for (int i = 0; i < kClods; ++i) Clod(p, z, s, h, start);
  Ring("circle_04", p, 1.2f * s, 0x64C89664u, 1.1 * lifetime, z, start);
  return true;
}
