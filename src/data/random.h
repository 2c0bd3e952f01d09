// The random draws of the game data. Saved random streams are restored by
// seeding an engine and skipping the steps already taken, so every draw below
// takes exactly the engine steps its comment states; none of them uses the
// standard library's distributions, which step engines differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "plib/chance_engine.h"
#include "plib/xorshift.h"

namespace plovik::Xorshift {

// One 64-bit state held as two words, low first. A step is s ^= s << 13,
// s ^= s >> 7, s ^= s << 17 and outputs the new low word.
template <>
struct xorshift_t<64> {
  uint32_t low = 1;
  uint32_t high = 0;

  static constexpr uint32_t max() { return 0xFFFFFFFF; }
  uint64_t state() const { return static_cast<uint64_t>(high) << 32 | low; }
  void set_state(uint64_t s) {
    low = static_cast<uint32_t>(s);
    high = static_cast<uint32_t>(s >> 32);
  }
  uint32_t next() {
    uint64_t s = state();
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    set_state(s);
    return low;
  }
  uint32_t operator()() { return next(); }
  // Takes `count` steps (the count given as its low and high words).
  void discard(uint32_t count_low, uint32_t count_high) {
    for (uint64_t i = 0, n = static_cast<uint64_t>(count_high) << 32 | count_low; i < n; ++i) next();
  }
  void discard(uint64_t count) { discard(static_cast<uint32_t>(count), static_cast<uint32_t>(count >> 32)); }
  // One step scaled into [0, 1): output / 2^32.
  double next_real() { return next() / 4294967296.0; }
  // The two seed words of make_random_seed.
  void seed();
  // The state a new object takes from this one: a copy, then this engine moves on one step.
  xorshift_t hand_over() {
    xorshift_t copy = *this;
    discard(1);
    return copy;
  }
};

// Uniform integer in [0, n), n >= 1: one step per attempt (no step for n == 1).
uint32_t uniform_below(xorshift_t<64>& engine, uint32_t n);
// A full 32-bit value: one step.
uint32_t full_value(xorshift_t<64>& engine);
// Uniform integer in [lo, hi] (the full range when hi - lo + 1 wraps to 0).
int32_t uniform_between(xorshift_t<64>& engine, int32_t lo, int32_t hi);
int32_t uniform_between(xorshift_t<32>& engine, int32_t lo, int32_t hi);
int32_t uniform_between(xorshift_t<128>& engine, int32_t lo, int32_t hi);

// A uniform integer between a and b in either order, drawn from the given
// engine as uniform_between draws it; a itself, without a step, when a == b.
template <int Bits>
int32_t random_between(xorshift_t<Bits>& engine, int32_t a, int32_t b) {
  if (a == b) return a;
  return a < b ? uniform_between(engine, a, b) : uniform_between(engine, b, a);
}

// p >= 1: true, p <= 0: false, both without a step; otherwise one step and
// true when p exceeds the step's real in [0, 1).
bool chance(double p, xorshift_t<32>& engine = chance_engine());
bool chance(double p, xorshift_t<64>& engine);
// The chance test on the first of two 32-bit engine states, or the second
// when `second` is set.
bool chance(double p, uint32_t (&states)[2], bool second);

// Permutes pointers in place (the 32-bit draw for each position from the second on).
template <class T>
void shuffle(T** first, size_t count, xorshift_t<32>& engine) {
  for (size_t i = 1; i < count; ++i)
    std::swap(first[i], first[uniform_below(engine, static_cast<uint32_t>(i + 1))]);
}

// The standard shuffle: for i from 1 on, j uniform in [0, i] (32-bit draws),
// elements i and j swapped.
template <class T>
void shuffle(std::span<T> values, xorshift_t<64>& engine) {
  for (size_t i = 1; i < values.size(); ++i)
    std::swap(values[i], values[uniform_below(engine, static_cast<uint32_t>(i + 1))]);
}
template <class T>
void shuffle(std::vector<T>& values, xorshift_t<64>& engine) {
  shuffle(std::span<T>(values), engine);
}

}  // namespace plovik::Xorshift

namespace plovik::data {

// A chance with diminishing returns for special placements on a floor: at
// depth d, with `successes` earlier successes on this dungeon, p = 1 / h^(n+1)
// where h runs linearly from configuration 100 at depth 98 to 101 at depth 99
// (clamped between them); tested with the dungeon's 32-bit engine.
bool floor_chance(int32_t depth, uint32_t successes, Xorshift::xorshift_t<32>& engine);
// The probability floor_chance tests.
double floor_chance_probability(int32_t depth, uint32_t successes);

}  // namespace plovik::data
