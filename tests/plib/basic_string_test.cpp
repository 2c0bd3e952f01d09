/*
 * Pins down a reference-counted string whose block holds a count, a length, a cached hash and the
 * text. Empty text has no block, and copies share one block until appending or lowercasing gives
 * the changed string a block of its own. Sharing cannot be seen in the text, so the tests compare
 * block() addresses and use_count() as well. The closing tests cover conversion between byte text
 * and wide text, and float rounding that sends halves to the even neighbour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "plib/basic_string.h"
#include "plib/rounding.h"
#include "plib/string_cast.h"

namespace basic_string_test {

using plovik::basic_string_t;
using string_t = basic_string_t<char>;

// The stated length does not matter when the pointer is null: 5 characters from nullptr still give
// no block. c_str() must nevertheless return a readable empty text, so its callers need no null
// check.
TEST(BasicString, EmptyTextIsTheNullBlock) {
  EXPECT_EQ(string_t::allocate(0), nullptr);
  EXPECT_EQ(string_t("").block(), nullptr);
  EXPECT_EQ(string_t(static_cast<const char*>(nullptr)).block(), nullptr);
  EXPECT_EQ(string_t(static_cast<const char*>(nullptr), 5).block(), nullptr);
  const char* p = "abc";
  EXPECT_EQ(string_t(p, p).block(), nullptr);
  EXPECT_STREQ(string_t().c_str(), "");
}

// The count sits at offset 0, the length at 4, the hash at 8 and the text at 12. The hash field
// stays 0 until the first hash() call stores its result there.
TEST(BasicString, BlockLayout) {
  string_t s("hello");
  const auto* raw = reinterpret_cast<const unsigned char*>(s.block());
  int32_t count, length;
  uint32_t hash;
  std::memcpy(&count, raw, 4);
  std::memcpy(&length, raw + 4, 4);
  std::memcpy(&hash, raw + 8, 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(hash, 0u);  // not computed yet
  // Six bytes are compared so that the terminator after the five letters is checked too.
  EXPECT_EQ(std::memcmp(raw + 12, "hello\0", 6), 0);
  s.hash();
  std::memcpy(&hash, raw + 8, 4);
  EXPECT_NE(hash, 0u);
}

// A count of -1 means up to the terminator. A null pointer adds nothing whatever its count, so
// joining nullptr with count 3 to "x" gives just "x".
TEST(BasicString, ConstructionForms) {
  EXPECT_EQ(string_t("abcdef", 3), "abc");
  EXPECT_EQ(string_t("abcdef", -1), "abcdef");
  const char* t = "range";
  EXPECT_EQ(string_t(t + 1, t + 4), "ang");
  EXPECT_EQ(string_t::join("ab", -1, "cd", 1), "abc");
  EXPECT_EQ(string_t::join(nullptr, 3, "x", -1), "x");
  EXPECT_TRUE(string_t::join(nullptr, 0, "", -1).empty());
}

TEST(BasicString, CopiesShareTheBlock) {
  string_t a("text");
  string_t b = a;
  EXPECT_EQ(a.block(), b.block());
  EXPECT_EQ(a.use_count(), 2);
  b = "other";
  EXPECT_EQ(a.use_count(), 1);
  // The count is 1 here, so an assignment that released the old block before taking the new one
  // would free the very text it has to keep.
  a = a;  // self-assignment keeps the count
  EXPECT_EQ(a.use_count(), 1);
}

TEST(BasicString, ConcatSharesWhenOneSideIsEmpty) {
  string_t a("left"), empty;
  string_t r = string_t::concat(empty, a);
  EXPECT_EQ(r.block(), a.block());
  EXPECT_EQ(a.use_count(), 2);
  EXPECT_EQ(string_t::concat(a, empty).block(), a.block());
  EXPECT_EQ(string_t::concat_cstr(a, "").block(), a.block());
  EXPECT_EQ(string_t::concat(a, string_t("right")), "leftright");

  // Appending builds a new block; a string sharing the old one keeps its text.
  string_t kept = a;
  a.append("+");
  a += string_t("more");
  EXPECT_EQ(a, "left+more");
  EXPECT_EQ(kept, "left");
}

TEST(BasicString, Formatting) {
  string_t s("old");
  string_t::format(s, "%d-%s", 12, "x");
  EXPECT_EQ(s, "12-x");
  string_t::format(s, "%s", "");
  EXPECT_EQ(s.block(), nullptr);  // nothing formatted: the null text
  string_t::append_format(s, "%03d", 7);  // null target acts as format
  EXPECT_EQ(s, "007");
  // An empty result leaves the target as it is when appended, whereas format replaces the target
  // with the null text.
  string_t::append_format(s, "%s", "");
  EXPECT_EQ(s, "007");
  string_t::append_format(s, "/%x", 255);
  EXPECT_EQ(s, "007/ff");
  EXPECT_EQ(string_t::printf("%5.2f", 3.14159), " 3.14");
}

// Sampled FNV-1 over bytes taken as signed values.
uint32_t reference_hash(const std::string& text, const std::vector<size_t>& positions) {
  // Each step multiplies first and then xors in the byte. The byte passes through int8_t, so 0x82
  // enters as 0xFFFFFF82 and changes the upper 24 bits as well.
  uint32_t h = 2166136261u;
  for (size_t i : positions) h = (h * 16777619u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
  // 0 in a block means the hash is not computed yet, so a true result of 0 is given as 1.
  return h == 0 ? 1 : h;
}

TEST(BasicString, HashSamplesAboutTenBytes) {
  EXPECT_EQ(string_t("abc").hash(), (reference_hash("abc", {0, 1, 2})));
  EXPECT_EQ(string_t("abcdefghi").hash(), (reference_hash("abcdefghi", {0, 1, 2, 3, 4, 5, 6, 7, 8})));
  // From 10 bytes on the step is length / 10 + 1.
  EXPECT_EQ(string_t("abcdefghij").hash(), (reference_hash("abcdefghij", {0, 2, 4, 6, 8})));
  EXPECT_EQ(string_t("abcdefghijk").hash(), (reference_hash("abcdefghijk", {0, 2, 4, 6, 8, 10})));
  // High bytes are sign-extended.
  EXPECT_EQ(string_t("\x82\xa0").hash(), (reference_hash("\x82\xa0", {0, 1})));
  // Texts differing only at unsampled positions collide, as designed.
  EXPECT_EQ(string_t("abcdefghijk").hash(), string_t("aXcdefghijk").hash());
}

TEST(BasicString, ToLowerMakesANewBlockAndSparesTrailBytes) {
  // 0x5A alone would read as 'Z', but here it is the trail byte of the pair that 0x83 starts;
  // lowering it to 0x7A would turn the pair into another character.
  string_t s("ABC\x83\x5a");
  const auto* before = s.block();
  // This second owner keeps the old block alive, so the new block cannot land at the same address
  // and the pointer comparison below means something.
  string_t shared = s;
  s.to_lower();
  EXPECT_NE(s.block(), before);
  EXPECT_EQ(s, "abc\x83\x5a");
  EXPECT_EQ(shared, "ABC\x83\x5a");
}

TEST(BasicString, StreamsExactlyItsBytes) {
  std::ostringstream os;
  os << string_t("a\0b", 3) << string_t();
  EXPECT_EQ(os.str(), std::string("a\0b", 3));
  EXPECT_EQ(string_t("xyz").to_std_string(), "xyz");
}

TEST(StringCast, ConvertsBothWays) {
  EXPECT_EQ(to_wstring(string_t("\x82\xa0\x82\xa2")), L"\u3042\u3044");
  EXPECT_EQ(to_string_t(L"\u3042x"), "\x82\xa0x");
  EXPECT_TRUE(to_string_t(L"").empty());
  EXPECT_EQ((string_cast_t<wchar_t, char>::convert("ab", 1)), L"a");
}

// A negative length is an error here, unlike in the string_t constructor, where -1 asks for the
// text to be measured.
TEST(StringCast, NegativeLengthThrows) {
  try {
    string_cast_t<wchar_t, char>::convert("x", -1);
    FAIL() << "no exception";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(),
                 "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  }
  try {
    string_cast_t<char, wchar_t>::convert(L"x", -2);
    FAIL() << "no exception";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(),
                 "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  }
}

TEST(RoundHalfEven, Table) {
  const struct {
    float in, out;
  } cases[] = {{0.5f, 0.f},   {1.5f, 2.f},  {2.5f, 2.f},  {-0.5f, 0.f}, {-1.5f, -2.f}, {-2.5f, -2.f},
               {2.4f, 2.f},   {2.6f, 3.f},  {3.5f, 4.f},  {-3.5f, -4.f}, {0.f, 0.f},   {-2.6f, -3.f},
               {1e9f, 1e9f},  {7.f, 7.f}};
  // A result of -0 would also pass for -0.5, since -0 and 0 compare equal.
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
  // Single-precision addition: just below one half rounds up, as the
  // program always did.
  EXPECT_EQ(round_half_even(0.49999997f), 1.f);
}

}  // namespace
