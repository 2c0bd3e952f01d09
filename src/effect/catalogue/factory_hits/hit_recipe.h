// A hit as data: a row of building-block calls with their colours, sizes and
// sounds, run in order at one point. Colours are fixed or taken from the
// hit's palette, the four colours its colour table gives for the kind.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "effect/factory/effect_request.h"
#include "platform/d3dx9/d3dx9math.h"

using hit_palette_t = std::array<uint32_t, 4>;

// A fixed ARGB, or slot `slot` of the palette; `half` halves its alpha.
struct hit_paint_t {
  uint32_t argb = 0;
  int8_t slot = -1;
  bool half = false;
};
constexpr hit_paint_t paint(uint32_t argb) { return {argb}; }
constexpr hit_paint_t from_palette(int8_t slot) { return {0, slot}; }
constexpr hit_paint_t half_alpha(hit_paint_t p) { return {p.argb, p.slot, true}; }

enum class hit_block_t : uint8_t {
  ball03_ring,      // colour, size
  ball03_splash,    // colour, size, shine base colour2, shine end colour3; plays its own sound
  ball03_fountain,  // colour, size
  flat_streaks,     // SpawnHit2Primitives1: count, k, q, colour, size
  shards,           // SpawnHit2Primitives2: colour, length, size (spread), q
  upright_streaks,  // SpawnHit2Primitives3: count, k, q, colour, size
  ball_shards,      // SpawnBall03Primitives: count, q, colour, length, size (spread)
  shine_ball,       // base colour, size, end colour2, lifetime
  circle_flash,     // count, k, colour, size
  sparks,           // streak colour, size, the hit's angle, k, tail, glow colour2
  hit_ball,         // colour, size
  hit_circle,       // colour, size
  twin_glows,    // two SpawnBillboard glows: texture name, size, colour, lifetime, the second `apart` later
  swipe_sparks,  // SpawnSwipeSparks of the hit's request, no delay
  sound,         // name, volume 100, no delay
};

// One call; the sizes are multiples of the hit's size s, except `length`.
struct hit_step_t {
  hit_block_t block;
  hit_paint_t colour{};
  hit_paint_t colour2{};
  hit_paint_t colour3{};
  float size = 1.0f;
  float length = 0.0f;
  int32_t count = 0;
  float k = 1.0f;
  float q = 1.0f;
  double lifetime = 0.0;
  double apart = 0.0;
  bool tail = false;
  const char* name = nullptr;
};

// The calls several hits share: twelve upright "hit2" streaks (1.2 s, time
// factor 0.8), a "ball_03" shard burst (time factor 0.6), a sound.
constexpr hit_step_t upright_ring(hit_paint_t colour, float k) {
  return {
      .block = hit_block_t::upright_streaks, .colour = colour, .size = 1.2f, .count = 12, .k = k, .q = 0.8f};
}
constexpr hit_step_t ball_shard_burst(int n, hit_paint_t colour, float length, float spread) {
  return {.block = hit_block_t::ball_shards,
          .colour = colour,
          .size = spread,
          .length = length,
          .count = n,
          .q = 0.6f};
}
constexpr hit_step_t play(const char* sound) { return {.block = hit_block_t::sound, .name = sound}; }

// Where a hit is made: its point, size, spark angle, palette and (for the
// steps that read it) the request.
struct hit_scene_t {
  D3DXVECTOR3 p;
  float s = 1.0f;
  float angle = 0.0f;
  hit_palette_t palette{};
  const EffectRequest* request = nullptr;
};

// The colour tables a hit reads its palette from, by colour kind:
//   splash  particle, shine, glow (the shine's end)
//   swipe   streak, glow, shard, streak primitive
//   hit     shard, ring, ball, streak primitive (two tables)
enum class hit_table_t : uint8_t { none, splash, swipe, hit, hit2 };
hit_palette_t PaletteForKind(hit_table_t table, int32_t kind);

void RunHitSteps(std::span<const hit_step_t> steps, const hit_scene_t& scene);
