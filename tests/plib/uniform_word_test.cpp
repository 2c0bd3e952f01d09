// The uniform draws over full-word engines: which words are rejected and how
// many each draw takes.
#include "plib/uniform_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Hands out scripted words and counts them.
struct scripted_t {
  std::vector<uint32_t> words;
  size_t used = 0;
  uint32_t next() { return words.at(used++); }
};

TEST(UniformWord, RejectsTheTopWordsUnlessTheyFitEvenly) {
  struct case_t {
    uint32_t n;
    std::vector<uint32_t> words;
    uint32_t result;
    size_t used;
  };
  const case_t cases[] = {
      {1, {}, 0, 0},                                       // one value: no word
      {3, {0xFFFFFFFFu, 7}, 1, 2},                         // 0xFFFFFFFF / 3 reaches the top bucket
      {3, {0xFFFFFFFEu}, 2, 1},                            // the last whole bucket is kept
      {4, {0xFFFFFFFFu}, 3, 1},                            // 2^32 - 1 mod 4 == 3: nothing is rejected
      {0x80000001u, {0x80000001u, 0xFFFFFFFFu, 5}, 5, 3},  // half the words are rejected
      {10, {0xFFFFFFF9u}, 9, 1},                           // below the top bucket
      {10, {0xFFFFFFFAu, 12}, 2, 2},                       // in it
  };
  for (const case_t& c : cases) {
    scripted_t engine{c.words};
    EXPECT_EQ(plovik::Xorshift::word_below(engine, c.n), c.result) << c.n;
    EXPECT_EQ(engine.used, c.used) << c.n;
  }
}

TEST(UniformWord, BetweenOffsetsTheLowEnd) {
  scripted_t engine{{9, 0xFFFFFFFFu}};  // 9 mod 7, then INT32_MIN + 0xFFFFFFFF
  EXPECT_EQ(plovik::Xorshift::word_between(engine, -3, 3), -3 + 9 % 7);
  EXPECT_EQ(plovik::Xorshift::word_between(engine, INT32_MIN, INT32_MAX),
            INT32_MAX);  // the full range: one word as it is
  EXPECT_EQ(plovik::Xorshift::word_between(engine, 5, 5), 5);
  EXPECT_EQ(engine.used, 2u);
}

}  // namespace
