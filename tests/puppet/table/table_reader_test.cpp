// The "btPuppet" reader: kind letters, figures, attachment lists, motions in
// both forms with their timing marks, segments and events, and damaged
// documents read member by member.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "puppet/events/event.h"
#include "puppet/table/puppet_table.h"
#include "puppet_document.h"
#include "table_log.h"

namespace puppet_table_test {

using namespace plovik::puppet;
using puppet_document::arr;
using puppet_document::doc_t;
using puppet_document::flag;
using puppet_document::obj;
using puppet_document::word;

// A document whose root is neither array nor object comes out of bytes() as an empty array root.
// The bytes stay in a local so that they outlive the reader's call.
std::shared_ptr<puppet_table_t> read(const doc_t& document) {
  const std::vector<uint8_t> bytes = document.bytes();
  return read_puppet_table(bytes);
}

// The one figure "F" of kind 'S' with the given members.
std::shared_ptr<puppet_table_t> read_figure(const doc_t& figure) {
  // The keys are written in lower case on purpose: the reader folds them, so the tests look the
  // figure up as 'S' and "F".
  return read(obj({{"s", obj({{"f", figure}})}}));
}

// Gives the named motion, or null when the figure has none. The name must be passed in upper case,
// the form in which the table stores it. The result belongs to the table, so the table has to
// outlive it.
const anime_inf_t* motion(puppet_table_t& table, const char* name, int32_t kind = 'S',
                          const char* figure = "F") {
  // entry() makes an absent figure empty instead of failing, so a null from here does not tell a
  // missing figure from a missing motion.
  const table_entry_t& entry = table.entry(kind, figure);
  const auto it = entry.motions.find(name);
  return it == entry.motions.end() ? nullptr : it->second.get();
}

// Seven kind keys go in and five come out: "ab" is longer than one letter and "q" holds a number.
TEST(PuppetTableReader, KindLettersAndTheirFlags) {
  auto table = read(obj({{"a", obj({{"fa", obj({})}})},
                         {"m", obj({{"fm", obj({})}})},
                         {"s", obj({{"fs", obj({})}})},
                         {"x", obj({{"fx", obj({})}})},
                         {"E", obj({{"fe", obj({})}})},
                         {"ab", obj({{"long", obj({})}})},
                         {"q", 5}}));
  struct expected_t {
    int32_t kind;
    const char* figure;
    int32_t digit_mode, model_flag;
  };
  // Of these five kinds, 'A' and 'S' set digit_mode, 'M' sets model_flag, and 'x' and 'E' leave
  // both at 0.
  const expected_t cases[] = {
      {'A', "FA", 1, 0}, {'M', "FM", 0, 1}, {'S', "FS", 1, 0}, {'x', "FX", 0, 0}, {'E', "FE", 0, 0}};
  for (const expected_t& c : cases) {
    SCOPED_TRACE(c.figure);
    // Asserted rather than expected, because at() below throws on a missing key and would hide
    // which row failed.
    ASSERT_TRUE(table->kinds.count(c.kind));
    const auto& figures = table->kinds.at(c.kind);
    ASSERT_TRUE(figures.count(c.figure));
    EXPECT_EQ(figures.at(c.figure).digit_mode, c.digit_mode);
    EXPECT_EQ(figures.at(c.figure).model_flag, c.model_flag);
  }
  // Longer keys and non-object kinds leave nothing behind.
  EXPECT_EQ(table->kinds.size(), 5u);
  // Unlike "a", "m" and "s", the letter "x" is kept as written, so its figures are found under 'x'
  // alone.
  EXPECT_FALSE(table->kinds.count('X'));
}

TEST(PuppetTableReader, FigureNamesAreUpperCasedAndPooled) {
  auto table = read(obj({{"s", obj({{
                                        "unit\\ch001",
                                        obj({}),
                                    },
                                    {"bad", 3}})}}));
  const auto& figures = table->kinds.at('S');
  // Has to stop the test on failure, since begin() is dereferenced next.
  ASSERT_EQ(figures.size(), 1u) << "a figure that is not an object is skipped";
  const name_t& name = figures.begin()->first;
  EXPECT_EQ(name, "UNIT\\CH001");
  // Comparing blocks shows more than equal text: the figure's key is the very instance the pool
  // hands out for any spelling of that name.
  EXPECT_EQ(name.block(), pooled_upper("unit\\Ch001").block());
}

TEST(PuppetTableReader, AnEntryLookedUpButAbsentIsMadeEmpty) {
  puppet_table_t table;
  table_entry_t& entry = table.entry('S', "NOBODY");
  EXPECT_EQ(entry.digit_mode, 0);
  EXPECT_EQ(entry.model_flag, 0);
  EXPECT_TRUE(entry.motions.empty());
  // The same address means the second lookup found the entry the first one made, so a reference
  // from entry() still stands after a repeated lookup.
  EXPECT_EQ(&table.entry('S', "NOBODY"), &entry);
}

TEST(PuppetTableReader, AttachmentListsAndShadowPoints) {
  struct case_t {
    const char* what;
    doc_t figure;
    std::vector<std::string> names;
    std::vector<int32_t> points;
  };
  // List elements are filtered one by one. In the first row "" and the number 7 drop out of the
  // names, which keep their case, while -1 and the text "2" drop out of the points and 0 stays as
  // a valid one. A single value reads like a list of one.
  const case_t cases[] = {
      {"arrays",
       obj({{".l", arr({"Head", "", 7, "foot"})}, {".s", arr({1, -1, "2", 0})}}),
       {"Head", "foot"},
       {1, 0}},
      {"single values", obj({{".l", "hip"}, {".s", 2}}), {"hip"}, {2}},
      {"an empty name and no point", obj({{".l", ""}, {".s", -1}}), {}, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = read_figure(c.figure);
    const table_entry_t& entry = table->entry('S', "F");
    std::vector<std::string> names;
    // Copied into plain strings so that the whole list compares, order included, in one
    // expectation.
    for (const name_t& n : entry.locater_names) names.emplace_back(n.c_str());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(entry.shadow_points, c.points);
    EXPECT_TRUE(entry.motions.empty());
  }
  // Another dotted key of two characters is no motion; a longer one is.
  auto table = read_figure(obj({{".x", arr({arr({8, "a"})})}, {".lx", arr({arr({8, "a"})})}}));
  EXPECT_EQ(motion(*table, ".X"), nullptr);
  EXPECT_NE(motion(*table, ".LX"), nullptr);
}

TEST(PuppetTableReader, AMotionGivenAsAnArrayIsItsSegmentList) {
  // The code says which values follow it. 9 is 1 + 8, an amount and a name; 8 is a name alone.
  auto table = read_figure(obj({{"walk", arr({arr({9, 0.25, "step"}), arr({8, "idle"})})}}));
  const anime_inf_t* walk = motion(*table, "WALK");
  ASSERT_NE(walk, nullptr);
  // Both pointers are checked before the segment list is dereferenced.
  ASSERT_TRUE(walk->source && walk->source->segments);
  const auto& parts = *walk->source->segments;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].code, 9);
  EXPECT_DOUBLE_EQ(parts[0].amount, 0.25);
  EXPECT_EQ(parts[0].name, "STEP");
  EXPECT_EQ(parts[1].name, "IDLE");
  // The defaults of a definition stay.
  EXPECT_EQ(walk->source->time_l, 0);
  EXPECT_EQ(walk->source->time_h, 0);
  // NaN marks a time that was not given, which 0 could not do, being a possible time itself. It
  // equals nothing, not even NaN, so it takes isnan to test for it.
  EXPECT_TRUE(std::isnan(walk->source->time_d));
  EXPECT_FALSE(walk->source->marked);
  EXPECT_TRUE(std::isnan(walk->bias));
  EXPECT_TRUE(walk->follow_up.empty());
}

TEST(PuppetTableReader, SegmentValuesFollowTheirFlags) {
  // The low four bits each announce one value, in this order: 1 the amount, 2 the count, 4 the
  // start, 8 the name. 15 therefore takes all four, and 12 = 4 + 8 takes a start and a name.
  auto table = read_figure(obj({{"m", arr({
                                          arr({15, 0.5, 3, 0.1, "run"}),       // every value, in flag order
                                          arr({word(0x8000000Au), 2, "hit"}),  // bit 31 cleared
                                          arr({12, 0.2}),                      // the name missing
                                          arr({6, "x", 0.3}),                  // an ill-typed count stays 0
                                          arr({"7", 1.0}),                     // a text code: skipped
                                          arr({}),                             // empty: skipped
                                          arr({0}),                            // holds still
                                      })}}));
  const anime_inf_t* m = motion(*table, "M");
  ASSERT_NE(m, nullptr);
  const auto& parts = *m->source->segments;
  // Seven rows less the two skipped ones. The later indices count kept rows only, so parts[4] is
  // the last row, code 0.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0].code, 15);
  EXPECT_DOUBLE_EQ(parts[0].amount, 0.5);
  EXPECT_EQ(parts[0].count, 3);
  EXPECT_DOUBLE_EQ(parts[0].start, 0.1);
  EXPECT_EQ(parts[0].name, "RUN");
  // 0x8000000A without bit 31 is 0x0A = 2 + 8, so the 2 is read as the count and the amount stays
  // 0.
  EXPECT_EQ(parts[1].code, 0x0A);
  EXPECT_EQ(parts[1].count, 2);
  EXPECT_EQ(parts[1].name, "HIT");
  EXPECT_EQ(parts[1].amount, 0);
  EXPECT_EQ(parts[2].code, 12);
  EXPECT_DOUBLE_EQ(parts[2].start, 0.2);
  EXPECT_TRUE(parts[2].name.empty());
  // The ill-typed "x" still uses up the count's place. Otherwise 0.3 would be taken for the count
  // and the start would be lost.
  EXPECT_EQ(parts[3].count, 0);
  EXPECT_DOUBLE_EQ(parts[3].start, 0.3);
  EXPECT_EQ(parts[4].code, 0);
}

TEST(PuppetTableReader, AnObjectMotionReadsItsMembersByTheSecondLetter) {
  // The first letter is free, as "xA" shows, but the second is matched by case: "_A" would give
  // segments, "_a" does not. "_Z" and "Abc" are members the reader has no use for.
  auto table = read_figure(obj({{"atk", obj({{"xA", arr({arr({8, "swing"})})},
                                             {"_P", 0.75},
                                             {"_V", "recover"},
                                             {"_Z", 9},
                                             {"Abc", 1.0},
                                             {"_a", arr({arr({8, "lower"})})}})}}));
  const anime_inf_t* atk = motion(*table, "ATK");
  ASSERT_NE(atk, nullptr);
  // One segment, named SWING, shows that "_a" neither replaced the list nor added to it.
  ASSERT_EQ(atk->source->segments->size(), 1u);
  EXPECT_EQ((*atk->source->segments)[0].name, "SWING");
  EXPECT_FLOAT_EQ(atk->bias, 0.75f);
  EXPECT_EQ(atk->follow_up, "RECOVER");
  EXPECT_EQ(atk->follow_up.block(), pooled_upper("RECOVER").block());
  // Only "_H" or "_D" marks a motion, and this one has neither.
  EXPECT_FALSE(atk->source->marked);
}

TEST(PuppetTableReader, TimingMarksAreShiftedByL) {
  const double nan = std::nan("");
  struct case_t {
    const char* what;
    doc_t members;
    double l, h, d;
    bool marked;
  };
  // A positive L shifts the other marks: 0.2 + 0.5 gives H = 0.7. A negative L is stored as 0.2
  // but shifts nothing, so H stays 0.5. With L alone, H still moves from 0 to 0.3 although the
  // motion is not marked, and an unset D stays NaN through the addition.
  const case_t cases[] = {
      {"L added to H, D stays unset", obj({{"_L", 0.2}, {"_H", 0.5}}), 0.2, 0.7, nan, true},
      {"a negative L made absolute", obj({{"_L", -0.2}, {"_H", 0.5}}), 0.2, 0.5, nan, true},
      {"L added to both", obj({{"_L", 1}, {"_H", 0.5}, {"_D", 2}}), 1.0, 1.5, 3.0, true},
      {"D alone marks", obj({{"_D", 0.4}}), 0, 0, 0.4, true},
      {"L alone marks nothing", obj({{"_L", 0.3}}), 0.3, 0.3, nan, false},
      {"texts leave the marks", obj({{"_L", "1"}, {"_H", "2"}, {"_D", arr({})}}), 0, 0, nan, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = read_figure(obj({{"m", c.members}}));
    const anime_inf_t* m = motion(*table, "M");
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->source->time_l, c.l);
    EXPECT_DOUBLE_EQ(m->source->time_h, c.h);
    // An unset D needs its own branch, since comparing NaN with NaN fails.
    if (std::isnan(c.d))
      EXPECT_TRUE(std::isnan(m->source->time_d));
    else
      EXPECT_DOUBLE_EQ(m->source->time_d, c.d);
    EXPECT_EQ(m->source->marked, c.marked);
  }
}

TEST(PuppetTableReader, EventsOfEachKindWithTheirDefaults) {
  // Eleven entries, of which the last five are dropped. Kind 0 is a sound, 1 a callback and 2 a
  // smoke; the second value is the time, and the rest may be left out.
  auto table = read_figure(
      obj({{"m", obj({{"_E", arr({
                                 arr({0, 0.5, "se001", 0.5}), arr({1, 0.25, 7, 2.5}),
                                 arr({2, 0.25, 1, 0.5, flag(true)}), arr({0, 0.25}), arr({1, 0.25, "k", "v"}),
                                 arr({2, 0.125}), arr({3, 0.1}),  // unknown kind
                                 arr({1}),                        // one value
                                 arr({1, "soon"}),                // no time
                                 arr({"1", 0.1}),                 // a text kind
                                 5,                               // no array
                             })}})}}));
  const anime_inf_t* m = motion(*table, "M");
  ASSERT_NE(m, nullptr);
  // Flattened so the order can be checked by index. The pointers are borrowed from the table,
  // which stays alive to the end of the test.
  std::vector<std::pair<double, const event_t*>> events;
  for (const auto& [time, event] : m->events) events.emplace_back(time, event.get());
  ASSERT_EQ(events.size(), 6u);
  // In time order, equal times in table order.
  EXPECT_EQ(events[0].first, 0.125);
  // The cast checks the kind as well: it gives null if another event type landed at this place.
  const auto* smoke_default = dynamic_cast<const smoke_t*>(events[0].second);
  ASSERT_NE(smoke_default, nullptr);
  EXPECT_EQ(smoke_default->point, -1);
  EXPECT_EQ(smoke_default->size, 0.0f);
  EXPECT_FALSE(smoke_default->small);

  const auto* callback = dynamic_cast<const callback_t*>(events[1].second);
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(callback->key, 7);
  EXPECT_EQ(callback->value, 2.5);
  const auto* smoke = dynamic_cast<const smoke_t*>(events[2].second);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->point, 1);
  EXPECT_EQ(smoke->size, 0.5f);
  EXPECT_TRUE(smoke->small);
  const auto* quiet = dynamic_cast<const sound_t*>(events[3].second);
  ASSERT_NE(quiet, nullptr);
  EXPECT_TRUE(quiet->name.empty());
  EXPECT_EQ(quiet->volume, 1.0f);
  const auto* callback_default = dynamic_cast<const callback_t*>(events[4].second);
  ASSERT_NE(callback_default, nullptr);
  // The texts "k" and "v" are ill-typed for a callback. Each falls back to its default, and the
  // event itself is kept.
  EXPECT_EQ(callback_default->key, 0);
  EXPECT_EQ(callback_default->value, 0.0);
  // Exact comparison is fine here, as 0.25 has an exact binary form.
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(events[i].first, 0.25);

  EXPECT_EQ(events[5].first, 0.5);
  const auto* sound = dynamic_cast<const sound_t*>(events[5].second);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->name, "se001") << "sound names keep their case";
  EXPECT_EQ(sound->volume, 0.5f);
}

TEST(PuppetTableReader, EmptyResultsKeepWhatWasThere) {
  // A second kind key meeting the same letter reads the same definition
  // again: lists that come out empty do not wipe what the first gave.
  auto table = read(obj({{"S", obj({{"f", obj({{"m", obj({{"_A", arr({arr({8, "one"})})},
                                                          {"_E", arr({arr({0, 0.1, "se"})})}})}})}})},
                         {"s", obj({{"f", obj({{"m", obj({{"_A", arr({arr({}), arr({"bad"})})},
                                                          {"_E", arr({arr({9, 0.1})})}})}})}})}}));
  // "S" and "s" both lead to kind 'S', and members are written in the order given, so the
  // definition without usable parts is read last.
  const anime_inf_t* m = motion(*table, "M");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->source->segments->size(), 1u);
  EXPECT_EQ((*m->source->segments)[0].name, "ONE");
  EXPECT_EQ(m->events.size(), 1u);
}

TEST(PuppetTableReader, DamagedDocumentsAreReadMemberByMemberAndLogged) {
  // Must stand before the first read, because only lines logged during its lifetime are captured.
  captured_log_t log;
  // Ill-formed members beside good ones: the good ones are kept.
  auto table = read(obj({{"s", obj({{"good", obj({{"stand", arr({arr({8, "stand"})})}})},
                                    {"scalar", 1},
                                    {"mixed", obj({{"walk", 3},
                                                   {"run", obj({{"_A", 4}, {"_E", "x"}, {"_V", 2}})},
                                                   {".l", arr({arr({})})}})}})}}));
  EXPECT_NE(motion(*table, "STAND", 'S', "GOOD"), nullptr);
  EXPECT_EQ(motion(*table, "WALK", 'S', "MIXED"), nullptr);
  const anime_inf_t* run = motion(*table, "RUN", 'S', "MIXED");
  // The motion is made even though every member it has is malformed. Its segment list is then
  // present but empty, not null.
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->source->segments->empty());
  EXPECT_TRUE(run->follow_up.empty());
  const std::vector<std::string> lines = log.with("btPuppet: ");
  // One summary line for the whole read, not one for each part. The six are "scalar", "walk", the
  // three members of "run", and the array inside ".l".
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("6 malformed parts skipped"), std::string::npos) << lines[0];

  // A root that is no object gives an empty table; so do bytes that are no
  // document at all.
  EXPECT_TRUE(read(arr({1, 2}))->kinds.empty());
  const uint8_t junk[] = {0xFF, 0x00, 0x13};
  EXPECT_TRUE(read_puppet_table(junk)->kinds.empty());
  EXPECT_TRUE(read_puppet_table({})->kinds.empty());

  // A document cut short keeps what decoded before the cut.
  std::vector<uint8_t> bytes =
      obj({{"s",
            obj({{"a", obj({{"m", arr({arr({8, "x"})})}})}, {"b", obj({{"m", arr({arr({8, "y"})})}})}})}})
          .bytes();
  // The cut falls at the end of the bytes, behind figure "a", so that figure must survive. What
  // becomes of "b" is left open.
  bytes.resize(bytes.size() - 4);
  // The reads above may have logged the same words, so the check below counts from here and
  // expects exactly one line more.
  const size_t said = log.with("damaged document").size();
  auto cut = read_puppet_table(bytes);
  EXPECT_EQ(log.with("damaged document").size(), said + 1);
  ASSERT_TRUE(cut->kinds.count('S'));
  EXPECT_TRUE(cut->kinds.at('S').count("A"));
}

}  // namespace puppet_table_test
