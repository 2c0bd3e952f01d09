/*
 * Pins the exact output, state and step count of the 32-bit and 64-bit generators and of the draws
 * built on them. Thin derived structs open the engine state; a test copies an engine, makes one
 * draw, then counts how many single steps carry the copy to the same state. That count matters as
 * much as the value drawn, since one step too many or too few shifts later draws from that engine.
 * The last test applies the same idea to the floor chance, which needs the data fixture mounted
 * first.
 */
#include "data/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/data_fixture.h"

namespace random_test {

using plovik::Xorshift::xorshift_t;
namespace X = plovik::Xorshift;

// The number of steps that turned `before` into `after` (up to a limit).
template <class E>
int steps_between(E before, const E& after, int limit = 16) {
  // The comparison at n = 0 comes before any step, so an unchanged engine reports 0. A state not
  // met within the limit gives -1, which no expected count equals.
  for (int n = 0; n <= limit; ++n) {
    if (n > 0) before.next();
    if (before.state_bits() == after.state_bits()) return n;
  }
  return -1;
}

// Gives both widths a common state_bits(), so that steps_between can be one template.
struct e64 : xorshift_t<64> {
  uint64_t state_bits() const { return state(); }
};
struct e32 : xorshift_t<32> {
  uint32_t state_bits() const { return x; }
};

e64 make64(uint32_t low, uint32_t high) {
  e64 e;
  e.low = low;
  e.high = high;
  return e;
}
e32 make32(uint32_t x) {
  e32 e;
  e.x = x;
  return e;
}

TEST(GameRandom, EngineSteps) {
  e64 a = make64(1, 0);
  // From state 1: 1 ^ (1 << 13) = 0x2001, then ^ (0x2001 >> 7) = 0x2041, then ^ (0x2041 << 17) =
  // 0x40822041. The state still fits in 32 bits, so the output equals it.
  EXPECT_EQ(a.next(), 0x40822041u);
  EXPECT_EQ(a.state(), 0x40822041u);
  e32 b = make32(1);
  // The 32-bit engine drops the lowest bit of its state: 0x42021 >> 1 = 0x21010. Its outputs
  // therefore have 31 bits, which is why max() is 0x7FFFFFFF.
  EXPECT_EQ(b.next(), 0x21010u);
  EXPECT_EQ(b.x, 0x42021u);
  EXPECT_EQ(xorshift_t<32>::max(), 0x7FFFFFFFu);
  // The high word takes part: the 64-bit state is one value.
  e64 c = make64(0, 1);
  c.next();
  EXPECT_EQ(c.state(), [] {
    uint64_t s = uint64_t{1} << 32;
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }());
}

TEST(GameRandom, DiscardTakesExactlyItsCount) {
  for (uint32_t count : {0u, 1u, 7u}) {
    e64 a = make64(0x1234, 0x5678), b = a;
    a.discard(count, 0);
    for (uint32_t i = 0; i < count; ++i) b.next();
    EXPECT_EQ(a.state(), b.state()) << count;
    e32 c = make32(99), d = c;
    c.discard(count);
    for (uint32_t i = 0; i < count; ++i) d.next();
    EXPECT_EQ(c.x, d.x) << count;
  }
  e64 parent = make64(5, 6);
  const e64 before = parent;
  // The child takes the parent's state as it was, and the parent moves on by one step, so the two
  // do not continue from the same state.
  const xorshift_t<64> child = parent.hand_over();
  EXPECT_EQ(child.state(), before.state());
  EXPECT_EQ(steps_between(before, parent), 1);
}

TEST(GameRandom, DrawsTakeTheirStepCounts) {
  struct case_t {
    const char* what;
    int steps;
    int (*draw)();
  };
  // Each draw starts from state 1 of its engine and reports the steps taken.
  const case_t cases[] = {
      {"64-bit below 1", 0,
       [] {
         // The copy s is taken before the draw. A range of one value has a single answer, so no
         // step may be spent on it.
         e64 e = make64(1, 0), s = e;
         EXPECT_EQ(X::uniform_below(e, 1), 0u);
         return steps_between(s, e);
       }},
      {"64-bit below 1000", 1,
       [] {
         e64 e = make64(1, 0), s = e;
         EXPECT_LT(X::uniform_below(e, 1000), 1000u);
         return steps_between(s, e);
       }},
      {"32-bit below 1000", 1,
       [] {
         e32 e = make32(1), s = e;
         EXPECT_LT(X::uniform_below(e, 1000), 1000u);
         return steps_between(s, e);
       }},
      {"32-bit below 2^31 + 2 takes two draws", 2,
       [] {
         // One output covers 2^31 values, 0 to 0x7FFFFFFF, two fewer than this range holds, so a
         // second output has to be joined in.
         e32 e = make32(1), s = e;
         EXPECT_LT(X::uniform_below(e, 0x80000002u), 0x80000002u);
         return steps_between(s, e);
       }},
      {"64-bit full value", 1,
       [] {
         e64 e = make64(1, 0), s = e;
         X::full_value(e);
         return steps_between(s, e);
       }},
      {"32-bit full value", 2,
       [] {
         e32 e = make32(1), s = e;
         X::full_value(e);
         return steps_between(s, e);
       }},
      {"32-bit full range between", 2,
       [] {
         e32 e = make32(1), s = e;
         X::uniform_between(e, INT32_MIN, INT32_MAX);
         return steps_between(s, e);
       }},
      {"chance 1", 0,
       [] {
         e32 e = make32(1), s = e;
         EXPECT_TRUE(X::chance(1.0, e));
         return steps_between(s, e);
       }},
      {"chance 0", 0,
       [] {
         e32 e = make32(1), s = e;
         EXPECT_FALSE(X::chance(0.0, e));
         return steps_between(s, e);
       }},
      {"64-bit chance 0.5", 1,
       [] {
         e64 e = make64(1, 0), s = e;
         X::chance(0.5, e);
         return steps_between(s, e);
       }},
  };
  for (const case_t& c : cases) EXPECT_EQ(c.draw(), c.steps) << c.what;
}

TEST(GameRandom, FullValuesJoinTwoDraws) {
  e32 e = make32(77), probe = e;
  const uint32_t first = probe.next(), second = probe.next();
  // The shift by 31 keeps just the lowest bit of the first output, as bit 31; the second output
  // fills bits 0 to 30.
  EXPECT_EQ(X::full_value(e), (first << 31) | second);
  e32 f = make32(77);
  EXPECT_EQ(X::uniform_between(f, INT32_MIN, INT32_MAX),
            static_cast<int32_t>(0x80000000u + ((first << 31) | second)));
}

TEST(GameRandom, UniformBelowRejectsTheUnevenTop) {
  // Below n = 2^31 + 1 over the 64-bit engine, only outputs below n are kept:
  // find a state whose first output is rejected.
  const uint32_t n = 0x80000001u;
  // Each trial steps a copy, so the loop stops with e itself still one step short of the rejected
  // output.
  e64 e = make64(1, 0);
  while (e64(e).next() < n) e.next();
  e64 probe = e;
  probe.next();
  uint32_t kept;
  // Counts the rejected outputs, starting with the one already found. If two are rejected in a
  // row, extra is 2 and the draw takes 3 steps.
  int extra = 1;
  while ((kept = probe.next()) >= n) ++extra;
  const e64 start = e;
  EXPECT_EQ(X::uniform_below(e, n), kept);
  EXPECT_EQ(steps_between(start, e), extra + 1);
}

TEST(GameRandom, ChanceComparesWithTheDrawnReal) {
  e32 e = make32(12345), probe = e;
  // A 31-bit output over 2^31 gives a real in [0, 1). The chance succeeds when it is strictly
  // greater, so p equal to the drawn real fails and the next double above it succeeds.
  const double drawn = probe.next() / 2147483648.0;
  e32 below = e, above = e;
  EXPECT_FALSE(X::chance(drawn, below));
  EXPECT_TRUE(X::chance(std::nextafter(drawn, 2.0), above));
  // With false, the draw steps the first state of the pair and leaves the second alone.
  uint32_t states[2] = {12345, 999};
  EXPECT_EQ(X::chance(std::nextafter(drawn, 2.0), states, false), true);
  EXPECT_EQ(states[0], probe.x);
  EXPECT_EQ(states[1], 999u);
  e64 f = make64(3, 4), probe64 = f;
  const double real = probe64.next() / 4294967296.0;
  EXPECT_GE(real, 0.0);
  EXPECT_LT(real, 1.0);
  EXPECT_FALSE(X::chance(real, f));
}

// Either order of the ends draws as uniform_between over the ordered range;
// equal ends take no step.
template <class E>
void expect_between_as_uniform(E engine) {
  E before = engine;
  EXPECT_EQ(X::random_between(engine, 5, 5), 5);
  // Compares raw bytes because the plain 128-bit engine passed in below has no state_bits().
  EXPECT_EQ(std::memcmp(&before, &engine, sizeof engine), 0) << "equal ends draw nothing";
  for (int n = 0; n < 40; ++n) {
    E ordered = engine;
    const int32_t expected = X::uniform_between(ordered, 3, 6);
    const int32_t drawn = X::random_between(engine, 6, 3);
    EXPECT_EQ(drawn, expected);
    EXPECT_GE(drawn, 3);
    EXPECT_LE(drawn, 6);
    EXPECT_EQ(std::memcmp(&ordered, &engine, sizeof engine), 0) << "the same steps";
  }
  E wide = engine;
  const int32_t full = X::random_between(engine, INT32_MAX, INT32_MIN);
  EXPECT_EQ(full, X::uniform_between(wide, INT32_MIN, INT32_MAX));
}

TEST(GameRandom, RandomBetweenDrawsAsUniformBetweenInEitherOrder) {
  expect_between_as_uniform(make64(0x12345678, 0x9ABCDEF0));
  expect_between_as_uniform(make32(2463534242u));
  expect_between_as_uniform(xorshift_t<128>{});
}

TEST(GameRandom, ShuffleOfOneTakesNoStepAndLargerOnesPermute) {
  int a = 1, b = 2, c = 3;
  int* one[] = {&a};
  e32 e = make32(5), s = e;
  X::shuffle(one, 1, e);
  EXPECT_EQ(steps_between(s, e), 0);
  int* three[] = {&a, &b, &c};
  // A shuffle of n entries spends n - 1 draws: none for one entry, two for three.
  X::shuffle(three, 3, e);
  EXPECT_EQ(steps_between(s, e), 2);
  std::sort(std::begin(three), std::end(three));
  EXPECT_EQ(three[0], &a);
  EXPECT_EQ(three[2], &c);
}

class FloorChanceTest : public data_test::DataTest {};

TEST_F(FloorChanceTest, DefaultsRunFromTwelveToSix) {
  data_test::DataTest::mount();  // no configuration file: every default applies
  struct case_t {
    int32_t depth;
    uint32_t successes;
    double p;
  };
  // The divisor falls evenly from 12 at depth 1 to 6 at depth 55: depth 28 is 27/54 of the way, so
  // 12 - 3 = 9. Depths outside that span take the nearer end. One earlier success turns 1/12 into
  // 1/144.
  const case_t cases[] = {
      {1, 0, 1.0 / 12}, {1, 1, 1.0 / 144}, {55, 0, 1.0 / 6},
      {28, 0, 1.0 / 9}, {200, 0, 1.0 / 6}, {-50, 0, 1.0 / 12},
  };
  for (const case_t& c : cases)
    EXPECT_DOUBLE_EQ(plovik::data::floor_chance_probability(c.depth, c.successes), c.p) << c.depth;
  e32 e = make32(4), probe = e;
  // Works out the outcome from the twin engine's next output; the check after it shows that the
  // roll took that one step.
  const bool expected = 1.0 / 12 > probe.next() / 2147483648.0;
  EXPECT_EQ(plovik::data::floor_chance(1, 0, e), expected);
  EXPECT_EQ(e.x, probe.x);
}

}  // namespace random_test
