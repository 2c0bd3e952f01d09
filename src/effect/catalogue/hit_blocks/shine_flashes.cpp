/*
 * Builds the glows, rings and streaks of a hit out of short-lived billboards in pass 5.
 * SpawnShineBall walks a constant table of layers, while the other spawners combine swelling_glow,
 * hit_glows and ring_train with their own sizes. Delays reach most items through the builder;
 * ring_train uses a one-call spawner instead and writes the delay into the finished item. No
 * random numbers are drawn here, so these calls leave the shared random sequence as it was.
 */
#include "effect/catalogue/hit_blocks/hit_block_recipes.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "effect/spawn/glow_spawners.h"

namespace hit_blocks {

namespace {

// One glow of the shine ball: `size` is multiplied by the caller's s, and `alpha` is a plain 0 to
// 0xFF value that is shifted into the top byte later.
struct shine_layer_t {
  const char* texture;
  float size;
  uint32_t alpha;
  float rotation;
};
constexpr shine_layer_t kShineLayers[] = {
    {"shine_00", 0.6f, 0xC8u, 0.0f},
    {"shine_00", 1.4f, 0x64u, 0.1f},
    {"ball_03", 0.4f, 0xF0u, 0.0f},
};

// A quad swelling from nothing by the square root of time, with full start
// opacity fading over the last 30 %.
void swelling_glow(const char* texture, const D3DXVECTOR3& p, uint32_t colour, float rotation, float w,
                   float h, double lifetime, double delay) {
  BillboardParams params = ItemParams(p, 0.0f, 0.0f, colour);
  params.rotation = rotation;
  a_billboard(lifetime, params, kHitPass)
      .texture(texture)
      .size_to(EaseSqrt, w, h)
      .envelope(0.0f, 0.7f)
      .delay(delay)
      .depth(false);
}

// The three glows of a hit: "ball_02" to 0.4 s, "ball_02" to 0.9 s and
// "hit1" to 1.2 s, each (s × wide, s × tall).
void hit_glows(const D3DXVECTOR3& p, uint32_t colour, float s, float rotation, float wide, float tall,
               double delay) {
  constexpr struct {
    const char* texture;
    float size;
  } kGlows[] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
  // `wide` and `tall` stretch the three glows alike: with s = 2, wide = 1.3 and tall = 2 the
  // middle one grows to 2.34 by 3.6.
  for (const auto& g : kGlows)
    swelling_glow(g.texture, p, colour, rotation, g.size * s * wide, g.size * s * tall, 0.2, delay);
}

// n rings of `texture` by the one-call glow, 0.05 s apart.
void ring_train(const char* texture, int n, const D3DXVECTOR3& p, uint32_t colour, float size, double delay) {
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < n; ++i) {
    CBillboard* ring = SpawnBillboard(texture, at, size, colour, kHitPass, 0.3);
    // A negative elapsed time holds the ring back: with a delay of 0.1 the third ring starts at
    // −0.2, so 0.2 s late. A ring that could not be made comes back null and is skipped, and the
    // later ones keep their times.
    if (ring) ring->elapsed = -(delay + 0.05 * i);
  }
}

}  // namespace

}  // namespace hit_blocks

void SpawnShineBall(const D3DXVECTOR3& p, uint32_t base, float s, uint32_t end, double lifetime,
                    double delay) {
  for (const hit_blocks::shine_layer_t& layer : hit_blocks::kShineLayers) {
    const float size = layer.size * s;
    // The top byte of `base` is dropped and the layer's alpha put in its place: 0xC86432 with
    // alpha 0x64 becomes 0x64C86432. `end` is passed on whole, top byte included.
    BillboardParams params = ItemParams(p, size, size, (base & 0x00FFFFFFu) | layer.alpha << 24);
    params.rotation = layer.rotation;
    a_billboard(lifetime, params, hit_blocks::kHitPass)
        .texture(layer.texture)
        .colour_to(EaseLinear, end)
        .delay(delay)
        .depth(false);
  }
}

// k enlarges the shine balls but not the rings: s = 2 and k = 2 give shine balls of 6 and 8 beside
// rings of 3 and 5.6. Both ring trains use the same delays, so their rings start in pairs.
void SpawnCircleFlash(int n, float k, double delay, const D3DXVECTOR3& p, uint32_t colour, float s) {
  SpawnShineBall(p, 0xC86432u, 1.5f * s * k, 0xC83232u, 0.2, delay);
  SpawnShineBall(p, 0xC86432u, 2.0f * s * k, 0xC83232u, 0.2, delay);
  hit_blocks::ring_train("circle_11", n, p, HalfAlpha(colour), 1.5f * s, delay);
  hit_blocks::ring_train("circle_30", n, p, HalfAlpha(colour), 2.8f * s, delay);
}

void SpawnHitSparks(const D3DXVECTOR3& p, uint32_t streak, float s, float angle, float k, bool tail,
                    uint32_t glow, double delay) {
  // Above k = 1 the glows widen at only 0.3 of the rate at which they lengthen: k = 2 gives 1.3
  // across and 2 along. At k = 1 or less the width stays at 1.
  const float m = k > 1.0f ? 1.0f + 0.3f * (k - 1.0f) : 1.0f;
  BillboardParams params = ItemParams(p, 0.3f * s * k, 0.0f, streak);
  params.rotation = angle;
  a_billboard(0.2, params, hit_blocks::kHitPass)
      .texture("ball_03")
      .size_to(EaseLinear, 0.0f, 5.0f * s)
      .envelope(0.1f, 0.7f)
      .delay(delay)
      .depth(false);
  hit_blocks::hit_glows(p, glow, s, angle, m, k, delay);
  if (!tail) return;
  const float s2 = 1.5f * s;
  for (int i = 0; i < 2; ++i) {
    // The two tails differ only in their pivot, 2.5 and then 3.0, and in their start, the second
    // coming 0.05 s later.
    BillboardParams t = ItemParams(p, 0.2f * s2 * k, 0.0f, HalfAlpha(glow));
    t.pivot[1] = 2.5f + 0.5f * static_cast<float>(i);
    t.rotation = angle;
    a_billboard(0.2, t, hit_blocks::kHitPass)
        .texture("hit2")
        .size_to(EaseLinear, 0.2f * s2 * k / 3.0f, s2)
        .envelope(0.0f, 0.7f)
        .delay(delay + 0.05 * i)
        .depth(false);
  }
}

// No rotation and equal stretch on both sides keep these glows square.
void SpawnHitBall(const D3DXVECTOR3& p, uint32_t colour, float s, double delay) {
  hit_blocks::hit_glows(p, colour, s, 0.0f, 1.0f, 1.0f, delay);
}

void SpawnHitCircle(const D3DXVECTOR3& p, uint32_t colour, float s, double delay) {
  for (int i = 0; i < 2; ++i)
    hit_blocks::swelling_glow("circle_11", p, HalfAlpha(colour), 0.0f, 1.5f * s, 1.5f * s, 0.4,
                              delay + 0.05 * i);
}
