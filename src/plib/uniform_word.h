// Uniform integers from engines whose step yields a full 32-bit word (the
// 64-bit and 128-bit xorshift engines). Saved streams replay only when each
// draw takes exactly the engine steps stated here, so these never go through
// the standard library's distributions.
#pragma once

#include <cstdint>

namespace plovik::Xorshift {

// Uniform integer in [0, n), n >= 1. No step for n <= 1; otherwise one word x
// per attempt, drawn again while x / n >= (2^32 - 1) / n unless
// (2^32 - 1) mod n == n - 1; the result is x mod n.
template <class Engine>
uint32_t word_below(Engine& engine, uint32_t n) {
  if (n <= 1) return 0;
  constexpr uint32_t span = 0xFFFFFFFF;
  for (;;) {
    const uint32_t value = engine.next();
    if (value / n < span / n || span % n == n - 1) return value % n;
  }
}

// Uniform integer in [lo, hi], lo <= hi: lo + word_below(hi - lo + 1); the
// full 32-bit range (where the count wraps to 0) takes one word as it is.
template <class Engine>
int32_t word_between(Engine& engine, int32_t lo, int32_t hi) {
  const uint32_t count = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  const uint32_t offset = count == 0 ? engine.next() : word_below(engine, count);
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

}  // namespace plovik::Xorshift
