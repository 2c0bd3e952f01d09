// The generator's random draws, all from the program-wide 128-bit engine, and
// the limits that keep a damaged parameter record or saved map from asking
// for more than a floor can be.
#pragma once

#include <cstdint>
#include <utility>

#include "plib/uniform_word.h"
#include "plib/xorshift.h"

namespace ROGUE {

// Block grids of up to 64 x 64 blocks, blocks of up to 256 cells a side and
// at most 2^20 cells in all; anything larger is a damaged record.
inline constexpr int kMaxBlocksPerSide = 64;
inline constexpr int kMaxBlockCells = 256;
inline constexpr int64_t kMaxCells = int64_t{1} << 20;

namespace draw {

inline plovik::Xorshift::xorshift_t<128>& engine() { return plovik::Xorshift::global(); }

// "draw r": one word mod 2^31.
inline int32_t r() { return static_cast<int32_t>(engine().next() & 0x7FFFFFFFu); }

// U(n), n >= 1: no word for n == 1.
inline int32_t below(int32_t n) {
  return static_cast<int32_t>(plovik::Xorshift::word_below(engine(), static_cast<uint32_t>(n)));
}

// U[lo, hi], lo <= hi.
inline int32_t between(int32_t lo, int32_t hi) { return plovik::Xorshift::word_between(engine(), lo, hi); }

// lo..hi: the ends ordered first; equal ends give that value without a draw.
inline int32_t range(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return a == b ? a : between(a, b);
}

}  // namespace draw
}  // namespace ROGUE
