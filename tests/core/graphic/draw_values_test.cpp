/*
 * Checks three value helpers against fixed results: colour packing, translation matrices that
 * share one identity object, and a linear map between two ranges.
 */
#include "core/graphic/draw_values.h"

#include <gtest/gtest.h>

#include "core/graphic/defaults.h"

namespace draw_values_test {

using namespace plovik::graphic;

// In the second case 300, 256 and 1000 each become 255; unclamped, they would not fit an 8-bit
// channel.
TEST(DrawValues, PackArgbClampsEachChannel) {
  EXPECT_EQ(pack_argb(255, 1, 2, 3), 0xFF010203u);
  EXPECT_EQ(pack_argb(300, 256, 0, 1000), 0xFFFF00FFu);
  EXPECT_EQ(pack_argb(0, 0, 0, 0), 0u);
}

TEST(DrawValues, TranslationMatrixSharesTheIdentityAtTheOrigin) {
  // Compares the pointers, not the matrix contents.
  EXPECT_EQ(translation_matrix(0, 0), identity_matrix());
  auto moved = translation_matrix(12.5f, -3);
  ASSERT_NE(moved, identity_matrix());
  EXPECT_EQ(moved->_41, 12.5f);
  EXPECT_EQ(moved->_42, -3.0f);
  EXPECT_EQ(moved->_43, 0.0f);
  EXPECT_EQ(moved->_11, 1.0f);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(moved.get()) % 16, 0u);
}

TEST(DrawValues, LinearMapBetweenRanges) {
  struct case_t {
    double value, a, b, c, d, out;
  };
  // 15 in 0..10 gives 1.5, so nothing is clamped; the empty source range 4..4 gives the target's
  // end, 20; in the reversed 10..0, 2 lies 0.8 of the way along, hence 80.
  const case_t cases[] = {
      {5, 0, 10, 100, 200, 150}, {0, 0, 10, 100, 200, 100}, {15, 0, 10, 0, 1, 1.5},
      {3, 4, 4, 10, 20, 20},     {7, 0, 10, 5, 5, 5},       {2, 10, 0, 0, 100, 80},
  };
  for (const case_t& c : cases) EXPECT_DOUBLE_EQ(linear_map(c.value, c.a, c.b, c.c, c.d), c.out) << c.value;
}

}  // namespace
