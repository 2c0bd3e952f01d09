/*
 * Checks the points a valet holds in four kinds, the total they share, and the pool that takes
 * them back on release. Indexes 0 to 3 address the kinds and index 4 reads their sum. Setters
 * clamp the request and return the change actually made, so a return of 0 covers both a refusal
 * and a value that was already there. The tests mount first and add the valet afterwards.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "party_fixture.h"

namespace growth_youkon_test {

using namespace party_test;
using namespace plovik::data;

class YoukonTest : public PartyTest {
 protected:
  // A valet with youkon {_, 10, 20, 5}.
  void make_wolf() {
    // ASSERT_EQ leaves just this helper on failure, not the calling test. The points add up to 35,
    // which leaves 15 free under the total limit of 50.
    add_valet(kWolf);
    ASSERT_EQ(set_valet_youkon(kWolf, 1, 10), 10);
    ASSERT_EQ(set_valet_youkon(kWolf, 2, 20), 20);
    ASSERT_EQ(set_valet_youkon(kWolf, 3, 5), 5);
  }
};

TEST_F(YoukonTest, LimitsLeaveRoomUpToTheTotal) {
  mount_party();  // total limit 50
  make_wolf();
  struct case_t {
    int32_t index, value, limit;
  };
  // A kind's limit is its own value plus the free room: kind 1 has 10 + (50 - 35) = 25. Indexes
  // outside 0 to 4 read as 0.
  const case_t cases[] = {{0, 0, 15},  {1, 10, 25}, {2, 20, 35}, {3, 5, 20},
                          {4, 35, 50}, {5, 0, 0},   {-1, 0, 0}};
  for (const case_t& c : cases) {
    EXPECT_EQ(get_valet_youkon(kWolf, c.index), c.value) << c.index;
    EXPECT_EQ(get_valet_youkon_limit(kWolf, c.index), c.limit) << c.index;
  }
  EXPECT_EQ(valet_youkon_values(kWolf), (std::array<int32_t, 4>{0, 10, 20, 5}));
  EXPECT_EQ(valet_youkon_values(kFox), (std::array<int32_t, 4>{}));
  EXPECT_EQ(get_valet_youkon(kFox, 4), 0);
}

TEST_F(YoukonTest, SetAndAddClampToTheLimitAndReportTheChange) {
  mount_party();
  make_wolf();
  EXPECT_EQ(set_valet_youkon(kWolf, 1, 40), 15) << "raised to the limit 25";
  EXPECT_EQ(get_valet_youkon(kWolf, 1), 25);
  EXPECT_EQ(add_valet_youkon(kWolf, 2, 5), 0) << "the total is full";
  // Kind 3 falls from 5 to 0, which frees 5 points of the total; that is why the huge addition
  // that follows gains exactly 5.
  EXPECT_EQ(add_valet_youkon(kWolf, 3, -9), -5) << "not below 0";
  EXPECT_EQ(add_valet_youkon(kWolf, 3, INT_MAX), 5);
  EXPECT_EQ(set_valet_youkon(kWolf, 4, 1), 0) << "the total has no write form";
  EXPECT_EQ(set_valet_youkon(kFox, 1, 1), 0) << "not a valet";
  EXPECT_EQ(get_valet_youkon(kWolf, 4), 50);
}

TEST_F(YoukonTest, CostOfRaisingAKind) {
  config[164] = 30;
  mount_party();
  make_wolf();
  struct case_t {
    int32_t index, target, cost;
  };
  // The price is the rise times config[164], after the target is clamped to the kind's limit: (25
  // - 10) * 30 = 450.
  const case_t cases[] = {
      {1, 12, 60},   // two points
      {1, 99, 450},  // clamped to 25: fifteen points
      {1, 10, 0},    // no rise
      {1, 3, 0},     // a fall costs nothing
      {4, 60, 0},    // the total is no kind
  };
  for (const case_t& c : cases)
    EXPECT_EQ(youkon_cost(kWolf, c.index, c.target), c.cost) << c.index << " " << c.target;

  config[164] = -30;
  // Mounting again discards the valet's points; make_wolf() relies on this, since it expects the
  // full changes 10, 20 and 5 once more.
  mount_party();
  make_wolf();
  EXPECT_EQ(youkon_cost(kWolf, 1, 12), 0) << "never negative";
}

TEST_F(YoukonTest, ThePoolStaysInsideItsLimitAndIsWrittenOnlyOnChange) {
  config[162] = 100;
  mount_party();
  // The argument is the wanted pool value, not an amount to add, and the return is the change.
  // Asking for 500 at 40 stops at 100 and returns 60; asking for -5 then empties the pool and
  // returns -100.
  EXPECT_EQ(clamp_youkon(40), 40);
  EXPECT_EQ(youkon_pool(), 40);
  EXPECT_EQ(clamp_youkon(500), 60);
  EXPECT_EQ(youkon_pool(), 100);
  EXPECT_EQ(clamp_youkon(-5), -100);
  EXPECT_EQ(youkon_pool(), 0);

  ivalue_section().get();
  // Set by hand as a witness: the check relies on a write clearing the flag, so finding it still
  // set shows that the section was left alone.
  ivalue_section().present = true;
  EXPECT_EQ(clamp_youkon(0), 0);
  EXPECT_TRUE(ivalue_section().present) << "an unchanged pool is not written";

  config[162] = -7;
  mount_party();
  EXPECT_EQ(clamp_youkon(10), 0) << "a negative limit counts as 0";
}

TEST_F(YoukonTest, ReleaseReturnsThePointsToThePool) {
  config[162] = 40;
  mount_party();
  make_wolf();
  clamp_youkon(20);
  // The valet gives up all 35 points although the pool has room for 20, so the other 15 are lost.
  EXPECT_TRUE(release_youkon(kWolf));
  EXPECT_EQ(get_valet_youkon(kWolf, 4), 0);
  EXPECT_EQ(youkon_pool(), 40) << "20 + 35, clamped to the pool limit";
  EXPECT_FALSE(release_youkon(kWolf)) << "nothing left";
  EXPECT_FALSE(release_youkon(kFox));
  EXPECT_EQ(youkon_pool(), 40);
}

}  // namespace
