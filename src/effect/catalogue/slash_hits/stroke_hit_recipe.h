// The one recipe behind the slash, ice, spark and shock hits and its rows:
// each row fixes the colours, the companion burst and its size and the sound
// lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "effect/recipes/variant_table.h"
#include "platform/d3dx9/d3dx9math.h"

namespace stroke_hit {

enum class companion_t : uint8_t { none, smoke_spiral, ice_shards, lightning_run };

// A sound of a flag's list: played at once, or at the rest's start (0.1 s
// after the base delay).
struct sound_t {
  const char* name = nullptr;
  bool delayed = false;
};
using sound_list_t = std::array<sound_t, 3>;

struct row_t {
  uint32_t streak;      // streaks, flashes and the smoke spiral
  uint32_t ring_inner;  // shock rings' inner edge
  uint32_t ring_outer;  // shock rings' outer edge and the circles
  uint32_t burst;       // the streak primitives
  companion_t companion;
  float companion_size;  // × the hit's size
  sound_list_t always, strong, circles;
};

enum class kind_t : uint8_t { slash_red, slash_blue, ice, spark_yellow, spark_green, shock };

// What a call asks for.
struct stroke_t {
  D3DXVECTOR3 p;
  bool strong = false;
  float a = 0;
  std::optional<float> theta;  // none: no streaks
  float d = 1;
  float e = 0;  // > 0: the companion
  bool circles = false;
  double base_delay = 0;
};

// Builds the hit of row `kind`.
void Spawn(kind_t kind, const stroke_t& stroke);

}  // namespace stroke_hit
