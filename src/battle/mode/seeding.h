// The battle's seed state, derived from script integers 6 to 11, and the
// rule that makes every 64-bit engine of a battle from it.
#pragma once

#include <cstdint>

#include "data/random.h"

namespace plovik::battle {

// The seed state of script integers: w0..w3 = variables 8 to 11, stirred by
// the floor word (6) and serial (7); never all zero (a fresh random state
// replaces that).
Xorshift::xorshift_t<128> seeds_from_variables();
// The same from given values: floor word a, serial b, words w.
Xorshift::xorshift_t<128> derive_seeds(int32_t a, int32_t b, const uint32_t (&w)[4]);

// The xorshift64 example state with its high word replaced by seed word
// (word AND 3) rotated left by (rotation AND 31), then advanced.
Xorshift::xorshift_t<64> seeded_engine(const Xorshift::xorshift_t<128>& seeds, uint32_t word,
                                       uint32_t rotation, uint32_t advance);

}  // namespace plovik::battle
