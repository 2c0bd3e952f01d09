/*
 * Checks what the pdl readers return for hand-made bytes. Rows of single elements run through one
 * parameterised test, which calls the scalar readers and the text conversion on the same bytes, so
 * a row states how one encoding looks to all of them. A value and its ok flag are compared
 * separately, since a text may convert to a number and still not be ok. The later tests take what
 * a row can't hold: a text pool, binary views, defaults, the limits of truncation and the dumped
 * form of decoded documents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plib/pdl.h"
#include "test_pdl_util.h"

namespace pdl_read_test {

using namespace pdl_test;

constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
// Only the top bit set: what x86 conversions give for a value they can't represent. As int64_t
// this is kI64Min, and its low 32 bits are zero, which agrees with the 0 in the uint32_t column
// for NaN and infinity.
constexpr uint64_t kIndefinite = uint64_t{1} << 63;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

template <class T>
using r = pdl_result_t<T>;

// Every reader on one element, and the element's text.
struct read_case_t {
  // Ends up in the test name through case_name, so it must be unique within its table and hold
  // only letters, digits and underscores.
  const char* name;
  // A tag, then its payload. The tag's low four bits are the kind, bits 4 to 6 the size class, the
  // top bit a close mark. For integers, classes 0 to 4 mean 0, 1, 2, 4 and 8 bytes, low byte
  // first: 24 00 80 is kind 4, class 2, value -32768.
  bytes_t bytes;
  r<bool> b;
  r<int32_t> i;
  r<uint32_t> u;
  r<int64_t> i64;
  r<uint64_t> u64;
  r<double> d;
  r<float> f;
  const char* text;
  bool text_ok;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// read_case_t.
void PrintTo(const read_case_t& c, std::ostream* os) { *os << c.name; }

// NaN differs from itself under ==, so two NaNs count as equal here. Zero and minus zero also
// compare equal, so the sign of a zero goes unchecked.
template <class T>
bool same(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  }
  return a == b;
}

// Calls the reader once and keeps the result in got, so a failure prints the very value that was
// compared. Because same takes both arguments as one T, a reader whose value type differs from its
// column doesn't compile.
#define EXPECT_READ(expected, actual)                                                \
  do {                                                                               \
    auto got = (actual);                                                             \
    EXPECT_TRUE(same(got.value, (expected).value)) << #actual << " = " << got.value; \
    EXPECT_EQ(got.ok, (expected).ok) << #actual;                                     \
  } while (0)

class PdlReadCases : public ::testing::TestWithParam<read_case_t> {};

TEST_P(PdlReadCases, EveryReader) {
  const read_case_t& c = GetParam();
  const uint8_t* e = c.bytes.data();
  const uint8_t* end = e + c.bytes.size();
  EXPECT_READ(c.b, pdl_get_bool(e, end, nullptr));
  EXPECT_READ(c.i, pdl_get_int(e, end, nullptr));
  EXPECT_READ(c.u, pdl_get_uint(e, end, nullptr));
  // Shares the column of pdl_get_uint: the two must agree on every row.
  EXPECT_READ(c.u, pdl_get_integer(e, end, nullptr));
  EXPECT_READ(c.i64, pdl_get_int64(e, end, nullptr));
  EXPECT_READ(c.u64, pdl_get_uint64(e, end, nullptr));
  EXPECT_READ(c.d, pdl_get_double(e, end, nullptr));
  EXPECT_READ(c.f, pdl_get_float(e, end, nullptr));
  auto text = pdl_to_string(e, end, nullptr);
  EXPECT_EQ(text.value.to_std_string(), c.text);
  EXPECT_EQ(text.ok, c.text_ok);

  // The value form reads the same.
  pdlValue value(e, end);
  EXPECT_READ(c.i, pdl_get_int(value));
  EXPECT_READ(c.u64, pdl_get_uint64(value));
  EXPECT_EQ(value.to_string().value.to_std_string(), c.text);
}

template <class T>
r<T> yes(T v) {
  return {v, true};
}
// The argument is for reads that convert without being ok: no(12) expects 12 with ok false, while
// no<int32_t>() expects 0 with ok false.
template <class T>
r<T> no(T v = T{}) {
  return {v, false};
}

const r<bool> kNoB = no(false);
const r<int32_t> kNoI = no<int32_t>();
const r<uint32_t> kNoU = no<uint32_t>();
const r<int64_t> kNoI64 = no<int64_t>();
const r<uint64_t> kNoU64 = no<uint64_t>();
const r<double> kNoD = no<double>();
const r<float> kNoF = no<float>();

// Integers are cut to their low bits: -5000000000 + 2 * 2^32 is 3589934592 as uint32_t, and the
// same bits are -705032704 as int32_t. Reals are truncated instead: 1e10 is out of range for
// int32_t and gives kI32Min, while uint32_t takes the low half of the 64-bit result, 1e10 - 2 *
// 2^32 = 1410065408. The bool reader takes NaN as true. Real texts keep six significant digits, so
// 1234567 becomes 1.23457e+06.
const read_case_t kNumbers[] = {
    {"false", B({0x02}), yes(false), kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "false", true},
    {"true", B({0x03}), yes(true), kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "true", true},
    {"null", B({0x01}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "null", true},
    {"int_class0", B({0x04}), yes(false), yes(0), yes(0u), yes<int64_t>(0), yes<uint64_t>(0), yes(0.0),
     yes(0.0f), "0", true},
    {"uint_class0", B({0x05}), yes(false), yes(0), yes(0u), yes<int64_t>(0), yes<uint64_t>(0), yes(0.0),
     yes(0.0f), "0", true},
    {"int_minus1", B({0x14, 0xFF}), yes(true), yes(-1), yes(0xFFFFFFFFu), yes<int64_t>(-1), yes(kU64Max),
     yes(-1.0), yes(-1.0f), "-1", true},
    {"uint_255", B({0x15, 0xFF}), yes(true), yes(255), yes(255u), yes<int64_t>(255), yes<uint64_t>(255),
     yes(255.0), yes(255.0f), "255", true},
    {"int16", B({0x24, 0x00, 0x80}), yes(true), yes(-32768), yes(0xFFFF8000u), yes<int64_t>(-32768),
     yes(uint64_t{0xFFFFFFFFFFFF8000}), yes(-32768.0), yes(-32768.0f), "-32768", true},
    {"uint32_max", B({0x35, 0xFF, 0xFF, 0xFF, 0xFF}), yes(true), yes(-1), yes(0xFFFFFFFFu),
     yes<int64_t>(4294967295), yes<uint64_t>(4294967295), yes(4294967295.0), yes(4294967296.0f), "4294967295",
     true},
    {"int64", with({0x44}, int64_t{-5000000000}), yes(true), yes(-705032704), yes(3589934592u),
     yes<int64_t>(-5000000000), yes(uint64_t{18446744068709551616u}), yes(-5e9), yes(-5e9f), "-5000000000",
     true},
    {"uint64_max", with({0x45}, kU64Max), yes(true), yes(-1), yes(0xFFFFFFFFu), yes<int64_t>(-1),
     yes(kU64Max), yes(18446744073709551615.0), yes(18446744073709551615.0f), "18446744073709551615", true},
    {"close_bit_ignored", B({0x94, 0x05}), yes(true), yes(5), yes(5u), yes<int64_t>(5), yes<uint64_t>(5),
     yes(5.0), yes(5.0f), "5", true},
    {"real_class0", B({0x06}), yes(false), yes(0), yes(0u), yes<int64_t>(0), yes<uint64_t>(0), yes(0.0),
     yes(0.0f), "0", true},
    {"single_2_9", with({0x36}, 2.9f), yes(true), yes(2), yes(2u), yes<int64_t>(2), yes<uint64_t>(2),
     yes(static_cast<double>(2.9f)), yes(2.9f), "2.9", true},
    {"single_six_digits", with({0x36}, 1234567.0f), yes(true), yes(1234567), yes(1234567u),
     yes<int64_t>(1234567), yes<uint64_t>(1234567), yes(1234567.0), yes(1234567.0f), "1.23457e+06", true},
    {"double_minus_2_5", with({0x46}, -2.5), yes(true), yes(-2), yes(0xFFFFFFFEu), yes<int64_t>(-2),
     yes(uint64_t{0xFFFFFFFFFFFFFFFE}), yes(-2.5), yes(-2.5f), "-2.5", true},
    {"double_nan", with({0x46}, kNaN), yes(true), yes(kI32Min), yes(0u), yes(kI64Min), yes(kIndefinite),
     yes(kNaN), yes(static_cast<float>(kNaN)), "nan", true},
    {"double_1e10", with({0x46}, 1e10), yes(true), yes(kI32Min), yes(1410065408u), yes<int64_t>(10000000000),
     yes<uint64_t>(10000000000), yes(1e10), yes(1e10f), "1e+10", true},
    {"double_1e19", with({0x46}, 1e19), yes(true), yes(kI32Min), yes(0u), yes(kI64Min),
     yes(uint64_t{10000000000000000000u}), yes(1e19), yes(1e19f), "1e+19", true},
    {"double_1e20", with({0x46}, 1e20), yes(true), yes(kI32Min), yes(0u), yes(kI64Min), yes(kIndefinite),
     yes(1e20), yes(1e20f), "1e+20", true},
    {"single_inf", with({0x36}, std::numeric_limits<float>::infinity()), yes(true), yes(kI32Min), yes(0u),
     yes(kI64Min), yes(kIndefinite), yes(kInf), yes(std::numeric_limits<float>::infinity()), "inf", true},
};

// The uint32_t column follows the int32_t conversion, so eleven nines give 0x7FFFFFFF and not the
// low bits of the 64-bit number. An empty text is a valid text whose numbers are zero. If the
// announced length runs past the end, or a pooled text is read without a pool, the text itself
// fails too.
const read_case_t kTexts[] = {
    {"text_12", B({0x17, 0x02, 0x31, 0x32}), no(true), no(12), no(12u), no<int64_t>(12), no<uint64_t>(12),
     no(12.0), no(12.0f), "12", true},
    {"text_clamped_by_atoi", B({0x17, 0x0B, '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}), no(true),
     no(kI32Max), no(0x7FFFFFFFu), no<int64_t>(99999999999), no<uint64_t>(99999999999), no(99999999999.0),
     no(99999999999.0f), "99999999999", true},
    {"text_minus1", B({0x17, 0x02, '-', '1'}), no(true), no(-1), no(0xFFFFFFFFu), no<int64_t>(-1),
     no(kU64Max), no(-1.0), no(-1.0f), "-1", true},
    {"text_real", B({0x17, 0x03, '2', '.', '5'}), no(true), no(2), no(2u), no<int64_t>(2), no<uint64_t>(2),
     no(2.5), no(2.5f), "2.5", true},
    {"text_empty", B({0x07}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "", true},
    {"text_past_end", B({0x17, 0x05, 0x31}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "", false},
    {"pooled_without_pool", B({0x0B}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "", false},
};

// The text tells failures apart: "unknown" is a kind or size class that isn't supported, even with
// enough bytes behind it, as for class 5. An empty text means that the bytes ran out before the
// payload did. Numbers are zero and not ok in each row.
const read_case_t kUnreadable[] = {
    {"binary", B({0x1A, 0x03, 1, 2, 3}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "binary(size:3)",
     false},
    {"real_class1", B({0x16, 0x00}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "unknown", false},
    {"real_class2", B({0x26, 0x00, 0x00}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "unknown", false},
    {"size_class5", with({0x54}, uint64_t{1}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "unknown",
     false},
    {"payload_short", B({0x24, 0x01}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "", false},
    {"double_short", B({0x46, 0, 0, 0, 0}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "", false},
    {"array_tag", B({0x08}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "(array?)", false},
    {"object_tag", B({0x09}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "(object?)", false},
    {"kind0", B({0x00}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "unknown", false},
    {"kind12", B({0x0C}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "unknown", false},
    {"pooled_class4", with({0x4B}, uint64_t{0}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "unknown",
     false},
    {"no_bytes", B({}), kNoB, kNoI, kNoU, kNoI64, kNoU64, kNoD, kNoF, "", false},
};

auto case_name = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Numbers, PdlReadCases, ::testing::ValuesIn(kNumbers), case_name);
INSTANTIATE_TEST_SUITE_P(Texts, PdlReadCases, ::testing::ValuesIn(kTexts), case_name);
INSTANTIATE_TEST_SUITE_P(Unreadable, PdlReadCases, ::testing::ValuesIn(kUnreadable), case_name);

TEST(PdlRead, NothingIsReadAtOrPastTheEnd) {
  // The element's tag is the last byte before the end: a class-1 payload is past it.
  const bytes_t bytes = B({0x08, 0x14});
  const uint8_t* tag = bytes.data() + 1;
  EXPECT_FALSE(pdl_get_int(tag, tag + 1, nullptr).ok);
  // Here even the tag is outside the range, though the byte exists in memory, so the bound has to
  // be tested before the tag is loaded.
  EXPECT_FALSE(pdl_get_int(tag, tag, nullptr).ok);
  EXPECT_FALSE(pdl_get_int(nullptr, nullptr, nullptr).ok);
  EXPECT_FALSE(pdl_to_string(tag, tag, nullptr).ok);
  EXPECT_FALSE(pdl_get_binary(tag, tag).ok);
}

// The size class sets the width of the pool index, and class 0 means index 0: 2B 01 00 is index 1,
// the second entry. 0xFFFFFFFF would be -1 as a signed number and slip under an upper bound, so
// the check must be unsigned.
TEST(PdlRead, PooledTexts) {
  const pdl_pool_t pool = {plovik::string_t("AB"), plovik::string_t("42")};
  struct {
    bytes_t bytes;
    const char* text;
    bool ok;
    int32_t number;
  } cases[] = {
      {B({0x0B}), "AB", true, 0},
      {B({0x1B, 0x01}), "42", true, 42},
      {B({0x2B, 0x01, 0x00}), "42", true, 42},
      {B({0x1B, 0x02}), "", false, 0},                     // past the pool
      {with({0x3B}, uint32_t{0xFFFFFFFF}), "", false, 0},  // far past the pool
  };
  for (const auto& c : cases) {
    const uint8_t* e = c.bytes.data();
    const uint8_t* end = e + c.bytes.size();
    auto text = pdl_to_string(e, end, &pool);
    EXPECT_EQ(text.value.to_std_string(), c.text) << hex(c.bytes);
    EXPECT_EQ(text.ok, c.ok) << hex(c.bytes);
    auto number = pdl_get_int(e, end, &pool);
    EXPECT_EQ(number.value, c.number) << hex(c.bytes);
    EXPECT_FALSE(number.ok);  // texts convert but are never ok
  }
}

TEST(PdlRead, BinaryBlocks) {
  const bytes_t block = B({0x1A, 0x03, 1, 2, 3});
  auto bin = pdl_get_binary(block.data(), block.data() + block.size());
  ASSERT_TRUE(bin.ok);
  // The result points into the caller's bytes, behind the tag and the one-byte length, so the
  // block must outlive it.
  EXPECT_EQ(bin.begin, block.data() + 2);
  EXPECT_EQ(bin.size(), 3u);

  const bytes_t empty = B({0x0A});
  bin = pdl_get_binary(empty.data(), empty.data() + 1);
  // An empty block is a success, so failure has to be told by ok and not by a size of zero.
  EXPECT_TRUE(bin.ok);
  EXPECT_EQ(bin.size(), 0u);

  const bytes_t wide = concat(with({0x2A}, uint16_t{2}), B({7, 8}));
  bin = pdl_get_binary(wide.data(), wide.data() + wide.size());
  ASSERT_TRUE(bin.ok);
  EXPECT_EQ(bin.begin[1], 8);

  const bytes_t short_block = B({0x1A, 0x05, 1});
  EXPECT_FALSE(pdl_get_binary(short_block.data(), short_block.data() + short_block.size()).ok);
  const bytes_t text = B({0x17, 0x01, 0x41});
  EXPECT_FALSE(pdl_get_binary(text.data(), text.data() + text.size()).ok);
  EXPECT_FALSE(pdl_get_binary(pdlValue::make_array()).ok);
}

// The text is empty here, unlike the "(array?)" that a value over a lone 08 tag gives in
// kUnreadable.
TEST(PdlRead, ContainersAndEmptyValuesReadAsNothing) {
  for (const pdlValue& v : {pdlValue(), pdlValue::make_array(), pdlValue::make_object()}) {
    EXPECT_FALSE(pdl_get_bool(v).ok);
    EXPECT_FALSE(pdl_get_int(v).ok);
    EXPECT_FALSE(pdl_get_uint(v).ok);
    EXPECT_FALSE(pdl_get_int64(v).ok);
    EXPECT_FALSE(pdl_get_uint64(v).ok);
    EXPECT_FALSE(pdl_get_float(v).ok);
    EXPECT_FALSE(pdl_get_double(v).ok);
    EXPECT_EQ(pdl_get_int(v).value, 0);
    auto text = v.to_string();
    EXPECT_FALSE(text.ok);
    EXPECT_TRUE(text.value.empty());
    EXPECT_FALSE(v.is_text());
    EXPECT_EQ(v.as_int_or(7), 7);
  }
}

// The defaulting readers can't go by ok alone: pdl_get_int is not ok for the text "12" nor for
// null, yet as_int_or gives 12 for the first and the default for the second. as_string returns
// texts only, so the integer 5 gives an empty string where to_string gives "5".
TEST(PdlRead, DefaultingReaders) {
  const bytes_t doc = B({0x08, 0x14, 0x05, 0x17, 0x02, '1',  '2',  0x17, 0x03, '2', '.',
                         '5',  0x01, 0x03, 0x1A, 0x01, 0x00, 0x17, 0x01, 'x',  0x80});
  pdlValue root = pdl_decode_range(doc, false);
  const pdl_array_t& e = root.elements();
  ASSERT_EQ(e.size(), 7u);
  struct {
    int32_t as_int;
    double as_double;
    bool as_bool;
    const char* as_string;
  } expected[] = {
      {5, 5.0, true, ""},       // integer
      {12, 12.0, false, "12"},  // text through atoi and atof; booleans never read texts
      {2, 2.5, false, "2.5"},   //
      {-1, -1.5, false, ""},    // null takes the defaults
      {-1, -1.5, true, ""},     // true is a boolean only
      {-1, -1.5, false, ""},    // binary block
      {0, 0.0, false, "x"},     // a text that is no number still converts (to 0)
  };
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].as_int_or(-1), expected[i].as_int) << i;
    EXPECT_EQ(e[i].as_double_or(-1.5), expected[i].as_double) << i;
    EXPECT_EQ(e[i].as_bool_or(false), expected[i].as_bool) << i;
    EXPECT_EQ(e[i].as_string().to_std_string(), expected[i].as_string) << i;
  }
  EXPECT_TRUE(e[4].as_bool_or(false));
  // With false as the default, the loop can't tell a null from a stored false; a default of true
  // shows that null takes it.
  EXPECT_TRUE(e[3].as_bool_or(true));
}

TEST(PdlTruncate, BehavesAsX86Conversions) {
  struct {
    double in;
    int32_t i32;
    int64_t i64;
    // Negative inputs down to -2^63 convert as signed and wrap, so -2.9 gives 2^64 - 2. From 2^63
    // to below 2^64 the value converts directly; 18446744073709549568 is 2^64 - 2048, the largest
    // double in that range. The rest give kIndefinite.
    uint64_t u64;
  } cases[] = {
      {2.9, 2, 2, 2},
      {-2.9, -2, -2, uint64_t(-2)},
      {2147483647.9, kI32Max, 2147483647, 2147483647},
      {2147483648.0, kI32Min, 2147483648, 2147483648},
      {-2147483648.9, kI32Min, -2147483648, uint64_t(-2147483648LL)},
      {-2147483649.0, kI32Min, -2147483649, uint64_t(-2147483649LL)},
      {9223372036854775807.0, kI32Min, kI64Min, kIndefinite},  // the double is 2^63
      {-9223372036854775808.0, kI32Min, kI64Min, kIndefinite},
      {-1e19, kI32Min, kI64Min, kIndefinite},
      {18446744073709549568.0, kI32Min, kI64Min, 18446744073709549568u},
      {18446744073709551616.0, kI32Min, kI64Min, kIndefinite},
      {kNaN, kI32Min, kI64Min, kIndefinite},
      {kInf, kI32Min, kI64Min, kIndefinite},
      {-kInf, kI32Min, kI64Min, kIndefinite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdl_truncate_int32(c.in), c.i32) << c.in;
    EXPECT_EQ(pdl_truncate_int64(c.in), c.i64) << c.in;
    EXPECT_EQ(pdl_truncate_uint64(c.in), c.u64) << c.in;
  }
}

// A tag with the top bit set closes the current container before adding its own element: 94 is 14
// with that bit, so the 3 lands in the outer array. Payloads have to be skipped by size, because
// the last payload byte of the smallest int64_t is also 80 and closes nothing. A 00 ahead of the
// root brings the pool that 0B reads from, while inside an array it is an element dumped as
// "(unknown)".
TEST(PdlDump, Forms) {
  struct {
    bytes_t doc;
    const char* text;
  } cases[] = {
      {B({0x08, 0x14, 0x01, 0x08, 0x14, 0x02, 0x94, 0x03, 0x80}), "[1,[2],3]"},
      {B({0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80}), "{\"a\":5}"},
      {B({0x09, 0x17, 0x01, 0x6B, 0x08, 0x80, 0x80}), "{\"k\":[]}"},
      {B({0x00, 0x02, 0x41, 0x42, 0x00, 0x08, 0x0B, 0x80}), "[\"AB\"]"},
      {concat(concat(B({0x08, 0x00, 0x01, 0x02, 0x03, 0x14, 0xFE, 0x15, 0xFF}), with({0x36}, 0.5f)),
              B({0x17, 0x02, 'h',  'i',  0x1A, 0x02, 0xAA, 0xBB, 0x0C, 0x45, 0xFF,
                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x16, 0x00, 0x80})),
       "[(unknown),null,false,true,-2,255,0.5,\"hi\",(binary:2),(error),18446744073709551615,0]"},
      {concat(B({0x08, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}), B({0x80})),
       "[-9223372036854775808]"},
      {B({}), "(empty)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dump(pdl_decode_range(c.doc, false)), c.text) << hex(c.doc);
  }
}

// These values are built straight over the bytes without decoding, so a container tag has no
// elements to show and dumps as a placeholder.
TEST(PdlDump, ScalarsOutsideAContainer) {
  struct {
    bytes_t element;
    const char* text;
  } cases[] = {
      {B({0x08}), "(array?)"},
      {B({0x09}), "(object?)"},
      {B({0x14}), "(error)"},                  // payload past the end
      {B({0x57}), "(error)"},                  // size class 5
      {B({0x17, 0x02, 'a', '"'}), "\"a\"\""},  // no escaping
  };
  for (const auto& c : cases) {
    pdlValue v(c.element.data(), c.element.data() + c.element.size());
    EXPECT_EQ(dump(v), c.text) << hex(c.element);
  }
}

}  // namespace
