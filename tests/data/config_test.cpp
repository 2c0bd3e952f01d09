/*
 * Checks how battle code reads numeric settings from the btConfig document through getters that
 * take a default. A test builds a document, registers it with file, calls mount, and then makes a
 * first read, which loads the table and logs what is wrong with it. Later reads use the loaded
 * table until it is reset, so the order of file, mount, first read and log check matters. The last
 * test feeds the weighted unit pick from the same table and follows the random generator beside
 * it.
 */
#include <gtest/gtest.h>

#include "data/battle/btConfig.h"
#include "data/queries.h"
#include "support/data_fixture.h"

namespace config_test {

using namespace plovik::battle;
using any::CAny;

// A configuration of `size` elements: what `fill` writes, else the marker at
// marker ids and 0 elsewhere.
template <class F>
std::string config_document(size_t size, F fill) {
  pdlWriter w(pdlWriter::array_root);
  for (size_t i = 0; i < size; ++i) {
    // A fill that returns true must have written exactly one element, and one that returns false
    // must have written none. Otherwise every later element shifts and its position no longer
    // equals its config id.
    if (fill(w, i)) continue;
    bool marker = false;
    for (uint32_t id : kConfigMarkerIds) marker |= id == i;
    if (marker)
      w.put_uint(kConfigMarker);
    else
      w.put_int(0);
  }
  return data_test::doc_bytes(w.finish());
}

class ConfigTest : public data_test::DataTest {};

TEST_F(ConfigTest, WithoutAFileEveryGetterGivesItsDefault) {
  mount();
  EXPECT_EQ(config_int(0, 15), 15);
  EXPECT_EQ(config_int(6, config_int(7, 99)), 99);
  EXPECT_EQ(config_double(100, 12.0), 12.0);
  EXPECT_EQ(count_lines("plib\\pdlDeserialize(81): error: deserialize. not array \"btConfig\""), 1u);
  EXPECT_EQ(count_lines("battle\\btConfig("), 15u);
  EXPECT_EQ(count_lines("): error: mismatch config id. #63 checker0\r\n"), 1u);
  EXPECT_EQ(count_lines("): error: mismatch config id. #201 checker14\r\n"), 1u);
  // A mismatch line ends in " is" and the value only when the id has an element. With no file
  // there is no value to show, so that part must be absent.
  EXPECT_EQ(count_lines(" is "), 0u);
  // Loaded once: later reads log nothing more.
  clear_log();
  EXPECT_EQ(config_int(1, 50), 50);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ConfigTest, ValuesKeepTheirKinds) {
  file("btConfig", config_document(210, [](pdlWriter& w, size_t i) {
         switch (i) {
           case 0:
             w.put_int(-7);
             return true;
           case 1:
             w.put_uint(4000000000u);
             return true;
           case 2:
             w.put_double(0.5);
             return true;
           case 3:
             w.put_double(0.1);
             return true;
           case 4:
             w.put_true();
             return true;
           case 5:
             w.put_string("text");
             return true;
           case 6:
             w.put_double(2.75);
             return true;
           default:
             return false;
         }
       }));
  mount();
  struct case_t {
    uint32_t id;
    CAny::kind_t kind;
    int as_int;
    double as_double;
  };
  // The kind depends on the value written: 0.5 and 2.75 fit a 32-bit float exactly, while 0.1 does
  // not and is held as a user kind that still reads back as 0.1 but gives 0 as an integer. The
  // text becomes an empty element, which reads as 0 and not as the default 99, because the id
  // exists.
  const case_t cases[] = {
      {0, CAny::kind_t::int64, -7, -7.0},
      {1, CAny::kind_t::uint64, static_cast<int>(4000000000u), 4000000000.0},
      {2, CAny::kind_t::float32, 0, 0.5},
      {3, CAny::kind_t::user, 0, 0.1},
      {4, CAny::kind_t::boolean, 1, 1.0},
      {5, CAny::kind_t::empty, 0, 0.0},
      {6, CAny::kind_t::float32, 2, 2.75},
  };
  for (const case_t& c : cases) {
    const CAny* value = config().at(c.id);
    ASSERT_NE(value, nullptr) << c.id;
    EXPECT_EQ(value->kind(), c.kind) << c.id;
    EXPECT_EQ(config_int(c.id, 99), c.as_int) << c.id;
    EXPECT_EQ(config_double(c.id, 99.0), c.as_double) << c.id;
  }
  EXPECT_EQ(config().at(1)->uint64_value(), 4000000000u) << "never sign-extended";
  EXPECT_EQ(config_float(2, 9.0f), 0.5f);
  EXPECT_EQ(config_int(210, 33), 33) << "past the end";
  const auto logged = lines();
  // The markers inside the 210 elements are written correctly by config_document, so the text at
  // id 5 is the only thing left to report.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "battle\\btConfig(87): error: unknown config type. 5:\"text\"\r\n");
}

TEST_F(ConfigTest, MarkerChecksOnlyLog) {
  file("btConfig", config_document(100, [](pdlWriter& w, size_t i) {
         if (i != 82 && i != 92) return false;
         if (i == 82)
           w.put_int(5);
         else
           w.put_double(1.5);
         return true;
       }));
  mount();
  // Id 118 lies past the 100 elements, so the default comes back. This first read also triggers
  // the load whose log lines are counted below.
  EXPECT_EQ(config_double(118, 0.0), 0.0);
  EXPECT_EQ(config_int(82, 0), 5) << "a wrong marker stays in use";
  EXPECT_EQ(count_lines("mismatch config id. #82 checker2 is 5\r\n"), 1u);
  EXPECT_EQ(count_lines("mismatch config id. #92 checker3 is 1.5\r\n"), 1u);
  EXPECT_EQ(count_lines("mismatch config id. #120 checker5\r\n"), 1u);
  // Of the fifteen markers, two are wrong and eleven are missing, which leaves two correct ones
  // that log nothing, #63 among them.
  EXPECT_EQ(count_lines("mismatch config id."), 2u + 11u) << "82, 92 and the eleven ids past the end";
  EXPECT_EQ(count_lines("#63 "), 0u);
}

TEST_F(ConfigTest, TheResetLoadsTheFileAgain) {
  file("btConfig", config_document(210, [](pdlWriter& w, size_t i) {
         if (i != 9) return false;
         w.put_int(40);
         return true;
       }));
  mount();
  EXPECT_EQ(config_int(9, 99), 40);
  file("btConfig", config_document(210, [](pdlWriter& w, size_t i) {
         if (i != 9) return false;
         w.put_int(41);
         return true;
       }));
  mount();
  // Registering and mounting a new file does not touch a table that is already loaded. The 41
  // shows up only after the reset.
  EXPECT_EQ(config_int(9, 99), 40);
  plovik::data::reset_all_tables();
  EXPECT_EQ(config_int(9, 99), 41);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ConfigTest, WeightedPicksWalkTheWeights) {
  // Weights 1, 0 (unit 0: skipped), 3 for units 11, -, 13 in the first list.
  file("btConfig", config_document(210, [](pdlWriter& w, size_t i) {
         switch (i) {
           case 104:
             w.put_double(1.0);
             return true;
           case 105:
             w.put_int(11);
             return true;
           case 106:
             w.put_double(5.0);
             return true;
           case 108:
             w.put_double(3.0);
             return true;
           case 109:
             w.put_int(13);
             return true;
           default:
             return false;
         }
       }));
  mount();
  using plovik::Xorshift::xorshift_t;
  int picked[2] = {0, 0};
  for (uint32_t seed = 1; seed < 200; ++seed) {
    xorshift_t<64> e, probe;
    e.low = probe.low = seed;
    // The usable weights add up to 4, so a 32-bit draw is scaled to the range from 0 up to 4. A
    // draw of 0x40000000 gives exactly 1.0 and still picks unit 11; anything above picks 13. The
    // 5.0 at id 106 must not count, or the total would be 9.
    const double c = probe.next() / 4294967296.0 * 4.0;
    const int32_t unit = plovik::data::random_config_pick(false, e);
    EXPECT_EQ(unit, c <= 1.0 ? 11 : 13) << seed;
    EXPECT_EQ(e.state(), probe.state()) << "one step";
    ++picked[unit == 11 ? 0 : 1];
  }
  EXPECT_GT(picked[0], 0);
  EXPECT_GT(picked[1], picked[0]);
  // The second list has no unit at all: no pick and no step.
  xorshift_t<64> e;
  const uint64_t before = e.state();
  EXPECT_EQ(plovik::data::random_config_pick(true, e), 0);
  EXPECT_EQ(e.state(), before);
}

}  // namespace
