#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "plib/xorshift.h"
#include "plib/xorshift_int.h"

namespace random_test {

using plovik::Xorshift::xorshift_t;

TEST(Xorshift, StepVectors) {
  xorshift_t<128> e;
  e.x = 1;
  e.y = 2;
  e.z = 3;
  e.w = 4;
  EXPECT_EQ(e.next(), 2061u);
  EXPECT_EQ(e.x, 2u);
  EXPECT_EQ(e.y, 3u);
  EXPECT_EQ(e.z, 4u);
  EXPECT_EQ(e.w, 2061u);
  // Marsaglia's reference seed: the first outputs of xorshift128.
  xorshift_t<128> m;
  const uint32_t expected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};
  for (uint32_t v : expected) EXPECT_EQ(m.next(), v);
}

TEST(Xorshift, RandomFloatScalesOneStep) {
  auto& g = plovik::Xorshift::global();
  const auto saved = g;
  g.x = 1;
  g.y = 2;
  g.z = 3;
  g.w = 4;
  // 2061 / 2^32 scaled into [10, 20).
  const float expected = static_cast<float>(2061u) / 4294967296.0f * 10.0f + 10.0f;
  EXPECT_EQ(random_float({10.0f, 20.0f}), expected);
  EXPECT_EQ(g.w, 2061u);
  EXPECT_EQ(random_float({3.0f, 3.0f}), 3.0f);
  // The largest outputs round to 1.0 and give max exactly. With y = z = w = 0
  // the new w is t ^ (t >> 8), t = x ^ (x << 11): invert both for w = ~0.
  const uint32_t v = 0xFFFFFFFFu;
  const uint32_t t = v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24);
  g.x = t ^ (t << 11) ^ (t << 22);
  g.y = g.z = g.w = 0;
  EXPECT_EQ(random_float({1.0f, 2.0f}), 2.0f);
  g = saved;
}

TEST(Xorshift, RandomIntSkipsWordsWithTheTopBitSet) {
  auto& g = plovik::Xorshift::global();
  const auto saved = g;
  g = xorshift_t<128>{};
  // The reference outputs 3701687786, 458299110, 2500872618, 3633119408,
  // 516391518: the first, third and fourth are 2^31 or more.
  EXPECT_EQ(plovik::Xorshift::random_int(), 458299110);
  EXPECT_EQ(plovik::Xorshift::random_int(), 516391518);
  EXPECT_EQ(g.w, 516391518u);
  g = saved;
}

TEST(RandomSeed, WordsAreNonZeroAndDiffer) {
  std::set<uint32_t> words;
  for (int i = 0; i < 50; ++i) {
    random_seed_t s = make_random_seed();
    for (uint32_t w : {s.x, s.y, s.z, s.w}) {
      EXPECT_NE(w, 0u);
      words.insert(w);
    }
  }
  EXPECT_GT(words.size(), 190u);  // 200 draws from 2^32: collisions are vanishingly rare
}

TEST(RandomSeed, SafeFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<std::vector<random_seed_t>> got(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) got[t].push_back(make_random_seed());
    });
  for (auto& t : threads) t.join();
  std::set<uint64_t> pairs;
  for (auto& v : got)
    for (auto& s : v) pairs.insert(uint64_t{s.x} << 32 | s.y);
  EXPECT_EQ(pairs.size(), 2000u);
}

}  // namespace
