// Fire and bubble hits: one-shot bursts of a hot flash, "ball_03" shards,
// expanding hit circles, embers (or bubbles) flung outwards, sometimes a ring
// of upright "hit2" streaks, burn smoke or a ball of explode puffs, and
// sounds; and the grand storm of fire, ice, lightning and rock. Nothing
// stays in the effect table but the child effects they start.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

struct EffectRequest;

// Twenty burn-smoke puffs at q of (0.8 … 1.2) × s, drawn over everything in
// pass 5, living `lifetime` and starting `start_time` − 0.4 s into it.
// Draws per puff: the size, then the puff's own.
void SpawnSmokeBurst(const D3DXVECTOR3& q, float s, double lifetime, double start_time);

// How embers look: their texture and colour.
struct ember_look_t {
  const char* texture;
  uint32_t colour;
};
inline constexpr ember_look_t kEmbers{"ball_02", 0xA0C85032u};
inline constexpr ember_look_t kBubbles{"Bubble_add", 0xA0FFFFFFu};

// Twenty embers (ten, then ten half as large) of a fixed size flung from q
// in random directions (1.68 … 2.52) × s far within 0.49 s, each after a
// start delay of up to 0.07 s. Draws per ember: the size, then (when taken)
// the reach, two angles and the delay.
void SpawnEmberSprayOf(const ember_look_t& look, const D3DXVECTOR3& q, float s);
void SpawnEmberSpray(const D3DXVECTOR3& q, float s);

// The hits, one spawner over a row table.
enum class fire_hit_t : uint8_t { hit, hit_streaks, bubbles, burst, burst_streaks, count };
void SpawnFireHitOf(fire_hit_t hit, const D3DXVECTOR3& p, float s);
// At the request's position and size.
void SpawnFireHitOf(fire_hit_t hit, const EffectRequest& request);
// The factory builder name of a hit; null outside the table.
const char* FireHitBuilder(fire_hit_t hit);

// The hits by their own names.
void SpawnFireHit(const EffectRequest& request);
void SpawnFireHitStreaks(const EffectRequest& request);
void SpawnBubbleBurst(const EffectRequest& request);
void SpawnFireBurst(const D3DXVECTOR3& q, float s);
void SpawnFireBurstStreaks(const D3DXVECTOR3& q, float s);

// The grand storm at p: a fire storm, a small glaciation and, on a diamond
// grid of 5-unit cells around p, lightning on the ring of Manhattan
// distance 2 and crushing rocks at the centre and on the ring of distance
// 3, with eight wind swirls; the grid and most sounds start 0.3 s later.
void SpawnGrandStorm(const D3DXVECTOR3& p);

// What the grand storm puts at a cell of Manhattan distance m from the
// centre.
enum class storm_cell_t : uint8_t { empty, lightning, big_rock, rock };
storm_cell_t GrandStormCell(int m);
