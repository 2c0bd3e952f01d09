// The three weighted picks at their edges and against hand-worked draws, and
// the forward shuffle against a hand-worked permutation.
#include "battle/logic/support/weighted_pick.h"

#include <gtest/gtest.h>

#include <vector>

namespace weighted_pick_test {

using plovik::battle::logic::forward_shuffle;
using plovik::battle::logic::pick_weighted;
using plovik::battle::logic::weighted_entry_t;
using plovik::battle::logic::weighted_walk;
using plovik::Xorshift::xorshift_t;

using list_t = std::vector<weighted_entry_t<int>>;

TEST(WeightedWalk, Edges) {
  const list_t zero_first = {{0.0, 1}, {2.0, 2}, {3.0, 3}};
  struct case_t {
    const char* what;
    double r;
    int expected;
  };
  const case_t cases[] = {
      {"r exactly 0 takes the weight-0 entry", 0.0, 1}, {"r just above 0 passes it", 1e-12, 2},
      {"r equal to a weight takes that entry", 2.0, 2}, {"r just above a running sum goes on", 2.0 + 1e-9, 3},
      {"r at the full sum takes the last", 5.0, 3},     {"r beyond every weight takes the last", 99.0, 3},
  };
  for (const case_t& c : cases) EXPECT_EQ(weighted_walk<int>(zero_first, c.r), c.expected) << c.what;

  const list_t zero_inside = {{1.0, 1}, {0.0, 2}, {1.0, 3}};
  // Past the first entry r is 0 only when it was exactly that entry's weight,
  // and then the first entry already took it.
  EXPECT_EQ(weighted_walk<int>(zero_inside, 1.0), 1);
  EXPECT_EQ(weighted_walk<int>(zero_inside, 1.5), 3);
  EXPECT_EQ(weighted_walk<int>(list_t{}, 0.5), 0) << "an empty list gives the default value";
}

// The one-word engine from state 1 steps to 270369; its draw is 270369 >> 1 =
// 135184, so r = 135184 / 2^31 x total.
TEST(WeightedPick, OneWordEngineWithGivenTotal) {
  const list_t entries = {{100000.0, 1}, {30000.0, 2}, {10000.0, 3}};
  xorshift_t<32> engine{1};
  // total 2^31: r = 135184, past 100000 and 30000, 5184 left for the third.
  EXPECT_EQ(pick_weighted(entries, 2147483648.0, engine), 3);
  EXPECT_EQ(engine.x, 270369u) << "one step per pick";

  xorshift_t<32> again{1};
  // total 2^31 x 0.9: r = 121665.6, the second entry (21665.6 <= 30000).
  EXPECT_EQ(pick_weighted(entries, 2147483648.0 * 0.9, again), 2);
}

TEST(WeightedPick, OneWordEngineWithSummedTotal) {
  // Summed total 2^31: the same r = 135184 as the given-total case.
  const list_t entries = {{100000.0, 1}, {30000.0, 2}, {2147483648.0 - 130000.0, 3}};
  xorshift_t<32> engine{1};
  EXPECT_EQ(pick_weighted(entries, engine), 3);
  // The summed weights decide the scale: with a small last weight r lands in
  // the first entry (135184 / 2^31 x 131000 = 8.25 <= 100000).
  const list_t small = {{100000.0, 1}, {30000.0, 2}, {1000.0, 3}};
  xorshift_t<32> second{1};
  EXPECT_EQ(pick_weighted(small, second), 1);
}

// The 64-bit engine from state 1 outputs 0x40822041 = 1082269761, a real of
// 0.251986...; with total 4 r = 1.00794 (just past the first weight 1), with
// total 3.96 r = 0.99786 (inside it).
TEST(WeightedPick, DecisionEngineWithCallersTotal) {
  const list_t entries = {{1.0, 1}, {1.0, 2}, {2.0, 3}};
  xorshift_t<64> engine{};
  EXPECT_EQ(pick_weighted(entries, 4.0, engine), 2);
  EXPECT_EQ(engine.state(), 0x40822041ull);
  xorshift_t<64> again{};
  EXPECT_EQ(pick_weighted(entries, 3.96, again), 1);
  // A total larger than the weights' sum runs past the end: the last entry.
  xorshift_t<64> past{};
  EXPECT_EQ(pick_weighted(list_t{{0.1, 1}, {0.1, 2}}, 4.0, past), 2);
}

// Hand-worked: the 64-bit engine from state 1 draws j = 1, 2, 1, 3 for
// i = 1 .. 4; the one-word engine's 31-bit draws give j = 0, 0, 2, 2.
TEST(ForwardShuffle, HandWorkedPermutations) {
  std::vector<int> values = {10, 20, 30, 40, 50};
  xorshift_t<64> wide{};
  forward_shuffle(values, wide);
  EXPECT_EQ(values, (std::vector<int>{10, 40, 30, 50, 20}));

  std::vector<int> narrow_values = {10, 20, 30, 40, 50};
  xorshift_t<32> narrow{1};
  forward_shuffle(narrow_values, narrow);
  EXPECT_EQ(narrow_values, (std::vector<int>{30, 10, 50, 20, 40}));

  std::vector<int> one = {7};
  xorshift_t<64> untouched{};
  forward_shuffle(one, untouched);
  EXPECT_EQ(untouched.state(), 1u) << "a single element draws nothing";
}

}  // namespace weighted_pick_test
