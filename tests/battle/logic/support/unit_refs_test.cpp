// Sorted lookups, kept values, the count left and locking weak unit references.
#include "battle/logic/support/unit_refs.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "battle/logic/support/sorted_lookup.h"
#include "support/battle_fixture.h"

namespace unit_refs_test {

using namespace plovik::battle::logic;

// Pins down the helpers that look up sorted keys and kept values, count what is left below the
// largest int32, lock weak unit references and build set records. Most cases sit on an edge: a
// duplicate key, an empty list, a missing id or an expired owner. Only the locking test needs the
// battle fixture, because it has to control who owns the unit.
TEST(SortedLookup, ContainsAndUpperPosition) {
  const std::vector<int32_t> keys = {-5, 2, 2, 9};
  struct case_t {
    int32_t key;
    bool contained;
    size_t upper;
  };
  // The upper position is the index of the first key greater than the one asked for. Key 2
  // therefore gives 3, past both duplicates, and 10 gives the list's size, 4.
  const case_t cases[] = {{-6, false, 0}, {-5, true, 1}, {0, false, 1},
                          {2, true, 3},   {9, true, 4},  {10, false, 4}};
  for (const case_t& c : cases) {
    EXPECT_EQ(plovik::battle::sorted_contains(c.key, keys), c.contained) << c.key;
    EXPECT_EQ(plovik::battle::upper_position(c.key, keys), c.upper) << c.key;
  }
  EXPECT_FALSE(plovik::battle::sorted_contains(0, {}));
}

TEST(KeptValue, FlagsBeforeTheMap) {
  const std::map<plovik::battle::unit::unit_id_t, int32_t> kept = {{7, 42}};
  EXPECT_EQ(kept_value(kept, 0x1, 7), -1);
  // Bit 0 wins over bit 1: the result is -1 although the map holds 42 for id 7.
  EXPECT_EQ(kept_value(kept, 0x3, 7), -1);
  EXPECT_EQ(kept_value(kept, 0, 7), INT32_MIN);  // flags 0: the map is not asked
  EXPECT_EQ(kept_value(kept, 0x2, 7), 42);
  EXPECT_EQ(kept_value(kept, 0x2, 8), INT32_MIN);
}

TEST(RemainingCount, BelowTheLargestValue) {
  EXPECT_EQ(remaining_count(0), INT32_MAX);
  EXPECT_EQ(remaining_count(INT32_MAX), 0);
  EXPECT_EQ(remaining_count(100), INT32_MAX - 100);
  // A plain subtraction would overflow for -1, so a negative count must give 0.
  EXPECT_EQ(remaining_count(-1), 0);
}

class LockUnitTest : public battle_fixture::BattleTest {};

struct holder_t {
  std::weak_ptr<plovik::battle::unit::unit_t> unit;
};

TEST_F(LockUnitTest, DirectAndThroughAHolder) {
  std::shared_ptr<plovik::battle::unit::unit_t> unit = put_unit(battle_fixture::unit_recipe_t());
  auto holder = std::make_shared<holder_t>(holder_t{unit});
  const std::weak_ptr<holder_t> weak_holder = holder;
  EXPECT_EQ(lock_unit(holder->unit), unit);
  EXPECT_EQ(lock_unit(weak_holder), unit);
  // The mode's map and the local pointer both own the unit, and both must let go before the weak
  // reference expires.
  mode_->units.clear();
  unit.reset();
  EXPECT_EQ(lock_unit(holder->unit), nullptr);
  // The holder is still alive here, so this null comes from the unit's own reference; after the
  // reset below it comes from the holder's.
  EXPECT_EQ(lock_unit(weak_holder), nullptr);
  holder.reset();
  EXPECT_EQ(lock_unit(weak_holder), nullptr);
}

TEST(SetRecord, Constructors) {
  const set_record plain(5);
  EXPECT_EQ(plain.value, 5);
  EXPECT_TRUE(plain.units.empty());
  EXPECT_EQ(plain.last, 0);
  std::set<plovik::battle::unit::unit_id_t> units = {3, 1};
  const set_record full(6, std::move(units), 9);
  EXPECT_EQ(full.units, (std::set<plovik::battle::unit::unit_id_t>{1, 3}));
  EXPECT_EQ(full.last, 9);
  struct first_word_t {
    int32_t value;
    int32_t other;
  };
  // Another struct can serve as the source: 8 is taken from its value, 99 is ignored and last
  // starts at 0.
  const set_record copied(first_word_t{8, 99});
  EXPECT_EQ(copied.value, 8);
  EXPECT_EQ(copied.last, 0);
}

}  // namespace unit_refs_test
