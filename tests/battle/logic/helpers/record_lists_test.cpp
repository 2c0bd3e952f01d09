// The small list operations: records kept by value or list, the greatest
// key, the smallest distance, the longest list and the backward lookup.
#include "battle/logic/helpers/record_lists.h"

#include <gtest/gtest.h>

#include <deque>
#include <tuple>
#include <vector>

namespace record_lists_test {
namespace {

namespace logic = plovik::battle::logic;

// Feeds small hand-made lists to the record helpers, which are templates working on whatever
// record type a test supplies, and compares the ids kept or the position found. The values sit on
// the edges of each rule, such as zero, a value equal to the limit, ties and an empty list.
struct record_t {
  int32_t id;
  int32_t value;
  std::vector<int32_t> list;
};
std::vector<int32_t> ids(const std::vector<record_t>& records) {
  std::vector<int32_t> out;
  for (const record_t& r : records) out.push_back(r.id);
  return out;
}

TEST(RecordLists, KeepByValueAndList) {
  const std::vector<record_t> records = {
      {1, 0, {}}, {2, 3, {7}}, {3, -1, {7, 8}}, {4, 5, {}}, {5, 2, {1, 2, 3}}};
  // The limits differ: zero is not positive, so id 1 goes; a list of exactly the minimum length
  // stays, so id 3 passes with 2; a value equal to the bound is not below it, so id 2 goes with 3.
  EXPECT_EQ(ids(logic::keep_positive(records)), (std::vector<int32_t>{2, 4, 5}));
  EXPECT_EQ(ids(logic::keep_listed(records)), (std::vector<int32_t>{2, 3, 5}));
  EXPECT_EQ(ids(logic::keep_listed(records, 2)), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(ids(logic::keep_below(records, 3)), (std::vector<int32_t>{1, 3, 5}));
}

TEST(RecordLists, MaximaAndMinima) {
  struct keyed_t {
    int32_t first, second, third;
    std::vector<int32_t> list;
  };
  const std::vector<keyed_t> records = {{9, 1, 2, {1}}, {1, 5, 2, {1, 2}}, {3, 5, 2, {3, 4}}, {0, 0, 1, {}}};
  // (third, second, first): third ties at 2, second ties at 5, first decides.
  const auto greatest =
      logic::greatest_by(records, [](const keyed_t& r) { return std::tuple(r.third, r.second, r.first); });
  EXPECT_EQ(greatest - records.begin(), 2);
  EXPECT_EQ(logic::longest_list(records) - records.begin(), 1) << "the first of the longest";
  // The sums are 10, 6, 8 and 0, so the last record wins.
  EXPECT_EQ(
      logic::smallest_by(records, [](const keyed_t& r) { return r.first + r.second; }) - records.begin(), 3);
  const std::vector<keyed_t> none;
  // An empty input gives end(), so a caller must compare before dereferencing.
  EXPECT_EQ(logic::longest_list(none), none.end());
}

TEST(RecordLists, SmallFinders) {
  const std::deque<int32_t> queue = {4, 8, 15};
  EXPECT_TRUE(logic::queue_holds(queue, 8));
  EXPECT_FALSE(logic::queue_holds(queue, 16));

  struct entry_t {
    uint32_t unit;
    int32_t value;
  };
  const std::vector<entry_t> list = {{7, 1}, {8, 2}, {7, 3}};
  ASSERT_NE(logic::last_entry_of(list, 7u), nullptr);
  // Unit 7 has two entries, and the later one, with value 3, is returned.
  EXPECT_EQ(logic::last_entry_of(list, 7u)->value, 3);
  EXPECT_EQ(logic::last_entry_of(list, 9u), nullptr);
}

}  // namespace
}  // namespace record_lists_test
