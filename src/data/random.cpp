/*
 * Implements the random draws over xorshift engines of several widths: seeding, ranged integers,
 * probability tests and a depth-based floor chance. Each draw advances the state its caller passes
 * in, so the order of calls decides the results. The floor chance computes a probability from
 * configuration, then spends it through the 32-bit chance test.
 */
#include "data/random.h"

#include <algorithm>
#include <cmath>

#include "data/battle/btConfig.h"
#include "plib/uniform_word.h"

namespace plovik::Xorshift {

void xorshift_t<64>::seed() {
  const random_seed_t s = make_random_seed();
  low = s.x;
  high = s.y;
}

// One draw spans the full 32 bits, so each attempt is exactly one step.
uint32_t uniform_below(xorshift_t<64>& engine, uint32_t n) { return word_below(engine, n); }

uint32_t full_value(xorshift_t<64>& engine) { return engine.next(); }

namespace {
template <class E>
int32_t between(E& engine, int32_t lo, int32_t hi) {
  // Unsigned arithmetic avoids signed overflow: lo = -2, hi = 3 gives span 6, and offsets 0 to 5
  // map back to -2 to 3. The full int32 range wraps to 0, which uniform_below cannot take.
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  const uint32_t offset = span == 0 ? full_value(engine) : uniform_below(engine, span);
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

// Steps a temporary engine and writes its state back, so the caller's stream advances only when a
// draw is needed.
bool chance_of(double p, uint32_t& state) {
  if (p >= 1.0) return true;
  if (p <= 0.0) return false;
  xorshift_t<32> engine{state};
  const uint32_t drawn = engine.next();
  state = engine.x;
  return p > drawn / 2147483648.0;
}
}  // namespace

int32_t uniform_between(xorshift_t<64>& engine, int32_t lo, int32_t hi) {
  return word_between(engine, lo, hi);
}
int32_t uniform_between(xorshift_t<32>& engine, int32_t lo, int32_t hi) { return between(engine, lo, hi); }
int32_t uniform_between(xorshift_t<128>& engine, int32_t lo, int32_t hi) {
  return word_between(engine, lo, hi);
}

bool chance(double p, xorshift_t<32>& engine) { return chance_of(p, engine.x); }

bool chance(double p, xorshift_t<64>& engine) {
  if (p >= 1.0) return true;
  if (p <= 0.0) return false;
  return p > engine.next_real();
}

bool chance(double p, uint32_t (&states)[2], bool second) { return chance_of(p, states[second ? 1 : 0]); }

}  // namespace plovik::Xorshift

namespace plovik::data {

// With the default configuration, depth 28 gives ratio 27/54 = 0.5 and h = 9, so one earlier
// success yields 1/81.
double floor_chance_probability(int32_t depth, uint32_t successes) {
  const int x0 = battle::config_int(98, 1);
  const double y0 = battle::config_double(100, 12.0);
  const int x1 = battle::config_int(99, 55);
  const double y1 = battle::config_double(101, 6.0);
  double h = y0;
  if (y0 != y1) {
    const double ratio =
        x0 == x1 ? 1.0
                 : static_cast<double>(depth - static_cast<double>(x0)) / (static_cast<double>(x1) - x0);
    h = y0 + (y1 - y0) * ratio;
  }
  // Depths outside the configured span would extrapolate; min and max order the bounds because the
  // curve may fall.
  h = std::clamp(h, std::min(y0, y1), std::max(y0, y1));
  return 1.0 / std::pow(h, static_cast<double>(successes) + 1.0);
}

bool floor_chance(int32_t depth, uint32_t successes, Xorshift::xorshift_t<32>& engine) {
  return Xorshift::chance(floor_chance_probability(depth, successes), engine);
}

}  // namespace plovik::data
