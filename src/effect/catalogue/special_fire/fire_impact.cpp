/*
 * Composes fire impacts, explosions and flying debris from short-lived billboards set up through
 * chained builder calls. SpawnFireImpact makes the column and a ground flash, then either throws
 * rocks through SpawnDebrisBurst and adds an explosion, or throws sparks built on AnEmber. Sizes,
 * directions and lifetimes come from the shared random stream, so moving a draw changes the look
 * of what follows it.
 */
#include "effect/catalogue/special_fire/fire_impact.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/render/sprite_sheet.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"

namespace draw = efEffect::smoke_random;

namespace {

constexpr uint32_t kFireRgb = 0x00C86432u;
constexpr int kSparks = 8;
constexpr int kRockBursts = 2;
constexpr int32_t kRockCount = 8;

// D(α, β): the unit direction of two angles.
D3DXVECTOR3 Direction(float alpha, float beta) {
  // Unit length for any pair of angles: two zeros give (1, 0, 0), and a quarter turn of alpha
  // points straight up whatever beta is.
  return D3DXVECTOR3(std::cos(alpha) * std::cos(beta), std::sin(alpha), std::cos(alpha) * std::sin(beta));
}

// Starts flat, 2 s wide and 0 high, and eases toward 0 wide and `rise` high.
void FlameColumn(const D3DXVECTOR3& at, float s, float rise, uint8_t depth, double lifetime) {
  BillboardParams params = ItemParams(at, 2.0f * s, 0.0f, 0x64C86432u);
  params.pivot[1] = 1.0f;  // the bottom edge on the ground
  a_billboard(lifetime, params, 5)
      .texture("ball_05")
      .size_to(EaseRoot4, 0.0f, rise)
      .envelope(0.0f, 0.7f)
      .depth(depth != 0);
}

void GroundFlash(const char* texture, const D3DXVECTOR3& at, float size, uint32_t colour, double lifetime,
                 uint8_t depth) {
  const float p[3] = {at.x, at.y, at.z};
  // The depth flag is not among the spawner's arguments, so it is set afterwards, and only if a
  // flash was made.
  if (CPrimitive* flash = SpawnPrimitiveRoot4(texture, p, size, colour, 5, lifetime))
    flash->depth_test = depth != 0 ? 1 : 0;
}

void Spark(const D3DXVECTOR3& at, float s, float u, uint8_t depth) {
  // The remainder is 0 to 114, so the alpha lies between 140 and 254 and cannot overflow its byte.
  const uint32_t alpha = draw::W() % 115u + 140u;
  const float z = (0.1f + 0.4f * draw::R()) * s;
  const double lifetime = 0.8 + 0.4 * draw::T();
  AnEmber(at, z, alpha, lifetime)
      .fly(
          EaseLinear,
          [u] {
            // The throw's random vector has a length between 1 and 5.
            const float k = 5.0f - 4.0f * draw::R();
            const float alpha_angle = draw::kTwoPi * draw::R();
            const float beta = draw::kTwoPi * draw::R();
            const D3DXVECTOR3 o = k * Direction(alpha_angle, beta);
            const float m = (1.0f + draw::R()) * u;
            // Only the sideways parts are scaled by m; o.y is added as drawn, so it weighs more
            // when u is small. At u = 1 the upward part is 20 to 40 plus o.y.
            return D3DXVECTOR3(m * o.x, (20.0f + 20.0f * draw::R()) * u + o.y, m * o.z);
          },
          D3DXVECTOR3(0.0f, -30.0f, 0.0f))
      .depth(depth != 0);
}

}  // namespace

item_builder_t<CBillboard> AnEmber(const D3DXVECTOR3& at, float size, uint32_t alpha, double lifetime) {
  auto ember = a_billboard(lifetime, ItemParams(at, size, size, WithAlpha(kFireRgb, alpha)), 5);
  ember.texture("ball_02").envelope(0.0f, 0.7f);
  return ember;
}

bool SpawnFireImpact(const D3DXVECTOR3& at, int32_t rock, float s, float rise, uint8_t depth, double lifetime) {
  FlameColumn(at, s, rise, depth, lifetime);
  GroundFlash("circle_02", at, 1.7f * s, 0xFFC89664u, 2.0 * lifetime, depth);
  // Only the lowest bit counts, so a caller can pass a running number to alternate the two kinds.
  if (rock & 1) {
    // Two bursts of eight make sixteen rocks, thrown to 2.5 times the column's rise.
    for (int i = 0; i < kRockBursts; ++i)
      fire_debris::SpawnDebrisBurst("stone_01", at, 0.1f * s, 0xFFC86432u, 2, kRockCount, depth, 0.0, s,
                                    2.5f * rise);
    new (std::nothrow) efEffect::CExplode(at, 3.0f * s, 0, 0x00C85032u, 0xFFFFFFFFu, depth, 1.0, 0.6f * s,
                                          1.3f * s);
    return true;
  }
  // Scales the sparks' throw with the column: a rise of 18 gives u = 1, a rise of 9 gives 0.5.
  const float u = rise / 18.0f;
  for (int i = 0; i < kSparks; ++i) Spark(at, s, u, depth);
  // This flash lasts a fixed 0.7 s, while the first one lasts twice the given lifetime.
  GroundFlash("circle_10", at, 2.2f * s, 0x64C89664u, 0.7, depth);
  return true;
}

bool SpawnExplosionSprite(double start, const D3DXVECTOR3& at, uint8_t depth, float size, double lifetime) {
  // Cells of a quarter of the texture each way form a 4 × 4 grid of sixteen frames. The sheet
  // shares the item's lifetime, so the animation and the billboard end together.
  const SpriteAnim sheet{kSpriteHold, lifetime, 0.25f, 0.25f, 4, 4, 16, 0, EaseLinear};
  static constexpr int32_t kPasses[2] = {2, 5};
  // Both tables are indexed like kPasses: the copy in pass 5 has no fade-in and starts to fade at
  // half its life, the one in pass 2 at 70 %.
  static constexpr float kRise[2] = {0.2f, 0.0f};
  static constexpr float kFall[2] = {0.7f, 0.5f};
  for (int i = 0; i < 2; ++i)
    a_sprite(sheet, lifetime, ItemParams(at, size, size, 0xA0FFFFFFu), kPasses[i])
        .texture("explo_16")
        .envelope(kRise[i], kFall[i])
        .depth(depth != 0)
        .then([start](CBillboard& item) { item.elapsed = start; });
  return true;
}

namespace fire_debris {

bool SpawnDebrisBurst(const char* texture, const D3DXVECTOR3& centre, float size, uint32_t colour, int32_t pass,
                      int32_t count, uint8_t depth, double delay, float radius, float rise) {
  // A negative count gives no pieces, and 5000 is cut to 4096.
  const int32_t n = std::clamp(count, 0, kMaxDebris);
  const uint32_t base_alpha = colour >> 24;
  for (int32_t i = 0; i < n; ++i) {
    // Radius 10 with a draw of 0.5 gives 10 - 4 = 6.
    const float rho = radius - 0.8f * radius * draw::R();
    const float alpha_angle = draw::kTwoPi * draw::R();
    const float beta = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 o = rho * Direction(alpha_angle, beta);
    // Size and colour are placeholders until their draws are made below, which keeps the order
    // rotation, alpha, size, lifetime.
    BillboardParams params = ItemParams(centre + o, 0.0f, 0.0f, 0);
    params.rotation = draw::kTwoPi * draw::R();
    const float scaled = (0.7f + 0.6f * draw::R()) * static_cast<float>(base_alpha);
    // An alpha of 255 times 1.3 would be 331, which does not fit the byte, hence the cap.
    const uint32_t alpha = std::min(255u, static_cast<uint32_t>(scaled));
    const float z = (0.3f + 1.2f * draw::R()) * size;
    params.size[0] = params.size[1] = z;
    params.colour = WithAlpha(colour, alpha);
    const double lifetime = 0.8 + 0.4 * draw::T();
    a_billboard(lifetime, params, pass)
        .texture(texture)
        .fly(
            EaseLinear,
            [&] {
              // The named values fix which draw goes to the height (the first) and which to the
              // sides, since C++ leaves the evaluation order of arguments open. The lambda
              // captures o and rise by reference, so it must run before this loop pass ends.
              const float r1 = draw::R();
              const float r2 = draw::R();
              return D3DXVECTOR3((1.0f + r2) * o.x, (1.0f + r1) * rise + o.y, (1.0f + r2) * o.z);
            },
            D3DXVECTOR3(0.0f, -2.0f * rise, 0.0f))
        .envelope(0.0f, 0.7f)
        .depth(depth != 0)
        .delay(delay);
  }
  return true;
}

}  // namespace fire_debris
