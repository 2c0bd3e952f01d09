// The game folder's drop table as the content compiler wrote it: what the
// sample cave's floors draw their traps, items and stoppers from names
// records of the sample's unit table, of the kinds each pass takes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/dungeon.h"
#include "data/queries.h"
#include "data/tables.h"
#include "populate/populate_fixture.h"
#include "support/battle_screen_double.h"
#include "support/data_fixture.h"

namespace sample_drops_test {

namespace data = plovik::data;

// Reads the game folder's compiled tables and checks them at two depths. The first fixture mounts
// the drop, unit and difficulty tables and looks up the records that the weighted and fixed lists
// name for levels 1 and 2. The second adds the floor table, sets up a mode as the cave's first
// floor and runs the stopper, trap and item passes on it, comparing what lies on the floor with
// the floor record's counts. In both, the files are registered before the mount and the floor
// context is cleared after it.
class SampleDropsTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    for (const char* name : {"btDropped", "btUnit", "btDifficulty"}) {
      std::ifstream in(std::string(OSTRAWEN_GAME_FOLDER "/data/") + name + ".dat", std::ios::binary);
      // A fatal failure here ends SetUp and keeps the test body from running, so a missing table
      // is reported by name and not as a failed lookup later.
      ASSERT_TRUE(in) << "no " << name << ".dat in the game folder";
      file(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    mount();
    data::floor_context() = {};
  }
};

TEST_F(SampleDropsTest, TheCaveDrawsFromRecordsOfTheRightKinds) {
  for (const int32_t level : {1, 2}) {
    const data::weighted_list_t traps = data::weighted_traps(level);
    // An empty list would let the loop below pass without checking a single record.
    ASSERT_FALSE(traps.entries.empty()) << level;
    for (const data::weighted_entry_t& e : traps.entries) {
      const data::unit_record_t r = data::find_unit_record(e.id);
      ASSERT_TRUE(r) << std::hex << e.id;
      EXPECT_GE(r.type(), 3);
      EXPECT_LE(r.type(), 5);
    }
    // Gathered over the whole list, since the categories are required of the level's list and not
    // of a single entry.
    std::set<int32_t> categories;
    for (const data::weighted_entry_t& e : data::take_weighted_list(level).entries) {
      const data::unit_record_t r = data::find_unit_record(e.id);
      ASSERT_TRUE(r) << std::hex << e.id;
      EXPECT_GE(r.type(), 6);
      EXPECT_LE(r.type(), 11);
      categories.insert(data::item_category(r));
    }
    // The cave's floors count swords, medicine and protectors.
    for (const int32_t category : {1, 6, 7}) EXPECT_TRUE(categories.contains(category)) << level << " " << category;
    const data::weighted_list_t stoppers = data::weighted_stoppers(level, 0);
    ASSERT_EQ(stoppers.entries.size(), 2u);
    for (const data::weighted_entry_t& e : stoppers.entries) {
      const data::unit_record_t r = data::find_unit_record(e.id);
      ASSERT_TRUE(r) << e.id;
      EXPECT_EQ(r.type(), 4) << e.id;
    }
    // Neither level fixes a trap or stopper, so these come from the weighted lists alone; the one
    // fixed item is on level 2.
    EXPECT_TRUE(data::fixed_traps(level).empty());
    EXPECT_TRUE(data::fixed_stoppers(level, 0).empty());
  }
  EXPECT_TRUE(data::fixed_items(1).empty());
  EXPECT_EQ(data::fixed_items(2), std::vector<int32_t>{0x02000003});
  // The fixed item's id must also name a record in the unit table, or the list would point at
  // nothing.
  EXPECT_TRUE(data::find_unit_record(0x02000003));
}

TEST_F(SampleDropsTest, OrdinaryFloorsKeepTheirOwnRecord) {
  const data::difficulty_record_t d = data::find_difficulty_record(1);
  // A default-built floor record stands for a floor without special settings; with difficulty 1
  // both offsets must be 0.
  const data::variant_offsets_t own = data::variant_offsets(data::floor_record_t(), d);
  EXPECT_EQ(own.first, 0);
  EXPECT_EQ(own.second, 0);
  EXPECT_GT(d.item_percent(), 0.0f);
  EXPECT_GT(d.item_percent2(), 0.0f);
}

// The cave's first floor populated from the sample's own tables: its trap,
// item and stopper counts come out within their ranges.
class SampleCaveTest : public populate_fixture::PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    data::reset_variables();
    for (const char* name : {"btDropped", "btUnit", "btDifficulty", "btFloor"}) {
      std::ifstream in(std::string(OSTRAWEN_GAME_FOLDER "/data/") + name + ".dat", std::ios::binary);
      ASSERT_TRUE(in) << "no " << name << ".dat in the game folder";
      file(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    mount();
    data::reset_all_tables();
    data::floor_context() = {};
    // Done before the floor, difficulty and screen are set, because those settings belong to the
    // mode that mode_ holds from here on.
    remake_mode({5, 6, 7, 8, 9, 10});
    mode_->floor->serial = kFirstFloor;
    // The record lookup needs the mounted floor table; the level is then taken from the record so
    // that the two agree.
    mode_->floor->record = data::find_floor_record(kFirstFloor);
    mode_->floor->level = mode_->floor->record.level();
    mode_->difficulty = data::find_difficulty_record(1);
    mode_->screen.reset(new test_support::battle_screen_double_t());
    data::set_dungeon(std::make_unique<data::dungeon_t>());
  }
  void TearDown() override {
    // The mode goes first, while the variables and the dungeon it was set up with are still there.
    mode_.reset();
    data::reset_variables();
    data::set_dungeon(nullptr);
    PopulateTest::TearDown();
  }
  static constexpr int32_t kFirstFloor = 0x27000101;
};

TEST_F(SampleCaveTest, TheFirstFloorGetsItsTrapsItemsAndStoppers) {
  const data::floor_record_t record = mode_->floor->record;
  ASSERT_TRUE(record);
  ASSERT_TRUE(build_three_rooms());
  mode_->add_initial_stop();
  size_t stoppers = 0;
  // Counts the objects in a box far larger than the floor whose type the predicate accepts. An
  // object without a race counts as type 0, which none of the predicates below accepts.
  const auto count = [&](auto accept) {
    size_t n = 0;
    mode_->lowers.for_each_on({-1000, -1000, 1000, 1000}, [&](const plovik::battle::unit::lower_t& o) {
      n += accept(o.race ? o.race.type() : 0);
      return false;
    });
    return n;
  };
  // Counted before the trap pass, because the trap lists may hold types 3 to 5 and a type 4 trap
  // would be taken for a stopper.
  stoppers = count([](int32_t kind) { return kind == 4; });
  // Only the upper bound is checked, so a floor that got no stopper passes too.
  EXPECT_LE(stoppers, static_cast<size_t>(record.room_stopper_count().max));
  EXPECT_TRUE(mode_->add_initial_trap(false, false));
  // Type 3 alone is counted, which keeps the type 4 stoppers already on the floor out of the trap
  // range.
  const size_t traps = count([](int32_t kind) { return kind == 3; });
  EXPECT_GE(traps, static_cast<size_t>(record.trap_count().min));
  EXPECT_LE(traps, static_cast<size_t>(record.trap_count().max));
  EXPECT_TRUE(mode_->add_initial_item(false));
  const size_t items = count([](int32_t kind) { return kind >= 6 && kind <= 11; });
  // At least one item is required whatever the record's minimum says; the upper bound comes from
  // the record.
  EXPECT_GE(items, 1u);
  EXPECT_LE(items, static_cast<size_t>(record.item_count(0).max));
}

}  // namespace sample_drops_test
