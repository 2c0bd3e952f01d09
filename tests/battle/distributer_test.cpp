// The weighted tables: their range, the hit chance of the hit-check kinds,
// and the preparation's shuffle and heaviest-last rotation.
#include "battle/distributer/distributer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "battle/mode/seeding.h"

namespace distributer_test {
namespace {

using plovik::battle::distributer_t;
using plovik::battle::system_t;
using entry_t = distributer_t<void>::entry_t;
using engine128_t = plovik::Xorshift::xorshift_t<128>;

std::vector<int32_t> values(const distributer_t<void>& table) {
  std::vector<int32_t> out;
  for (const entry_t& e : table.entries) out.push_back(e.value);
  return out;
}

TEST(Distributer, BothEnginesStartEqualFromTheSeedWordOfTheirIndex) {
  const engine128_t seeds{11, 22, 33, 44};
  system_t::race_distributer_t races(seeds, 1);
  EXPECT_EQ(races.draw_engine.state(), races.check_engine.state());
  EXPECT_EQ(races.draw_engine.state(), plovik::battle::seeded_engine(seeds, 1, 1, 0).state());
  EXPECT_EQ(races.draw_engine.high, 44u) << "word 1 rotated left by 1";
  EXPECT_EQ(races.low, 0.0);
  EXPECT_EQ(races.high, 1.0);
  EXPECT_EQ(races.hit_chance, 0.5);
}

TEST(Distributer, PreparingSmallTablesMovesTheHeaviestLastAndSetsTheRange) {
  struct case_t {
    std::vector<entry_t> entries;
    std::vector<int32_t> order;
    double high;
    double chance;
  };
  const case_t cases[] = {
      {{}, {}, 1.0, 0.0},                           // nothing: range kept
      {{{0.0, 1}, {0.0, 2}}, {1, 2}, 1.0, 0.0},     // no weight: range kept
      {{{30.0, 1}, {20.0, 2}}, {2, 1}, 49.0, 0.1},  // heavier moved last
      {{{20.0, 1}, {30.0, 2}}, {1, 2}, 49.0, 0.1},  // already last
      {{{25.0, 1}, {25.0, 2}}, {1, 2}, 49.0, 0.1},  // a tie: the later one stays last
  };
  for (const case_t& c : cases) {
    system_t::race_distributer_t races(engine128_t{1, 2, 3, 4}, 1);
    races.entries = c.entries;
    const uint64_t engine = races.draw_engine.state();
    races.prepare();
    EXPECT_EQ(values(races), c.order);
    EXPECT_EQ(races.low, 0.0);
    EXPECT_EQ(races.high, c.high);
    EXPECT_EQ(races.hit_chance, c.chance);
    EXPECT_EQ(races.draw_engine.state(), engine) << "the table's own engine never moves";
  }
}

TEST(Distributer, ThreeEntriesAreShuffledByTheEnginesCopyAndGiveTheWholeRange) {
  // The shuffle as the standard rule states it: j uniform in 0..i by 32-bit
  // draws, a draw in the incomplete top bucket drawn again.
  auto reference = [](plovik::Xorshift::xorshift_t<64> engine, std::vector<entry_t> entries) {
    for (size_t i = 1; i < entries.size(); ++i) {
      const uint64_t n = i + 1;
      const uint64_t limit = (uint64_t{1} << 32) / n * n;  // draws below it are taken
      uint64_t x;
      do x = engine.next();
      while (x >= limit);
      std::swap(entries[i], entries[static_cast<size_t>(x % n)]);
    }
    return entries;
  };
  std::set<std::vector<int32_t>> orders;
  for (uint32_t word = 0; word < 24; ++word) {
    system_t::race_distributer_t races(engine128_t{word * 7919u, word, 3, 4}, 0);
    const std::vector<entry_t> start = {{10.0, 1}, {20.0, 2}, {70.0, 3}};
    races.entries = start;
    std::vector<entry_t> expected = reference(races.draw_engine, start);
    races.prepare();
    const std::vector<int32_t> order = values(races);
    EXPECT_EQ(order.back(), 3) << "the heaviest last";
    // The rotation keeps the cyclic order of the shuffled table.
    std::vector<int32_t> cyclic;
    for (const entry_t& e : expected) cyclic.push_back(e.value);
    while (cyclic.back() != 3) std::rotate(cyclic.begin(), cyclic.begin() + 1, cyclic.end());
    EXPECT_EQ(order, cyclic) << word;
    EXPECT_EQ(races.low, 0.0);
    EXPECT_EQ(races.high, 99.0);
    orders.insert(order);

    // The same engine state shuffles the same way again.
    system_t::race_distributer_t again(engine128_t{word * 7919u, word, 3, 4}, 0);
    again.entries = start;
    again.prepare();
    EXPECT_EQ(values(again), order);
  }
  EXPECT_EQ(orders.size(), 2u) << "both cyclic orders occur";
}

TEST(Distributer, ThePlainTableResetsOnlyForAPositiveTotal) {
  distributer_t<void> table(plovik::Xorshift::xorshift_t<64>{});
  table.reset(0.0);
  EXPECT_EQ(table.high, 1.0);
  table.entries = {{3.0, 1}, {1.0, 2}};
  table.prepare();
  EXPECT_EQ(values(table), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(table.high, 3.0);
}

}  // namespace
}  // namespace distributer_test
