// The program-wide 32-bit chance engine and its draws.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "plib/chance_engine.h"

namespace chance_engine_test {

using plovik::Xorshift::xorshift_t;

TEST(ChanceEngine, StepsAsSpecified) {
  xorshift_t<32> e;
  e.x = 1;
  // The draw is the new state shifted right by one, 0x42021 >> 1 = 0x21010, so one step yields 31
  // bits.
  EXPECT_EQ(e.next(), 0x21010u);
  EXPECT_EQ(e.x, 0x42021u);
  xorshift_t<32> same;
  same.x = 1;
  same.discard(0);
  EXPECT_EQ(same.x, 1u);
  same.discard(1);
  EXPECT_EQ(same.x, e.x);
}

TEST(ChanceEngine, UniformDrawsStayInRangeAndSpreadEvenly) {
  xorshift_t<32> e;
  e.x = 99;
  const uint32_t before = e.x;
  EXPECT_EQ(plovik::Xorshift::uniform_below(e, 1), 0u);
  EXPECT_EQ(e.x, before);  // no step for a range of one
  std::map<uint32_t, int> counts;
  for (int i = 0; i < 30000; ++i) ++counts[plovik::Xorshift::uniform_below(e, 3)];
  ASSERT_EQ(counts.size(), 3u);
  // The standard deviation of each count is about 82, so 400 allows nearly five of them; the fixed
  // seed makes the outcome repeatable.
  for (auto [value, n] : counts) EXPECT_NEAR(n, 10000, 400) << value;
}

TEST(ChanceEngine, RandomBetweenCoversItsBoundsAndTheFullRangeTakesTwoSteps) {
  auto& e = plovik::Xorshift::chance_engine();
  // random_between draws from this shared engine, so setting its state fixes the sequence and lets
  // the copy below foretell the next draws.
  e.x = 7;
  bool low = false, high = false;
  for (int i = 0; i < 2000; ++i) {
    int32_t v = plovik::Xorshift::random_between(-2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    low |= v == -2;
    high |= v == 2;
  }
  EXPECT_TRUE(low && high);
  xorshift_t<32> copy = e;
  // The full range needs 32 bits: the lowest bit of the first draw becomes the top bit and the
  // second draw fills the other 31. Adding 0x80000000 maps 0 to INT32_MIN.
  const uint32_t first = copy.next(), second = copy.next();
  EXPECT_EQ(plovik::Xorshift::random_between(INT32_MIN, INT32_MAX),
            static_cast<int32_t>(0x80000000u + ((first << 31) | second)));
  EXPECT_EQ(e.x, copy.x);
}

TEST(ChanceEngine, ShuffleKeepsTheElementsAndOneElementTakesNoStep) {
  xorshift_t<32> e;
  e.x = 5;
  std::vector<int> one = {42};
  plovik::Xorshift::shuffle(one, e);
  EXPECT_EQ(e.x, 5u);
  std::vector<int> v = {1, 2, 3, 4, 5, 6};
  plovik::Xorshift::shuffle(v, e);
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
