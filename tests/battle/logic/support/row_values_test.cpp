// Count bytes, row parameters, skill-row tests, packed bytes, side bits and
// the item classes of unit records.
#include "battle/logic/support/row_values.h"

#include <gtest/gtest.h>

#include "support/battle_fixture.h"

namespace row_values_test {

using namespace plovik::battle::logic;
using battle_fixture::skill_row_t;
using battle_fixture::skill_store_t;

// Checks small readers of packed table fields against literal cases: a count with its fallback,
// fixed-point and real parameters, flags and range ids of skill rows, bit packing and unit types.
// Rows are built in memory with chosen bytes and read back through the functions under test. The
// tests share no state, so their order does not matter.
TEST(CountOr, StandInAndFloor) {
  struct case_t {
    int8_t count;
    int32_t fallback, expected;
  };
  // Only 127 asks for the fallback, and the outcome is then raised to at least 1: 127 with
  // fallback -4 gives 1, while 126 stays 126.
  const case_t cases[] = {{5, 9, 5}, {127, 9, 9}, {127, 0, 1},  {127, -4, 1},
                          {0, 9, 1}, {-3, 9, 1},  {126, 9, 126}};
  for (const case_t& c : cases) EXPECT_EQ(count_or(c.count, c.fallback), c.expected) << int{c.count};
}

TEST(RowParam, FixedInTenThousandthsThenReals) {
  data_test::record_t record(param_record_layout::size);
  using L = param_record_layout;
  // Parameters 1 to 4 are slots 0 to 3 divided by 10000, so 2500 reads as 0.25. Slot 2 is left
  // unset, and parameter 3 must read 0.
  record.set(L::fixed, int16_t{2500}, 0).set(L::fixed, int16_t{-10000}, 1).set(L::fixed, int16_t{1}, 3);
  record.set(L::real, 1.5f, 0).set(L::real, -2.0f, 3);
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.bytes().data());
  struct case_t {
    int32_t index;
    double expected;
  };
  // 0 and below read parameter 1, 9 and above parameter 8.
  const case_t cases[] = {{-3, 0.25},  {0, 0.25}, {1, 0.25}, {2, -1.0}, {3, 0.0},
                          {4, 0.0001}, {5, 1.5},  {8, -2.0}, {9, -2.0}, {100, -2.0}};
  for (const case_t& c : cases) EXPECT_DOUBLE_EQ(row_param(bytes, c.index), c.expected) << c.index;
}

TEST(SkillRowTests, FlagAndRangeIds) {
  skill_store_t store;
  // Both bytes have every bit set except the one tested, 0x80 at 80 and 0x40 at 76, so no other
  // bit may raise the flag.
  EXPECT_FALSE(skill_flag_test(store.add(skill_row_t(1).flag(80, 0x7F).flag(76, 0xBF))));
  EXPECT_TRUE(skill_flag_test(store.add(skill_row_t(2).flag(80, 0x80))));
  EXPECT_TRUE(skill_flag_test(store.add(skill_row_t(3).flag(76, 0x40))));

  struct case_t {
    int32_t area, expected;
  };
  // F6 and F7 both become F0, while F5 just below them is kept.
  const case_t cases[] = {{0x220000F6, 0x220000F0},
                          {0x220000F7, 0x220000F0},
                          {0x220000F5, 0x220000F5},
                          {0x22000010, 0x22000010},
                          {0, 0}};
  for (const case_t& c : cases) {
    // The reach id at +12 is never the one read.
    const auto row = store.add(skill_row_t(4).reach(0x220000F6).area(c.area));
    EXPECT_EQ(range_id_of(row), c.expected) << std::hex << c.area;
    EXPECT_EQ(has_range_id(row), c.area != 0);
  }
}

TEST(PackedBytes, LowBitsAndSideBits) {
  // Bits 3 to 7 come out as they went in; only the low three change.
  EXPECT_EQ(set_low_bits(0xFF, 0, 0), 0xF9);
  EXPECT_EQ(set_low_bits(0x00, 3, 2), 0x03);
  EXPECT_EQ(set_low_bits(0x08, -1, 1), 0x0F);
  EXPECT_EQ(plovik::battle::unit::side_bits(0x10), 1);
  EXPECT_EQ(plovik::battle::unit::side_bits(0x20), 2);
  EXPECT_EQ(plovik::battle::unit::side_bits(0xFF), 3);
  // 0xCF has all bits but 4 and 5, the two that hold the sides.
  EXPECT_EQ(plovik::battle::unit::side_bits(0xCF), 0);
}

TEST(ItemClasses, ByUnitType) {
  for (int32_t type = 0; type <= 12; ++type) {
    const data_test::record_t row = battle_fixture::race_row(0x01000700 + type, 1, type);
    const plovik::data::unit_record_t record(reinterpret_cast<const uint8_t*>(row.bytes().data()));
    // Types 0 to 5 and 12 belong to neither class.
    EXPECT_EQ(is_equipment_type(record), type >= 7 && type <= 9) << type;
    EXPECT_EQ(is_plain_item_type(record), type == 6 || type == 10 || type == 11) << type;
  }
  EXPECT_FALSE(is_equipment_type(plovik::data::unit_record_t{}));
  EXPECT_FALSE(is_plain_item_type(plovik::data::unit_record_t{}));
}

}  // namespace row_values_test
