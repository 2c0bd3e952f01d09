// The rising smoke puff and the flame tongue with its sparks.
#include <cmath>

#include "effect/catalogue/fire_storm/fire_storm.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

CBillboard* SpawnRisingSmokePuff(const D3DXVECTOR3& position, uint32_t colour, float size, float rise,
                                 float height_factor, double lifetime) {
  // Drawn once and used for both the start and end sizes, which keeps their ratio fixed. With size
  // 10 and a draw of 0.5, s is 5 and the puff ends 12 wide, or 48 tall for a height factor of 4.
  const float s = (0.2f * draw::R() + 0.4f) * size;
  return a_billboard(lifetime, ItemParams(position, s, s, colour), 5)
      .texture("smoke_00")
      .move_to(EaseLinear, position + D3DXVECTOR3(0.0f, rise, 0.0f))
      .size_to(EaseLinear, 2.4f * s, 2.4f * s * height_factor)
      .envelope(0.2f, 0.6f)
      .item();
}

namespace {

// The alpha byte is left at zero here; each spark fills in its own.
constexpr uint32_t kSparkRgb = 0x00C86432u;
constexpr int kSparks = 8;

// A spark flying off a tongue whose height step is h.
void spark(const D3DXVECTOR3& position, float width, float h) {
  const float a = (0.4f * draw::R() + 0.1f) * width;
  // The remainder is 0 to 114, so alpha stays within 140 to 254 and fits its byte.
  const uint32_t colour = WithAlpha(kSparkRgb, 140u + draw::W() % 115u);
  const double lifetime = 0.8 + 0.4 * draw::T();
  a_billboard(lifetime, ItemParams(position, a, a, colour), 5)
      .texture("ball_02")
      .fly(
          EaseLinear,
          [h] {
            const float v = 5.0f - 4.0f * draw::R();
            const float pitch = draw::kTwoPi * draw::R();
            const float yaw = draw::kTwoPi * draw::R();
            const float m = (draw::R() + 1.0f) * h;
            // The lift term scales with h while the sin(pitch) term does not. For a tongue 18 high
            // h is 1, so a lift of 20 to 40 outweighs a speed of at most 5 and the spark leaves
            // upward.
            const float up = v * std::sin(pitch) + (20.0f * draw::R() + 20.0f) * h;
            return D3DXVECTOR3(v * std::cos(yaw) * std::cos(pitch) * m, up,
                               v * std::sin(yaw) * std::cos(pitch) * m);
          },
          D3DXVECTOR3(0.0f, -30.0f, 0.0f))
      .envelope(0.0f, 0.7f);
}

}  // namespace

void SpawnFlameTongue(const D3DXVECTOR3& position, float width, float height, double lifetime) {
  BillboardParams params = ItemParams(position, 2.0f * width, 0.0f, 0x64C86432u);
  // Keeps the foot of the tongue on the position while its height grows from zero.
  params.pivot[1] = 1.0f;
  a_billboard(lifetime, params, 5)
      .texture("ball_05")
      .size_to(EaseRoot4, 0.0f, height)
      .envelope(0.0f, 0.7f);
  const float h = height / 18.0f;
  for (int i = 0; i < kSparks; ++i) spark(position, width, h);
}
