// The initial stoppers, traps and items of a floor on the populate fixture:
// drop tables, floors and a difficulty written by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/general/streak_guard.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "populate_fixture.h"
#include "support/battle_screen_double.h"

namespace initial_objects_test {

using namespace populate_fixture;
using test_support::battle_screen_double_t;

// ---- Records of these tests ----

// Items by category: weapons by their weapon flag, protector 7, consumables 6.
constexpr int32_t kSword = 0x03000101;   // category 1
constexpr int32_t kSpear = 0x03000102;   // category 2
constexpr int32_t kAxe = 0x03000103;     // category 3
constexpr int32_t kShield = 0x04000101;  // category 7
constexpr int32_t kPotion = 0x02000101;  // category 6, kind 6, stack 3
constexpr int32_t kNoRecordItem = 0x02FFFFFF;
constexpr int32_t kSpecialFirst = 0x06300001;  // the eight special items 0x06300001 to 8
constexpr int32_t kSecondSpecial = 0x0620000A;
// A trap zone with the sub-kind the floors without floor traps leave out.
constexpr int32_t kPitZone = 0x01000410;
// A stopper object that passages may take.
constexpr int32_t kPassageStopper = 1020;
// A unit whose +72 bit 0x80 counts for the 1013 factor.
constexpr int32_t kFactorRace = 0x00000301;

constexpr int32_t kFloor = 5005;
constexpr int32_t kLevel = 7;

record_t item_row(int32_t id, int32_t kind, uint8_t weapon_flags = 0) {
  using L = data::unit_layout;
  record_t r = place_row(id, kind);
  r.set(L::weapon_flags, weapon_flags).set(L::initial_stack, 3);
  return r;
}

std::vector<record_t> unit_rows() {
  std::vector<record_t> units;
  for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
  for (const record_t& row : place_rows()) units.push_back(row);
  units.push_back(item_row(kSword, 7, 0x01));
  units.push_back(item_row(kSpear, 7, 0x02));
  units.push_back(item_row(kAxe, 7, 0x04));
  units.push_back(item_row(kShield, 8));
  units.push_back(item_row(kPotion, 6));
  for (int32_t n = 0; n < 8; ++n) units.push_back(item_row(kSpecialFirst + n, 6));
  units.push_back(item_row(kSecondSpecial, 6));
  units.push_back(item_row(kSecondSpecial + 1, 6));
  units.push_back(place_row(kPitZone, 4).set(data::unit_layout::weapon_mask_or_price, 3));
  units.push_back(place_row(kPassageStopper, 3));
  units.push_back(place_row(kFactorRace, 1).set(data::unit_layout::flags, uint8_t{0x80}, 4));
  return units;
}

// A drop row: fixed on every level from `first` to `last` (step 1), and
// weighted at `percent` on levels 1 to 99 (0: not weighted).
record_t drop_row(int32_t id, int16_t percent, int16_t first = 100, int16_t last = 100) {
  using L = data::dropped_layout;
  record_t r(L{}, id);
  r.set(L::first_level, first).set(L::last_level, last).set(L::step, 1);
  if (percent > 0)
    r.set(L::segment_from_level, int16_t{1}, 0)
        .set(L::segment_to_level, int16_t{99}, 0)
        .set(L::segment_from_percent, percent, 0)
        .set(L::segment_to_percent, percent, 0);
  return r;
}
record_t fixed_row(int32_t id) { return drop_row(id, 0, 1, 99); }
int32_t stopper_row(int32_t unit) { return data::make_id(data::kind_stopper, static_cast<uint32_t>(unit)); }

// The counts of a floor record.
struct floor_counts_t {
  std::array<data::count_range_t, 13> items{};
  data::count_range_t traps{};
  data::count_range_t room_stoppers{};
  data::count_range_t passage_stoppers{};
  int32_t second_key = 0;
  std::array<float, 2> special_percent{};
};

record_t floor_row(int32_t serial, const floor_counts_t& c) {
  using L = data::floor_layout;
  record_t r = battle_test::floor_row(serial, 0, 0, 0, "map\\test");
  r.set(L::level, kLevel).set(L::second_key, c.second_key);
  for (size_t n = 0; n < c.items.size(); ++n) r.set(L::item_min, c.items[n].min, n).set(L::item_max, c.items[n].max, n);
  r.set(L::trap_min, c.traps.min).set(L::trap_max, c.traps.max);
  r.set(L::room_stopper_min, c.room_stoppers.min).set(L::room_stopper_max, c.room_stoppers.max);
  r.set(L::passage_stopper_min, c.passage_stoppers.min).set(L::passage_stopper_max, c.passage_stoppers.max);
  r.set(L::special_percent, c.special_percent[0], 0).set(L::special_percent, c.special_percent[1], 1);
  return r;
}

// A difficulty whose three offset pairs are {first, second} and whose special
// item rates are `rate84` (+84) and `rate88` (+88).
record_t difficulty_row(std::array<data::variant_offsets_t, 3> offsets, float rate84, float rate88) {
  using L = data::difficulty_layout;
  record_t r(L{}, 1);
  for (size_t n = 0; n < 3; ++n) r.set(L::variant_first, offsets[n].first, n).set(L::variant_second, offsets[n].second, n);
  r.set(L::item_percent, rate84).set(L::item_percent2, rate88);
  return r;
}

// What lies on the floor, by race: {race, x, y} in cell order.
struct placed_t {
  int32_t race;
  int32_t x, y;
  friend bool operator==(const placed_t&, const placed_t&) = default;
};

class InitialObjectsTest : public PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    data::reset_variables();
    file("btUnit", fld0(unit_rows()));
    set_drops({});
    set_floors({});
    data::floor_context() = {};
    difficulty_ = difficulty_row({}, 0.0f, 1.0f);
    remake({5, 6, 7, 8, 9, 10});
  }
  void TearDown() override {
    mode_.reset();
    data::floor_context() = {};
    data::reset_drop_streams();
    data::reset_variables();
    data::set_dungeon(nullptr);
    PopulateTest::TearDown();
  }

  void set_drops(const std::vector<record_t>& rows) {
    file("btDropped", fld0(rows));
    mount();
    data::reset_all_tables();
    if (mode_) point_at_floor(kFloor);  // the tables were loaded anew
  }
  // The battle's floor kFloor with `own`, and further records (the column
  // header among them when asked).
  void set_floors(const floor_counts_t& own, std::vector<record_t> others = {}) {
    others.push_back(floor_row(kFloor, own));
    // The table is searched by serial: rows in serial order.
    const auto serial = [](const record_t& r) { return data::floor_record_t(reinterpret_cast<const uint8_t*>(r.bytes().data())).serial(); };
    std::sort(others.begin(), others.end(), [&](const record_t& a, const record_t& b) { return serial(a) < serial(b); });
    file("btFloor", fld0(others));
    mount();
    data::reset_all_tables();
    if (mode_) point_at_floor(kFloor);
  }
  void point_at_floor(int32_t serial) {
    mode_->floor->serial = serial;
    mode_->floor->record = data::find_floor_record(serial);
    mode_->floor->level = kLevel;
    mode_->difficulty = data::difficulty_record_t(reinterpret_cast<const uint8_t*>(difficulty_.bytes().data()));
  }
  void set_difficulty(const record_t& row) {
    difficulty_ = row;
    point_at_floor(kFloor);
  }

  void remake(const int32_t (&variables)[6]) {
    remake_mode(variables);
    point_at_floor(kFloor);
    screen_ = new battle_screen_double_t();
    mode_->screen.reset(screen_);
    data::set_dungeon(std::make_unique<data::dungeon_t>());
  }

  std::vector<placed_t> floor_objects() {
    std::vector<placed_t> out;
    mode_->lowers.for_each_on({-1000, -1000, 1000, 1000}, [&](const unit::lower_t& o) {
      out.push_back({o.race_id(), o.area().x0, o.area().y0});
      return false;
    });
    return out;
  }
  std::vector<placed_t> units() {
    std::vector<placed_t> out;
    for (const auto& [id, u] : mode_->units) out.push_back({u->race_id(), u->area().x0, u->area().y0});
    return out;
  }
  static size_t count_race(const std::vector<placed_t>& list, int32_t race) {
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [race](const placed_t& p) { return p.race == race; }));
  }

  record_t difficulty_{data::difficulty_layout{}};
  battle_screen_double_t* screen_ = nullptr;
};

// ---- The floor variant ----

TEST_F(InitialObjectsTest, FloorVariantWalksFromTheOffsetTowardTheFloor) {
  set_floors({}, {floor_row(5003, {}), floor_row(5006, {}), floor_row(6001, {}), floor_row(4999, {})});
  struct case_t {
    int16_t first, second;
    bool use_second;
    int32_t expected;
  };
  const case_t cases[] = {
      {0, 0, false, kFloor},     // no offset: the floor's own record
      {1, 0, false, 5006},       // exactly there
      {3, 0, false, 5006},       // 5008 and 5007 missing, then 5006
      {-2, 0, false, 5003},      // downward
      {-1, 0, false, kFloor},    // 5004 missing: the floor itself (k = 0)
      {996, 0, false, 5006},     // 6001 lies in another thousand, so the walk goes on down
      {-6, 0, false, 5003},      // 4999 lies in another thousand: on to 5003
      {0, 1, true, 5006},        // the second offset when asked
      {1, 0, true, kFloor},      // ... and only then
      {32767, 0, false, 5006},   // far offsets stay inside the thousand
  };
  for (const case_t& c : cases) {
    set_difficulty(difficulty_row({data::variant_offsets_t{c.first, c.second}, {}, {}}, 0.0f, 1.0f));
    const data::floor_record_t found = mode_->floor_variant(c.use_second);
    ASSERT_TRUE(found) << c.first << "/" << c.second;
    EXPECT_EQ(found.serial(), c.expected) << c.first << "/" << c.second << " second " << c.use_second;
  }
  // The special dungeons read their own pair.
  floor_counts_t special;
  special.second_key = 0x25100007;
  set_floors(special, {floor_row(5003, {}), floor_row(5006, {})});
  set_difficulty(difficulty_row({data::variant_offsets_t{1, 1}, {}, data::variant_offsets_t{-2, 0}}, 0.0f, 1.0f));
  EXPECT_EQ(mode_->floor_variant(false).serial(), 5003);
  // No floor record at all: nothing, and nothing is drawn.
  point_at_floor(4000);
  EXPECT_FALSE(mode_->floor_variant(false));
  const uint64_t rtrap = mode_->rtrap.state();
  EXPECT_FALSE(mode_->add_initial_trap(false, false));
  EXPECT_FALSE(mode_->add_initial_item(false));
  EXPECT_FALSE(mode_->add_initial_stop());
  EXPECT_EQ(mode_->rtrap.state(), rtrap);
}

// ---- Stoppers ----

TEST_F(InitialObjectsTest, TheObstacleSpreadAlternatesAndStopsWithinTwiceItsCount) {
  ASSERT_TRUE(build_rectangle());
  const size_t cells = mode_->candidate_cells(1, false, false, true, nullptr).size();
  ASSERT_GE(cells, 40u);
  // All but ten cells of the room are taken: n is the whole candidate list,
  // ten objects fit, and the 2n tries end the loop.
  size_t kept_free = 0;
  for (stratum::grid_no n : room_cells(0)) {
    if (kept_free < 10 && (n % 3 == 0)) {
      ++kept_free;
      continue;
    }
    put_object(kTrap, stratum::cell_point(n));
  }
  ASSERT_EQ(kept_free, 10u);
  mode_->add_initial_stop_sp(100);
  const std::vector<placed_t> objects = floor_objects();
  EXPECT_EQ(count_race(objects, kStopBlock), 5u);
  EXPECT_EQ(count_race(objects, kStopObject), 5u);
}

TEST_F(InitialObjectsTest, TheObstacleSpreadTakesItsShareOfTheCandidates) {
  ASSERT_TRUE(build_rectangle());
  const size_t cells = mode_->candidate_cells(1, false, false, true, nullptr).size();
  struct case_t {
    int32_t percent;
    size_t expected;
  };
  for (const case_t c : {case_t{0, 0}, case_t{-50, 0}, case_t{50, cells / 2}, case_t{100, cells},
                         case_t{1000, cells}, case_t{INT32_MAX, cells}}) {
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    mode_->add_initial_stop_sp(c.percent);
    const std::vector<placed_t> objects = floor_objects();
    EXPECT_EQ(objects.size(), c.expected) << c.percent;
    // 1013 first, then alternating: never more than one apart.
    const size_t blocks = count_race(objects, kStopBlock);
    EXPECT_EQ(blocks, (c.expected + 1) / 2) << c.percent;
  }
}

TEST_F(InitialObjectsTest, ThePassagePassNeverPlacesTheRoomStoppers) {
  set_drops({drop_row(stopper_row(kStopUnit), 50), drop_row(stopper_row(kStopBlock), 50),
             drop_row(stopper_row(kStopObject), 50), drop_row(stopper_row(kPassageStopper), 5),
             fixed_row(stopper_row(kStopUnit)), fixed_row(stopper_row(kStopObject)),
             fixed_row(stopper_row(kPassageStopper))});
  floor_counts_t counts;
  counts.passage_stoppers = {4, 4};
  set_floors(counts);
  ASSERT_TRUE(build_three_rooms());
  EXPECT_TRUE(mode_->add_initial_stop());
  const std::vector<placed_t> objects = floor_objects();
  const std::vector<placed_t> placed_units = units();
  EXPECT_EQ(count_race(objects, kPassageStopper), 5u) << "one fixed and four drawn";
  EXPECT_EQ(objects.size(), 5u);
  EXPECT_TRUE(placed_units.empty());
  for (const placed_t& p : objects) EXPECT_LT(grid().room_of(stratum::cell_index({p.x, p.y})), 0) << p.x << "," << p.y;

  // The room pass draws from all of them, the fixed rows left aside.
  counts.passage_stoppers = {};
  counts.room_stoppers = {6, 6};
  remake({5, 6, 7, 8, 9, 10});
  set_floors(counts);
  ASSERT_TRUE(build_three_rooms());
  EXPECT_TRUE(mode_->add_initial_stop());
  const size_t room_things = floor_objects().size() + units().size();
  EXPECT_GE(room_things, 6u) << "the 1013 factor may only raise the count";
  EXPECT_GT(count_race(floor_objects(), kStopBlock) + count_race(floor_objects(), kStopObject) +
                count_race(units(), kStopUnit),
            0u);
}

TEST_F(InitialObjectsTest, TheStopperFactorCountsMarkedColumnsOnce) {
  using L = data::floor_layout;
  record_t header(L{}, data::floor_record_t::kColumnsSerial);
  header.set(L::column, static_cast<float>(kFactorRace), 0)
      .set(L::column, static_cast<float>(kFactorRace), 1)
      .set(L::column, static_cast<float>(kEnemy), 2)
      .set(L::column, std::numeric_limits<float>::quiet_NaN(), 3)
      .set(L::column, 1e20f, 4)
      .set(L::column, static_cast<float>(kFactorRace), 5);
  record_t own = floor_row(kFloor, {});
  for (size_t n : {0u, 1u, 2u, 3u, 4u}) own.set(L::column, 1.0f, n);  // column 5 has no weight
  file("btFloor", fld0(std::vector<record_t>{header, own}));
  mount();
  data::reset_all_tables();
  point_at_floor(kFloor);
  EXPECT_TRUE(std::isnan(mode_->stopper_factor));
  EXPECT_EQ(mode_->get_stopper_factor(), 3.0) << "columns 0 and 1; damaged ids are no unit";
  mode_->stopper_factor = 5.0;
  EXPECT_EQ(mode_->get_stopper_factor(), 5.0) << "cached";
}

// ---- Traps ----

TEST_F(InitialObjectsTest, OneUniqueTrapPerCall) {
  const int32_t unique_special = trap_race(0x44);
  set_drops({drop_row(kUniqueTrap, 90), drop_row(unique_special, 90), drop_row(kTrap, 5),
             drop_row(kSpecialTrap, 5), fixed_row(kUniqueTrap)});
  ASSERT_TRUE(build_rectangle());
  const data::floor_record_t variant = mode_->floor_variant(true);
  EXPECT_EQ(mode_->add_traps(&variant, 12, false, true, false, {}), 13);
  std::vector<placed_t> objects = floor_objects();
  EXPECT_EQ(count_race(objects, kUniqueTrap) + count_race(objects, unique_special), 1u);
  EXPECT_EQ(count_race(objects, kUniqueTrap), 1u) << "the fixed one came first";

  // Without the fixed rows one unique trap comes from the picks; the others
  // fall past the old total onto the last entry.
  remake({5, 6, 7, 8, 9, 10});
  ASSERT_TRUE(build_rectangle());
  EXPECT_EQ(mode_->add_traps(&variant, 12, false, false, false, {}), 12);
  objects = floor_objects();
  EXPECT_EQ(count_race(objects, kUniqueTrap) + count_race(objects, unique_special), 1u);

  // A rule's special traps: only +71 bit 0x04 without 0x40.
  remake({5, 6, 7, 8, 9, 10});
  ASSERT_TRUE(build_rectangle());
  EXPECT_EQ(mode_->add_traps(nullptr, 4, false, false, true, {}), 4);
  objects = floor_objects();
  EXPECT_EQ(count_race(objects, kSpecialTrap), 4u);
}

TEST_F(InitialObjectsTest, FloorTrapsStayOffWhenAskedOrOnSpecialFloorTypes) {
  set_drops({drop_row(kPitZone, 50), drop_row(kTrap, 50)});
  floor_counts_t counts;
  counts.traps = {20, 20};
  set_floors(counts);
  struct case_t {
    bool no_floor_traps;
    uint32_t state_word;
    bool pits;
  };
  for (const case_t c : {case_t{false, 0, true}, case_t{true, 0, false}, case_t{false, 0x00010000, false}}) {
    remake({5, 6, 7, 8, 9, 10});
    mode_->floor->state_word = c.state_word;
    ASSERT_TRUE(build_rectangle());
    EXPECT_TRUE(mode_->add_initial_trap(false, c.no_floor_traps));
    const std::vector<placed_t> objects = floor_objects();
    EXPECT_EQ(objects.size(), 20u);
    EXPECT_EQ(count_race(objects, kPitZone) > 0, c.pits) << c.no_floor_traps << " " << c.state_word;
  }
}

// ---- Items ----

TEST_F(InitialObjectsTest, CategoryCountsAreBalancedDownToTheTotal) {
  set_drops({drop_row(kSword, 10), drop_row(kSpear, 10), drop_row(kAxe, 10), drop_row(kShield, 10)});
  floor_counts_t counts;
  counts.items[0] = {5, 5};
  counts.items[1] = {3, 3};
  counts.items[2] = {2, 2};
  counts.items[3] = {2, 2};
  set_floors(counts);
  for (const int32_t seed : {1, 2, 3, 4, 5, 6}) {
    remake({5, 6, seed, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    const uint64_t rtrap = mode_->rtrap.state();
    EXPECT_TRUE(mode_->add_initial_item(false));
    const std::vector<placed_t> objects = floor_objects();
    EXPECT_EQ(objects.size(), 5u) << "two decrements from seven";
    const size_t swords = count_race(objects, kSword), spears = count_race(objects, kSpear),
                 axes = count_race(objects, kAxe);
    EXPECT_LE(swords, 3u);
    EXPECT_LE(spears, 2u);
    EXPECT_LE(axes, 2u);
    EXPECT_EQ(count_race(objects, kShield), 0u) << "category 7 has no count";
    // Two rounds: rtrap moved exactly two steps.
    plovik::Xorshift::xorshift_t<64> expected;
    expected.set_state(rtrap);
    expected.discard(2);
    EXPECT_EQ(mode_->rtrap.state(), expected.state()) << seed;
  }
  // With the largest counts nothing is balanced: every weighted entry whose
  // category has a count is placed once, and the total does not matter.
  counts.items[0] = {0, 0};
  set_floors(counts);
  remake({5, 6, 7, 8, 9, 10});
  ASSERT_TRUE(build_rectangle());
  EXPECT_TRUE(mode_->add_initial_item(true));
  const std::vector<placed_t> objects = floor_objects();
  EXPECT_EQ(objects.size(), 3u);
  EXPECT_EQ(count_race(objects, kShield), 0u);
}

TEST_F(InitialObjectsTest, TheStreakGuardDecidesTheSpecialItems) {
  floor_counts_t counts;
  counts.items[0] = {1, 1};
  counts.second_key = 0x25100004;
  struct case_t {
    float percent;  // the variant's +70; the difficulty's +88 is 1
    bool last_drop;
    int32_t streak;
    bool drawn;  // the stream took a step
    bool drop;   // when not drawn
  };
  const case_t cases[] = {
      {50.0f, true, 3, false, false},   // 0.5 after a long run of drops: none
      {50.0f, false, 3, false, true},   // ... after a long run without: one
      {50.0f, true, 2, true, false},    // a shorter run draws
      {10.0f, true, 1, false, false},   // low chance after a drop: none
      {10.0f, false, 1, true, false},   // low chance after none: drawn
      {90.0f, false, 1, false, true},   // high chance after none: one
      {40.0f, true, 9, true, false},    // the bands next to the middle never force
      {100.0f, true, 0, false, true},   // certain
  };
  for (const case_t& c : cases) {
    counts.special_percent = {c.percent, 0.0f};
    set_floors(counts);
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    data::drop_stream_t& before = data::drop_stream_section().for_write().streams[0];
    before = {0x12345678u, 0x9ABCDEF0u, c.last_drop, 4, c.streak};
    const data::drop_stream_t old = before;
    bool drop = c.drop;
    if (c.drawn) {
      double p = c.percent / 100.0;
      plovik::core::streak_guard(p, static_cast<uint32_t>(c.streak));
      drop = p > data::restore_drop_stream(old).next_real();
    }
    mode_->add_initial_item(false);
    const data::drop_stream_t& after = data::drop_streams().streams[0];
    EXPECT_EQ(after.counter, old.counter + (c.drawn ? 1 : 0)) << c.percent << " " << c.streak;
    EXPECT_EQ(after.flag, drop) << c.percent << " " << c.streak;
    EXPECT_EQ(after.streak, drop == c.last_drop ? c.streak + 1 : 1) << c.percent << " " << c.streak;
    size_t specials = 0;
    for (const placed_t& p : floor_objects()) specials += p.race >= kSpecialFirst && p.race < kSpecialFirst + 8;
    EXPECT_EQ(specials, drop ? 1u : 0u) << c.percent << " " << c.streak;
    EXPECT_EQ(data::drop_streams().streams[1].counter, 0) << "the second stream is for 0x25100007 only";
  }
}

TEST_F(InitialObjectsTest, TheSecondSpecialRateBelongsToTheLastDungeon) {
  floor_counts_t counts;
  counts.items[0] = {1, 1};
  counts.second_key = 0x25100007;
  counts.special_percent = {0.0f, 100.0f};
  set_floors(counts);
  set_difficulty(difficulty_row({}, 1.0f, 1.0f));
  ASSERT_TRUE(build_rectangle());
  EXPECT_TRUE(mode_->add_initial_item(false));
  const std::vector<placed_t> objects = floor_objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects[0].race == kSecondSpecial || objects[0].race == kSecondSpecial + 1);
  EXPECT_TRUE(data::drop_streams().streams[1].flag);
  EXPECT_EQ(data::drop_streams().streams[0].streak, 0) << "the first rate is 0: the stream is left alone";
}

// Consumables take their count from the record; fixed items come before the
// weighted ones; ids without a record are passed over.
TEST_F(InitialObjectsTest, FixedItemsAndStacks) {
  set_drops({fixed_row(kPotion), fixed_row(kNoRecordItem), drop_row(kNoRecordItem, 50)});
  floor_counts_t counts;
  counts.items[0] = {1, 1};
  set_floors(counts);
  ASSERT_TRUE(build_rectangle());
  EXPECT_TRUE(mode_->add_initial_item(false));
  std::vector<int32_t> stacks;
  mode_->lowers.for_each_on({-1000, -1000, 1000, 1000}, [&](const unit::lower_t& o) {
    if (const auto* item = dynamic_cast<const unit::litem_t*>(&o)) stacks.push_back(item->item.count());
    return false;
  });
  EXPECT_EQ(stacks, std::vector<int32_t>{3});
}

// ---- Damaged counts ----

TEST_F(InitialObjectsTest, DamagedCountsNeitherLoopNorReadPastTheLists) {
  set_drops({drop_row(kTrap, 10), drop_row(kSword, 10), drop_row(kNoRecordItem, 80),
             drop_row(stopper_row(kPassageStopper), 10), drop_row(stopper_row(0xFFFFFF), 80),
             drop_row(0x01FFFFFF, 80)});
  constexpr size_t kSome = SIZE_MAX;  // at least one
  struct case_t {
    const char* name;
    floor_counts_t counts;
    size_t traps, items, most_stoppers;
  };
  floor_counts_t min_above_max;
  min_above_max.traps = {3, -4};
  min_above_max.items[0] = {2, -7};
  min_above_max.items[1] = {4, 1};
  min_above_max.room_stoppers = {2, -2};
  floor_counts_t negative;
  negative.traps = {-5, -1};
  negative.items[0] = {-3, -3};
  negative.items[1] = {-2, -2};
  negative.room_stoppers = {-128, -128};
  negative.passage_stoppers = {-9, -9};
  floor_counts_t totals_only;
  totals_only.items[0] = {127, 127};
  totals_only.traps = {127, 127};
  const case_t cases[] = {
      {"min above max", min_above_max, 3, 2, 2},
      {"negative", negative, 0, 0, 0},
      {"no category counts", totals_only, kSome, 0, 0},
  };
  for (const case_t& c : cases) {
    set_floors(c.counts);
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_three_rooms());
    mode_->add_initial_stop();
    const size_t stoppers = floor_objects().size();
    mode_->add_initial_trap(false, false);
    const size_t traps = floor_objects().size() - stoppers;
    mode_->add_initial_item(false);
    const size_t items = floor_objects().size() - stoppers - traps;
    EXPECT_LE(stoppers, c.most_stoppers) << c.name << ": the row without a record is passed over";
    if (c.traps == kSome)
      EXPECT_GT(traps, 0u) << c.name;
    else
      EXPECT_EQ(traps, c.traps) << c.name;
    EXPECT_EQ(items, c.items) << c.name;
  }
}

// ---- A seeded run ----

// The whole population of a floor, twice from the same seeds: the same
// things on the same cells and the same screen commands; from other seeds,
// other cells.
TEST_F(InitialObjectsTest, ASeededRunRepeats) {
  set_drops({drop_row(stopper_row(kStopUnit), 20), drop_row(stopper_row(kPassageStopper), 20),
             drop_row(kTrap, 30), drop_row(kVisibleTrap, 10), fixed_row(kSpecialTrap), drop_row(kSword, 10),
             drop_row(kSpear, 10), drop_row(kPotion, 10), fixed_row(kShield)});
  floor_counts_t counts;
  counts.items[0] = {3, 6};
  counts.items[1] = {1, 3};
  counts.items[2] = {1, 2};
  counts.items[6] = {1, 2};
  counts.traps = {2, 5};
  counts.room_stoppers = {1, 3};
  counts.passage_stoppers = {0, 2};
  set_floors(counts);
  struct run_t {
    std::vector<placed_t> placed;
    std::vector<std::string> commands;
  };
  const auto run = [&](int32_t seed) {
    remake({5, 6, seed, 8, 9, 10});
    EXPECT_TRUE(build_three_rooms());
    mode_->add_initial_stop();
    mode_->add_initial_stop_sp(5);
    mode_->add_initial_trap(false, false);
    mode_->add_initial_item(false);
    run_t out;
    out.placed = floor_objects();
    for (const placed_t& u : units()) out.placed.push_back(u);
    for (const auto& r : screen_->records) out.commands.push_back(r.name + "(" + r.arguments + ") " + r.queue);
    return out;
  };
  const run_t first = run(7);
  EXPECT_GE(first.placed.size(), 8u);
  EXPECT_FALSE(first.commands.empty());
  const run_t again = run(7);
  EXPECT_EQ(again.placed, first.placed);
  EXPECT_EQ(again.commands, first.commands);
  EXPECT_NE(run(8).placed, first.placed);
  EXPECT_EQ(count_race(first.placed, kSpecialTrap), 1u);
  EXPECT_EQ(count_race(first.placed, kShield), 1u);
}

}  // namespace initial_objects_test
