/*
 * Checks the exact bytes the writer produces, then that they decode to the same values. The tables
 * pair one put call with its bytes and so fix the kind and size class chosen for a value. The
 * container tests rest on scopes that end their container when destroyed. Such a close is held
 * back: it becomes the top bit of the next tag, or a byte 80 if another close or the end of the
 * document comes first. finish writes the closes still due and empties the writer, so inner scopes
 * end before it is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "plib/pdl.h"
#include "test_pdl_util.h"

namespace pdl_writer_test {

using namespace pdl_test;

// The bytes one writing call puts at the end of a fresh output.
bytes_t written(const std::function<void(pdlWriter&)>& put) {
  // A default writer has no root container, so finish adds no close byte and the result is the put
  // call's bytes alone.
  pdlWriter w;
  put(w);
  return w.finish();
}

struct put_case_t {
  const char* name;
  std::function<void(pdlWriter&)> put;
  bytes_t bytes;
};

void PrintTo(const put_case_t& c, std::ostream* os) { *os << c.name; }

class PdlPutCases : public ::testing::TestWithParam<put_case_t> {};

TEST_P(PdlPutCases, SmallestSizeClass) {
  const put_case_t& c = GetParam();
  // Bytes are compared, not values, so the NaN rows fix the bit pattern as well.
  EXPECT_EQ(hex(written(c.put)), hex(c.bytes));
}

auto case_name = [](const auto& info) { return std::string(info.param.name); };

const float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
const float kFloatInf = std::numeric_limits<float>::infinity();

// put_uint_s measures its value as signed but writes the unsigned kind: 0xFFFFFFFF shrinks to 15
// FF, the same bytes as put_uint(255), and 40000 takes four bytes because 9C40 in two would be
// negative. The two-word forms take the low word first, so (0, 1) is 2^32, and they join the words
// before choosing a class: (0x80000000, 0) is a positive 2^31 and needs eight bytes.
const put_case_t kIntegers[] = {
    {"int_0", [](pdlWriter& w) { w.put_int(0); }, B({0x04})},
    {"int_1", [](pdlWriter& w) { w.put_int(1); }, B({0x14, 0x01})},
    {"int_minus1", [](pdlWriter& w) { w.put_int(-1); }, B({0x14, 0xFF})},
    {"int_127", [](pdlWriter& w) { w.put_int(127); }, B({0x14, 0x7F})},
    {"int_128", [](pdlWriter& w) { w.put_int(128); }, B({0x24, 0x80, 0x00})},
    {"int_minus128", [](pdlWriter& w) { w.put_int(-128); }, B({0x14, 0x80})},
    {"int_minus129", [](pdlWriter& w) { w.put_int(-129); }, B({0x24, 0x7F, 0xFF})},
    {"int_32767", [](pdlWriter& w) { w.put_int(32767); }, B({0x24, 0xFF, 0x7F})},
    {"int_32768", [](pdlWriter& w) { w.put_int(32768); }, B({0x34, 0x00, 0x80, 0x00, 0x00})},
    {"int_min", [](pdlWriter& w) { w.put_int(std::numeric_limits<int32_t>::min()); },
     B({0x34, 0x00, 0x00, 0x00, 0x80})},
    {"int64_small", [](pdlWriter& w) { w.put_int64(-2); }, B({0x14, 0xFE})},
    {"int64_2p31", [](pdlWriter& w) { w.put_int64(2147483648); }, with({0x44}, int64_t{2147483648})},
    {"int64_minus_2p31", [](pdlWriter& w) { w.put_int64(-2147483648LL); }, B({0x34, 0x00, 0x00, 0x00, 0x80})},
    {"int64_min", [](pdlWriter& w) { w.put_int64(std::numeric_limits<int64_t>::min()); },
     with({0x44}, std::numeric_limits<int64_t>::min())},
    {"int64_words_minus1", [](pdlWriter& w) { w.put_int64(0xFFFFFFFFu, 0xFFFFFFFFu); }, B({0x14, 0xFF})},
    {"int64_words_2p32", [](pdlWriter& w) { w.put_int64(0u, 1u); }, with({0x44}, int64_t{1} << 32)},
    {"int64_words_low_sign_bit", [](pdlWriter& w) { w.put_int64(0x80000000u, 0u); },
     with({0x44}, int64_t{0x80000000})},
    {"uint_0", [](pdlWriter& w) { w.put_uint(0); }, B({0x05})},
    {"uint_255", [](pdlWriter& w) { w.put_uint(255); }, B({0x15, 0xFF})},
    {"uint_256", [](pdlWriter& w) { w.put_uint(256); }, B({0x25, 0x00, 0x01})},
    {"uint_65535", [](pdlWriter& w) { w.put_uint(65535); }, B({0x25, 0xFF, 0xFF})},
    {"uint_65536", [](pdlWriter& w) { w.put_uint(65536); }, B({0x35, 0x00, 0x00, 0x01, 0x00})},
    {"uint_max", [](pdlWriter& w) { w.put_uint(0xFFFFFFFF); }, B({0x35, 0xFF, 0xFF, 0xFF, 0xFF})},
    {"uint_s_0", [](pdlWriter& w) { w.put_uint_s(0); }, B({0x05})},
    {"uint_s_minus1", [](pdlWriter& w) { w.put_uint_s(0xFFFFFFFF); }, B({0x15, 0xFF})},
    {"uint_s_127", [](pdlWriter& w) { w.put_uint_s(127); }, B({0x15, 0x7F})},
    {"uint_s_128", [](pdlWriter& w) { w.put_uint_s(128); }, B({0x25, 0x80, 0x00})},
    {"uint_s_minus32768", [](pdlWriter& w) { w.put_uint_s(0xFFFF8000); }, B({0x25, 0x00, 0x80})},
    {"uint_s_40000", [](pdlWriter& w) { w.put_uint_s(40000); }, B({0x35, 0x40, 0x9C, 0x00, 0x00})},
    {"uint64_small", [](pdlWriter& w) { w.put_uint64(300); }, B({0x25, 0x2C, 0x01})},
    {"uint64_2p32", [](pdlWriter& w) { w.put_uint64(uint64_t{1} << 32); }, with({0x45}, uint64_t{1} << 32)},
    {"uint64_words", [](pdlWriter& w) { w.put_uint64(0xFFFFFFFFu, 0u); }, B({0x35, 0xFF, 0xFF, 0xFF, 0xFF})},
    {"uint64_words_high", [](pdlWriter& w) { w.put_uint64(1u, 2u); }, with({0x45}, uint64_t{0x200000001})},
};

const put_case_t kReals[] = {
    {"double_2", [](pdlWriter& w) { w.put_double(2.0); }, B({0x14, 0x02})},
    {"double_0_5", [](pdlWriter& w) { w.put_double(0.5); }, with({0x36}, 0.5f)},
    {"double_0_1", [](pdlWriter& w) { w.put_double(0.1); }, with({0x46}, 0.1)},
    {"double_minus_zero", [](pdlWriter& w) { w.put_double(-0.0); }, B({0x04})},
    {"double_1e10", [](pdlWriter& w) { w.put_double(1e10); }, with({0x44}, int64_t{10000000000})},
    {"double_minus_2p63", [](pdlWriter& w) { w.put_double(-9223372036854775808.0); },
     with({0x44}, std::numeric_limits<int64_t>::min())},
    {"double_2p63", [](pdlWriter& w) { w.put_double(9223372036854775808.0); },
     with({0x36}, 9223372036854775808.0f)},
    {"double_1e19", [](pdlWriter& w) { w.put_double(1e19); }, with({0x46}, 1e19)},
    {"double_1e300", [](pdlWriter& w) { w.put_double(1e300); }, with({0x46}, 1e300)},
    {"double_nan", [](pdlWriter& w) { w.put_double(std::numeric_limits<double>::quiet_NaN()); },
     with({0x36}, kFloatNaN)},
    {"double_inf", [](pdlWriter& w) { w.put_double(-std::numeric_limits<double>::infinity()); },
     with({0x36}, -kFloatInf)},
    {"float_3", [](pdlWriter& w) { w.put_float(3.0f); }, B({0x14, 0x03})},
    {"float_minus_zero", [](pdlWriter& w) { w.put_float(-0.0f); }, B({0x04})},
    {"float_0_5", [](pdlWriter& w) { w.put_float(0.5f); }, with({0x36}, 0.5f)},
    {"float_2p31", [](pdlWriter& w) { w.put_float(2147483648.0f); }, with({0x36}, 2147483648.0f)},
    {"float_minus_2p31", [](pdlWriter& w) { w.put_float(-2147483648.0f); },
     B({0x34, 0x00, 0x00, 0x00, 0x80})},
    {"float_nan", [](pdlWriter& w) { w.put_float(kFloatNaN); }, with({0x36}, kFloatNaN)},
    {"float_inf", [](pdlWriter& w) { w.put_float(kFloatInf); }, with({0x36}, kFloatInf)},
};

// A null pointer is written as an empty text, not as a null element. Lengths are unsigned and low
// byte first: 300 is 0x012C, hence 27 2C 01 ahead of the characters.
const put_case_t kOthers[] = {
    {"null", [](pdlWriter& w) { w.put_null(); }, B({0x01})},
    {"false", [](pdlWriter& w) { w.put_bool(false); }, B({0x02})},
    {"true", [](pdlWriter& w) { w.put_true(); }, B({0x03})},
    {"string_empty", [](pdlWriter& w) { w.put_string(""); }, B({0x07})},
    {"string_null_pointer", [](pdlWriter& w) { w.put_string(static_cast<const char*>(nullptr)); }, B({0x07})},
    {"string_ab", [](pdlWriter& w) { w.put_string(plovik::string_t("ab")); }, B({0x17, 0x02, 'a', 'b'})},
    {"string_300", [](pdlWriter& w) { w.put_string(std::string(300, 'x')); },
     concat(B({0x27, 0x2C, 0x01}), bytes_t(300, 'x'))},
    {"binary_empty", [](pdlWriter& w) { w.put_binary(nullptr, nullptr); }, B({0x0A})},
    {"binary_3",
     [](pdlWriter& w) {
       w.put_binary(B({1, 2, 3}));
     },
     B({0x1A, 0x03, 1, 2, 3})},
};

INSTANTIATE_TEST_SUITE_P(Integers, PdlPutCases, ::testing::ValuesIn(kIntegers), case_name);
INSTANTIATE_TEST_SUITE_P(Reals, PdlPutCases, ::testing::ValuesIn(kReals), case_name);
INSTANTIATE_TEST_SUITE_P(Others, PdlPutCases, ::testing::ValuesIn(kOthers), case_name);

TEST(PdlWriter, NestedArrayClosesMergeIntoTheNextTag) {
  pdlWriter w(pdlWriter::array_root);
  w.put_int(1);
  {
    auto inner = w.open_array();
    inner.put_int(2);
  }
  // This tag carries the close of inner: 14 with the top bit set is 94. The root's close has no
  // tag after it, so finish writes it as 80.
  w.put_int(3);
  EXPECT_EQ(hex(w.finish()), "08 14 01 08 14 02 94 03 80");
}

TEST(PdlWriter, TwoClosesWriteOneByteAndOneMergedTag) {
  pdlWriter w(pdlWriter::array_root);
  {
    auto a = w.open_array();
    // b is destroyed before a, so the closes come innermost first. A tag has room for one close
    // only, so the first turns into a byte 80 and the second goes into 94.
    auto b = a.open_array();
    b.put_int(1);
  }
  w.put_int(2);
  const bytes_t bytes = w.finish();
  EXPECT_EQ(hex(bytes), "08 08 08 14 01 80 94 02 80");
  EXPECT_EQ(dump(pdl_decode_range(bytes, false)), "[[[1]],2]");
}

TEST(PdlWriter, EmptyContainersCloseWithAByte) {
  pdlWriter w(pdlWriter::array_root);
  { auto a = w.open_array(); }
  { auto o = w.open_object(); }
  const bytes_t bytes = w.finish();
  // The array's close is merged into the object's tag, 09 becoming 89. The closes of the object
  // and the root have no tag after them and are written as 80 each.
  EXPECT_EQ(hex(bytes), "08 08 89 80 80");
  EXPECT_EQ(dump(pdl_decode_range(bytes, false)), "[[],{}]");
}

TEST(PdlWriter, ObjectRootWithKeyedContainers) {
  pdlWriter w(pdlWriter::object_root);
  // In an object a key is an ordinary text put ahead of its value; open_keyed_array and
  // open_keyed_object write the key and the opening tag together.
  w.put_string("k");
  w.put_int(1);
  {
    auto list = w.open_keyed_array("list");
    list.put_int(2);
    list.put_int(3);
  }
  {
    auto inner = w.open_keyed_object(plovik::string_t("o"));
    inner.put_string("z");
    inner.put_true();
  }
  const bytes_t bytes = w.finish();
  // A close merges into a key's tag just as into a value's: the end of "list" turns 17 01 6F into
  // 97 01 6F. The last two bytes end "o" and then the root.
  EXPECT_EQ(hex(bytes), "09 17 01 6B 14 01 17 04 6C 69 73 74 08 14 02 14 03 97 01 6F 09 17 01 7A 03 80 80");
  pdl_status_t status;
  pdlValue root = pdl_decode_range(bytes, false, &status);
  EXPECT_EQ(status, pdl_status_t::ok);
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root.size(), 3u);
  EXPECT_EQ(pdl_get_int(*root.find("k")).value, 1);
  EXPECT_EQ(dump(*root.find("list")), "[2,3]");
  EXPECT_EQ(dump(*root.find("o")), "{\"z\":true}");
}

TEST(PdlWriter, OpeningASecondContainerOnACursorClosesTheFirst) {
  pdlWriter w(pdlWriter::array_root);
  w.put_int(1);
  // A cursor holds one container at a time, so this ends the array through the top bit of 89, and
  // the object follows the array instead of nesting in it. Nesting goes through the scopes of
  // open_array and open_object.
  w.open_container(pdl_object);
  EXPECT_EQ(hex(w.finish()), "08 14 01 89 80");
}

TEST(PdlWriter, MovedScopeClosesOnce) {
  pdlWriter w(pdlWriter::array_root);
  {
    auto a = w.open_array();
    // After the move a no longer owns the array. If it closed on destruction as well, a third 80
    // would follow those of b and the root.
    auto b = std::move(a);
    b.put_int(1);
  }
  EXPECT_EQ(hex(w.finish()), "08 08 14 01 80 80");
}

TEST(PdlWriter, FinishHandsOverAndEmpties) {
  pdlWriter w(pdlWriter::array_root);
  w.put_int(1);
  EXPECT_TRUE(w.has_open_container());
  // The writer is left without a container and its root isn't reopened, so the next document has
  // to open its own.
  const bytes_t first = w.finish();
  EXPECT_EQ(hex(first), "08 14 01 80");
  EXPECT_FALSE(w.has_open_container());
  EXPECT_TRUE(w.bytes().empty());
  // The emptied writer starts a fresh document: no close is merged into it.
  w.open_container(pdl_array);
  w.put_true();
  bytes_t target = B({0xAA});
  // Appends to the target, so the AA already there stays in front; otherwise it closes and empties
  // as finish does.
  w.finish_into(target);
  EXPECT_EQ(hex(target), "AA 08 03 80");
  EXPECT_TRUE(w.bytes().empty());
}

// Values written with every writer come back from the readers unchanged.
TEST(PdlWriter, RoundTripThroughTheReaders) {
  // Values around the steps between size classes, where a class chosen too small would lose high
  // bits or flip the sign.
  const int64_t ints[] = {0,
                          1,
                          -1,
                          127,
                          -128,
                          128,
                          32767,
                          -32769,
                          2147483647,
                          -2147483648LL,
                          4294967296LL,
                          std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max()};
  const uint64_t uints[] = {0, 255, 256, 65535, 65536, 0xFFFFFFFF, uint64_t{1} << 40, ~uint64_t{0}};
  // 16777217 is 2^24 + 1, the first whole number a float can't hold. 1e-300 and denorm_min would
  // fall to zero as floats, and 3.0e38 is within a float's range but not its precision, so a
  // writer that narrowed on range alone would change it.
  const double doubles[] = {0.0,
                            0.1,
                            -2.5,
                            1e300,
                            1e-300,
                            3.0e38,
                            16777217.0,
                            1e19,
                            -1e19,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min()};
  const float floats[] = {0.0f,
                          0.1f,
                          -2.5f,
                          3.0e38f,
                          16777216.0f,
                          2147483648.0f,
                          std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity()};
  // 255 and 256 lie on the step from one length byte to two; 70000 is above 65535 and needs four.
  const std::string texts[] = {"", "a", std::string(255, 'b'), std::string(256, 'c'),
                               std::string(70000, 'd')};

  pdlWriter w(pdlWriter::object_root);
  {
    // The scope has to end before the next key is put, because its close is what leads back to the
    // root object.
    auto a = w.open_keyed_array("ints");
    for (int64_t v : ints) a.put_int64(v);
  }
  {
    auto a = w.open_keyed_array("uints");
    for (uint64_t v : uints) a.put_uint64(v);
  }
  {
    auto a = w.open_keyed_array("doubles");
    for (double v : doubles) a.put_double(v);
  }
  {
    auto a = w.open_keyed_array("floats");
    for (float v : floats) a.put_float(v);
  }
  {
    auto a = w.open_keyed_array("texts");
    for (const std::string& v : texts) a.put_string(v);
    // The block shares the array with the texts, hence the + 1 in the size check and the rt.back()
    // further down.
    a.put_binary(reinterpret_cast<const uint8_t*>(texts[3].data()),
                 reinterpret_cast<const uint8_t*>(texts[3].data() + texts[3].size()));
  }
  const bytes_t bytes = w.finish();
  pdl_status_t status;
  pdlValue root = pdl_decode_range(bytes, false, &status);
  ASSERT_EQ(status, pdl_status_t::ok);

  const pdl_array_t& ri = root.find("ints")->elements();
  ASSERT_EQ(ri.size(), std::size(ints));
  for (size_t i = 0; i < ri.size(); ++i) EXPECT_EQ(pdl_get_int64(ri[i]).value, ints[i]) << i;
  const pdl_array_t& ru = root.find("uints")->elements();
  ASSERT_EQ(ru.size(), std::size(uints));
  for (size_t i = 0; i < ru.size(); ++i) EXPECT_EQ(pdl_get_uint64(ru[i]).value, uints[i]) << i;
  const pdl_array_t& rd = root.find("doubles")->elements();
  ASSERT_EQ(rd.size(), std::size(doubles));
  for (size_t i = 0; i < rd.size(); ++i) {
    auto got = pdl_get_double(rd[i]);
    // Holds for values stored as integers too: 0.0 and 16777217.0 were written that way and still
    // read as doubles.
    EXPECT_TRUE(got.ok);
    if (std::isnan(doubles[i])) {
      EXPECT_TRUE(std::isnan(got.value));
    } else {
      EXPECT_EQ(got.value, doubles[i]) << i;
    }
  }
  const pdl_array_t& rf = root.find("floats")->elements();
  ASSERT_EQ(rf.size(), std::size(floats));
  for (size_t i = 0; i < rf.size(); ++i) {
    auto got = pdl_get_float(rf[i]);
    if (std::isnan(floats[i])) {
      EXPECT_TRUE(std::isnan(got.value));
    } else {
      EXPECT_EQ(got.value, floats[i]) << i;
    }
  }
  const pdl_array_t& rt = root.find("texts")->elements();
  ASSERT_EQ(rt.size(), std::size(texts) + 1);
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(rt[i].as_string().to_std_string(), texts[i]) << i;
  auto bin = pdl_get_binary(rt.back());
  ASSERT_TRUE(bin.ok);
  EXPECT_EQ(std::string(bin.begin, bin.end), texts[3]);
}

TEST(PdlWriter, SizeClassLadders) {
  struct {
    int64_t value;
    uint8_t signed_class;
  } signed_cases[] = {{0, 0},      {-128, 1},       {127, 1},        {-129, 2},         {32767, 2},
                      {-32769, 3}, {2147483647, 3}, {2147483648, 4}, {-2147483649LL, 4}};
  // A class of n bytes holds -2^(8n-1) to 2^(8n-1) - 1, so -128 takes one byte and -129 two. Class
  // 3 is four bytes and class 4 eight, which is why 2147483648 jumps to 4.
  for (const auto& c : signed_cases) EXPECT_EQ(pdl_signed_class(c.value), c.signed_class) << c.value;
  struct {
    uint64_t value;
    uint8_t unsigned_class;
  } unsigned_cases[] = {{0, 0},     {1, 1},     {255, 1},        {256, 2},
                        {65535, 2}, {65536, 3}, {0xFFFFFFFF, 3}, {0x100000000, 4}};
  // With no sign bit to keep free, a class reaches twice as far up: 255 is class 1 here, while as
  // a signed value it would need class 2.
  for (const auto& c : unsigned_cases) EXPECT_EQ(pdl_unsigned_class(c.value), c.unsigned_class) << c.value;
}

}  // namespace
