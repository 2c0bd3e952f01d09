// The request a battle action, the battle screen or a figure fills to have
// an effect made by its number: where, how large, facing which way, and the
// number's own parameters. Requests are battle data: the factory bounds
// every value before a builder reads it (effect_bounds.h).
#pragma once

#include <bit>
#include <cstdint>

// A 32-bit parameter that each effect number reads either as a float or as
// an int32 (the number pop-ups read their amount as an integer).
struct effect_word_t {
  uint32_t bits = 0;

  static effect_word_t of_float(float value) { return {std::bit_cast<uint32_t>(value)}; }
  static effect_word_t of_int(int32_t value) { return {static_cast<uint32_t>(value)}; }

  // The float reading, bounded as a plain value (NaN 0, within ±1e5).
  float real() const;
  // The int32 reading, as it is (an amount).
  int32_t integer() const { return static_cast<int32_t>(bits); }
  // The float reading truncated toward zero, bounded as an index.
  int32_t truncated() const;
};

struct EffectRequest {
  int32_t effect_id = 0;
  // The elapsed time the effect starts with (negative: a start delay).
  double start_time = 0.0;
  float position[3] = {0, 0, 0};
  float second_position[3] = {0, 0, 0};
  // facing[0] is the facing value (radians); a few numbers read all three
  // as a direction.
  float facing[3] = {0, 0, 0};
  float size = 1.0f;
  int32_t parameter1 = 0;
  effect_word_t parameter2;
  effect_word_t parameter3;
};

// Parameter 2 as an angle in degrees, plus 360 when negative, then 360
// minus it when the facing value is negative (a mirrored attack); in radians.
float RequestAngle(const EffectRequest& request);
