// The program-wide 32-bit chance engine of the game data and the draws the
// sound front end takes from it: uniform integers in a range and the shuffle
// of the voice candidates. The steps follow the standard library's uniform
// integer and shuffle methods over a 31-bit draw, so sequences repeat exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "plib/xorshift.h"

namespace plovik::Xorshift {

// One 32-bit state; a step is x ^= x << 13, x ^= x >> 17, x ^= x << 5 and
// outputs x >> 1 (0..0x7FFFFFFF).
template <>
struct xorshift_t<32> {
  uint32_t x = 2463534242u;

  static constexpr uint32_t max() { return 0x7FFFFFFF; }
  uint32_t next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x >> 1;
  }
  uint32_t operator()() { return next(); }
  void discard(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) next();
  }
  // State = the first word of make_random_seed.
  void seed();
};

// The program-wide engine, seeded once before the program starts.
xorshift_t<32>& chance_engine();

// Uniform integer in [0, n) for n >= 1 (no step for n == 1).
uint32_t uniform_below(xorshift_t<32>& engine, uint32_t n);
// A full 32-bit value: two draws, (first << 31) | second.
uint32_t full_value(xorshift_t<32>& engine);
// Uniform integer in [lo, hi] from the program-wide engine.
int32_t random_between(int32_t lo, int32_t hi);

// Permutes in place: for i = 1 .. n-1, swap i with uniform_below(i + 1).
template <class T>
void shuffle(std::vector<T>& items, xorshift_t<32>& engine = chance_engine()) {
  for (size_t i = 1; i < items.size(); ++i) {
    size_t j = uniform_below(engine, static_cast<uint32_t>(i + 1));
    std::swap(items[i], items[j]);
  }
}

}  // namespace plovik::Xorshift
