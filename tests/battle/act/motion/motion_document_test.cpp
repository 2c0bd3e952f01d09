// Reading "btMotion" rows: the current selector and time that part codes
// sit under, the row's own time, the five lists chosen by a code's flag
// bits, names, the row's three answers, and what a damaged document skips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "motion_fixture.h"

namespace motion_document_test {

using namespace motion_test;
using act::motion_t;

// Codes that make a part. The tests combine them with list flags in the higher bits, so 0x10000 |
// kShake is the same part in another list.
constexpr int32_t kShake = 9;
constexpr int32_t kSound = 3;
constexpr int32_t kValetsFlash = 19;
constexpr int32_t kEffect = 5;

// The first shake comes before any selector and falls on the base, 0x100 at 0. After {0x200, 0.5}
// the shake and the sound both land on that entry, which therefore counts 2, and 0x80 then notes
// 0x200 and 0.5 as the row's own. A selector element sets both selector and time for the parts
// after it, until the next one.
TEST(MotionDocument, PartsSitUnderTheCurrentSelectorAndTimeAndCode80StoresTheOwnTime) {
  const act::motion_read_t read = motion_document_t()
                                      .row(1, 0, "swing",
                                           {{kShake},
                                            {0x200, 0.5},
                                            {kShake, 0.25},
                                            {kSound, std::string("se003")},
                                            {0x80},
                                            {0x1000},
                                            {kShake},
                                            {0x400 | 0x200, 2.0},
                                            {kShake}})
                                      .read();
  EXPECT_EQ(read.faults, 0);
  const motion_t& row = only_row(read);
  // Entries come sorted by selector, not in document order: 0x600 is listed before 0x1000 although
  // the row names it later.
  EXPECT_EQ(layout(row.lists[motion_t::kAlways]),
            (std::vector<std::string>{"0x100@0:1", "0x200@0.5:2", "0x600@2:1", "0x1000@0:1"}))
      << "a selector without a time counts from 0; two parts of one time share their entry";
  // The own time is taken at the moment 0x80 is read, so the selectors 0x1000 and 0x600 that
  // follow do not change it.
  EXPECT_EQ(row.own_selector, 0x200);
  EXPECT_EQ(row.own_time, 0.5);
  EXPECT_STREQ(row.name.c_str(), "SWING");
  // Starts past kAlways, which was checked above: a code without a list flag must not appear in
  // the other lists.
  for (size_t list = motion_t::kManyTargets; list < motion_t::kListCount; ++list)
    EXPECT_TRUE(row.lists[list].empty()) << list;
}

TEST(MotionDocument, TheFirstListBitOfACodeChoosesItsList) {
  struct case_t {
    int32_t flags;
    motion_t::list_t list;
  };
  const case_t cases[] = {
      {0, motion_t::kAlways},
      {0x10000, motion_t::kManyTargets},
      {0x20000, motion_t::kOneTarget},
      {0x80000, motion_t::kUserEngaged},
      {0x100000, motion_t::kUserIdle},
      {0x30000, motion_t::kManyTargets},         // tested in order: many before one
      {0x180000, motion_t::kUserEngaged},        // engaged before idle
      {0x40000, motion_t::kAlways},              // the effect's aiming bit is no list bit
      {0x200000 | 0x400000, motion_t::kAlways},  // the figure groups' bits neither
  };
  for (const case_t& c : cases) {
    // only_row returns a copy, and the const reference keeps that copy alive for the loop body,
    // after the document read it came from is gone.
    const motion_t& row = only_row(motion_document_t().row(1, 0, "M", {{c.flags | kShake}}).read());
    // The row has one part, so its chosen list holds one entry and the others must be empty. With
    // 0x30000, where two list bits are set, this also shows that the part is not put in both.
    for (size_t list = 0; list < motion_t::kListCount; ++list)
      EXPECT_EQ(row.lists[list].size(), list == c.list ? 1u : 0u) << std::hex << c.flags << " list " << list;
  }
}

TEST(MotionDocument, CodesWithoutAKindMakeNoPart) {
  // The last code carries a list flag, which does not turn an unknown kind into a part. It would
  // land in kManyTargets, so every list is looked at and not just the first.
  for (int32_t code : {0, 6, 7, 8, 10, 11, 13, 22, 0x7f, 0xff, 0x10000 | 6}) {
    const motion_t& row = only_row(motion_document_t().row(1, 0, "M", {{code, 1, 2}}).read());
    for (const act::part_times_t& list : row.lists) EXPECT_TRUE(list.empty()) << code;
  }
}

TEST(MotionDocument, NamesAreUpperCasedSharedAndEmptyForNull) {
  const act::motion_read_t read = motion_document_t()
                                      .row(1, 0, "attack0", {})
                                      .row(2, 0, "Attack0", {})
                                      .row(3, 0, std::nullopt, {{kShake}})
                                      .read();
  const motion_t& first = only_row(read, 1);
  const motion_t& second = only_row(read, 2);
  EXPECT_STREQ(first.name.c_str(), "ATTACK0");
  // The two names differ in case and become equal only once upper-cased, so the sharing goes by
  // the converted text. Comparing the blocks checks for the same storage, not merely the same
  // letters.
  EXPECT_EQ(first.name.block(), second.name.block()) << "equal names of one load share one text";
  const motion_t& unnamed = only_row(read, 3);
  EXPECT_TRUE(unnamed.name.empty());
  // A null name does not cost the row its parts.
  EXPECT_EQ(layout(unnamed.lists[motion_t::kAlways]), (std::vector<std::string>{"0x100@0:1"}));
}

TEST(MotionDocument, TheRowAnswersComeFromItsParts) {
  const motion_t& plain = only_row(motion_document_t().row(1, 0, "M", {{kShake}, {kSound}}).read());
  EXPECT_FALSE(plain.moves_user);
  EXPECT_FALSE(plain.has_damage);
  EXPECT_FALSE(plain.has_valet_flash);

  // A timed effect moves the user's times, an untimed one does not; the
  // answers stay set whatever follows, in any list.
  const motion_t& timed = only_row(
      motion_document_t()
          .row(1, 0, "M",
               {{0x100000 | kEffect, 7, 0, true}, {kEffect, 7, 0, false}, {0x10000 | kValetsFlash}, {kShake}})
          .read());
  // The timed effect sits in the list for an idle user and the untimed one follows in kAlways. The
  // answer covers the whole row, and the later false does not clear it.
  EXPECT_TRUE(timed.moves_user);
  EXPECT_TRUE(timed.has_valet_flash);
  EXPECT_FALSE(timed.has_damage);
  const motion_t& untimed = only_row(motion_document_t().row(1, 0, "M", {{kEffect, 7, 0, false}}).read());
  EXPECT_FALSE(untimed.moves_user);
  // The element stops after the effect's id, so both the range and the timing value are left to
  // their defaults.
  const motion_t& by_default = only_row(motion_document_t().row(1, 0, "M", {{kEffect, 7}}).read());
  EXPECT_TRUE(by_default.moves_user) << "the timing argument defaults to true";
}

TEST(MotionDocument, TimesThatAreNoFiniteNumberPlaceTheirPartsOnTheBase) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const motion_t& row = only_row(motion_document_t()
                                     .row(1, 0, "M",
                                          {{0x200, nan},
                                           {kShake},
                                           {0x400, -inf},
                                           {kShake},
                                           {0x80},
                                           {0x800, inf},
                                           {kShake},
                                           {0x200, std::string("0.75")},
                                           {kShake}})
                                     .read());
  // A bad time discards the selector along with it: the shakes after NaN and both infinities count
  // on 0x100 at 0, three in all, and not on 0x200, 0x400 or 0x800 at 0. This differs from a
  // selector with no time given, which keeps its own selector and counts from 0.
  EXPECT_EQ(layout(row.lists[motion_t::kAlways]), (std::vector<std::string>{"0x100@0:3", "0x200@0.75:1"}))
      << "a numeric text is read as a number";
  // 0x80 follows two rejected selectors, so the current place it stores is the base.
  EXPECT_EQ(row.own_selector, 0x100);
  EXPECT_EQ(row.own_time, 0.0);
}

TEST(MotionDocument, ADamagedDocumentSkipsTheWrongMembersAndKeepsTheRest) {
  const act::motion_read_t read =
      motion_document_t()
          .row(1, 0, "GOOD", {{kShake}, {0x200, 0.5}, {kShake}})
          .scalar("2", 5)  // a motion that is not an object
          .raw("3",
               [](pdlWriter& w) {
                 // Inside an object the key is written as a string and its value right after it.
                 // This puts a plain number where the reader expects the row's array.
                 w.put_string("0");
                 w.put_int(4);
               })                                                            // a row that is no array
          .raw("4", [](pdlWriter& w) { auto a = w.open_keyed_array("0"); })  // an empty row
          .raw("5",
               [](pdlWriter& w) {
                 auto a = w.open_keyed_array("0");
                 a.put_string("KEPT");
                 a.put_int(kShake);  // an element that is no array
                 {
                   // The inner scope closes this array before the next one is opened, leaving an
                   // element with no code in it.
                   auto empty = a.open_array();  // nor is an empty one a part
                 }
                 auto e = a.open_array();
                 e.put_int(kShake);
               })
          .row(6, 7, "RACE", {{kShake}})
          .read();
  // The rows that remain are (1, 0), (5, 0) and (6, 7). Motions 2, 3 and 4 have no usable row and
  // leave no empty entry behind.
  EXPECT_EQ(read.table.size(), 3u);
  EXPECT_EQ(layout(only_row(read, 1).lists[motion_t::kAlways]),
            (std::vector<std::string>{"0x100@0:1", "0x200@0.5:1"}));
  const motion_t& kept = only_row(read, 5);
  EXPECT_STREQ(kept.name.c_str(), "KEPT");
  // The two wrong elements stand before the good one, so this shows that reading goes on past
  // them.
  EXPECT_EQ(layout(kept.lists[motion_t::kAlways]), (std::vector<std::string>{"0x100@0:1"}));
  EXPECT_TRUE(read.table.count({6, 7}));
  // One fault for each wrong member: the motion "2", the row that is a number, the empty row, and
  // in motion 5 the bare number and the empty array.
  EXPECT_EQ(read.faults, 5);
  // The fixture writes scalar members ahead of the others, so "2" is the first fault met; the text
  // names the place and later faults do not replace it.
  EXPECT_EQ(read.first_fault, "a motion is not an object at \"2\"");

  pdlWriter array_root(pdlWriter::array_root);
  array_root.put_int(1);
  const std::vector<uint8_t> bytes = array_root.finish();
  const act::motion_read_t not_object = act::read_motion_document(pdl_decode_range(bytes, false));
  EXPECT_TRUE(not_object.table.empty());
  // A root of the wrong type counts as one fault in total; its contents are not counted one by
  // one.
  EXPECT_EQ(not_object.faults, 1);
  EXPECT_TRUE(act::read_motion_document(pdlValue()).table.empty()) << "nothing decoded: nothing to read";
}

}  // namespace motion_document_test
