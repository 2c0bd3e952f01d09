// The floor's enemies: the enemy table from the floor's columns, the starting
// enemies in modes 0 to 2 with their attempts and mutants, the mutation of a
// unit with the mutation passive, the enemies called in during play, the
// active-enemy count and the run's mutant chances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/presentation_link.h"
#include "battle/unit/enemy_unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/random.h"
#include "data/script_variables.h"
#include "populate_fixture.h"
#include "stratum/grid/directions.h"
#include "support/battle_screen_double.h"

namespace initial_enemies_test {

using namespace populate_fixture;
using plovik::battle::entry_t;
using test_support::battle_screen_double_t;
using implement_t = plovik::battle::system_t::implement_t;

constexpr int32_t kFloor = 0x00030101;
constexpr int32_t kNoColumnsFloor = 0x00030102;
// The header holds ids as floats: these are exact in a float (even, below 2^25).
constexpr int32_t kColumnEnemy = 0x01000A00;  // kind 1, one cell
constexpr int32_t kColumnBig = 0x01000A02;    // kind 1, 2 x 2 cells
constexpr int32_t kMutator = 0x01000A04;      // kind 1, one cell, passive kind 84 (0.25 and 0.5)
constexpr int32_t kMutated = 0x01000A06;      // the race a mutator turns into; figure 0x0300
// The id sits in a floor column like a real race, so the table can draw it, but no unit can be
// made from it. That gives the attempts test draws which are certain to fail.
constexpr int32_t kMissingRace = 0x01000AFE;  // no record
constexpr int32_t kMark = 0x24000019;
constexpr int32_t kMarkPassive = 25;  // the kind of the mark's passive row
constexpr int32_t kLevel = 7;

// weights[i] goes into column i and belongs to the race that the header names in the same column.
// Columns beyond the end of `weights` are left as the row was made.
inline record_t floor_record(int32_t serial, int8_t min, int8_t max, const std::vector<float>& weights) {
  using L = data::floor_layout;
  record_t r = battle_test::floor_row(serial, 0, 0, 0, "map\\test");
  r.set(L::level, kLevel).set(L::enemy_min, min).set(L::enemy_max, max);
  for (size_t i = 0; i < weights.size(); ++i) r.set(L::column, weights[i], i);
  return r;
}

// The column header: column i names races[i].
inline record_t header_record(const std::vector<int32_t>& races) {
  using L = data::floor_layout;
  // The header is a floor row under a reserved serial, so its columns are floats. Between 2^24 and
  // 2^25 a float holds only even integers: 0x01000A00 is 16779776 and survives the cast, while an
  // odd id would be rounded to a neighbour.
  record_t r(L{}, data::floor_record_t::kColumnsSerial);
  for (size_t i = 0; i < races.size(); ++i) r.set(L::column, static_cast<float>(races[i]), i);
  return r;
}

// Fixture for a battle whose tables, configuration and random states are all known. A test that
// needs other data calls set_config and set_floors first, then remake, then builds its rooms.
// remake looks up the floor record and empties the kill set and `capturable`, so it must follow
// set_floors and come before those two are filled.
class InitialEnemiesTest : public PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    data::reset_variables();
    // The presentation table is global and install_doubles overwrites an entry in it, so the copy
    // has to be taken before that call for TearDown to put back.
    saved_presentation_ = plovik::battle::presentation_table();
    std::vector<record_t> units;
    for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
    for (const record_t& row : place_rows()) units.push_back(row);
    units.push_back(place_row(kColumnEnemy, 1));
    units.push_back(place_row(kColumnBig, 1, 2));
    units.push_back(place_row(kMutator, 1));
    units.push_back(place_row(kMutated, 1).set(data::unit_layout::category, 0x0300));
    file("btUnit", fld0(units));
    // kMutator gets two rows of kind 84 on purpose. The mutation test expects one roll at 0.5,
    // which tells it apart from a roll per row (0.25, then 0.5) and from a sum of 0.75.
    file("btPassive", fld0(std::vector<record_t>{
                          unit_fixture::passive_row(kMutator, 84, 0, 0.25f),
                          unit_fixture::passive_row(kMutator, 84, 0, 0.5f),
                          unit_fixture::passive_row(kMark, kMarkPassive),
                      }));
    file("btCondition", fld0(std::vector<record_t>{unit_fixture::condition_row(kMark, 0, 0)}));
    // The default floor has two races at 3 to 1 and room for 2 to 4 enemies. kMissingRace has
    // weight 0 here and so stays out of the enemy table.
    set_floors({kColumnEnemy, kColumnBig, kMissingRace}, {3.0f, 1.0f, 0.0f}, 2, 4);
    set_config({});
    install_doubles();
    remake({5, 6, 7, 8, 9, 10});
  }
  void TearDown() override {
    // The battle is destroyed first, while the presentation double and the run it worked with are
    // still in place. It also owns the screen, so screen_ dangles from here on.
    mode_.reset();
    plovik::battle::presentation_table() = saved_presentation_;
    data::reset_variables();
    data::set_dungeon(nullptr);
    PopulateTest::TearDown();
  }

  // Replaces the whole floor file, then mounts it and drops the loaded tables so that later
  // lookups see the new rows. A battle that already exists keeps the floor record and enemy table
  // it had, so a remake has to follow.
  void set_floors(const std::vector<int32_t>& columns, const std::vector<float>& weights, int8_t min,
                  int8_t max) {
    file("btFloor",
         fld0(std::vector<record_t>{header_record(columns), floor_record(kFloor, min, max, weights),
                                    floor_record(kNoColumnsFloor, min, max, {})}));
    mount();
    data::reset_all_tables();
  }

  // A new battle with the recording screen on the floor record `serial`
  // (0: none), and a fresh run record.
  void remake(const int32_t (&variables)[6], int32_t serial = kFloor) {
    remake_mode(variables);
    // Serial 0 leaves a default record, the case of a battle without a floor record. The level is
    // set separately and is kLevel either way.
    mode_->floor->record = serial ? data::find_floor_record(serial) : data::floor_record_t();
    mode_->floor->level = kLevel;
    // The battle owns the screen through mode_->screen, and screen_ is a plain pointer for looking
    // into it. Pointers to its records from an earlier battle are dead after a remake.
    screen_ = new battle_screen_double_t();
    mode_->screen.reset(screen_);
    data::set_dungeon(std::make_unique<data::dungeon_t>());
    // A fixed state makes the run's rolls repeatable. It must not be zero, since a xorshift engine
    // at zero never leaves it.
    data::dungeon().touch().chance_state() = 0x12345678u;
    data::kill_set().for_write().clear();
    // rolled_chances is not emptied here, so a test that compares it after several remakes clears
    // it itself.
    capturable.clear();
  }

  // Rules doubles: capture records for `capturable`, the mutation roll with
  // the chance it was given, the mutation target kMutated; the presentation's
  // facing of an offset.
  void install_doubles() {
    auto& rules = plovik::battle::rules_table();
    // The doubles capture `this` and read the members when they are called, so a test may change
    // `capturable` or mutation_passes after the battle is made.
    rules.find_capture_record = [this](const void* race) -> const void* {
      const data::unit_record_t r(static_cast<const uint8_t*>(race));
      // The race's own record serves as the capture record: what the tests depend on is whether
      // the answer is null.
      return capturable.contains(r.id()) ? race : nullptr;
    };
    rules.mutation_roll = [this](unit::enemy_unit_t&, double chance) {
      rolled_chances.push_back(chance);
      return mutation_passes;
    };
    rules.mutation_target = [](unit::enemy_unit_t&) {
      // The text, the 9 and the record of kMutated all show up again in the expected screen
      // commands. The record is looked up at the time of the call because set_floors resets the
      // tables after the doubles are installed.
      return plovik::battle::mutation_target_t{"changed", 9, data::find_unit_record(kMutated).data()};
    };
    // Called enemies turn toward the asked cell through this entry, so the expected directions in
    // those tests come from the grid's own angle functions.
    plovik::battle::presentation_table().direction_of_f = [](float x, float z) {
      return stratum::angle_dir(stratum::world_dir_angle(x, z));
    };
  }

  // The draws the enemy table's engine has taken since `before`.
  static int draws_since(plovik::Xorshift::xorshift_t<64> before,
                         const plovik::Xorshift::xorshift_t<64>& now) {
    // `before` is a copy, stepped until its state equals that of `now`; the number of steps is the
    // number of draws, and equal states give 0. The limit of 1000 ends the search when the two
    // engines are not on the same path, and the -1 then fails the comparison.
    for (int n = 0; n < 1000; ++n) {
      if (before.state() == now.state()) return n;
      before.next();
    }
    return -1;
  }

  std::vector<std::shared_ptr<unit::unit_t>> enemies() const {
    std::vector<std::shared_ptr<unit::unit_t>> out;
    for (const auto& [id, u] : mode_->units) out.push_back(u);
    return out;
  }
  // The low corner of the unit's cells, which for a one-cell unit is its cell.
  static grid_point_t corner(const unit::unit_t& u) { return {u.cells.x0, u.cells.y0}; }
  static bool is_mutant(const unit::unit_t& u) { return (u.type & unit::type_word::kMutant) != 0; }
  size_t mutants() const {
    size_t n = 0;
    for (const auto& u : enemies()) n += is_mutant(*u);
    return n;
  }

  std::set<int32_t> capturable;
  std::vector<double> rolled_chances;
  bool mutation_passes = false;
  battle_screen_double_t* screen_ = nullptr;

 private:
  plovik::battle::presentation_table_t saved_presentation_;
};

// ---- The enemy table ----

TEST_F(InitialEnemiesTest, TheTableTakesTheColumnsWithAPositiveWeight) {
  // The weights 0 and -2 drop their columns. kMissingRace stays in with weight 1, so the table
  // does not check that a race has a record. The total is 4, which makes the prepared upper bound
  // 4 - 1 = 3.
  set_floors({kColumnEnemy, kColumnBig, kMissingRace, kMutator}, {3.0f, 0.0f, 1.0f, -2.0f}, 1, 1);
  remake({5, 6, 7, 8, 9, 10});
  auto& table = mode_->enemy_table();
  std::map<int32_t, double> entries;
  for (const auto& e : table.entries) entries[e.value] = e.weight;
  EXPECT_EQ(entries, (std::map<int32_t, double>{{kColumnEnemy, 3.0}, {kMissingRace, 1.0}}));
  EXPECT_EQ(table.high, 3.0);  // prepared: [0, total - 1]
  // The second call must return the same table. The size check after it catches a rebuild that
  // appended to the entries, which the map above would hide because it merges equal races.
  EXPECT_EQ(&mode_->enemy_table(), &table);
  EXPECT_EQ(table.entries.size(), 2u) << "built once";

  // No floor record, or no column header: an empty table.
  remake({5, 6, 7, 8, 9, 10}, 0);
  EXPECT_TRUE(mode_->enemy_table().entries.empty());
  // Written by hand because set_floors always adds a header. The floor's weight of 1 is positive,
  // but no race is named for its column.
  file("btFloor", fld0(std::vector<record_t>{floor_record(kFloor, 1, 1, {1.0f})}));
  mount();
  data::reset_all_tables();
  remake({5, 6, 7, 8, 9, 10});
  EXPECT_TRUE(mode_->enemy_table().entries.empty());
}

// ---- Active enemies ----

TEST_F(InitialEnemiesTest, ActiveEnemiesAreOrdinaryOrMutantAliveAndWithoutTheRaceFlag) {
  ASSERT_TRUE(build_rectangle());
  struct case_t {
    int32_t race;
    uint32_t type;
    double hp;
    bool counts;
  } const cases[] = {
      {kEnemy, 0x0100, 50.0, true},    {kEnemy, 0x0C00, 50.0, true}, {kEnemy, 0x0200, 50.0, false},
      {kEnemy, 0x0002, 50.0, false},   {kEnemy, 0x0100, 0.5, false}, {kEnemy, 0x0100, 1.0, true},
      {kDoorShy, 0x0100, 50.0, false},  // race byte +70 bit 0x02
  };
  int32_t expected = 0, x = 2;
  // The units are put side by side in row 4 and stay there, so the count is a running total
  // checked after each one and a failure points at the unit just added. Health of 0.5 does not
  // count and 1.0 does.
  for (const case_t& c : cases) {
    const auto u = put_unit(c.race, {x++, 4}, c.type);
    u->set_hp(c.hp, false);
    expected += c.counts;
    EXPECT_EQ(mode_->count_active_enemies(), expected) << std::hex << c.type << std::dec << " hp " << c.hp;
  }
  EXPECT_EQ(mode_->count_enemies(), expected);
}

// ---- The run's mutant chances ----

TEST_F(InitialEnemiesTest, TheDungeonsMutantRollIsTheFloorChanceOverItsMutants) {
  // Configuration 98 and 99 give the levels 1 and 11 between which the divisor moves, and 100 and
  // 101 give its two ends, 4 and 2. Level 6 is in the middle, with divisor 3. The levels -5 and 40
  // lie outside the span.
  set_config({{98, 1}, {99, 11}, {100, 4.0}, {101, 2.0}});
  struct case_t {
    int32_t level;
    int32_t mutants;
  } const cases[] = {{1, 0}, {6, 0}, {11, 0}, {40, 0}, {6, 1}, {6, 3}, {-5, 0}, {6, -2}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " mutants " << c.mutants);
    data::dungeon_t& run = data::dungeon();
    run.touch().mutant_count() = c.mutants;
    for (uint32_t state : {0x12345678u, 0x9ABCDEF1u, 0x0F0F0F0Fu, 0x7FFFFFFFu}) {
      run.touch().chance_state() = state;
      // Set after touch() so that the check below shows mutant_roll itself marking the run as
      // changed.
      run.bytes.present = true;
      plovik::Xorshift::xorshift_t<32> engine{state};
      // A negative mutant count is taken as 0. Cast to unsigned as it is, -2 would become a huge
      // exponent.
      const double p = data::floor_chance_probability(c.level, static_cast<uint32_t>(std::max(c.mutants, 0)));
      // The same roll is made on a separate engine started from the same state. Comparing the
      // result and the state afterwards shows that the run used this probability and took no extra
      // draw.
      const bool expected = plovik::Xorshift::chance(p, engine);
      EXPECT_EQ(run.mutant_roll(c.level), expected);
      EXPECT_EQ(run.get().chance_state(), engine.x);
      EXPECT_FALSE(run.bytes.present) << "the run is marked changed";
      EXPECT_EQ(run.get().mutant_count(), c.mutants) << "the caller counts the mutant";
    }
  }
  // Each mutant divides the chance again: level 6 is halfway, h = 3.
  EXPECT_DOUBLE_EQ(data::floor_chance_probability(6, 0), 1.0 / 3.0);
  // With divisor 3 and two mutants the chance is (1/3)^(2 + 1) = 1/27.
  EXPECT_DOUBLE_EQ(data::floor_chance_probability(6, 2), 1.0 / 27.0);
}

// A chance of 1 or more passes and one of 0 or less fails without a draw. The run is expected to
// be marked as changed even in those cases.
TEST_F(InitialEnemiesTest, ACalledMutantRollStepsTheRunsEngineOnlyForAChanceBetween) {
  struct case_t {
    float chance;
    bool steps;
  } const cases[] = {{1.0f, false},  {2.0f, false}, {0.0f, false},
                     {-1.0f, false}, {0.5f, true},  {0.01f, true}};
  for (const case_t& c : cases) {
    data::dungeon().touch().chance_state() = 0x2468ACE1u;
    data::dungeon().bytes.present = true;
    plovik::Xorshift::xorshift_t<32> engine{0x2468ACE1u};
    // The float is widened, not retyped as a double literal: 0.01f is not the double 0.01, and the
    // roll has to compare against the same value.
    const bool expected = plovik::Xorshift::chance(static_cast<double>(c.chance), engine);
    EXPECT_EQ(mode_->called_mutant_roll(c.chance), expected) << c.chance;
    EXPECT_EQ(data::dungeon().get().chance_state() != 0x2468ACE1u, c.steps) << c.chance;
    EXPECT_FALSE(data::dungeon().bytes.present) << c.chance;
  }
}

// ---- Called enemies ----

TEST_F(InitialEnemiesTest, ACalledEnemyStandsOnAFreeCellOrTheNearestAndFacesIt) {
  // A single race of one cell makes the positions below exact; the default floor could give a 2 x
  // 2 enemy that needs other cells.
  set_floors({kColumnEnemy}, {1.0f}, 1, 1);
  remake({5, 6, 7, 8, 9, 10});
  ASSERT_TRUE(build_rectangle());
  const auto first = mode_->call_units({6, 6}, 0, 1, true, 0.0f);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(corner(*first[0]), (grid_point_t{6, 6}));
  // It stands on the asked cell itself, so there is no offset to face and the direction is -1.
  EXPECT_EQ(first[0]->dir, -1);
  EXPECT_EQ(first[0]->type, 0x0100u);
  // The cell is taken: the spiral from direction 2 (east) finds (7, 6), which faces west to it.
  const auto second = mode_->call_units({6, 6}, 2, 1, true, 0.0f);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(corner(*second[0]), (grid_point_t{7, 6}));
  // The offset from (7, 6) back to (6, 6) is (-1, 0). Of the eight directions that is 6, the
  // opposite of 2.
  EXPECT_EQ(second[0]->dir, 6);
  // Called enemies come without a figure.
  EXPECT_EQ(screen_->find("make_actor"), nullptr);
  // A mutant chance of 1 makes mutants.
  const auto third = mode_->call_units({6, 6}, 4, 2, true, 1.0f);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_TRUE(is_mutant(*third[0]) && is_mutant(*third[1]));
  // The search now starts from direction 4 and finds (6, 7) free. The second mutant's cell is not
  // checked.
  EXPECT_EQ(corner(*third[0]), (grid_point_t{6, 7}));
}

// The limit is the factor times the rooms, rounded, and an unforced call is refused once the
// active enemies reach it. It is compared before anything is added: with limit 2 and 1 active, a
// call for 3 adds all 3 and leaves 4. A forced call skips the limit, yet a negative number asked
// for still adds nothing.
TEST_F(InitialEnemiesTest, CalledEnemiesStopAtConfiguration74TimesTheRoomsUnlessForced) {
  struct case_t {
    double factor;  // configuration 74; one room
    int32_t active;
    int32_t asked;
    bool forced;
    size_t added;
  } const cases[] = {
      {2.0, 2, 2, false, 0}, {2.0, 2, 2, true, 2},  {2.0, 1, 3, false, 3},  // decided once per call
      {2.5, 2, 1, false, 0},                                                // 2.5 rounds to 2 (ties to even)
      {3.5, 3, 1, false, 1},                                                // 3.5 rounds to 4
      {0.0, 0, 1, false, 0}, {1.0, 0, -3, true, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << " active " << c.active << " asked " << c.asked
                                    << " forced " << c.forced);
    set_config({{74, c.factor}});
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    // Row 10 keeps these units away from the called ones around (6, 6).
    for (int32_t i = 0; i < c.active; ++i) put_unit(kEnemy, {2 + i, 10}, 0x0100);
    // Asking for the table here also builds it, so the copy holds the state just before the call.
    // An enemy that is added costs one draw.
    const auto before = mode_->enemy_table().draw_engine;
    EXPECT_EQ(mode_->call_units({6, 6}, 0, c.asked, c.forced, 0.0f).size(), c.added);
    EXPECT_EQ(mode_->count_active_enemies(), c.active + static_cast<int32_t>(c.added));
    EXPECT_EQ(draws_since(before, mode_->enemy_table().draw_engine), static_cast<int>(c.added))
        << "a refused call draws nothing";
  }
}

// ---- Starting enemies ----

TEST_F(InitialEnemiesTest, AttemptsAreFiveAndAHalfTimesTheCountAndDamagedCountsNeverLoop) {
  // Every column names a race without a record: each attempt draws once and fails.
  struct case_t {
    // INT32_MIN asks for the floor's own number, between min and max. Other values at or below 0,
    // such as -2, are plain counts that give no attempts.
    int32_t count;
    int8_t min, max;
    bool with_floor;
    int draws;
  } const cases[] = {
      {1, 0, 0, true, 6},           {4, 0, 0, true, 11},          {3, 0, 0, true, 9}, {0, 0, 0, true, 0},
      {-2, 0, 0, true, 0},          {INT32_MIN, 5, 3, true, 12},   // min above max: min
      {INT32_MIN, -3, -3, true, 0}, {INT32_MIN, -3, -1, true, 0},  // negative: nothing
      {INT32_MIN, 2, 2, false, 6},                                 // no floor record: rooms - 1, at least 1
  };
  // The expected draws are 5 plus one and a half times the count, rounded down: 1 gives 6, 3 gives
  // 9, 4 gives 11 and 5 gives 12. A count of 0 or less gives none, without the 5. In the last case
  // one room minus 1 is 0, raised to 1, hence 6.
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " floor " << int{c.min} << ".." << int{c.max});
    set_floors({kMissingRace}, {1.0f}, c.min, c.max);
    for (int32_t mode : {0, 1, 2}) {
      // Without a floor record the table is empty, but an attempt still steps its engine, so the
      // draws can be counted in the same way.
      remake({5, 6, 7, 8, 9, 10}, c.with_floor ? kFloor : 0);
      ASSERT_TRUE(build_rectangle());
      const auto before = mode_->enemy_table().draw_engine;
      EXPECT_FALSE(mode_->add_initial_enemy(mode, c.count)) << "mode " << mode;
      EXPECT_EQ(draws_since(before, mode_->enemy_table().draw_engine), c.draws) << "mode " << mode;
      EXPECT_TRUE(mode_->units.empty());
    }
  }
}

// The run's counter goes up only for the extra enemy that the reserved roll brings. Mutants made
// by mode 1, or by mode 2 when its chance passes, leave it alone. When that chance fails, mode 2
// gives the same results as mode 0.
TEST_F(InitialEnemiesTest, ModesDecideWhichEnemiesAreMutants) {
  struct case_t {
    int32_t mode;
    double all_chance;  // configuration 65
    int32_t reserved;   // mutant_reserved
    size_t enemies, mutants;
    int32_t counted;  // the run's mutant counter afterwards
  } const cases[] = {
      {0, 1.0, 0, 3, 0, 0},  // no reservation: no roll
      {0, 1.0, 1, 4, 1, 1},  // the roll passes: one more enemy, a mutant
      {1, 1.0, 1, 3, 1, 0},  // the first is a mutant, no roll after it
      {2, 1.0, 0, 3, 3, 0},  // the 0.1 chance passed: all of them
      {2, 0.0, 0, 3, 0, 0}, {2, 0.0, 1, 4, 1, 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " chance " << c.all_chance << " reserved "
                                    << c.reserved);
    // Divisors of 1 make the run's chance 1, so the reserved roll passes whatever the engine's
    // state.
    set_config({{65, c.all_chance}, {100, 1.0}, {101, 1.0}});
    set_floors({kColumnEnemy}, {1.0f}, 1, 1);
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    // The roll also needs the race to be defeated and capturable. Both are filled after remake,
    // which clears them.
    data::kill_set().for_write().insert(kColumnEnemy);
    capturable = {kColumnEnemy};
    mode_->mutant_reserved = c.reserved;
    EXPECT_TRUE(mode_->add_initial_enemy(c.mode, 3));
    EXPECT_EQ(mode_->units.size(), c.enemies);
    EXPECT_EQ(mutants(), c.mutants);
    EXPECT_EQ(data::dungeon().get().mutant_count(), c.counted);
    if (c.mode == 1) {
      // The mutant is the first one made.
      EXPECT_TRUE(is_mutant(*mode_->units.begin()->second));
    }
  }
}

// The first case meets every condition and the others take away one each. The extra enemy is the
// mutant, so there is always one mutant fewer than there are enemies.
TEST_F(InitialEnemiesTest, TheMutantRollNeedsADefeatedRaceACaptureRecordAndTheRunsChance) {
  struct case_t {
    bool defeated, capturable;
    double divisor;  // configuration 100 and 101: the chance is 1 / divisor
    size_t enemies;
    int32_t counted;
  } const cases[] = {
      {true, true, 1.0, 2, 1},
      {false, true, 1.0, 1, 0},
      {true, false, 1.0, 1, 0},
      {true, true, 1e9, 1, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.defeated << c.capturable << " divisor " << c.divisor);
    set_config({{100, c.divisor}, {101, c.divisor}});
    set_floors({kColumnEnemy}, {1.0f}, 1, 1);
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    if (c.defeated) data::kill_set().for_write().insert(kColumnEnemy);
    if (c.capturable) capturable = {kColumnEnemy};
    mode_->mutant_reserved = 1;
    // With divisor 1 the chance is 1 and takes no draw, so the state stays even when the roll
    // passes. In the last case the chance is 1e-9: the roll is made and lost, which moves the
    // engine without adding an enemy.
    const uint32_t engine = data::dungeon().get().chance_state();
    EXPECT_TRUE(mode_->add_initial_enemy(0, 1));
    EXPECT_EQ(mode_->units.size(), c.enemies);
    EXPECT_EQ(mutants(), c.enemies - 1);
    EXPECT_EQ(data::dungeon().get().mutant_count(), c.counted);
    // The run's engine moves only when the roll is made (a chance below 1).
    EXPECT_EQ(data::dungeon().get().chance_state() != engine, c.defeated && c.divisor > 1.0);
  }
}

TEST_F(InitialEnemiesTest, TheFirstEnemyNeverSpreadsAndLaterOnesMay) {
  set_floors({kColumnEnemy}, {1.0f}, 1, 1);
  for (int32_t count : {1, 2, 3}) {
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_three_rooms());
    // Copied after the rooms are built, so that just the draws for placing the enemies are
    // counted: 0, 1 and 2 for counts of 1, 2 and 3.
    const auto before = mode_->reloc;
    ASSERT_TRUE(mode_->add_initial_enemy(0, count));
    EXPECT_EQ(mode_->units.size(), static_cast<size_t>(count));
    // A spread chance of 0 takes no draw; each later enemy takes one.
    EXPECT_EQ(draws_since(before, mode_->reloc), count - 1) << count;
  }
}

TEST_F(InitialEnemiesTest, AUnitWithTheMutationPassiveMayTurnIntoTheRaceItKeeps) {
  struct case_t {
    int32_t race;
    int32_t mode;
    bool passes;
    bool rolled, changed;
  } const cases[] = {
      {kMutator, 0, true, true, true},
      {kMutator, 0, false, true, false},
      {kColumnEnemy, 0, true, false, false},  // no kind-84 passive
      {kMutator, 1, true, false, false},      // already a mutant
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.race << std::dec << " mode " << c.mode << " passes "
                                    << c.passes);
    // One column with a positive weight fixes which race is made.
    set_floors({c.race}, {1.0f}, 1, 1);
    remake({5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(build_rectangle());
    mutation_passes = c.passes;
    rolled_chances.clear();
    ASSERT_TRUE(mode_->add_initial_enemy(c.mode, 1));
    ASSERT_EQ(mode_->units.size(), 1u);
    auto& made = *mode_->units.begin()->second;
    EXPECT_EQ(rolled_chances, c.rolled ? std::vector<double>{0.5} : std::vector<double>{});
    // A mutation changes race_id() and leaves initial_race_id() as it was, so an unchanged unit
    // has the two equal.
    EXPECT_EQ(made.race_id(), c.changed ? kMutated : made.initial_race_id());
    const std::vector<int32_t> own = made.passive_ids();
    // The mark is expected among the unit's own passives only after a roll that passed; a roll
    // that failed leaves no trace there.
    EXPECT_EQ(std::find(own.begin(), own.end(), kMark) != own.end(), c.rolled && c.passes);
    const std::string id = std::to_string(made.id());
    const auto* modified = screen_->find("modify_actor");
    // The footer is searched for by its arguments as well as its name, so a footer text for
    // something else is not mistaken for it.
    const auto* footer = [&]() -> const battle_screen_double_t::record_t* {
      for (const auto& r : screen_->records)
        if (r.name == "footer_text" && r.arguments == id + ", \"changed\"") return &r;
      return nullptr;
    }();
    if (!c.changed) {
      EXPECT_EQ(modified, nullptr);
      EXPECT_EQ(footer, nullptr);
      continue;
    }
    ASSERT_NE(modified, nullptr);
    // 768 is 0x0300, the figure of kMutated, and the 9 comes from the mutation target double.
    EXPECT_EQ(modified->arguments, id + ", 768, 1, false, 9");
    ASSERT_NE(footer, nullptr);
    // Both follow the figure, the footer after the change.
    EXPECT_EQ(modified->queue, 0);
    int modified_round = -1, footer_round = -1;
    // A round starts what is ready and then finishes it, which lets the commands waiting on it
    // start in the next. A queue of 0 means not started yet, so it is read between the two steps.
    // After 20 rounds without the footer its round stays -1 and the last comparison fails.
    for (int round = 0; round < 20 && footer_round < 0; ++round) {
      screen_->advance();
      if (modified_round < 0 && modified->queue != 0) modified_round = round;
      if (footer->queue != 0) footer_round = round;
      screen_->finish_started();
    }
    EXPECT_EQ(modified->queue, 'a');
    EXPECT_GE(modified_round, 1) << "after the figure";
    EXPECT_GT(footer_round, modified_round);
  }
}

// ---- A seeded run ----

TEST_F(InitialEnemiesTest, TheSameSeedsGiveTheSameEnemiesAndScreenCommands) {
  // The results are kept as text because the next remake destroys the units and the screen they
  // are read from.
  struct run_t {
    std::vector<std::string> units;
    std::vector<std::string> commands;
  };
  const auto populate = [&](const int32_t(&variables)[6]) {
    set_config({{100, 1.0}, {101, 1.0}});
    remake(variables);
    EXPECT_TRUE(build_three_rooms());
    data::kill_set().for_write().insert(kColumnEnemy);
    capturable = {kColumnEnemy, kColumnBig};
    mode_->mutant_reserved = 1;
    EXPECT_TRUE(mode_->add_initial_enemy(0, INT32_MIN));
    mode_->intro_hold.reset();
    // The position names no real cell. The mutant chance of 0.5 draws from the run's engine, so
    // this part repeats only because remake sets that state again.
    mode_->call_units({INT32_MIN, INT32_MIN}, 0, 2, true, 0.5f);
    // Commands get their queue when they start, so the screen is run to the end before the queues
    // are recorded.
    screen_->finish_all();
    run_t run;
    for (const auto& [id, u] : mode_->units)
      run.units.push_back(std::to_string(u->initial_race_id()) + "@" + std::to_string(u->cells.x0) + "," +
                          std::to_string(u->cells.y0) + " dir " + std::to_string(u->dir) + " type " +
                          std::to_string(u->type));
    for (const auto& r : screen_->records)
      run.commands.push_back(r.name + "(" + r.arguments + ") " + r.queue);
    return run;
  };
  const run_t first = populate({5, 6, 7, 8, 9, 10});
  const run_t again = populate({5, 6, 7, 8, 9, 10});
  // Only the last of the six variables differs, and that must be enough to give other enemies.
  const run_t other = populate({5, 6, 7, 8, 9, 11});
  // The floor's 2 to 4, one more when the mutant joins, then the two called.
  EXPECT_GE(first.units.size(), 4u);
  // The lower bound is 2 + 0 + 2 = 4 and the upper one 4 + 1 + 2 = 7.
  EXPECT_LE(first.units.size(), 7u);
  EXPECT_EQ(first.units, again.units);
  EXPECT_EQ(first.commands, again.commands);
  EXPECT_NE(first.units, other.units);
}

}  // namespace initial_enemies_test
