/*
 * Checks CAny, a holder that knows a few built-in kinds and keeps other types as user values
 * reached through get_if. The tests build values, copy and move them, convert them with the to_
 * methods and print them through operator<<. A conversion returns a new CAny and leaves its source
 * as it was. counted_t tracks how many user values are alive, and text_of supplies both the
 * printed form under test and the trace label for table rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plib/any.h"

namespace any_test_types {
struct item_t {};
}  // namespace any_test_types

namespace any_test {

using any::CAny;
using any_test_types::item_t;
using kind_t = CAny::kind_t;

// Value types in an anonymous namespace: their names hold a scope with a blank.
namespace {
struct record_t {
  int id = 0;
  std::string name;
};
// Two type parameters let a duo_t nest inside another, which puts commas and adjoining closing
// brackets into the type name that is printed.
template <class A, class B>
struct duo_t {};
}  // namespace

enum class text_id : int32_t { sort_row = 65 };

std::string text_of(const CAny& value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

// Counts live copies, to show that copies are deep and every holder is freed.
struct counted_t {
  // Each constructor adds one and the destructor takes one away. The declared copy constructor
  // also means there is no implicit move constructor, so moving a bare counted_t copies it and is
  // counted too.
  static inline int live = 0;
  int value;
  explicit counted_t(int v) : value(v) { ++live; }
  counted_t(const counted_t& o) : value(o.value) { ++live; }
  ~counted_t() { --live; }
};

TEST(AnyConstruction, KindsOfBuiltInValues) {
  EXPECT_EQ(CAny().kind(), kind_t::empty);
  EXPECT_EQ(CAny(true).kind(), kind_t::boolean);
  EXPECT_EQ(CAny(-5).kind(), kind_t::int64);
  EXPECT_EQ(CAny(int64_t{-5}).kind(), kind_t::int64);
  EXPECT_EQ(CAny(5u).kind(), kind_t::uint64);
  EXPECT_EQ(CAny(uint64_t{5}).kind(), kind_t::uint64);
  EXPECT_EQ(CAny(text_id::sort_row).kind(), kind_t::int64);
  EXPECT_EQ(CAny(text_id::sort_row).int64_value(), 65);
  EXPECT_EQ(CAny(1.5f).kind(), kind_t::float32);
  EXPECT_EQ(CAny("abc").kind(), kind_t::string);
  EXPECT_EQ(CAny(std::string("abc")).kind(), kind_t::string);
  // A null character pointer becomes an empty text, not an empty CAny, so string_value() can still
  // be dereferenced.
  EXPECT_EQ(*CAny(static_cast<const char*>(nullptr)).string_value(), "");
  EXPECT_EQ(CAny(CAny::array_t{1, 2}).kind(), kind_t::array);
  EXPECT_EQ(CAny(CAny::object_t{{"a", 1}}).kind(), kind_t::object);
  EXPECT_EQ(CAny(record_t{}).kind(), kind_t::user);
}

TEST(AnyConstruction, DoublesAreUserValues) {
  CAny d(2.25);
  ASSERT_EQ(d.kind(), kind_t::user);
  ASSERT_NE(d.get_if<double>(), nullptr);
  EXPECT_EQ(*d.get_if<double>(), 2.25);
  // get_if never converts between floating types: a stored double is invisible to a request for
  // long double or float.
  EXPECT_EQ(d.get_if<long double>(), nullptr);
  EXPECT_EQ(d.get_if<float>(), nullptr);

  CAny ld(2.5L);
  ASSERT_EQ(ld.kind(), kind_t::user);
  ASSERT_NE(ld.get_if<long double>(), nullptr);
  EXPECT_EQ(*ld.get_if<long double>(), 2.5L);
  EXPECT_EQ(ld.get_if<double>(), nullptr);
}

TEST(AnyConstruction, IntegerPayloadKeepsAllBits) {
  CAny negative(int64_t{-2});
  // The payload is read as raw bits, whatever the sign of the stored kind: -2 in two's complement
  // is 0xFFFFFFFFFFFFFFFE.
  EXPECT_EQ(negative.uint64_value(), 0xFFFFFFFFFFFFFFFEull);
  CAny big(uint64_t{0x8000000000000001ull});
  EXPECT_EQ(big.int64_value(), static_cast<int64_t>(0x8000000000000001ull));
  // Low 32 bits read back as signed row ids.
  EXPECT_EQ(static_cast<int32_t>(CAny(-174).uint64_value()), -174);
  EXPECT_EQ(CAny(1.5f).int64_value(), 0);  // wrong kind reads as 0
}

TEST(AnyUserValue, GetIfMatchesOnlyTheExactType) {
  using row_t = std::pair<std::shared_ptr<const item_t>, bool>;
  auto item = std::make_shared<const item_t>();
  CAny row(row_t{item, true});
  ASSERT_NE(row.get_if<row_t>(), nullptr);
  EXPECT_EQ(row.get_if<row_t>()->first, item);
  EXPECT_TRUE(row.get_if<row_t>()->second);
  using mutable_row_t = std::pair<std::shared_ptr<item_t>, bool>;
  // A pair holding shared_ptr<item_t> is a different type from one holding shared_ptr<const
  // item_t>, so the request gives null although the pointers could be converted.
  EXPECT_EQ(row.get_if<mutable_row_t>(), nullptr);
  EXPECT_EQ(CAny(5).get_if<row_t>(), nullptr);
  EXPECT_EQ(CAny().get_if<int>(), nullptr);

  // get_if points into the stored value itself, so a write through it is seen by the next call.
  row.get_if<row_t>()->second = false;
  EXPECT_FALSE(row.get_if<row_t>()->second);
}

TEST(AnyCopy, TextsArraysAndObjectsAreDeep) {
  CAny original(CAny::object_t{{"list", CAny::array_t{1, "two"}}, {"name", "x"}});
  CAny copy(original);
  // Both changes go through the copy, one inside a nested array and one at the top level. A copy
  // sharing either level would show them in the original as well.
  copy.object_value()->at("list").array_value()->push_back(3);
  copy.object_value()->at("name") = CAny("changed");

  EXPECT_EQ(original.find("list").array_value()->size(), 2u);
  EXPECT_EQ(*original.find("name").string_value(), "x");
  EXPECT_EQ(copy.find("list").array_value()->size(), 3u);
  EXPECT_EQ(*copy.find("name").string_value(), "changed");
}

TEST(AnyCopy, UserValuesAreClonedAndFreed) {
  ASSERT_EQ(counted_t::live, 0);
  {
    // The temporary is gone at the end of this statement, so only the copy held by a is left to
    // count.
    CAny a{counted_t(7)};
    EXPECT_EQ(counted_t::live, 1);
    CAny b(a);
    EXPECT_EQ(counted_t::live, 2);
    EXPECT_NE(a.get_if<counted_t>(), b.get_if<counted_t>());
    b.get_if<counted_t>()->value = 8;
    EXPECT_EQ(a.get_if<counted_t>()->value, 7);

    CAny c;
    // Assigning from b clones its value, which makes three live objects: those of a, b and c.
    c = b;
    EXPECT_EQ(counted_t::live, 3);
    c = CAny(1);  // the old holder goes
    EXPECT_EQ(counted_t::live, 2);
    // Moving hands over the existing value without cloning it, so the count stays at 2.
    CAny moved(std::move(a));
    EXPECT_TRUE(a.empty());  // NOLINT: a moved-from value is left empty
    EXPECT_EQ(counted_t::live, 2);
    // The 7 held by moved is freed and the 8 from b takes its place, leaving a single live object.
    moved = std::move(b);
    EXPECT_EQ(counted_t::live, 1);
    EXPECT_EQ(moved.get_if<counted_t>()->value, 8);
  }
  EXPECT_EQ(counted_t::live, 0);
}

// A constructor template that accepts any type can match a non-const CAny better than the copy
// constructor does. If it were chosen here, the copy would be a user value with a CAny inside
// instead of an array.
TEST(AnyCopy, CopyOfAMutableValueIsNotWrapped) {
  CAny source(CAny::array_t{1});
  CAny& mutable_ref = source;
  CAny copy(mutable_ref);
  EXPECT_EQ(copy.kind(), kind_t::array);
  EXPECT_EQ(copy.get_if<CAny>(), nullptr);
}

// An assignment that frees its old text before copying would lose the value when both sides are
// the same object.
TEST(AnyCopy, SelfAssignmentKeepsTheValue) {
  CAny text("keep");
  const CAny& alias = text;
  text = alias;
  EXPECT_EQ(*text.string_value(), "keep");
}

TEST(AnyFind, OnlyObjectsWithTheKeyGiveAnElement) {
  CAny object(CAny::object_t{{"a", 1}, {"b", "two"}});
  EXPECT_EQ(object.find("a").int64_value(), 1);
  EXPECT_EQ(*object.find("b").string_value(), "two");

  const CAny& missing = object.find("c");
  EXPECT_TRUE(missing.empty());
  // The CAny searched here is a temporary that ends with this statement. The reference stays valid
  // only because a miss returns the shared empty value and nothing from inside the temporary.
  const CAny& from_array = CAny(CAny::array_t{1}).find("a");
  const CAny& from_text = CAny("a").find("a");
  EXPECT_TRUE(from_array.empty());
  // One shared empty value for every miss.
  EXPECT_EQ(&missing, &from_array);
  EXPECT_EQ(&missing, &from_text);
}

// A value that the conversions must hand back unchanged.
void expect_unchanged_copy(const CAny& source, const CAny& result) {
  EXPECT_EQ(result.kind(), source.kind());
  EXPECT_EQ(text_of(result), text_of(source));
}

TEST(AnyConversion, ToBool) {
  struct case_t {
    CAny source;
    bool expected;
  };
  // Integers are true when nonzero, but floating values only from 0.5 up, so -1 is true and -3.0f
  // is false. Text is judged by the number at its start, after leading blanks: " 0.75xyz" is true,
  // "0.4" and "abc" are false. The low 32 bits of 1 << 40 are zero, so that row would fail if the
  // value were narrowed first.
  const case_t cases[] = {
      {CAny(true), true},
      {CAny(false), false},
      {CAny(0), false},
      {CAny(-1), true},
      {CAny(0u), false},
      {CAny(uint64_t{1} << 40), true},
      {CAny(0.5f), true},
      {CAny(0.49f), false},
      {CAny(-3.0f), false},
      {CAny(""), false},
      {CAny("0.5"), true},
      {CAny(" 0.75xyz"), true},
      {CAny("0.4"), false},
      {CAny("abc"), false},
      {CAny(0.5), true},
      {CAny(0.25), false},
      {CAny(0.5L), true},
      {CAny(0.49L), false},
      {CAny(std::nan("")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text_of(c.source));
    CAny r = c.source.to_bool();
    // ASSERT leaves the test on a wrong kind, since the value read after it would mean nothing.
    ASSERT_EQ(r.kind(), kind_t::boolean);
    EXPECT_EQ(r.bool_value(), c.expected);
  }
}

TEST(AnyConversion, ToInt64) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct case_t {
    CAny source;
    int64_t expected;
  };
  // Floating values lose their fraction toward zero and stop at the limits of int64_t; NaN gives
  // 0. An unsigned integer keeps its bits instead, so 1 << 63 becomes kMin, while the same number
  // as text stops at kMax. Text is read up to the first character that does not fit, and a blank
  // after the sign leaves no number, so "- 8" gives 0.
  const case_t cases[] = {
      {CAny(true), 1},
      {CAny(false), 0},
      {CAny(int64_t{-9}), -9},
      {CAny(uint64_t{1} << 63), kMin},
      {CAny(~uint64_t{0}), -1},
      {CAny(-2.7f), -2},
      {CAny(2.7f), 2},
      {CAny(3e30f), kMax},
      {CAny(-3e30f), kMin},
      {CAny(std::nanf("")), 0},
      {CAny("12ab"), 12},
      {CAny("  \t-42 7"), -42},
      {CAny("+8"), 8},
      {CAny("- 8"), 0},
      {CAny("abc"), 0},
      {CAny(""), 0},
      {CAny("1.9"), 1},
      {CAny("9223372036854775807"), kMax},
      {CAny("9223372036854775808"), kMax},
      {CAny("123456789012345678901234567890"), kMax},
      {CAny("-9223372036854775808"), kMin},
      {CAny("-9223372036854775809"), kMin},
      {CAny(-2.9), -2},
      {CAny(1e300), kMax},
      {CAny(-7.5L), -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text_of(c.source));
    CAny r = c.source.to_int64();
    ASSERT_EQ(r.kind(), kind_t::int64);
    EXPECT_EQ(r.int64_value(), c.expected);
  }
}

TEST(AnyConversion, ToFloat) {
  struct case_t {
    CAny source;
    float expected;
  };
  // The expected values are rounded to float in the same way as the results, so exact comparison
  // is right here. "2.5e1 rest" shows that an exponent is read and the text after it ignored.
  const case_t cases[] = {
      {CAny(true), 1.0f},
      {CAny(false), 0.0f},
      {CAny(-3), -3.0f},
      {CAny(uint64_t{1} << 63), 9223372036854775808.0f},  // as unsigned, not negative
      {CAny(0.1f), 0.1f},
      {CAny("2.5e1 rest"), 25.0f},
      {CAny("x"), 0.0f},
      {CAny(0.1), static_cast<float>(0.1)},
      {CAny(0.1L), static_cast<float>(0.1L)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text_of(c.source));
    CAny r = c.source.to_float();
    ASSERT_EQ(r.kind(), kind_t::float32);
    EXPECT_EQ(r.float_value(), c.expected);
  }
}

TEST(AnyConversion, ToDouble) {
  struct case_t {
    CAny source;
    double expected;
  };
  // The largest uint64_t has no exact double; both the conversion and the literal round to 2 to
  // the power 64. The 0.1f row keeps the rounding error of the float, while the text "0.1" is read
  // at double precision.
  const case_t cases[] = {
      {CAny(true), 1.0},
      {CAny(-3), -3.0},
      {CAny(~uint64_t{0}), 18446744073709551615.0},
      {CAny(0.1f), static_cast<double>(0.1f)},
      {CAny("0.1"), 0.1},
      {CAny(0.1), 0.1},
      {CAny(0.1L), static_cast<double>(0.1L)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text_of(c.source));
    CAny r = c.source.to_double();
    // A double has no kind of its own, so the result is recognised by its stored type instead of
    // by kind().
    ASSERT_NE(r.get_if<double>(), nullptr);
    EXPECT_EQ(*r.get_if<double>(), c.expected);
  }
}

TEST(AnyConversion, ValuesWithoutANumberComeBackUnchanged) {
  const CAny sources[] = {
      CAny(),
      CAny(CAny::array_t{1, "a"}),
      CAny(CAny::object_t{{"k", true}}),
      CAny(record_t{3, "r"}),
  };
  for (const CAny& source : sources) {
    SCOPED_TRACE(text_of(source));
    expect_unchanged_copy(source, source.to_bool());
    expect_unchanged_copy(source, source.to_int64());
    expect_unchanged_copy(source, source.to_float());
    expect_unchanged_copy(source, source.to_double());
  }
  // A user record stays a user record, a separate copy.
  CAny record(record_t{3, "r"});
  CAny converted = record.to_double();
  ASSERT_NE(converted.get_if<record_t>(), nullptr);
  EXPECT_EQ(converted.get_if<double>(), nullptr);
  EXPECT_EQ(converted.get_if<record_t>()->name, "r");
  // Different addresses show that the unchanged result owns its own record.
  EXPECT_NE(converted.get_if<record_t>(), record.get_if<record_t>());
}

TEST(AnyConversion, SameKindIsACopyAndSourceStays) {
  CAny text("12.5");
  EXPECT_EQ(text.to_int64().int64_value(), 12);
  EXPECT_EQ(*text.string_value(), "12.5");
  EXPECT_EQ(CAny(int64_t{-4}).to_int64().int64_value(), -4);
  EXPECT_TRUE(CAny(true).to_bool().bool_value());
  EXPECT_EQ(CAny(0.3f).to_float().float_value(), 0.3f);
  CAny d(0.3);
  CAny d2 = d.to_double();
  // Even a conversion to the type already held makes a new value and does not share the old one.
  EXPECT_NE(d2.get_if<double>(), d.get_if<double>());
  EXPECT_EQ(*d2.get_if<double>(), 0.3);
}

TEST(AnyText, ScalarsAndContainers) {
  struct case_t {
    CAny value;
    const char* expected;
  };
  // Text inside containers is printed without quotes or escapes, and an empty value prints as
  // "unknown" even as an array element.
  const case_t cases[] = {
      {CAny(), "unknown"},
      {CAny(true), "true"},
      {CAny(false), "false"},
      {CAny(-12), "-12"},
      {CAny(~uint64_t{0}), "18446744073709551615"},
      {CAny(1.5f), "1.5"},
      {CAny(0.1f), "0.1"},
      {CAny("plain text"), "plain text"},
      {CAny(2.25), "2.25"},
      {CAny(-0.5L), "-0.5"},
      {CAny(CAny::array_t{}), "[]"},
      {CAny(CAny::array_t{1, "a", CAny::array_t{true}, CAny()}), "[1,a,[true],unknown]"},
      {CAny(CAny::object_t{}), "{}"},
      {CAny(CAny::object_t{{"key", CAny::array_t{1, 2}}}), "{key:[1,2]}"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.expected);
}

TEST(AnyText, ObjectElementsInMapOrder) {
  // The expected text is built by walking the map itself, so the test fixes no key order and only
  // asks that printing follow iteration.
  CAny::object_t map{{"a", 1}, {"b", 2}, {"c", 3}};
  std::string expected = "{";
  for (const auto& [key, value] : map) {
    // A length above 1 means an element already follows the opening brace, so a comma is due
    // before the next one.
    if (expected.size() > 1) expected += ',';
    expected += key + ":" + text_of(value);
  }
  expected += "}";
  EXPECT_EQ(text_of(CAny(map)), expected);
}

TEST(AnyText, UserValueTypeNames) {
  struct case_t {
    CAny value;
    const char* expected;
  };
  // Names are printed without a blank after commas or between closing brackets, const stands after
  // the type it qualifies, and std::string appears as the full basic_string. The last row has a
  // double turned into an integer, so it prints as a plain number instead of a type name.
  const case_t cases[] = {
      {CAny(record_t{}), "(any_test::(anonymous namespace)::record_t)"},
      {CAny(std::make_pair(std::shared_ptr<item_t>(), true)),
       "(std::pair<std::shared_ptr<any_test_types::item_t>,bool>)"},
      {CAny(std::make_pair(std::shared_ptr<const item_t>(), true)),
       "(std::pair<std::shared_ptr<any_test_types::item_t const>,bool>)"},
      {CAny(duo_t<int, duo_t<char, int>>{}),
       "(any_test::(anonymous namespace)::duo_t<int,any_test::(anonymous namespace)::duo_t<char,int>>)"},
      {CAny(std::vector<int>{}), "(std::vector<int,std::allocator<int>>)"},
      {CAny(std::map<int, std::string>{}),
       "(std::map<int,std::basic_string<char,std::char_traits<char>,std::allocator<char>>,std::less<int>,"
       "std::allocator<std::pair<int const,std::basic_string<char,std::char_traits<char>,"
       "std::allocator<char>>>>>)"},
      {CAny(std::shared_ptr<int>()), "(std::shared_ptr<int>)"},
      {CAny(7.0).to_int64(), "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.expected);
}

}  // namespace
