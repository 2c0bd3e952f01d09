// Hit flashes, sparks and splashes: free functions that build a handful of
// short-lived render items, hand them to the managers of their passes (pass
// 5, drawn without depth test) and return; nothing stays in the effect table.
// Every random value comes from the program-wide engine in the order the
// comments give; an item its manager refuses takes none of the draws of its
// set-up (those drawn to build its record are still taken), and the rest of
// the spawn goes on. Counts of 0 or less make nothing.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"

// Three glows at p living `lifetime` after `delay`, turning to `end`: two
// "shine_00" (0.6 s at alpha 0xC8, 1.4 s at alpha 0x64 turned 0.1) and a
// "ball_03" core (0.4 s at alpha 0xF0), all in the colour part of `base`.
// No draws.
void SpawnShineBall(const D3DXVECTOR3& p, uint32_t base, float s, uint32_t end, double lifetime,
                    double delay);

// The three ball bursts: 16 "ball_03" thrown from p and falling back, from
// one table of lifetimes, sizes, speeds and falls. Draws per ball: the
// lifetime, the size, then (when taken) the two angles.
enum class ball_burst_t : uint8_t { ring, splash, fountain };
void SpawnBall03BurstOf(ball_burst_t burst, const D3DXVECTOR3& p, uint32_t colour, float s, double delay);

// The burst, then a shine ball (0xC86432 to 0xC83232, 0.2 s), after `delay`.
void SpawnBall03Ring(const D3DXVECTOR3& p, uint32_t colour, float s, double delay);
// The burst, a shine ball in the given colours, then "sb002" (s ≤ 3) or
// "sb000".
void SpawnBall03Splash(const D3DXVECTOR3& p, uint32_t colour, float s, uint32_t shine_base,
                       uint32_t shine_end);
// Tiny balls (sizes by s clamped to [1.5, 4.5]) that fall harder the larger
// s is, up to 33 from s = 4.
void SpawnBall03Fountain(const D3DXVECTOR3& p, uint32_t colour, float s);

// n "hit2" streaks, k wide, living 0.35 q, rushing inward along a ring in the
// horizontal plane (…1) or the vertical plane (…3). Draws per streak: the
// angle, the length, then (when taken) the speed and the delay.
void SpawnHit2Primitives1(int n, float k, float q, double delay, const D3DXVECTOR3& p, uint32_t colour,
                          float s);
void SpawnHit2Primitives3(int n, float k, float q, double delay, const D3DXVECTOR3& p, uint32_t colour,
                          float s);

// Shards flying inward from random directions: 12 "hit2" (…Primitives2) or
// n "ball_03" (half as long, 1.7 times as wide). Draws per shard: the angle,
// the length, the width, then (when taken) the speed, the two direction
// angles and the delay.
void SpawnHit2Primitives2(const D3DXVECTOR3& p, uint32_t colour, float length_size, float spread_size,
                          float q, double delay);
void SpawnBall03Primitives(int n, float q, double delay, const D3DXVECTOR3& p, uint32_t colour,
                           float length_size, float spread_size);

// Two shine balls (1.5 s k and 2 s k), then n "circle_11" rings and n
// "circle_30" rings in half the alpha of `colour`, 0.05 s apart. No draws.
void SpawnCircleFlash(int n, float k, double delay, const D3DXVECTOR3& p, uint32_t colour, float s);

// A streak at `angle` (radians) stretched by k, three glows in `glow`, and
// with `tail` two "hit2" tails. No draws.
void SpawnHitSparks(const D3DXVECTOR3& p, uint32_t streak, float s, float angle, float k, bool tail,
                    uint32_t glow, double delay);

// Two "ball_02" glows and a "hit1" swelling to 0.4 s, 0.9 s and 1.2 s. No
// draws.
void SpawnHitBall(const D3DXVECTOR3& p, uint32_t colour, float s, double delay);

// Two "circle_11" rings in half the alpha of `colour` swelling to 1.5 s,
// 0.05 s apart. No draws.
void SpawnHitCircle(const D3DXVECTOR3& p, uint32_t colour, float s, double delay);
