// Colour kinds and variant rows: kinds 1..N find their rows, every other
// value (floats truncated toward zero, NaN, infinities, huge and negative
// numbers) the other row; a variant outside the table finds nothing.
#include "effect/recipes/kind_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "effect/recipes/variant_table.h"

namespace kind_table_test {

// Looks up compile-time tables with kinds and variants in and out of range. A kind table counts
// from 1 and has a separate other value, so a lookup always yields something: kGlow[2] is the
// second of six rows, kGlow[0] the other colour. A variant table counts from 0 and its find gives
// a pointer, null outside the rows.
constexpr kind_table_t<uint32_t, 6> kGlow{{0xC83232, 0x3232C8, 0x145014, 0x969632, 0x28143C, 0xC86432}, 0xC85032};
static_assert(kGlow[2] == 0x3232C8);
static_assert(kGlow[0] == 0xC85032);

TEST(KindTableTest, IntegerKindsOutsideTheRowsTakeTheOtherRow) {
  const struct {
    int64_t kind;
    uint32_t colour;
  } cases[] = {{1, 0xC83232}, {6, 0xC86432}, {0, 0xC85032}, {7, 0xC85032}, {-1, 0xC85032},
               {std::numeric_limits<int64_t>::min(), 0xC85032}, {int64_t{1} << 40, 0xC85032}};
  for (const auto& c : cases) EXPECT_EQ(kGlow[c.kind], c.colour) << c.kind;
  EXPECT_EQ(kGlow[uint64_t{1} << 63], 0xC85032u);
}

TEST(KindTableTest, FloatKindsAreTruncatedTowardZero) {
  const struct {
    double kind;
    uint32_t colour;
  } cases[] = {{1.0, 0xC83232},
               {1.99, 0xC83232},
               {2.5, 0x3232C8},
               {6.99, 0xC86432},
               {7.0, 0xC85032},
               {0.99, 0xC85032},
               {-0.5, 0xC85032},
               {-1.5, 0xC85032},
               {std::numeric_limits<double>::quiet_NaN(), 0xC85032},
               {std::numeric_limits<double>::infinity(), 0xC85032},
               {-std::numeric_limits<double>::infinity(), 0xC85032},
               {1e30, 0xC85032}};
  for (const auto& c : cases) {
    // NaN, infinity and 1e30 have no integer value, and casting them to one is undefined in C++,
    // so the range has to be tested before the conversion.
    EXPECT_EQ(kGlow[c.kind], c.colour) << c.kind;
    EXPECT_EQ(kGlow[static_cast<float>(c.kind)], c.colour) << c.kind;
  }
}

TEST(KindTableTest, RowsMayHoldSeveralValues) {
  struct splash_t {
    uint32_t particle, shine;
  };
  const kind_table_t<splash_t, 2> splash{{{{1, 2}, {3, 4}}}, {5, 6}};
  // 2.9 is cut to kind 2, the row {3, 4}; kind 3 is past the two rows and takes {5, 6}.
  EXPECT_EQ(splash[2.9f].shine, 4u);
  EXPECT_EQ(splash[3].particle, 5u);
}

enum class glow_variant_t { plain, root4, flat };

TEST(VariantTableTest, AVariantOutsideTheTableFindsNothing) {
  constexpr variant_table_t<int, 3> table{{10, 20, 30}};
  static_assert(table[glow_variant_t::flat] == 30);
  EXPECT_EQ(*table.find(0), 10);
  // Counting from 0, variant 2 is the third and last row, so 3 is already outside.
  EXPECT_EQ(*table.find(2u), 30);
  EXPECT_EQ(table.find(3), nullptr);
  EXPECT_EQ(table.find(-1), nullptr);
  EXPECT_EQ(table.find(std::numeric_limits<int64_t>::max()), nullptr);
}

}  // namespace kind_table_test
