// The ground blows of the fire rain, shared with the bombs and the large
// spells: a flame column with sparks or thrown rocks, the rocks themselves,
// the two-pass animated explosion, and the thrown ember both the impacts and
// the crush burst are made of.
#pragma once

#include <cstdint>

#include "effect/recipes/item_builder.h"
#include "platform/d3dx9/d3dx9math.h"

// A "ball_02" ember at `at` of half-size `size`, colour alpha `alpha` over
// 0xC86432, fading out after 70 % of `lifetime`; the caller throws it (fly)
// and sets its depth test.
item_builder_t<CBillboard> AnEmber(const D3DXVECTOR3& at, float size, uint32_t alpha, double lifetime);

// A flame column of width 2 s shooting up to `rise` and narrowing, a ground
// flash, and either (rock flag bit 0 set) two bursts of rocks and an
// explosion or (clear) eight sparks and a second flash. Every item tests
// depth as `depth` says; nothing is made for a lifetime that is not
// finite. Always true.
bool SpawnFireImpact(const D3DXVECTOR3& at, int32_t rock, float s, float rise, uint8_t depth, double lifetime);

// An "explo_16" sheet of sixteen frames played once over `lifetime` in pass 2
// and again, fainter and sooner gone, in pass 5, at `at` with half-size
// `size`; both start at elapsed time `start` (negative: a delay). Nothing
// for a lifetime that is not finite. Always true.
bool SpawnExplosionSprite(double start, const D3DXVECTOR3& at, uint8_t depth, float size, double lifetime);

// Named apart from the larger debris burst of the bomb effects, which is a
// different spawner.
namespace fire_debris {

// `count` pieces of `texture` (at most kMaxDebris) thrown out of `centre` in
// every direction from 0.2 radius to radius, each rising by about `rise` and
// falling back under gravity 2 rise; their half-size is 0.3 to 1.5 `size`,
// their alpha 0.7 to 1.3 times that of `colour`. Always true, also for none.
constexpr int32_t kMaxDebris = 4096;
bool SpawnDebrisBurst(const char* texture, const D3DXVECTOR3& centre, float size, uint32_t colour, int32_t pass,
                      int32_t count, uint8_t depth, double delay, float radius, float rise);

}  // namespace fire_debris
