/*
 * Checks the camp's small helpers one by one: rounding, the two string conversions, the party
 * comparison and the depth guard. The tests share no state. Those with non-ASCII text expect the
 * thread's code page to be 932, where U+3042 takes two bytes.
 */
#include "camp/support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace support_test {

using plovik::camp::depth_guard_t;
using plovik::camp::narrow_basic_string;
using plovik::camp::party_differs;
using plovik::camp::round_half_even_d;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct case_t {
    double in, out;
  };
  // The two large inputs still have a fraction: 4503599627370495.5 lies just below 2^52, where
  // doubles are 0.5 apart, and goes up to the even ...496, while 1e15 is even already and stays.
  // Results of zero compare equal whatever their sign, so -0.5 does not test for a negative zero.
  const case_t cases[] = {
      {2.5, 2},   {3.5, 4},   {2.4, 2},           {2.6, 3},
      {-2.5, -2}, {-3.5, -4}, {-0.5, 0},          {0.5, 0},
      {1.5, 2},   {-1.5, -2}, {1e15 + 0.5, 1e15}, {-2.6, -3},
      {0.0, 0.0}, {7.0, 7.0}, {-0.4, 0},          {4503599627370495.5, 4503599627370496.0},
  };
  for (const case_t& c : cases) EXPECT_EQ(round_half_even_d(c.in), c.out) << c.in;
}

TEST(NarrowBasicString, ConvertsToTheThreadCodePage) {
  EXPECT_TRUE(narrow_basic_string(std::wstring()).empty());
  EXPECT_STREQ(narrow_basic_string(L"camp").c_str(), "camp");
  // U+3042 is 0x82 0xA0 in code page 932.
  EXPECT_STREQ(narrow_basic_string(L"a\u3042").c_str(), "a\x82\xa0");
}

TEST(NarrowBasicString, LengthsBeyondTheSignedRangeThrow) {
  const wchar_t text[] = L"abc";
  struct case_t {
    // Kept as size_t because the cases need more than 32 bits: 0x100000003 has 3 in its low half
    // and converts "abc", 0x100000000 has 0 and gives an empty string.
    size_t length;
    bool throws;
    const char* result;
  };
  // Only the low 32 bits of the length count.
  const case_t cases[] = {
      {0x80000000u, true, nullptr},
      {0xFFFFFFFFu, true, nullptr},
      {size_t{0x100000003}, false, "abc"},
      {size_t{0x100000000}, false, ""},
      {3, false, "abc"},
  };
  for (const case_t& c : cases) {
    if (c.throws) {
      try {
        narrow_basic_string(text, c.length);
        ADD_FAILURE() << c.length << " did not throw";
      } catch (const std::length_error& e) {
        // The whole message is compared, so its wording is part of what the helper must keep; the
        // widening test expects the character types the other way round.
        EXPECT_STREQ(
            e.what(),
            "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
      }
    } else {
      EXPECT_STREQ(narrow_basic_string(text, c.length).c_str(), c.result) << c.length;
    }
  }
}

TEST(WidenBasicString, ConvertsFromTheThreadCodePageWithTheSameLimit) {
  using plovik::camp::widen_basic_string;
  EXPECT_EQ(widen_basic_string(plovik::basic_string_t<char>()), L"");
  EXPECT_EQ(widen_basic_string(plovik::basic_string_t<char>("a\x82\xa0")), L"a\u3042");
  // The low half, 3, also cuts the text: six letters go in and three come out.
  EXPECT_EQ(widen_basic_string("abcdef", size_t{0x100000003}), L"abc");
  try {
    widen_basic_string("abc", 0x80000000u);
    ADD_FAILURE() << "did not throw";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(),
                 "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  }
}

TEST(PartyDiffers, ComparesLengthAndPositions) {
  // Same members in another order still count as a difference.
  EXPECT_TRUE(party_differs({3, 5}, {5, 3}));
  EXPECT_FALSE(party_differs({3, 5}, {3, 5}));
  EXPECT_TRUE(party_differs({3}, {3, 5}));
  EXPECT_FALSE(party_differs({}, {}));
}

TEST(DepthGuard, GivesBackItsCountAlsoOnAnException) {
  int32_t depth = 0;
  {
    ++depth;
    // The guard only takes the count back; raising it is up to the caller, beforehand. Depth is
    // still 1 after the guard is made and 0 once its block ends.
    const depth_guard_t guard(&depth);
    EXPECT_EQ(depth, 1);
  }
  EXPECT_EQ(depth, 0);
  try {
    ++depth;
    const depth_guard_t guard(&depth);
    // Unwinding destroys the guard before the handler runs, which brings the count from 1 back to
    // 0.
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(depth, 0);
}

}  // namespace
