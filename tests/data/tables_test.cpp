/*
 * Writes small table files through the fixture and checks what the typed lookups give back: sort
 * order, record counts, log lines and the effect of resets. A test builds raw records from layout
 * descriptors, wraps them with fld0 or fld1, hands them to file() and then calls mount(). A table
 * is read when it is first needed and kept from then on, even when its file changes. New contents
 * therefore need file(), mount() and a reset, in that order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/tables.h"
#include "support/data_fixture.h"

namespace tables_test {

using namespace plovik::data;
using data_test::fld0;
using data_test::fld1;
using data_test::record_t;

// The 12345 is a decoy: the loader must write the record's index in the file over it, as the
// positions 0 to 4 expected further down show.
record_t unit(int32_t id, int32_t type = 0) {
  return record_t(unit_layout{}, id).set(unit_layout::type, type).set(unit_layout::position, 12345);
}

class TablesTest : public data_test::DataTest {};

TEST_F(TablesTest, AMissingTableIsEmptyAndLogsOnlyOnceUntilReset) {
  mount();
  EXPECT_FALSE(find_unit_record(1));
  EXPECT_FALSE(find_unit_record(2));
  EXPECT_TRUE(records<unit_record_t>(table_id::unit).empty());
  // Two lookups and one walk over the records give a single line, so a failed load is remembered
  // and not tried again at each access.
  EXPECT_EQ(count_lines("File not found."), 1u);
  reset_all_tables();
  EXPECT_FALSE(find_unit_record(1));
  // The count runs on from before the reset: one line from the first load and one from the second.
  EXPECT_EQ(count_lines("File not found."), 2u);
}

TEST_F(TablesTest, UnitsAreSortedStablyAndKeepTheirFilePosition) {
  // Out of order, with id 5 twice: the first in the file must be found.
  file("btUnit", fld0({unit(9, 1), unit(5, 6), unit(-3), unit(5, 7), unit(0x02000001)}));
  mount();
  const unit_record_t five = find_unit_record(5);
  ASSERT_TRUE(five);
  // Type 6 marks the record at index 1 in the file; the other id 5, at index 3, has type 7. An
  // unstable sort could swap the two.
  EXPECT_EQ(five.type(), 6);
  EXPECT_EQ(five.position(), 1);
  std::vector<int32_t> ids, positions;
  for (unit_record_t u : records<unit_record_t>(table_id::unit)) {
    ids.push_back(u.id());
    positions.push_back(u.position());
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{-3, 5, 5, 9, 0x02000001}));
  // Read beside the ids: -3 was third in the file (2), the two fives second and fourth (1, 3), 9
  // first (0) and the large id last (4).
  EXPECT_EQ(positions, (std::vector<int32_t>{2, 1, 3, 0, 4}));
  auto [first, last] = get_table(table_id::unit).equal_range(5);
  // The two ends lie a number of bytes apart, so the distance is divided by the record size: two
  // records of 76 bytes are 152 bytes.
  EXPECT_EQ((last - first) / 76, 2);
  EXPECT_FALSE(find_unit_record(6));
  // The missing 6 falls between two ids, while INT32_MAX lies above them all, so the search ends
  // behind the last record and must not read there.
  EXPECT_FALSE(find_unit_record(INT32_MAX));
  EXPECT_TRUE(lines().empty());
}

TEST_F(TablesTest, RecordCountsFollowTheFileBody) {
  struct case_t {
    const char* what;
    std::string file;
    size_t records;
    const char* logged;  // a text of the logged line, or null for none
  };
  std::vector<record_t> ten;
  // The ids run from 10 down to 1. Id 1 is the last record in the file, so the lookup in the loop
  // below finds it only when all ten were taken.
  for (int i = 0; i < 10; ++i) ten.push_back(record_t(20, 10 - i));
  const std::string body = data_test::join(ten);
  // The lesser of the header's count and what the body holds wins. The body of 205 bytes gives 10
  // records of 20, a stated 4 gives 4, and a stated 40 still gives 10. A wrong count is logged,
  // but the five bytes left over are not.
  const case_t cases[] = {
      {"ten whole records and five bytes", fld0(body + "12345"), 10, nullptr},
      {"FLD1 header", fld1(ten, 20), 10, nullptr},
      {"FLD1 counting fewer records", fld1(ten, 20, 4), 4, "element count."},
      {"FLD1 counting more records", fld1(ten, 20, 40), 10, "element count."},
      {"FLD1 of another record size", fld1(ten, 24), 0, "element size."},
      {"short file", "FLD", 0, "unknown file format."},
      {"unknown magic", "XXXX" + data_test::u32_bytes(8), 0, "unknown file version."},
      {"total size off", fld0(body).substr(0, 30), 0, "file size."},
      {"body shorter than one record", fld0(std::string(19, 'x')), 0, nullptr},
  };
  for (const case_t& c : cases) {
    file("btShop", c.file);
    mount();
    // All cases share one table, so without the reset each would see the records of the first.
    reset_all_tables();
    EXPECT_EQ(get_table(table_id::shop).size(), c.records) << c.what;
    if (c.logged) {
      // The count is per case and not a running sum: "element count." is expected once in each of
      // two cases.
      EXPECT_EQ(count_lines(c.logged), 1u) << c.what;
    } else {
      EXPECT_TRUE(lines().empty()) << c.what;
    }
    // Lookups stay defined whatever the file held.
    EXPECT_EQ(static_cast<bool>(find_shop_record(1)), c.records == 10) << c.what;
    EXPECT_FALSE(find_shop_record(99)) << c.what;
  }
}

TEST_F(TablesTest, OddSizedRecordsAreReadInPlace) {
  // 46-byte records leave most fields unaligned.
  using C = condition_layout;
  file("btCondition",
       fld0({record_t(C{}, 30).set(C::flags43, 3).set(C::value44, -2),
             record_t(C{}, -7).set(C::flags42, 0x40), record_t(C{}, 0x7FFFFFFF).set(C::value44, 9)}));
  mount();
  std::vector<int32_t> ids;
  for (condition_record_t c : records<condition_record_t>(table_id::condition)) ids.push_back(c.id());
  // Ids are compared as signed numbers, so -7 comes first and 0x7FFFFFFF last.
  EXPECT_EQ(ids, (std::vector<int32_t>{-7, 30, 0x7FFFFFFF}));
  EXPECT_EQ(find_condition_record(30).flags43(), 3);
  EXPECT_EQ(find_condition_record(30).value44(), -2);
  EXPECT_EQ(find_condition_record(-7).flags42(), 0x40);
  EXPECT_EQ(find_condition_record(0x7FFFFFFF).value44(), 9);
}

TEST_F(TablesTest, LevelsKeepTheirFileOrder) {
  // The records get no id, and their values go up and then down, so a sort by value would show in
  // the result.
  file("btLevel", fld0({record_t(level_layout{}).set(level_layout::experience, 0),
                        record_t(level_layout{}).set(level_layout::experience, 50),
                        record_t(level_layout{}).set(level_layout::experience, 20)}));
  mount();
  std::vector<int32_t> exp;
  for (level_record_t l : records<level_record_t>(table_id::level)) exp.push_back(l.experience());
  EXPECT_EQ(exp, (std::vector<int32_t>{0, 50, 20}));
}

TEST_F(TablesTest, AResetReloadsAChangedFile) {
  file("btGrow", fld0({record_t(grow_layout{}, 1).set(grow_layout::by_base, 1.5, 0)}));
  mount();
  ASSERT_TRUE(find_grow_record(1));
  // An exact comparison is fine here: 1.5 and 2.5 have exact binary forms.
  EXPECT_EQ(find_grow_record(1).by_base(0), 1.5);
  file("btGrow",
       fld0({record_t(grow_layout{}, 1).set(grow_layout::by_base, 2.5, 0), record_t(grow_layout{}, 2)}));
  mount();
  EXPECT_EQ(find_grow_record(1).by_base(0), 1.5) << "kept until the reset";
  // Id 2 is in the new file alone, so its absence shows that mounting did not touch the loaded
  // table.
  EXPECT_FALSE(find_grow_record(2));
  reset_all_tables();
  EXPECT_EQ(find_grow_record(1).by_base(0), 2.5);
  EXPECT_TRUE(find_grow_record(2));
}

TEST_F(TablesTest, FloorKeysAreFoundByTheSecondKey) {
  using F = floor_layout;
  file("btFloor", fld0({record_t(F{}, 0x25000003).set(F::second_key, 0x25000001),
                        record_t(F{}, 7).set(F::second_key, 0x25000003),
                        record_t(F{}, 9).set(F::second_key, 0x25000003)}));
  mount();
  // 0x25000003 is the first key of one row and the second key of two others. The answer is serial
  // 7, the earlier of those two in the file, and not the row that has the number as its own first
  // key.
  EXPECT_EQ(find_floor_record(0x25000003).serial(), 7);
  // No row has 7 as its second key, yet the row is still found through its first.
  EXPECT_EQ(find_floor_record(7).serial(), 7);
  EXPECT_FALSE(find_floor_record(0x25000009));
}

TEST_F(TablesTest, PassivesAndSkillRowsComeAsRunsInFileOrder) {
  using P = passive_layout;
  using S = skill_layout;
  file("btPassive", fld0({record_t(P{}, 4).set(P::key, 1), record_t(P{}, 3).set(P::key, 2),
                          record_t(P{}, 4).set(P::key, 3), record_t(P{}, 4).set(P::key, 4)}));
  file("btSkill", fld0({record_t(S{}, 0x10800001).set(S::type, 5), record_t(S{}, 0x10000001).set(S::type, 2),
                        record_t(S{}, 0x10800001).set(S::type, 6)}));
  mount();
  std::vector<int32_t> keys;
  for (passive_record_t p : passive_rows(4)) keys.push_back(p.key());
  // The row of id 3 stood between those of id 4 in the file. The run closes that gap and keeps the
  // order of the rest.
  EXPECT_EQ(keys, (std::vector<int32_t>{1, 3, 4}));
  EXPECT_TRUE(passive_rows(5).empty());
  std::vector<int32_t> types;
  for (skill_record_t s : skill_rows(0x10000001)) types.push_back(s.type());
  // Asking for 0x10000001 gives the rows stored under 0x10800001, which is the same id with
  // 0x00800000 added. The row of type 2, stored under the id itself, is not among them.
  EXPECT_EQ(types, (std::vector<int32_t>{5, 6}));
  // The single lookup adds nothing to the id: it finds the row at index 1, stored under
  // 0x10000001.
  EXPECT_EQ(find_skill_record(0x10000001).position(), 1);
}

// Kept outside the test because the hook is a plain function and can't capture a local counter.
int hook_calls = 0;
void count_hook() { ++hook_calls; }

TEST_F(TablesTest, ResetHooksRunWithTheFullResetOnly) {
  hook_calls = 0;
  add_table_reset_hook(count_hook);
  // Adding the same function twice registers it once: the full reset below calls it one time, and
  // one removal is enough to end the calls.
  add_table_reset_hook(count_hook);
  reset_tables();
  EXPECT_EQ(hook_calls, 0);
  reset_all_tables();
  EXPECT_EQ(hook_calls, 1);
  remove_table_reset_hook(count_hook);
  reset_all_tables();
  EXPECT_EQ(hook_calls, 1);
}

TEST_F(TablesTest, TheGameDataResetLeavesOtherOwnersTablesAlone) {
  file("btActor", fld0({record_t(actor_layout{}, 1).set(actor_layout::scale, 2.0f)}));
  file("btUnit", fld0({unit(1)}));
  mount();
  ASSERT_TRUE(find_actor_record(1));
  ASSERT_TRUE(find_unit_record(1));
  reset_tables();
  EXPECT_EQ(get_table(table_id::actor).stale, 0) << "btActor is dropped by the full reset";
  EXPECT_EQ(get_table(table_id::unit).stale, 1);
  // Reading the members does not load the table, so the dropped state can be seen here, although
  // the file is still mounted.
  EXPECT_EQ(get_table(table_id::unit).begin, nullptr);
}

}  // namespace
