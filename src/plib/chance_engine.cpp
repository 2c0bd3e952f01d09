/*
 * Draws uniform integers from a shared 31-bit engine that is built on the first chance_engine()
 * call. random_between turns its bounds into a span, then uses uniform_below or full_value.
 */
#include "plib/chance_engine.h"

namespace plovik::Xorshift {

namespace {
constexpr uint32_t kBits = 31;
constexpr uint32_t kMask = 0x7FFFFFFF;

xorshift_t<32> make_engine() {
  xorshift_t<32> e;
  e.seed();
  return e;
}
}  // namespace

void xorshift_t<32>::seed() { x = make_random_seed().x; }

xorshift_t<32>& chance_engine() {
  static xorshift_t<32> engine = make_engine();
  return engine;
}

uint32_t uniform_below(xorshift_t<32>& engine, uint32_t n) {
  if (n <= 1) return 0;
  for (;;) {
    uint32_t value = 0, span = 0;
    while (span < n - 1) {
      value = (value << kBits) | (engine.next() & kMask);
      span = (span << kBits) | kMask;
    }
    // Redraws values from the incomplete last group, which would favour small results. For n = 6,
    // span 2147483647 leaves remainder 1, so 2147483646 and 2147483647 are rejected.
    if (value / n < span / n || span % n == n - 1) return value % n;
  }
}

uint32_t full_value(xorshift_t<32>& engine) {
  uint32_t value = 0;
  for (uint32_t bits = 0; bits < 32; bits += kBits) value = (value << kBits) | (engine.next() & kMask);
  return value;
}

int32_t random_between(int32_t lo, int32_t hi) {
  xorshift_t<32>& engine = chance_engine();
  // Unsigned arithmetic wraps to 0 for the full int32 range, which uniform_below cannot express.
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  const uint32_t offset = span == 0 ? full_value(engine) : uniform_below(engine, span);
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

}  // namespace plovik::Xorshift

namespace {
// Seeded before the program starts, as the other program-wide engine is.
[[maybe_unused]] const bool chance_engine_ready = (plovik::Xorshift::chance_engine(), true);
}  // namespace
