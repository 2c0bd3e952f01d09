// The field table: names upper-cased on load, the rows that no path matches,
// NaN values taken from the default row, names read only within their 16
// bytes, the order of equal names, a damaged file and the release.
#include "stratum/source/field_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/data_fixture.h"

namespace stratum_test {
namespace {

using data_test::record_t;
using plovik::data::field_layout;
using plovik::data::field_record_t;
using plovik::stratum::field_row_t;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A value whose first byte reads as 'q' and second as the end of a text: a
// name read past its 16 bytes would end in "q" (or "Q", had it been
// upper-cased there).
const double kAfterName = std::bit_cast<double>(uint64_t{0x4010000000000071});

record_t row(std::string_view name, double value, int32_t id = 0x2D000001, uint32_t flags = 0) {
  record_t r(field_layout{}, id);
  r.set(field_layout::name, name);
  r.set(field_layout::value, value);
  r.set(field_layout::flags, flags);
  return r;
}

// A row whose name fills all 16 bytes, with no terminator before the value.
record_t full_name_row(std::string_view name16, double value) {
  record_t r(field_layout{}, 0x2D000002);
  for (size_t i = 0; i < 16; ++i)
    r.set(plovik::layout::field_t<uint8_t>{"name_byte", i}, static_cast<uint8_t>(name16[i]));
  r.set(field_layout::value, value);
  return r;
}

double value_of(const field_row_t& r) { return field_record_t(r.data()).value(); }
int32_t id_of(const field_row_t& r) { return field_record_t(r.data()).id(); }

class FieldTableTest : public data_test::DataTest {
 protected:
  void rows(const std::vector<record_t>& records) {
    file("btField", data_test::fld1(records, field_layout::size));
    mount();
  }
};

TEST_F(FieldTableTest, PathsFindTheirRowsInUpperCase) {
  // File order unsorted and partly lower case; the table orders it itself.
  rows({row("cave\\lower", 2.0, 0x2D000010, 4), row("CAVE\\CAVE", kNaN, 0x2D000011, 1),
        row("CAVE\\HIDDEN", 9.0, plovik::stratum::kUnmatchedFieldId), row("", 1.5, 0x2D000001, 8),
        full_name_row("abcdefghijklmnop", kAfterName), row("\x83\x61x", 5.0, 0x2D000012),
        row(":", 6.0, 0x2D000013)});
  struct case_t {
    const char* path;
    int32_t id;
    double value;
  };
  const case_t cases[] = {
      {"cave\\cave", 0x2D000011, 1.5},               // NaN value: the default row's
      {"Cave\\Lower", 0x2D000010, 2.0},              // upper-cased on both sides
      {"cave\\hidden", 0x2D000001, 1.5},             // the unmatched row: the default
      {"abcdefghijklmnop", 0x2D000002, kAfterName},  // a name filling its 16 bytes
      {"ABCDEFGHIJKLMNOPQ", 0x2D000001, 1.5},        // never read past them
      {"ABCDEFGHIJKLMNOPq", 0x2D000001, 1.5},
      {"\x83\x61X", 0x2D000012, 5.0},  // the trail byte 'a' stays
      {"\x83\x41X", 0x2D000001, 1.5},
      {":", 0x2D000013, 6.0},  // a row really named ":" still matches
      {"", 0x2D000001, 1.5},
      {"cave", 0x2D000001, 1.5},
  };
  for (const case_t& c : cases) {
    const field_row_t r = plovik::stratum::field_record(c.path);
    EXPECT_EQ(id_of(r), c.id) << c.path;
    EXPECT_EQ(value_of(r), c.value) << c.path;
  }
  // The raw row keeps its NaN; the unmatched row is not found at all.
  const uint8_t* raw = plovik::stratum::find_field_row("CAVE\\cave");
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(std::isnan(field_record_t(raw).value()));
  EXPECT_EQ(field_record_t(raw).flags(), 1u);
  EXPECT_EQ(plovik::stratum::find_field_row("CAVE\\HIDDEN"), nullptr);
  EXPECT_EQ(field_record_t(plovik::stratum::default_field_record().data()).flags(), 8u);
}

TEST_F(FieldTableTest, EqualNamesKeepFileOrderAndAnUnmatchedRowNeverHidesAnother) {
  rows({row("dup", 3.0, 0x2D000003), row("DUP", 4.0, 0x2D000004),
        row("x", 0.0, plovik::stratum::kUnmatchedFieldId), row(":", 6.0, 0x2D000006)});
  EXPECT_EQ(value_of(plovik::stratum::field_record("Dup")), 3.0);
  // The renamed row sorts beside the real ":" row; the lookup passes over it.
  EXPECT_EQ(value_of(plovik::stratum::field_record(":")), 6.0);
}

TEST_F(FieldTableTest, WithoutADefaultRowEverythingElseIsZero) {
  rows({row("CAVE\\CAVE", kNaN, 0x2D000011, 1), row("unmatched", 3.0, plovik::stratum::kUnmatchedFieldId)});
  const field_row_t zero{};
  EXPECT_EQ(plovik::stratum::default_field_record(), zero);
  EXPECT_EQ(plovik::stratum::field_record("nowhere"), zero);
  const field_row_t found = plovik::stratum::field_record("cave\\cave");
  EXPECT_EQ(id_of(found), 0x2D000011);
  EXPECT_EQ(value_of(found), 0.0);  // NaN replaced by the zero record's value
  // No file at all: no rows, no error.
  remove_file("btField");
  mount();
  plovik::stratum::release_floor_tables();
  EXPECT_EQ(plovik::stratum::field_record("cave\\cave"), zero);
  EXPECT_EQ(count_lines("error"), 0u);
}

TEST_F(FieldTableTest, ADamagedFileGivesAnErrorAndNoRows) {
  // A default row, then one stray byte: the whole table is refused.
  file("btField", data_test::fld0(data_test::join({row("", 1.5)}) + std::string(1, 'x')));
  mount();
  EXPECT_EQ(plovik::stratum::default_field_record(), field_row_t{});
  EXPECT_EQ(count_lines("btField is damaged"), 1u);
  // The refusal holds until the table is released; it is not logged again.
  EXPECT_EQ(plovik::stratum::field_record(""), field_row_t{});
  EXPECT_EQ(count_lines("btField is damaged"), 1u);
}

TEST_F(FieldTableTest, ReleaseAndTheTableResetForgetTheDefaultRow) {
  rows({row("", 1.5, 0x2D000001)});
  EXPECT_EQ(id_of(plovik::stratum::default_field_record()), 0x2D000001);
  rows({row("", 2.5, 0x2D000002)});
  // Still the rows loaded first, until a release.
  EXPECT_EQ(id_of(plovik::stratum::default_field_record()), 0x2D000001);
  plovik::stratum::release_floor_tables();
  EXPECT_EQ(id_of(plovik::stratum::default_field_record()), 0x2D000002);
  rows({row("", 3.5, 0x2D000003)});
  plovik::data::reset_all_tables();
  EXPECT_EQ(value_of(plovik::stratum::field_record("any")), 3.5);
}

}  // namespace
}  // namespace stratum_test
