/*
 * Builds the fatal hit in two parts. SpawnFatalHit makes the flashes, glows, shards and sounds at
 * once, then creates a CFatalHit, which registers itself and emits crossed streaks over the
 * following ticks. The emitter copies its place, colour and sizes, so it needs nothing from the
 * caller afterwards.
 */
#include "effect/catalogue/fatal_hit/fatal_hit.h"

#include <limits>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace fatal_hit_local {

constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.7853982f;
constexpr int32_t kItemPass = 5;

// Accepts null, so a spawner's result can be passed straight in.
void delayed(CBillboard* item, double delay) {
  if (item) item->elapsed = -delay;
}

}  // namespace fatal_hit_local

namespace efEffect {

// The time limit is infinite, so count_limit is what ends the emitter; it is set before Register.
CFatalHit::CFatalHit(const D3DXVECTOR3& p, uint32_t argb, float turn, float thickness, float length)
    : CTickEmitter(16, kInterval, std::numeric_limits<double>::infinity()),
      position(p),
      size(length),
      colour(argb),
      angle(turn),
      scale(thickness) {
  count_limit = kPairs;
  Register(kRegisterFreeSlot);
}

void CFatalHit::Emit(unsigned, double) {
  using namespace fatal_hit_local;
  for (int k = 0; k < 2; ++k) {
    BillboardParams params = ItemParams(position, 0.0f, size / 20.0f * scale, colour);
    // The two streaks stand a right angle apart: with angle = -0.1 they lie at about 0.685 and
    // 2.256 radians.
    params.rotation = static_cast<float>(k) * kHalfPi + kQuarterPi + angle;
    a_billboard(0.2, params, kItemPass)
        .texture("ball_03")
        .size_to(EaseLinear, size, 0.0f)
        .envelope(0.1f, 0.7f)
        .depth(false);
  }
}

}  // namespace efEffect

void SpawnFatalHit(const D3DXVECTOR3& p, uint32_t colour, float s, uint32_t shard_colour) {
  using namespace fatal_hit_local;
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 2; ++i) {
    delayed(SpawnBillboard("ball_03", at, 1.6f * s, 0x78F0F0F0u, 6, 0.4), 0.05 * i);
    delayed(SpawnBillboard("circle_11", at, 1.6f * s, HalfAlpha(colour), kItemPass, 0.4), 0.05 * i);
  }
  // Dividing first keeps the products within a byte. Alpha 0xC8 (200) gives 40, so the glows get
  // 160 and the cross 120; an alpha below 5 gives 0.
  const uint32_t fifth = (colour >> 24) / 5u;
  for (int j = 0; j < 2; ++j)
    a_billboard(0.2, ItemParams(p, 0.0f, 0.0f, WithAlpha(colour, 4u * fifth)), kItemPass)
        .texture("hit1")
        .size_to(EaseSqrt, 1.6f * s)
        .envelope(0.0f, 0.7f)
        .delay(0.05 * j)
        .depth(false);
  SpawnHit2Primitives2(p, shard_colour, 0.1f, 1.2f * s, 1.0f, 0.0);
  // The pointer is not kept because the constructor registers the object. At s = 1 the streaks are
  // 6 long and 0.3 thick.
  new (std::nothrow) efEffect::CFatalHit(p, WithAlpha(colour, 3u * fifth), -0.1f, 1.0f, 6.0f * s);
  PlaySoundEffect("sb021", 100, 0);
  PlaySoundEffect("sb023", 100, 0);
}
