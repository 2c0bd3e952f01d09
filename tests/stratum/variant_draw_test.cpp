// The variant draws of the floor scene, checked against the raw words of the
// same engine: how many steps each mode takes and what it makes of them.
#include "stratum/scene/variant_draw.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using engine_t = plovik::Xorshift::xorshift_t<128>;
using plovik::stratum::variant_draw_t;

constexpr engine_t kSeeds{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
// Words of a 32-bit engine are taken by a draw below n as they come (word mod
// n) unless they lie in the last incomplete block; none of these tests meets
// such a word (asserted).
uint32_t below(engine_t& raw, uint32_t n) {
  const uint32_t word = raw.next();
  EXPECT_LT(word, 0xFFFFFFFFu - 0xFFFFFFFFu % n - 1);
  return word % n;
}

TEST(VariantDrawTest, ModeZeroTakesOneWordPerDrawAsItsRemainder) {
  for (int32_t mode : {0, -3}) {
    variant_draw_t draw(kSeeds, mode);
    engine_t raw = kSeeds;
    for (int i = 0; i < 40; ++i) {
      const auto n = static_cast<uint32_t>(1 + i % 5);
      // A single variant takes no word.
      const int32_t expected = n == 1 ? 0 : static_cast<int32_t>(below(raw, n));
      EXPECT_EQ(draw.draw(i % 15, static_cast<int32_t>(n)), expected) << "draw " << i << " mode " << mode;
    }
  }
}

TEST(VariantDrawTest, ModeTwoTossesACoinForTheFirstVariant) {
  for (int32_t n : {2, 4}) {
    variant_draw_t draw(kSeeds, 2);
    engine_t raw = kSeeds;
    int firsts = 0;
    for (int i = 0; i < 60; ++i) {
      int32_t expected = 0;
      if (raw.next() >= 0x80000000u) expected = n == 2 ? 1 : 1 + static_cast<int32_t>(below(raw, n - 1));
      firsts += expected == 0;
      EXPECT_EQ(draw.draw(5, n), expected) << "draw " << i << " of " << n;
    }
    EXPECT_GT(firsts, 10);
    EXPECT_LT(firsts, 50);
  }
}

TEST(VariantDrawTest, OneVariantIsAInEveryModeAndTakesNoWord) {
  for (int32_t mode : {0, 1, 2}) {
    variant_draw_t draw(kSeeds, mode);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(draw.draw(14, 1), 0) << "mode " << mode;
    // The draws that follow tell how many words were taken.
    variant_draw_t after(kSeeds, mode);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(draw.draw(3, 4), after.draw(3, 4)) << "mode " << mode << " draw " << i;
  }
}

TEST(VariantDrawTest, ModeOneAvoidsTheKindsLastVariantWithAtMostThreeRedraws) {
  variant_draw_t draw(kSeeds, 1);
  engine_t raw = kSeeds;
  int32_t last[2] = {0, 0};
  for (int i = 0; i < 80; ++i) {
    const int kind = i % 2;
    int32_t v = static_cast<int32_t>(below(raw, 2));
    for (int redraw = 0; redraw < 3 && v == last[kind]; ++redraw) v = static_cast<int32_t>(below(raw, 2));
    last[kind] = v;
    EXPECT_EQ(draw.draw(kind, 2), v) << "draw " << i;
  }
}

}  // namespace
