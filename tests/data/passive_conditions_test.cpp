/*
 * Tests condition sets, in which each entry is filed under its passive kind and carries the turns
 * it has left. SetUp adds rows and condition records that make the conditions differ in how they
 * run down, get removed or move, and mounts them before a test adds entries. Removal and transfer
 * calls change the set in place and report the ids it held beforehand, or no ids when nothing
 * changed.
 */
#include <gtest/gtest.h>

#include "data/passive_set.h"
#include "party_fixture.h"

namespace passive_conditions_test {

using namespace party_test;
using namespace plovik::data;
using game_test::condition_row;
using game_test::kPoison;  // transferable, kind 40
using game_test::kSleep;   // does not run down, kind 41
using ids = std::vector<int32_t>;

constexpr int32_t kBurn = 0x24100003;    // transferable but kept, cleansable row, kind 42
constexpr int32_t kStun = 0x24000004;    // never halved, kind 43
constexpr int32_t kLoose = 0x24100009;   // a row without a btCondition record, kind 44
constexpr int32_t kLonger = 0x24000040;  // kind-56 rows

class ConditionTest : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    conditions.push_back(condition_row(kBurn, 0x40 | 0x04));
    conditions.push_back(condition_row(kStun, 0));
    passives.push_back(passive_row(kBurn, 1, 42, 0, 0x01));
    passives.push_back(passive_row(kStun, 1, 43, 0));
    passives.push_back(passive_row(kLoose, 1, 44, 0));
    // The first amount is added to the step of the targeted condition once per count, so two
    // counts of 0.5 raise the poison's step from 1 to 2.
    passives.push_back(amount_row(kLonger, 1, 56, kPoison, 0.5f, 0.0f));
    passives.push_back(amount_row(kLonger, 2, 56, kStun, 1.0f, 0.0f));
    mount_party();
  }
  // The kind-56 counts of a unit holding the rows of kLonger `count` times.
  static passive_counts_t longer(uint32_t count) {
    passive_set_ptr set = new_passive_set();
    // A count of 0 adds no rows at all, which gives the plain step of 1.
    if (count) add_passives(*set, kLonger, count);
    return count_by_key(plovik::info::passive{56}, *set);
  }
};

TEST_F(ConditionTest, EntriesFindTheirRowsAndKeys) {
  condition_set_t set;
  auto it = add_condition(set, kPoison, 1, 3.0);
  EXPECT_EQ(it->first, 40);
  EXPECT_EQ(it->second.passive.id(), kPoison);
  EXPECT_TRUE(it->second.condition);
  // The row is found by id and value together. Without one the entry is still stored, but under
  // kind 0 with an empty passive.
  it = add_condition(set, kPoison, 7, 3.0);
  EXPECT_EQ(it->first, 0) << "no row of that value";
  EXPECT_FALSE(it->second.passive);
  it = add_condition(set, kLoose, 1, 3.0);
  EXPECT_EQ(it->first, 44);
  EXPECT_FALSE(it->second.condition);
  add_condition(set, kBurn, 1, 1.0);
  EXPECT_EQ(condition_ids(set), (ids{kPoison, kBurn, kLoose})) << "sorted, distinct";
}

TEST_F(ConditionTest, AdvancingRunsConditionsDown) {
  struct case_t {
    const char* what;
    int32_t condition;
    int32_t value;
    double turns;
    uint32_t longer;
    bool halving;
    bool removed;
    double left;
  };
  // The step is 1 plus count times amount, halved when halving is on, and an entry goes once its
  // turns fall below -0.1. Poison with 2 turns and two counts: 2 - (1 + 2 * 0.5) = 0, so it stays;
  // with halving the step is 1 and 1 turn is left. Stun ignores halving: 2.5 - (1 + 1) = 0.5.
  const case_t cases[] = {
      {"-0.1 is not below -0.1", kPoison, 1, 0.9, 0, false, false, -0.1},
      {"below -0.1", kPoison, 1, 0.8, 0, false, true, 0},
      {"never runs down", kSleep, 1, 0.0, 0, true, false, 0.0},
      {"lengthened steps", kPoison, 1, 2.0, 2, false, false, 0.0},
      {"lengthened steps, gone", kPoison, 1, 1.5, 2, false, true, 0},
      {"halved", kPoison, 1, 2.0, 2, true, false, 1.0},
      {"halved plain step", kPoison, 1, 0.5, 0, true, false, 0.0},
      {"the one condition never halved", kStun, 1, 2.5, 1, true, false, 0.5},
      {"no condition record: step 1", kLoose, 1, 1.5, 2, true, false, 0.5},
      {"no row: always removed", kPoison, 7, 50.0, 0, false, true, 0},
  };
  for (const case_t& c : cases) {
    condition_set_t set;
    add_condition(set, c.condition, c.value, c.turns);
    const condition_removal_t r = advance_conditions(set, longer(c.longer), c.halving);
    EXPECT_EQ(r.removed, c.removed) << c.what;
    EXPECT_EQ(set.empty(), c.removed) << c.what;
    EXPECT_EQ(r.ids, c.removed ? ids{c.condition} : ids{}) << c.what;
    if (!set.empty()) {
      EXPECT_NEAR(set.begin()->second.turns, c.left, 1e-12) << c.what;
    }
  }
}

TEST_F(ConditionTest, RemovalsReportTheIdsFromBeforeTheFirstRemoval) {
  // Two poison entries with different turns share one kind, so a test can see whether a call
  // handles both of them or just one.
  auto make = [] {
    condition_set_t set;
    add_condition(set, kPoison, 1, 0.5);
    add_condition(set, kPoison, 1, 3.0);
    add_condition(set, kBurn, 1, 3.0);
    add_condition(set, kSleep, 1, 3.0);
    return set;
  };
  const ids all = {kPoison, kSleep, kBurn};  // sorted

  condition_set_t set = make();
  // Takes one turn from each entry of that id: 0.5 drops to -0.5 and is removed, 3.0 becomes 2.0.
  // The other conditions keep their entries.
  condition_removal_t r = remove_condition_turn(set, kPoison);
  EXPECT_TRUE(r.removed);
  EXPECT_EQ(r.ids, all);
  EXPECT_EQ(set.size(), 3u) << "the 0.5 poison went, the 3.0 one lost a turn";
  EXPECT_DOUBLE_EQ(set.find(plovik::info::passive{40})->second.turns, 2.0);
  r = remove_condition_turn(set, kStun);
  EXPECT_FALSE(r.removed);
  EXPECT_TRUE(r.ids.empty());

  set = make();
  r = remove_condition(set, kPoison);
  EXPECT_EQ(r.ids, all);
  EXPECT_EQ(condition_ids(set), (ids{kSleep, kBurn}));

  set = make();
  // The burn alone goes, though the reported ids still name the whole earlier set.
  r = remove_cleansable_conditions(set);
  EXPECT_EQ(r.ids, all);
  EXPECT_EQ(condition_ids(set), (ids{kPoison, kSleep}));

  set = make();
  // This fifth entry sits under kind 0. Removing kStun, which the set does not hold, still sweeps
  // it out and therefore reports a removal, leaving the four entries of make().
  add_condition(set, kSleep, 5, 9.0);  // no row: any removal takes it
  r = remove_condition(set, kStun);
  EXPECT_TRUE(r.removed);
  EXPECT_EQ(set.size(), 4u);

  r = clear_conditions(set);
  EXPECT_TRUE(r.removed);
  EXPECT_EQ(r.ids, all);
  EXPECT_TRUE(set.empty());
  r = clear_conditions(set);
  EXPECT_FALSE(r.removed);
  EXPECT_TRUE(r.ids.empty());
}

TEST_F(ConditionTest, TransfersMoveTransferableConditions) {
  struct case_t {
    bool exclude_kept;
    ids left, moved;
  };
  for (const case_t& c :
       {case_t{false, {kSleep}, {kPoison, kBurn, kStun}}, case_t{true, {kSleep, kBurn}, {kPoison, kStun}}}) {
    condition_set_t set, other;
    add_condition(set, kPoison, 1, 2.0);
    add_condition(set, kBurn, 1, 2.0);
    add_condition(set, kSleep, 1, 2.0);
    // The receiving set starts with an entry of its own, so the test can check that other_ids
    // lists what it held before the move and that the entry survives.
    add_condition(other, kStun, 1, 1.0);
    EXPECT_TRUE(has_transferable_condition(set, c.exclude_kept));
    const condition_transfer_t r = transfer_conditions(set, other, c.exclude_kept);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(r.ids, (ids{kPoison, kSleep, kBurn}));
    EXPECT_EQ(r.other_ids, (ids{kStun}));
    EXPECT_EQ(condition_ids(set), c.left) << c.exclude_kept;
    ids moved = c.moved;
    // condition_ids answers in ascending order, while the case lists the moved ids in reading
    // order.
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(condition_ids(other), moved) << c.exclude_kept;
    EXPECT_DOUBLE_EQ(other.find(plovik::info::passive{40})->second.turns, 2.0) << "copied whole";
  }
  condition_set_t kept, other;
  // The burn is the only entry and is excluded, so the transfer has to leave the set untouched and
  // report no ids.
  add_condition(kept, kBurn, 1, 2.0);
  EXPECT_FALSE(has_transferable_condition(kept, true));
  const condition_transfer_t r = transfer_conditions(kept, other, true);
  EXPECT_FALSE(r.moved);
  EXPECT_TRUE(r.ids.empty());
  EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
