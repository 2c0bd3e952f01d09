/*
 * Checks the query functions that answer questions over the game's data tables. Tests that need
 * data follow one path: build records field by field, wrap them with fld0 or a pdlWriter document,
 * hand the bytes to file under a table name, call mount, then query. Tables and the floor context
 * live outside the test bodies, so a test that swaps its data midway resets the tables before it
 * files and mounts again. Marker values such as an id or a limit show which record a query picked.
 * The plain TEST cases mount nothing and call their functions directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "data/battle/btText.h"
#include "data/queries.h"
#include "support/data_fixture.h"

namespace queries_test {

using namespace plovik::data;
using data_test::fld0;
using data_test::record_t;

// A drop record: id, levels first..last on `step`, and two rate segments.
record_t drop(int32_t id, int16_t first, int16_t last, int32_t step, std::array<int16_t, 8> segments = {}) {
  using L = dropped_layout;
  record_t r(L{}, id);
  r.set(L::first_level, first).set(L::last_level, last).set(L::step, step);
  // Each group of four values is one segment: from level, to level, from percent, to percent. With
  // {1, 10, 50, 100, 11, 20, 0, 0}, segment 0 runs from 50 to 100 percent over levels 1 to 10 and
  // segment 1 stays at 0 over levels 11 to 20. The default argument leaves both segments at zero,
  // so such a record has no rate.
  for (size_t n = 0; n < 2; ++n)
    r.set(L::segment_from_level, segments[4 * n], n)
        .set(L::segment_to_level, segments[4 * n + 1], n)
        .set(L::segment_from_percent, segments[4 * n + 2], n)
        .set(L::segment_to_percent, segments[4 * n + 3], n);
  return r;
}

class QueriesTest : public data_test::DataTest {};

TEST_F(QueriesTest, TheDungeonModeChoosesTheDropTable) {
  // Each table holds one record whose id is the length of the table's own name, so the id read
  // back tells which table was chosen. The three kaeraz names are all 16 long; the drop_table_id
  // check after the loop is what tells rank 2's table from the other two.
  for (const char* name :
       {"btDropped", "btDroppedkaeraz1", "btDroppedkaeraz2", "btDroppedkaeraz3", "btDroppedkodoku"})
    file(name, fld0({drop(static_cast<int32_t>(std::strlen(name)), 1, 1, 1)}));
  mount();
  struct case_t {
    int32_t mode, rank;
    int32_t marker;  // the length of the chosen table's name
  };
  // Mode 1 picks a kaeraz table for ranks 1 to 3 and mode 3 picks kodoku for ranks 1 and 3. Rank
  // 0, rank 4 in mode 1, and modes 0 and 2 fall back to btDropped, marker 9.
  const case_t cases[] = {{0, 0, 9}, {1, 0, 9},  {1, 1, 16}, {1, 2, 16}, {1, 3, 16}, {1, 4, 9},
                          {2, 2, 9}, {3, 1, 15}, {3, 3, 15}, {3, 0, 9},  {0, 2, 9}};
  for (const case_t& c : cases) {
    // The context is written through the returned reference, and the next query follows it without
    // a new mount.
    floor_context() = {c.mode, c.rank, 0, false};
    ASSERT_EQ(drop_table_count(), 1u) << c.mode << "/" << c.rank;
    EXPECT_EQ(dropped_record_t(drop_table()).id(), c.marker) << c.mode << "/" << c.rank;
    EXPECT_EQ(drop_table_end() - drop_table(), 32);
  }
  // The context still holds the last case of the loop, mode 0 with rank 2, so the plain table is
  // expected.
  EXPECT_EQ(drop_table_id(), table_id::dropped);
  floor_context() = {1, 2, 0, false};
  EXPECT_EQ(drop_table_id(), table_id::dropped_kaeraz2);
  reset_tables();
  EXPECT_EQ(floor_context().dungeon_mode, 0) << "the reset clears the mode";
}

TEST_F(QueriesTest, DropRatesInterpolateWithinTheirSegment) {
  // The three records cover a normal pair of segments, a segment that starts and ends on level 5,
  // and a negative percent. All have step 1 over levels 1 to 20, so differences in the results
  // come from the segments alone.
  file("btDropped", fld0({drop(0x02000001, 1, 20, 1, {1, 10, 50, 100, 11, 20, 0, 0}),
                          drop(0x02000002, 1, 20, 1, {5, 5, 10, 30, 0, 0, 0, 0}),
                          drop(0x02000003, 1, 20, 1, {1, 20, -20, -20, 0, 0, 0, 0})}));
  mount();
  const dropped_record_t r = find_drop_record(0x02000001);
  ASSERT_TRUE(r);
  struct case_t {
    int32_t level;
    double rate;
  };
  // Level 6 lies 5 of 9 steps into the segment 1 to 10, so its rate is (50 + 50 * 5 / 9) / 100,
  // about 0.778. Both segment ends are inclusive: level 1 gives 0.5 and level 10 gives 1.0. Levels
  // 0 and 21 lie in no segment and give 0.
  for (const case_t c : {case_t{1, 0.5}, case_t{6, (50 + 50 * 5.0 / 9) / 100}, case_t{10, 1.0},
                         case_t{15, 0.0}, case_t{0, 0.0}, case_t{21, 0.0}})
    EXPECT_DOUBLE_EQ(drop_rate(r, c.level), c.rate) << c.level;
  // A segment 5 to 5 has no width to interpolate over, so the result is its end percent, 30, and
  // not its start percent, 10.
  EXPECT_DOUBLE_EQ(drop_rate(find_drop_record(0x02000002), 5), 0.3) << "a one-level segment takes its end";
  EXPECT_EQ(drop_rate(find_drop_record(0x02000003), 5), 0.0) << "negative rates are 0";

  // At level 6 the second record's segment no longer applies and the third's rate is negative, so
  // one entry is left. At level 5 the second record joins in, and the total becomes about 0.722 +
  // 0.3 = 1.022. The total is a plain sum of rates and may pass 1. At level 15 each rate is 0,
  // which leaves the list empty.
  const weighted_list_t at6 = weighted_drops(drop_kind_t::items, 6);
  ASSERT_EQ(at6.entries.size(), 1u);
  EXPECT_EQ(at6.entries[0].id, 0x02000001);
  EXPECT_DOUBLE_EQ(at6.total, drop_rate(r, 6));
  const weighted_list_t at5 = weighted_drops(drop_kind_t::items, 5);
  EXPECT_EQ(at5.entries.size(), 2u);
  EXPECT_DOUBLE_EQ(at5.total, drop_rate(r, 5) + 0.3);
  EXPECT_TRUE(weighted_drops(drop_kind_t::items, 15).entries.empty());
}

TEST_F(QueriesTest, IdsByKindFollowLevelsAndSteps) {
  // The top byte of the id sorts records into kinds: 0x00 units, 0x01 traps, 0x02, 0x03 and 0x08
  // items, and 0x26, 0x29 and 0x2A stoppers. The record with id -5 covers levels 1 to 9 yet
  // belongs in none of the expected lists.
  file("btDropped", fld0({drop(0x00000005, 2, 10, 3), drop(0x01000001, 1, 5, 1), drop(0x26000001, 1, 9, 1),
                          drop(0x29000001, 1, 9, 1), drop(0x2A000001, 1, 9, 1), drop(0x02000007, 4, 4, 0),
                          drop(0x03000001, 4, 8, -2), drop(-5, 1, 9, 1), drop(0x08000009, 1, 9, 2)}));
  mount();
  using v = std::vector<int32_t>;
  struct case_t {
    drop_kind_t kind;
    int32_t level, selector;
    v ids;
  };
  // A record matches when the level is within first to last and a whole number of steps from
  // first. Id 5 has levels 2 to 10 with step 3, so it matches 2, 5 and 8. Level 11 would fit the
  // step but lies past the last level. For stoppers the selector's sign picks the id group: zero
  // for 0x26, negative for 0x29, positive for 0x2A. Its size does not matter.
  const case_t cases[] = {
      {drop_kind_t::units, 2, 0, {5}},
      {drop_kind_t::units, 5, 0, {5}},
      {drop_kind_t::units, 6, 0, v{}},
      {drop_kind_t::units, 11, 0, v{}},
      {drop_kind_t::traps, 5, 0, {0x01000001}},
      {drop_kind_t::traps, 6, 0, v{}},
      {drop_kind_t::stoppers, 3, 0, {0x26000001}},
      {drop_kind_t::stoppers, 3, -4, {0x29000001}},
      {drop_kind_t::stoppers, 3, 7, {0x2A000001}},
      // Steps of 0 and less keep the first level only.
      {drop_kind_t::items, 4, 0, {0x02000007, 0x03000001}},
      {drop_kind_t::items, 5, 0, {0x08000009}},
      {drop_kind_t::items, 6, 0, v{}},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(drop_ids(c.kind, c.level, c.selector), c.ids)
        << static_cast<int>(c.kind) << " level " << c.level << " selector " << c.selector;
}

// The floor population's queries split each kind's rows by the same level
// rule: fixed lists by level range and step, weighted lists by rate.
TEST_F(QueriesTest, FloorQueriesSplitFixedAndWeightedRows) {
  // 20 percent on levels 1 to 10. The range reaches one level past the records that end on level
  // 9, since rates follow the segment's own levels and not first_level and last_level.
  const std::array<int16_t, 8> rated = {1, 10, 20, 20, 0, 0, 0, 0};
  file("btDropped", fld0({drop(0x01000001, 1, 9, 2, rated),       // trap: fixed on odd levels, weighted
                          drop(0x01000002, 5, 5, 0),              // trap: fixed on level 5 only, no rate
                          drop(0x02000001, 1, 9, 1, rated),       // item
                          drop(0x03000001, 4, 4, 0, rated),       // item: fixed only on level 4
                          drop(0x260003F4, 1, 9, 1, rated),       // stopper 1012, selector 0
                          drop(0x26FFFFFF, 1, 9, 1, rated),       // stopper -1: sign-extended
                          drop(0x290003F5, 1, 9, 1, rated),       // stopper 1013, negative selector
                          drop(0x2A0003F6, 1, 9, 1, {3, 9, 0, 0, 0, 0, 0, 0})}));  // 1014: never weighted
  mount();
  using v = std::vector<int32_t>;
  EXPECT_EQ(fixed_traps(5), (v{0x01000001, 0x01000002}));
  EXPECT_EQ(fixed_traps(4), v{});
  EXPECT_EQ(fixed_items(4), (v{0x02000001, 0x03000001}));
  EXPECT_EQ(fixed_items(5), (v{0x02000001}));
  // Stopper lists hold the low 24 bits of the id read as a signed number: 0x260003F4 becomes 1012
  // and 0x26FFFFFF becomes -1. Trap and item lists keep the full id.
  EXPECT_EQ(fixed_stoppers(3, 0), (v{1012, -1}));
  EXPECT_EQ(fixed_stoppers(3, -2), (v{1013}));
  EXPECT_EQ(fixed_stoppers(3, 2), (v{1014}));

  const auto ids = [](const weighted_list_t& list) {
    v out;
    for (const weighted_entry_t& e : list.entries) out.push_back(e.id);
    return out;
  };
  EXPECT_EQ(ids(weighted_traps(4)), (v{0x01000001})) << "a rate covers levels the step skips";
  // 0x03000001 is fixed on level 4 only because its step is 0, but its rate also puts it in the
  // weighted list. A record can therefore be in both lists for the same level.
  EXPECT_EQ(ids(take_weighted_list(4)), (v{0x02000001, 0x03000001}));
  const weighted_list_t stoppers = weighted_stoppers(4, 0);
  EXPECT_EQ(ids(stoppers), (v{1012, -1}));
  // Two stoppers at 0.2 each. The stoppers of the other selectors add nothing to this total.
  EXPECT_DOUBLE_EQ(stoppers.total, 0.4);
  EXPECT_EQ(ids(weighted_stoppers(4, 1)), v{}) << "a rate of 0 is left out";
  // Level 11 is just past the end of the rated segment, so no trap is left.
  EXPECT_EQ(ids(weighted_traps(11)), v{});
}

// The offset pair by the floor's dungeon kind; the same words as the per-kind values.
TEST_F(QueriesTest, VariantOffsetsByDungeonKind) {
  using L = difficulty_layout;
  // Three pairs with distinct values, stored at indexes 0, 1 and 2, so that each result names the
  // index it came from. The negative numbers check that the halves are read back as signed 16-bit
  // values.
  record_t r(difficulty_layout{}, 0);
  r.set(L::variant_first, 1, 0).set(L::variant_second, -2, 0);
  r.set(L::variant_first, 3, 1).set(L::variant_second, 4, 1);
  r.set(L::variant_first, -5, 2).set(L::variant_second, 6, 2);
  file("btDifficulty", fld0({r}));
  mount();
  const difficulty_record_t d = find_difficulty_record(0);
  struct case_t {
    int32_t key;  // 0: no floor record
    int16_t first, second;
  };
  // Keys 0x25100004 and 0x25100006 give pair 1, and 0x25100007 gives pair 2. Other keys, such as
  // 0x25100008 or 0x25000004, give pair 0, as does an empty floor record.
  for (const case_t c : {case_t{0, 1, -2}, case_t{0x25000004, 1, -2}, case_t{0x25100004, 3, 4},
                         case_t{0x25100006, 3, 4}, case_t{0x25100007, -5, 6}, case_t{0x25100008, 1, -2}}) {
    // The floor record is built from a raw pointer into these bytes, so the owning record is a
    // named local that lives to the end of the iteration.
    const record_t floor = record_t(floor_layout{}, 1).set(floor_layout::second_key, c.key);
    const floor_record_t f = c.key ? floor_record_t(reinterpret_cast<const uint8_t*>(floor.bytes().data()))
                                   : floor_record_t();
    const variant_offsets_t o = variant_offsets(f, d);
    EXPECT_EQ(o.first, c.first) << std::hex << c.key;
    EXPECT_EQ(o.second, c.second) << std::hex << c.key;
  }
  // floor_value(1) covers the same four bytes as pair 1: first, 3, is the low half and second, 4,
  // is the high half, which makes 4 * 65536 + 3 = 262147. Writing one of the two forms changes
  // what the other reads.
  EXPECT_EQ(d.floor_value(1), 4 << 16 | 3) << "little-endian halves of the kind-1 word";
  EXPECT_EQ(variant_offsets(floor_record_t(), difficulty_record_t()).first, 0);
}

// The limit serves as a marker here: each record in a table gets its own, so a test can tell which
// record was found.
record_t difficulty(int32_t id, int32_t limit) {
  return record_t(difficulty_layout{}, id).set(difficulty_layout::limit, limit);
}

TEST_F(QueriesTest, DifficultyFallsBackToTheNearestRecord) {
  // The ids are filed out of order on purpose for the lookup: the expected results depend on id
  // order, not on file order.
  file("btDifficulty", fld0({difficulty(10, 3), difficulty(-10, 1), difficulty(4, 2), difficulty(20, 4)}));
  mount();
  struct case_t {
    int32_t id;
    int32_t limit;  // of the record found; -1 the built-in default
  };
  // Without an exact match, the sign of the id sets the direction of the search. A positive id
  // takes the nearest lower record, so 9 finds 4, and 1 finds -10 although 4 is closer. A negative
  // id takes the nearest higher one, so -5 finds 4 although -10 is closer. Id 0 has no record in
  // this table and gets the built-in default.
  const case_t cases[] = {{-20, 1}, {-10, 1}, {-5, 2}, {-1, 2}, {0, -1},       {1, 1},
                          {4, 2},   {9, 2},   {10, 3}, {25, 4}, {INT32_MAX, 4}};
  for (const case_t& c : cases) {
    const difficulty_record_t r = find_difficulty_record(c.id);
    ASSERT_TRUE(r) << c.id;
    if (c.limit < 0)
      EXPECT_EQ(r, default_difficulty_record()) << c.id;
    else
      EXPECT_EQ(r.limit(), c.limit) << c.id;
  }
  // Most factors of the default are 1, which leaves a product unchanged, while limit, factor8 and
  // item_percent are 0. A caller gets this record and not an empty one, so it can read the fields
  // without a check.
  const difficulty_record_t d = default_difficulty_record();
  EXPECT_EQ(d.limit(), 0);
  EXPECT_EQ(d.factor8(), 0.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.factor(i), 1.0f);
  EXPECT_EQ(d.item_percent(), 0.0f);
  EXPECT_EQ(d.item_percent2(), 1.0f);
  EXPECT_EQ(d.factor92(0), 1.0f);
  EXPECT_EQ(d.factor92(1), 1.0f);
}

TEST_F(QueriesTest, DifficultyWithOnlyHigherIdsTakesTheLastRecord) {
  file("btDifficulty", fld0({difficulty(10, 3), difficulty(20, 4)}));
  mount();
  // Id 5 has no lower record, so the search ends on the last one, id 20 with limit 4, and not on
  // the closer id 10. Id -5 looks upward and stops at id 10, limit 3.
  EXPECT_EQ(find_difficulty_record(5).limit(), 4);
  EXPECT_EQ(find_difficulty_record(-5).limit(), 3);
  // The mounted table has to go before another btDifficulty is filed and mounted within the same
  // test.
  reset_all_tables();
  file("btDifficulty", fld0(std::string()));
  mount();
  EXPECT_EQ(find_difficulty_record(5), default_difficulty_record());
}

TEST_F(QueriesTest, ThresholdsAndFloorKinds) {
  record_t r = difficulty(0, 0);
  // Pairs of threshold and value. A level takes the value of the first threshold that is not below
  // it, so 1 and 3 give 30 and 4 gives 60. A threshold of 0 ends the list: level 7 gives 0 and
  // never reaches the pair {9, 90}.
  const int16_t first[] = {3, 30, 6, 60, 0, 99, 9, 90};
  using L = difficulty_layout;
  // Pair n of the first list, then pair n of the second.
  for (size_t n = 0; n < 4; ++n)
    r.set(L::threshold, first[2 * n], n).set(L::threshold_value, first[2 * n + 1], n);
  // Both lists share one pair of arrays, with the second starting at index kThresholds. It is full
  // and has no closing 0, so level 7 runs off its end and gives 0.
  const int16_t second[] = {1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60};
  for (size_t n = 0; n < 6; ++n)
    r.set(L::threshold, second[2 * n], L::kThresholds + n)
        .set(L::threshold_value, second[2 * n + 1], L::kThresholds + n);
  r.set(L::floor_value, 100, 0).set(L::floor_value, 101, 1).set(L::floor_value, 103, 2);
  file("btDifficulty", fld0({r}));
  mount();
  const difficulty_record_t d = find_difficulty_record(0);
  struct case_t {
    int32_t level;
    bool second;
    int32_t value;
  };
  for (const case_t c : {case_t{1, false, 30}, case_t{3, false, 30}, case_t{4, false, 60},
                         case_t{7, false, 0}, case_t{6, true, 60}, case_t{7, true, 0}})
    EXPECT_EQ(threshold_value(d, c.level, c.second), c.value) << c.level << " " << c.second;
  struct kind_t {
    int32_t key, kind, value;
  };
  // Kinds are 0, 1 and 3 here, while the values sit at indexes 0, 1 and 2, so kind 3 reads index
  // 2, value 103. Using the kind directly as an index would miss it.
  for (const kind_t k : {kind_t{0x25000004, 1, 101}, kind_t{0x25000006, 1, 101}, kind_t{0x25000007, 3, 103},
                         kind_t{0x25000003, 0, 100}, kind_t{0, 0, 100}}) {
    const record_t floor = record_t(floor_layout{}, 1).set(floor_layout::second_key, k.key);
    EXPECT_EQ(floor_kind(floor_record_t(reinterpret_cast<const uint8_t*>(floor.bytes().data()))), k.kind);
    EXPECT_EQ(difficulty_floor_value(d, k.kind), k.value);
  }
  EXPECT_EQ(floor_factor(0), 1.0);
  EXPECT_EQ(floor_factor(1), 1.0) << "configuration default";
}

// Each entry is {skill, first level, end level}. Levels are narrowed to 16 bits, so they must not
// exceed 0x7FFF, the value that marks an entry granted by rank.
record_t master(int32_t id, std::vector<std::array<int32_t, 3>> entries) {
  using E = master_entry_layout;
  record_t r(master_layout{}, id);
  for (size_t i = 0; i < entries.size(); ++i) {
    r.set(master_layout::entries, i, E::skill, entries[i][0]);
    r.set(master_layout::entries, i, E::first_level, static_cast<int16_t>(entries[i][1]));
    r.set(master_layout::entries, i, E::end_level, static_cast<int16_t>(entries[i][2]));
  }
  return r;
}

TEST_F(QueriesTest, MastersGrantSkillsByLevelAndRank) {
  file("btMaster",
       fld0({master(1, {{0x10000001, 1, 5}, {0, 1, 99}, {0x10000002, 3, 10}, {0x10000003, 0x7FFF, 4}}),
             master(2, {{0, 1, 99}, {0x10000009, 1, 99}})}));
  mount();
  struct case_t {
    int32_t master, level, skill;
  };
  // The end level is exclusive and the first fitting entry wins. At level 4 both 0x10000001 (1 to
  // 5) and 0x10000002 (3 to 10) fit, and the first is returned; at level 5 only the second still
  // fits. Master 2 gives 0 because its first entry is empty, while an empty entry further on, as
  // in master 1, is passed over. Masters 0 and 7 have no record.
  for (const case_t c :
       {case_t{1, 1, 0x10000001}, case_t{1, 4, 0x10000001}, case_t{1, 5, 0x10000002}, case_t{1, 10, 0},
        case_t{1, 0, 0}, case_t{2, 5, 0}, case_t{0, 5, 0}, case_t{7, 5, 0}})
    EXPECT_EQ(master_skill_at(c.master, c.level), c.skill) << c.master << " at " << c.level;
  auto skills = [](const master_list_t& list) {
    std::vector<int32_t> ids;
    for (const master_grant_t& g : list) {
      EXPECT_EQ(g.flag, 1);
      ids.push_back(g.entry.skill());
    }
    return ids;
  };
  using v = std::vector<int32_t>;
  // Unlike master_skill_at, this returns every fitting entry, so level 4 gives two skills. An
  // entry with first level 0x7FFF ignores the level and keeps the needed rank in its end level:
  // 0x10000003 needs rank 4, so rank 4 adds it and rank 3 does not.
  EXPECT_EQ(skills(master_levels(1, 4, 0)), (v{0x10000001, 0x10000002}));
  EXPECT_EQ(skills(master_levels(1, 4, 4)), (v{0x10000001, 0x10000002, 0x10000003}));
  EXPECT_EQ(skills(master_levels(1, 20, 3)), v{});
  EXPECT_EQ(skills(master_levels(2, 20, 3)), (v{0x10000009}))
      << "an empty first entry does not stop the list";
  EXPECT_TRUE(master_levels(0, 4, 4).empty());
}

class LevelsTest : public QueriesTest {
 protected:
  void SetUp() override {
    QueriesTest::SetUp();
    std::vector<record_t> levels;
    // A record's position is its level, so level 2 starts at 100, level 3 at 300 and level 4 at
    // 600. Position 0 is a filler, because levels start at 1.
    for (int32_t exp : {0, 0, 100, 300, 600})
      levels.push_back(record_t(level_layout{}).set(level_layout::experience, exp));
    file("btLevel", fld0(levels));
    mount();
  }
};

TEST_F(LevelsTest, ExperienceOfALevel) {
  // Levels past the table give INT_MAX, which no experience total can exceed, so the last level
  // has no next start to reach. Level 0 and below give 0.
  for (const auto& [level, exp] :
       {std::pair{0, 0}, {-3, 0}, {1, 0}, {2, 100}, {4, 600}, {5, INT_MAX}, {99, INT_MAX}})
    EXPECT_EQ(level_exp(level), exp) << level;
}

TEST_F(LevelsTest, ApplyingExperienceAndLevels) {
  level_state_t s{1, 1, 0};
  // The second argument is the new total, not a gain. 150 lies between 100 and 300, so the level
  // is 2. Code 2 means the level passed the best one so far; 1 means it rose without a new best, 0
  // that it stayed, and -1 that it fell.
  level_change_t c = apply_exp(s, 150, 99);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.experience, 150);
  EXPECT_EQ(c.code, 2);
  EXPECT_EQ(c.previous_best, 1);
  EXPECT_EQ(c.best, 2);

  // 700 would reach level 4, but the cap is 3, so the experience is held at 600 - 1 = 599. This
  // keeps level and experience in agreement.
  c = apply_exp(s, 700, 3);
  EXPECT_EQ(s.level, 3) << "capped";
  EXPECT_EQ(s.experience, 599) << "clamped below the next level";
  EXPECT_EQ(c.code, 2);

  // A lower total takes the level down to 2, but best_level keeps 3. That is why the return to
  // level 3 below reports code 1 and not 2.
  c = apply_exp(s, 120, 99);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(c.code, -1);
  EXPECT_EQ(s.best_level, 3);

  c = apply_level(s, 3, 99, 0);
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(s.experience, 300) << "raised to the level's start";

  s = {4, 4, 1234};
  c = apply_level(s, 4, 99, 0);
  EXPECT_EQ(c.code, 0);
  EXPECT_EQ(c.previous_best, 0);
  EXPECT_EQ(c.best, 0);
  EXPECT_EQ(s.experience, 1234) << "same level, mode 0: untouched";
  apply_level(s, 4, 99, 2);
  EXPECT_EQ(s.experience, 1234) << "the last level has no ceiling below INT_MAX";
  apply_level(s, 4, 99, 1);
  EXPECT_EQ(s.experience, 600) << "mode 1 starts again from the level's start";

  // Level 0 is raised to 1, and the experience falls from 400 to that level's start, 0. A negative
  // total is likewise held at 0.
  s = {3, 3, 400};
  c = apply_level(s, 0, 99, 0);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.experience, 0);
  EXPECT_EQ(c.code, -1);
  c = apply_exp(s, -50, 99);
  EXPECT_EQ(s.experience, 0);
  EXPECT_EQ(s.level, 1);
}

TEST_F(QueriesTest, LevelCapsByKind) {
  mount();
  EXPECT_EQ(max_level(2), 0x7FFF);
  EXPECT_EQ(max_level(0), 100);
  EXPECT_EQ(max_level(1), 100);
}

TEST_F(QueriesTest, HarmfulSkills) {
  // Two conditions that differ only in flags43. Type 4 skills name a condition in their first
  // parameter, and value 1 makes the skill harmful while value 2 does not.
  file("btCondition", fld0({record_t(condition_layout{}, 0x30000001).set(condition_layout::flags43, 1),
                            record_t(condition_layout{}, 0x30000002).set(condition_layout::flags43, 2)}));
  std::vector<record_t> skills;
  struct case_t {
    int32_t type, p0, p1, p2;
    bool harmful;
  };
  // Types 2, 9, 11, 18 and 34 are harmful whatever their parameters. Type 4 depends on its
  // condition, and an id without a record counts as harmless. Type 8 is harmful when its second or
  // third parameter is negative.
  const case_t cases[] = {
      {2, 0, 0, 0, true},          {9, 0, 0, 0, true},           {11, 0, 0, 0, true},
      {18, 0, 0, 0, true},         {34, 0, 0, 0, true},          {3, 0, 0, 0, false},
      {4, 0x30000001, 0, 0, true}, {4, 0x30000002, 0, 0, false}, {4, 0x30000009, 0, 0, false},
      {8, 0, 0, 0, false},         {8, 0, -1, 0, true},          {8, 0, 0, -1, true}};
  for (size_t i = 0; i < std::size(cases); ++i)
    skills.push_back(record_t(skill_layout{}, 0x10000000 + static_cast<int32_t>(i))
                         .set(skill_layout::type, cases[i].type)
                         .set(skill_layout::param, cases[i].p0, 0)
                         .set(skill_layout::param, cases[i].p1, 1)
                         .set(skill_layout::param, cases[i].p2, 2));
  file("btSkill", fld0(skills));
  mount();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(is_harmful_skill(find_skill_record(0x10000000 + static_cast<int32_t>(i))), cases[i].harmful)
        << i;
  EXPECT_FALSE(is_harmful_skill(skill_record_t()));
}

TEST(ConditionFilter, RuleBitsAgainstStateBits) {
  struct case_t {
    uint8_t rule, s0, s1;
    bool passes;
  };
  // Rule bits 0x02 and 0x04 name bits 0 and 1 of s0, 0x08 and 0x10 name bits 0 and 1 of s1, and
  // 0x20 names bit 2 of either. Without bit 0x01 the rule passes when no named state is set; with
  // it, one must be set. So 0x02 fails on s0 = 1 and 0x03 passes. A rule that names no state
  // passes in both forms, as 0x01 and 0x81 show.
  const case_t cases[] = {
      {0x00, 0xFF, 0xFF, true}, {0x01, 0, 0, true},     {0x81, 0, 0, true},     {0x02, 0x01, 0, false},
      {0x02, 0x02, 0, true},    {0x03, 0x01, 0, true},  {0x03, 0x02, 0, false}, {0x04, 0x02, 0, false},
      {0x08, 0, 0x01, false},   {0x10, 0, 0x02, false}, {0x20, 0x04, 0, false}, {0x20, 0, 0x04, false},
      {0x21, 0, 0x04, true},    {0x3F, 0, 0, false},    {0x3E, 0, 0, true},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(condition_filter(c.rule, c.s0, c.s1), c.passes)
        << std::hex << int{c.rule} << " " << int{c.s0} << " " << int{c.s1};
}

TEST_F(QueriesTest, PassivesByKeyAndShopLists) {
  using P = passive_layout;
  // Records may share an id, so the lookup needs the key too. Two records have id 4 and key 2, and
  // the first in the file, kind 20, is returned.
  file("btPassive", fld0({record_t(P{}, 4).set(P::key, 1).set(P::kind, 10),
                          record_t(P{}, 4).set(P::key, 2).set(P::kind, 20),
                          record_t(P{}, 4).set(P::key, 2).set(P::kind, 30)}));
  file("btUnit", fld0({record_t(unit_layout{}, 0x02000003), record_t(unit_layout{}, 0x02000001),
                       record_t(unit_layout{}, 0x02000002)}));
  file("btShop", fld0({record_t(shop_layout{}, 7)
                           .set(shop_layout::item, 0x02000003, 0)
                           .set(shop_layout::item, 0x02000009, 1),
                       record_t(shop_layout{}, 7).set(shop_layout::item, 0x02000001, 2)}));
  file("btExchange", fld0({record_t(shop_layout{}, 7).set(shop_layout::item, 0x02000002, 0)}));
  mount();
  EXPECT_EQ(find_passive_record(4, 2).kind(), 20);
  EXPECT_FALSE(find_passive_record(4, 3));
  auto ids = [](const std::vector<unit_record_t>& items) {
    std::vector<int32_t> out;
    for (unit_record_t u : items) out.push_back(u.id());
    return out;
  };
  using v = std::vector<int32_t>;
  // The request mixes shop ids and item ids. 0x02000001 is both in shop 7 and asked for directly,
  // yet is listed once. 0x02000009 has no unit record and is dropped. The result is in id order,
  // and the second argument chooses btShop (0) or btExchange (1).
  EXPECT_EQ(ids(shop_items({7, 0x02000001}, 0)), (v{0x02000001, 0x02000003}));
  EXPECT_EQ(ids(shop_items({7}, 1)), (v{0x02000002}));
  EXPECT_EQ(ids(shop_items({8, 0x02000009}, 0)), v{});
}

TEST_F(QueriesTest, DevilInformationRewritesItsRecordsOnce) {
  using S = skill_layout;
  record_t skill_a = record_t(S{}, 0x10000001).set(S::position, 0).set(S::level_value, 5);
  record_t skill_b = record_t(S{}, 0x10000002).set(S::level_value, 0);
  // A record marked for its first use.
  auto devil = [](int32_t id, uint8_t level) {
    return record_t(deviltry_layout{}, id)
        .set(deviltry_layout::level, level)
        .set(deviltry_layout::first_use, 1);
  };
  file("btSkill", fld0({record_t(S{}, 0x10000003).set(S::level_value, 2), skill_b,
                        skill_a}));  // positions: 3 -> 0, 2 -> 1, 1 -> 2
  // The order differs from btSkill's, so the grants show which table sets the order. The first
  // record starts with skill -1 in its entry, and the checks below expect the skill's real id
  // there after the rewrite.
  file("btDeviltry",
       fld0({devil(0x10000001, 2).set(deviltry_layout::entry, 0, master_entry_layout::skill, -1),
             devil(0x10000002, 1), devil(0x10000003, 4), devil(0x10000008, 0)}));
  mount();
  const auto info = devil_info(3, 2);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->a, 3);
  EXPECT_EQ(info->b, 2);
  ASSERT_EQ(info->grants.size(), 2u) << "level 4 is out of reach, 0x10000008 has no skill";
  EXPECT_EQ(info->grants[0].entry.skill(), 0x10000002) << "file order of the skills";
  EXPECT_EQ(info->grants[1].entry.skill(), 0x10000001);
  for (const master_grant_t& g : info->grants) {
    EXPECT_EQ(g.entry.first_level(), 0);
    EXPECT_EQ(g.entry.end_level(), 0x7FFF);
    EXPECT_EQ(g.entry.factor(), 1.0f);
  }
  EXPECT_EQ(info->levels, (std::vector<std::pair<int32_t, int32_t>>{{5, 2}}));
  // Only records that are granted get rewritten and lose their first_use mark. 0x10000003 needs
  // level 4, was not reached with 3, and keeps its mark for a later call.
  EXPECT_EQ(find_deviltry_record(0x10000001).first_use(), 0);
  EXPECT_EQ(find_deviltry_record(0x10000003).first_use(), 1);
  // Results are kept per argument pair, and their order matters: (2, 3) is a different entry from
  // (3, 2). reset_tables drops them, so the same arguments then build a new object.
  EXPECT_EQ(devil_info(3, 2), info) << "cached";
  EXPECT_NE(devil_info(2, 3), info);
  reset_tables();
  EXPECT_NE(devil_info(3, 2), info);
}

TEST_F(QueriesTest, SkillParameters) {
  // The writer takes an object's keys and values in turn. Each nested writer sits in its own
  // block, so it goes out of scope before its parent writes on.
  pdlWriter w(pdlWriter::object_root);
  {
    auto entry = w.open_keyed_object("268435457");  // 0x10000001
    entry.put_string("usage-rate");
    entry.put_double(0.25);
    entry.put_string("life");
    {
      auto list = entry.open_array();
      list.put_string("x");
      list.put_int(7);
    }
    entry.put_string("distance");
    entry.put_string("3");
    // The list holds a number and two objects. All three elements count towards deliverable_count,
    // though only the objects carry weights.
    auto deliverable = entry.open_keyed_array("deliverable");
    deliverable.put_int(5);
    {
      auto first = deliverable.open_object();
      first.put_string("2");
      first.put_int(0x02000001);
      first.put_string("0");
      first.put_int(0x02000002);
      first.put_string("3");
      {
        auto spread = first.open_array();
        spread.put_int(0x02000003);
        spread.put_double(1.5);
        spread.put_int(0x02000004);
      }
    }
    {
      auto last = deliverable.open_object();
      last.put_string("1");
      last.put_int(0x02000009);
      last.put_string("4");
      last.put_int(0);
    }
  }
  w.put_string("0");
  { auto zero = w.open_object(); }
  file("btParam", data_test::doc_bytes(w.finish()));
  mount();
  // The id differs from the stored key 0x10000001 by bit 0x00800000, and the lookup still finds
  // the entry.
  const pdlValue& entry = param_entry(0x10800001);
  EXPECT_EQ(param_number(entry, "usage-rate", 9.0), 0.25);
  EXPECT_EQ(param_number(entry, "life", 9.0), 7.0);
  EXPECT_EQ(param_number(entry, "distance", 9.0), 9.0) << "a text is no number";
  EXPECT_EQ(param_number(entry, "trap", 9.0), 9.0);
  EXPECT_EQ(param_number(param_entry(0x10000002), "usage-rate", 4.0), 4.0);
  EXPECT_EQ(deliverable_count(entry), 3u);
  EXPECT_EQ(deliverable_count(param_entry(5)), 0u);

  auto sorted = [](weighted_list_t list) {
    std::sort(list.entries.begin(), list.entries.end(),
              [](const weighted_entry_t& a, const weighted_entry_t& b) { return a.id < b.id; });
    return list;
  };
  // Index 0 is the number 5, and the query answers with the object after it. There, key "2" gives
  // its id weight 2 and key "0" drops its id. Key "3" spreads over a list of three elements, 1
  // each; 1.5 is no id and gives no entry, so the total is 2 + 1 + 1 = 4.
  const weighted_list_t first = sorted(deliverable_list(entry, 0));
  ASSERT_EQ(first.entries.size(), 3u);
  EXPECT_EQ(first.entries[0].id, 0x02000001);
  EXPECT_EQ(first.entries[0].weight, 2.0);
  EXPECT_EQ(first.entries[1].id, 0x02000003);
  EXPECT_EQ(first.entries[1].weight, 1.0);
  EXPECT_EQ(first.entries[2].id, 0x02000004);
  EXPECT_EQ(first.total, 4.0);
  // An index past the end takes the last object. Its key "4" has id 0, which gives no entry, so
  // one id with weight 1 is left.
  const weighted_list_t past = deliverable_list(entry, 9);
  ASSERT_EQ(past.entries.size(), 1u);
  EXPECT_EQ(past.entries[0].id, 0x02000009);
  EXPECT_EQ(deliverable_list(entry, 2).total, 1.0);
}

TEST(IdToHex, TenCharactersInEightRotatingBuffers) {
  EXPECT_STREQ(id_to_hex(-1), "0xffffffff");
  // The pointer leads into a shared buffer, so its text lasts for seven further calls and the
  // eighth overwrites it. Callers that keep the text longer must copy it.
  const char* first = id_to_hex(0x01000002);
  EXPECT_STREQ(first, "0x01000002");
  std::set<const char*> seen{first};
  for (int i = 0; i < 7; ++i) seen.insert(id_to_hex(i));
  EXPECT_EQ(seen.size(), 8u) << "eight calls, eight buffers";
  EXPECT_EQ(id_to_hex(9), first) << "the ninth call reuses the first buffer";
  EXPECT_STREQ(first, "0x00000009");
}

TEST_F(QueriesTest, NamesForLogs) {
  pdlWriter w(pdlWriter::object_root);
  {
    auto labels = w.open_keyed_object("0");
    labels.put_string("296");
    {
      auto v = labels.open_array();
      // Filler text everywhere except positions 5 and 10, so that properties 1 and 21 prove they
      // read exactly those places.
      for (int i = 0; i <= 10; ++i) v.put_string(i == 5 ? "sharp" : i == 10 ? "blunt" : "x");
    }
    labels.put_string("308");
    labels.put_string("sealed");
  }
  {
    auto names = w.open_keyed_object("1");
    names.put_string("1");
    names.put_string("Gate");
    names.put_string("5");
    names.put_string("Slime");
  }
  file("btText", data_test::doc_bytes(w.finish()));
  mount();
  auto s = [](const plovik::string_t& t) { return std::string(t.c_str(), t.size()); };
  EXPECT_EQ(s(game_id_name(5)), "Slime");
  EXPECT_EQ(s(game_id_name(0x26000001)), "Gate") << "stoppers by their low 24 bits";
  // The low 24 bits are 1 here as well, but an item id is looked up whole, so it does not become
  // "Gate" and falls back to its hex form.
  EXPECT_EQ(s(game_id_name(0x02000001)), "0x02000001");
  struct case_t {
    int32_t property;
    const char* name;
  };
  // Some properties have built-in names and others read theirs from btText. A property with
  // neither is shown as hex, so 50 becomes 0x00000032.
  for (const case_t c : {case_t{0, "none"}, case_t{2, "weapon_not_use"}, case_t{22, "protect_not_use"},
                         case_t{-1, "seal"}, case_t{1, "sharp"}, case_t{21, "blunt"}, case_t{41, "sealed"},
                         case_t{3, "0x00000003"}, case_t{50, "0x00000032"}})
    EXPECT_EQ(s(item_property_name(c.property)), c.name) << c.property;
  for (const auto& [mode, name] : {std::pair<int32_t, const char*>{0, "Normal"},
                                   {1, "Kaerazu"},
                                   {2, "_rouge"},
                                   {3, "Kodoku"},
                                   {7, "7"},
                                   {-2, "-2"}})
    EXPECT_EQ(s(dungeon_mode_name(mode)), name);
  EXPECT_EQ(side_index(0x00), 0);
  EXPECT_EQ(side_index(0x01), 1);
  EXPECT_EQ(side_index(0x03), 2);
}

TEST(ItemCategory, ByTypeWeaponBitsAndCategoryId) {
  struct case_t {
    int32_t type;
    uint8_t weapon_bits;
    int32_t category;
    int32_t expected;
  };
  // Types 6, 8 and 9 decide alone. Type 7 looks at the weapon bits first and, with none set, at
  // the category id. For type 1 the category id decides, and one without a match gives 13.
  const case_t cases[] = {
      {6, 0, 0, 6},           {8, 0, 0, 7},          {9, 0, 0, 8},          {7, 0x01, 0, 1},
      {7, 0x06, 0, 2},        {7, 0x10, 0, 5},       {7, 0, 0x21000022, 3}, {1, 0, 0x21000030, 7},
      {1, 0, 0x21000081, 8},  {1, 0, 0x21000050, 6}, {1, 0, 0x21000060, 9}, {1, 0, 0x21000063, 12},
      {1, 0, 0x21000025, 13}, {1, 0, 0, 13},
  };
  for (const case_t& c : cases) {
    const record_t r = record_t(unit_layout{}, 1)
                           .set(unit_layout::type, c.type)
                           .set(unit_layout::weapon_flags, c.weapon_bits)
                           .set(unit_layout::category, c.category);
    EXPECT_EQ(item_category(unit_record_t(reinterpret_cast<const uint8_t*>(r.bytes().data()))), c.expected)
        << c.type << " " << int{c.weapon_bits} << " " << std::hex << c.category;
  }
}

}  // namespace
