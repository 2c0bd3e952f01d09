// Looking up a range: falling back to smaller users, the entries that vary
// with the number of active valets and with the user's range passives, and
// the cells of a key.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "range_document_fixture.h"

namespace range_test {

using namespace plovik::battle::logic;

TEST_F(RangeTableTest, SizeFallsBackToSmallerUsersOnly) {
  serve(range_document_t()
            .pattern(1, 1, 0, {{0, -1}})
            .pattern(1, 3, 0, {{0, -1}})
            .pattern(2, 2, 0, {{0, -1}})
            .pattern(3, 0, 0, {{0, -1}}));
  struct case_t {
    int32_t id, size, found_size;
  } cases[] = {
      {1, 1, 1}, {1, 2, 1}, {1, 3, 3}, {1, 7, 3}, {2, 1, 0}, {2, 2, 2},  {2, 5, 2},
      {1, 0, 0}, {3, 1, 0}, {3, 0, 0}, {4, 1, 0}, {0, 1, 0}, {1, -1, 0},
  };
  for (const case_t& c : cases) {
    const rangeinf_t* entry = find(c.id, c.size);
    SCOPED_TRACE(testing::Message() << c.id << " at size " << c.size);
    if (c.found_size == 0) {
      EXPECT_FALSE(entry);
      continue;
    }
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, c.id);
    EXPECT_EQ(entry->size, c.found_size);
  }
}

TEST_F(RangeTableTest, ValetEntriesFollowTheActiveValets) {
  serve(range_document_t()
            .pattern(10, 1, kRangeByValets, {{0, -1}})
            .pattern(11, 1, 0, {{0, -2}})
            .pattern(12, 1, 0, {{0, -3}})
            .pattern(12, 2, 0, {{0, -4}})
            .pattern(20, 1, kRangeByValets, {{0, -1}})
            .pattern(30, 1, 0, {{0, -1}}));
  struct case_t {
    std::set<int32_t> valets;
    int32_t id, size, found_id, found_size;
  } cases[] = {
      {{}, 10, 1, 12, 1},            // none counts as three
      {{5}, 10, 1, 10, 1},           // one: as stored
      {{5, 6}, 10, 1, 11, 1},        // two: id + 1
      {{5, 6, 7}, 10, 1, 12, 1},     //
      {{5, 6, 7}, 10, 2, 12, 2},     // the requested size again
      {{5, 6, 7, 8}, 10, 1, 10, 1},  // id + 3 absent: as stored
      {{}, 20, 1, 20, 1},            // id + 2 absent
      {{}, 30, 1, 30, 1},            // without the flag
  };
  for (const case_t& c : cases) {
    plovik::data::active_valets().for_write() = c.valets;
    const rangeinf_t* entry = find(c.id, c.size);
    SCOPED_TRACE(testing::Message() << c.id << " with " << c.valets.size() << " valets");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, c.found_id);
    EXPECT_EQ(entry->size, c.found_size);
  }
}

// Passive rows of 48 bytes whose parameter (the word after the kind) is set.
class passive_rows_t {
 public:
  plovik::data::passive_record_t row(size_t n, int32_t parameter) {
    std::memcpy(bytes_[n].data() + 16, &parameter, sizeof parameter);
    return plovik::data::passive_record_t(bytes_[n].data());
  }

 private:
  std::array<std::array<uint8_t, plovik::data::passive_layout::size>, 3> bytes_{};
};

TEST_F(RangeTableTest, BoostedEntriesClimbTheLadderByThePassivesSum) {
  serve(range_document_t()
            .pattern(40, 1, kRangeBoosted, {{0, -1}})
            .pattern(41, 1, 0, {{0, -2}})
            .pattern(43, 1, 0, {{0, -3}})
            .pattern(43, 3, 0, {{0, -4}})
            .pattern(44, 2, 0, {{0, -5}})
            .pattern(50, 1, kRangeBoosted | kRangeByValets, {{0, -1}})
            .pattern(51, 1, 0, {{0, -2}})
            .pattern(52, 1, kRangeBoosted, {{0, -3}})
            .pattern(60, 1, 0, {{0, -1}})
            .pattern(61, 1, 0, {{0, -2}}));
  passive_rows_t rows;
  const plovik::data::passive_record_t one = rows.row(0, 1), two = rows.row(1, 2),
                                       large = rows.row(2, 1 << 30);
  struct case_t {
    range_key_t key;
    int32_t size, found_id, found_size;
  } cases[] = {
      {{40, {}, 0}, 1, 40, 1},
      {{40, {{one, 1}}, 0}, 1, 41, 1},
      {{40, {{two, 1}}, 0}, 1, 41, 1},  // 42 absent: the next one down
      {{40, {{one, 1}, {two, 1}}, 0}, 1, 43, 1},
      {{40, {{two, 2}}, 0}, 1, 43, 1},  // 44 only for size 2 and up
      {{40, {{two, 2}}, 0}, 2, 44, 2},
      {{40, {{two, 2}}, 0}, 3, 44, 2},    // the largest k first
      {{40, {{large, 3}}, 0}, 3, 61, 1},  // the top id of the table within 40 + t
      {{40, {{one, 0}}, 0}, 1, 40, 1},    // a sum of 0
      {{60, {{one, 1}}, 0}, 1, 60, 1},    // without the flag
      // Two valets replace 50 by 51, which has no flag: the passives are not asked.
      {{50, {{one, 2}}, 0}, 1, 51, 1},
  };
  plovik::data::active_valets().for_write() = {5, 6};
  for (const case_t& c : cases) {
    const rangeinf_t* entry = find_range(c.key, c.size);
    SCOPED_TRACE(testing::Message() << c.key.id << " at size " << c.size << ", found " << c.found_id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, c.found_id);
    EXPECT_EQ(entry->size, c.found_size);
  }
  plovik::data::active_valets().for_write() = {5};
  const rangeinf_t* kept = find_range({50, {{two, 1}}, 0}, 1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->id, 52) << "counted from the key's id";
}

TEST_F(RangeTableTest, KeyCellsAndUnionTakeTheFullPatternForAnOpenKey) {
  serve(range_document_t()
            .pattern(1, 1, 0, {{0, -1, 1, -2, 0, -2}, {1, -1}})
            .pattern(1, 2, 0, {{0, -1, 1, -1, 0, -3, 2, -3}, {2, -1}}));
  EXPECT_EQ(key_cells({1, {}, 0}, 1, 0), points({0, -2, 0, -1}));
  EXPECT_EQ(key_cells({1, {}, 1}, 1, 0), points({0, -2, 1, -2, 0, -1}));
  EXPECT_EQ(key_cells({1, {}, 0}, 0, 0), points({0, -2, 1, -2, 0, -1})) << "size 1 whatever the user";
  EXPECT_TRUE(key_cells({2, {}, 0}, 0, 0).empty());
  EXPECT_TRUE(key_cells({1, {}, 0}, 0, -1).empty());

  EXPECT_EQ(key_union({1, {}, 1}, 2, 1).size(), 4u * 4 + 4) << "the size-2 entry, every facing";
  EXPECT_EQ(key_union({1, {}, 0}, 1, 1).size(), 12u);
  EXPECT_TRUE(key_union({3, {}, 0}, 1, 0).empty());
}

}  // namespace range_test
