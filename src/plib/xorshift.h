// The program's xorshift engines and its seed source.
#pragma once

#include <cstdint>
#include <utility>

namespace plovik::Xorshift {

template <int Bits>
struct xorshift_t;

// Marsaglia's xorshift128 (shifts 11, 19, 8); the output is the new w.
template <>
struct xorshift_t<128> {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;

  uint32_t next() {
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
  }
  uint32_t operator()() { return next(); }
};

// The program-wide engine, seeded once before the program starts; anyone may
// overwrite its words to reseed it (the floor generator does).
xorshift_t<128>& global();
uint32_t next_global();

}  // namespace plovik::Xorshift

// Four words x, y, z, w for an engine.
struct random_seed_t {
  uint32_t x, y, z, w;
};

// Draws a seed from one shared Mersenne Twister under the random-seed lock.
random_seed_t make_random_seed();

// From now on the seeds come from a twister started at `start`, and the
// program-wide engine takes the first of them: a run that must be replayed
// (a test driving the whole game) draws the same floors every time.
void replay_random_seeds(uint32_t start);

// One step of the program-wide engine scaled into [range.first, range.second).
float random_float(std::pair<float, float> range);
