// A knife hit as data: a row of steps (flashes, shards, streaks, sparks, a
// flash line, nested bursts, sounds) run in order at one point. A colour is
// fixed or the hit's colour C with an alpha derived from C's alpha A.
#pragma once

#include <cstdint>
#include <span>

#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {
class CKnifeSkill;
}

// A fixed ARGB (per = 0), or C's RGB with alpha times × ⌊A / per⌋.
struct knife_paint_t {
  uint32_t argb = 0;
  uint8_t times = 0;
  uint8_t per = 0;
};
constexpr knife_paint_t fixed_colour(uint32_t argb) { return {argb}; }
constexpr knife_paint_t hit_colour(uint8_t times, uint8_t per) { return {0, times, per}; }
constexpr knife_paint_t kHitColour = hit_colour(1, 1);

enum class knife_block_t : uint8_t {
  glows,       // `count` SpawnBillboard of `name`: size, colour, pass, lifetime, `apart` s apart
  flashes,     // two "hit1" swelling to size, 0.05 s apart
  shards,      // SpawnHit2Primitives2: colour, particle size `k`, reach size, stagger `q`
  ball_ring,   // SpawnBall03Ring: colour
  streaks,     // SpawnHit2Primitives3: colour, size, count, width factor `k`, duration `q`
  sparks,      // 32 "ball_02" sparks: colour, their start delay by `spark_delay`
  flash_line,  // a CKnifeSkill: colour, size (or the scene's), rotation by `turn`, stretch `k`
  burst,       // `count` times the row `nested`: colour, flash size, rotation by `turn`
  row,         // the row `nested` in the same scene
  gather,      // a gathering light: colour, pass, streak length size, width `k`
  sound,       // `name` at volume 100
};

// Where a flash line's or a burst's rotation comes from.
enum class knife_turn_t : uint8_t {
  fixed,   // `rotation`
  scene,   // the scene's rotation
  random,  // 2π u, drawn when the step runs
};

// The sparks' start delay: 0.2 (1 − u) from a float or a double draw, or
// exactly the scene's delay.
enum class spark_delay_t : uint8_t { float_draw, double_draw, exact };

// One step. Sizes are multiples of the scene's size s, except a shard's
// particle size and a gathering streak's width.
struct knife_step_t {
  knife_block_t block;
  knife_paint_t colour{};
  const char* name = nullptr;
  float size = 1.0f;
  int32_t count = 1;
  float k = 1.0f;
  float q = 1.0f;
  int32_t pass = 5;
  double lifetime = 0.4;
  double apart = 0.0;
  knife_turn_t turn = knife_turn_t::fixed;
  float rotation = 0.0f;
  bool scene_size = false;  // a flash line of the scene's flash size
  spark_delay_t spark_delay = spark_delay_t::float_draw;
  std::span<const knife_step_t> nested{};
};

// Where a row runs: its point, colour C, size s, the flash size and rotation
// the steps may take, and the delay every step starts after.
struct knife_scene_t {
  D3DXVECTOR3 p;
  uint32_t colour = 0;
  float s = 1.0f;
  float flash_size = 0.0f;
  float rotation = 0.0f;
  double delay = 0.0;
};

// The colour a paint gives for the hit colour `colour`.
constexpr uint32_t KnifePaint(knife_paint_t paint, uint32_t colour) {
  if (paint.per == 0) return paint.argb;
  const uint32_t a = colour >> 24;
  return ((paint.times * (a / paint.per)) & 0xFFu) << 24 | (colour & 0x00FFFFFFu);
}

// Runs the steps in order; returns the last flash line made (null when none).
efEffect::CKnifeSkill* RunKnifeRow(std::span<const knife_step_t> row, const knife_scene_t& scene);

// The steps the rows share.
namespace knife_steps {
constexpr knife_step_t sound(const char* name) { return {.block = knife_block_t::sound, .name = name}; }
constexpr knife_step_t glows(const char* texture, float size, knife_paint_t colour, int32_t count,
                             double apart, int32_t pass = 5, double lifetime = 0.4) {
  return {.block = knife_block_t::glows,
          .colour = colour,
          .name = texture,
          .size = size,
          .count = count,
          .pass = pass,
          .lifetime = lifetime,
          .apart = apart};
}
// The slash's circles: three "circle_11" 0.05 s apart, two "circle_04" 0.08 s apart.
inline constexpr knife_step_t kSlashCircles = glows("circle_11", 2.2f, fixed_colour(0x50644BC8u), 3, 0.05);
inline constexpr knife_step_t kSlashWhites = glows("circle_04", 2.6f, fixed_colour(0x50FFFFFFu), 2, 0.08);
// The slash's opening: its circles and four sounds.
inline constexpr knife_step_t kSlashHead[] = {
    kSlashCircles, kSlashWhites, sound("ef909"), sound("ef933"), sound("ef044"), sound("ef703"),
};
constexpr knife_step_t row(std::span<const knife_step_t> steps) {
  return {.block = knife_block_t::row, .nested = steps};
}
inline constexpr knife_step_t kBurstRing{.block = knife_block_t::ball_ring,
                                         .colour = fixed_colour(0xC8C86432u)};
inline constexpr knife_step_t kBurstCircles =
    glows("circle_30", 1.6f, fixed_colour(0x64C86496u), 3, 0.05, 5, 0.3);
// 24 upright streaks 1.4 s wide, width factor 1, duration 1.2.
constexpr knife_step_t burst_streaks(knife_paint_t colour) {
  return {.block = knife_block_t::streaks, .colour = colour, .size = 1.4f, .count = 24, .k = 1.0f, .q = 1.2f};
}
constexpr knife_step_t sparks(knife_paint_t colour, spark_delay_t delay) {
  return {.block = knife_block_t::sparks, .colour = colour, .spark_delay = delay};
}
}  // namespace knife_steps
