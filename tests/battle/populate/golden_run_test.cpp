// Seeded golden runs: a generated three-room floor populated as a dungeon
// script does (the party, the floor's enemies, the stoppers, the traps and
// the items), written out as text -- units, floor objects and the screen
// commands in order -- and compared with the reviewed files of
// tests/battle/populate/golden. OSTRAWEN_UPDATE_GOLDEN=1 writes the files
// anew instead (into the source folder). Beside the comparison, each run is
// checked for what must hold whatever the seeds: everyone on room cells, no
// two units or two objects on one cell, counts within the floor's ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/unit/unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "populate_fixture.h"
#include "support/battle_screen_double.h"

#ifndef OSTRAWEN_GOLDEN_FOLDER
#error "the build passes OSTRAWEN_GOLDEN_FOLDER"
#endif

namespace golden_run_test {

using namespace populate_fixture;
using plovik::battle::grid_distance;
using test_support::battle_screen_double_t;

constexpr int32_t kFloor = 5005;
constexpr int32_t kLevel = 7;
// Enemy columns: the header holds ids as floats, so both are exact in a float.
constexpr int32_t kColumnEnemy = 0x01000A10;  // one cell, weight 3
constexpr int32_t kColumnBig = 0x01000A12;    // 2 x 2 cells, weight 2
constexpr int32_t kValet = 0x01000811;
// Items: category 1 (weapon flag 0x01), 2 (flag 0x02), 6 (kind 6), 7 (kind 8).
constexpr int32_t kSword = 0x03000101;
constexpr int32_t kSpear = 0x03000102;
constexpr int32_t kPotion = 0x02000101;
constexpr int32_t kShield = 0x04000101;  // a fixed item: exactly one each floor

// The floor's ranges.
constexpr data::count_range_t kEnemies{3, 5};
constexpr data::count_range_t kTraps{2, 4};
constexpr data::count_range_t kRoomStoppers{1, 2};
constexpr data::count_range_t kItemTotal{3, 5};
constexpr std::pair<size_t, data::count_range_t> kItemCategories[] = {{1, {1, 3}}, {2, {0, 2}}, {6, {1, 2}}};

record_t item_row(int32_t id, int32_t kind, uint8_t weapon_flags = 0) {
  using L = data::unit_layout;
  record_t r = place_row(id, kind);
  r.set(L::weapon_flags, weapon_flags).set(L::initial_stack, 3);
  return r;
}

// A drop row weighted at `percent` on levels 1 to 99, or (percent 0) fixed on them.
record_t drop_row(int32_t id, int16_t percent) {
  using L = data::dropped_layout;
  record_t r(L{}, id);
  if (percent == 0) return r.set(L::first_level, int16_t{1}).set(L::last_level, int16_t{99}).set(L::step, 1);
  r.set(L::first_level, int16_t{100}).set(L::last_level, int16_t{100}).set(L::step, 1);
  return r.set(L::segment_from_level, int16_t{1}, 0)
      .set(L::segment_to_level, int16_t{99}, 0)
      .set(L::segment_from_percent, percent, 0)
      .set(L::segment_to_percent, percent, 0);
}
int32_t stopper_row(int32_t unit) { return data::make_id(data::kind_stopper, static_cast<uint32_t>(unit)); }

record_t floor_record() {
  using L = data::floor_layout;
  record_t r = battle_test::floor_row(kFloor, 0, 0, 0, "map\\test");
  r.set(L::level, kLevel).set(L::enemy_min, kEnemies.min).set(L::enemy_max, kEnemies.max);
  r.set(L::column, 3.0f, 0).set(L::column, 2.0f, 1);
  r.set(L::item_min, kItemTotal.min, 0).set(L::item_max, kItemTotal.max, 0);
  for (const auto& [category, range] : kItemCategories)
    r.set(L::item_min, range.min, category).set(L::item_max, range.max, category);
  r.set(L::trap_min, kTraps.min).set(L::trap_max, kTraps.max);
  r.set(L::room_stopper_min, kRoomStoppers.min).set(L::room_stopper_max, kRoomStoppers.max);
  return r;
}
record_t header_record() {
  using L = data::floor_layout;
  record_t r(L{}, data::floor_record_t::kColumnsSerial);
  r.set(L::column, static_cast<float>(kColumnEnemy), 0).set(L::column, static_cast<float>(kColumnBig), 1);
  return r;
}

// One run's seeds: the script integers 6 to 11 the battle's engines start
// from, and the first seed tried for the generated floor.
struct seeds_t {
  const char* name;
  int32_t variables[6];
  uint32_t floor_seed;
};

std::string hex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(value));
  return text;
}

class GoldenRunTest : public PopulateTest {
 protected:
  void SetUp() override {
    PopulateTest::SetUp();
    data::reset_variables();
    data::floor_context() = {};
    std::vector<record_t> units;
    for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
    for (const record_t& row : place_rows()) units.push_back(row);
    units.push_back(place_row(kColumnEnemy, 1));
    units.push_back(place_row(kColumnBig, 1, 2));
    units.push_back(place_row(kValet, 1));
    units.push_back(item_row(kSword, 7, 0x01));
    units.push_back(item_row(kSpear, 7, 0x02));
    units.push_back(item_row(kPotion, 6));
    units.push_back(item_row(kShield, 8));
    file("btUnit", fld0(units));
    // The column header's serial is the lowest: rows in serial order.
    file("btFloor", fld0(std::vector<record_t>{header_record(), floor_record()}));
    file("btDropped",
         fld0(std::vector<record_t>{
             drop_row(stopper_row(kStopUnit), 20), drop_row(stopper_row(kStopObject), 20),
             drop_row(kTrap, 30), drop_row(kVisibleTrap, 10), drop_row(kSpecialTrap, 0), drop_row(kSword, 10),
             drop_row(kSpear, 10), drop_row(kPotion, 10), drop_row(kShield, 0)}));
    mount();
    data::reset_all_tables();
  }
  void TearDown() override {
    mode_.reset();
    data::floor_context() = {};
    data::active_valets().for_write().clear();
    data::reset_drop_streams();
    data::reset_variables();
    data::set_dungeon(nullptr);
    data::set_status(nullptr);
    PopulateTest::TearDown();
  }

  // Builds and populates the floor of `seeds` as a dungeon script does; the
  // screen records what reached it.
  void populate(const seeds_t& seeds) {
    remake_mode(seeds.variables);
    screen_ = new battle_screen_double_t();
    mode_->screen.reset(screen_);
    data::set_dungeon(std::make_unique<data::dungeon_t>());
    data::active_valets().for_write() = {kValet};
    ASSERT_TRUE(build_generated(3, seeds.floor_seed));
    mode_->floor->serial = kFloor;
    mode_->floor->record = data::find_floor_record(kFloor);
    mode_->floor->level = kLevel;
    ASSERT_TRUE(mode_->floor->record);
    // An unset cell: the centre of a room rlocate picks; facing south.
    ASSERT_TRUE(mode_->set_player(kPlayerRace, INT32_MIN, INT32_MIN, 4));
    ASSERT_TRUE(mode_->add_initial_enemy(0, INT32_MIN));  // the floor decides how many
    ASSERT_TRUE(mode_->add_initial_stop());
    ASSERT_TRUE(mode_->add_initial_trap(false, false));
    ASSERT_TRUE(mode_->add_initial_item(false));
  }

  // The floor objects by id (the battle keeps them).
  std::vector<const unit::lower_t*> objects() const {
    std::vector<const unit::lower_t*> out;
    mode_->lowers.for_each_on({-1000, -1000, 1000, 1000}, [&](const unit::lower_t& o) {
      out.push_back(&o);
      return false;
    });
    std::sort(out.begin(), out.end(),
              [](const unit::lower_t* a, const unit::lower_t* b) { return a->id() < b->id(); });
    return out;
  }

  // The run as text: units by id, floor objects by id, the screen's records.
  std::string dump() const {
    std::ostringstream out;
    out << "# units: id race cell facing type level\n";
    for (const auto& [id, u] : mode_->units) {
      out << "unit " << id << ' ' << hex(u->race_id()) << " (" << u->cells.x0 << ' ' << u->cells.y0 << ")";
      if (u->cells.x1 - u->cells.x0 != 1) out << " size " << (u->cells.x1 - u->cells.x0);
      out << " facing " << u->dir << " type " << hex(static_cast<int32_t>(u->type)) << " level " << u->level()
          << '\n';
    }
    out << "# floor objects: id race cell, then trap code/shows/uses or item id/count\n";
    for (const auto& o : objects()) {
      out << "object " << o->id() << ' ' << hex(o->race_id()) << " (" << o->area().x0 << ' ' << o->area().y0
          << ')';
      if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(o))
        out << " trap code " << trap->no << " shows " << trap->ext << " uses " << trap->rem;
      if (const auto* item = dynamic_cast<const unit::litem_t*>(o))
        out << " item " << hex(item->item.id) << " count " << item->item.count();
      out << '\n';
    }
    out << "# screen commands in order: name(arguments) queue\n";
    for (const auto& r : screen_->records)
      out << r.name << '(' << r.arguments << ')' << (r.queue ? std::string(" ") + r.queue : std::string())
          << '\n';
    return out.str();
  }

  // Whatever the seeds: the party, the enemies and the stoppers on room
  // cells, no cell held twice, the counts within the floor's ranges.
  void check_invariants() const {
    std::vector<stratum::grid_rect_t> rooms;
    for (uint32_t n = 0; n < floor().room_count; ++n)
      rooms.push_back(grid().room_rect(static_cast<int32_t>(n)));
    const auto in_a_room = [&](int x, int y) {
      return std::any_of(rooms.begin(), rooms.end(), [&](const stratum::grid_rect_t& r) {
        return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
      });
    };
    std::map<int32_t, size_t> races;
    std::set<std::pair<int, int>> taken;
    const unit::unit_t* player = nullptr;
    const unit::unit_t* valet = nullptr;
    for (const auto& [id, u] : mode_->units) {
      ++races[u->race_id()];
      EXPECT_GE(u->hp(), 1.0) << "unit " << id;
      EXPECT_LE(u->shown_hp(), u->max_hp()) << "unit " << id;
      if (u->race_id() == kPlayerRace) player = u.get();
      if (u->race_id() == kValet) valet = u.get();
      for (int y = u->cells.y0; y < u->cells.y1; ++y)
        for (int x = u->cells.x0; x < u->cells.x1; ++x) {
          EXPECT_TRUE(in_a_room(x, y)) << "unit " << id << " at " << x << " " << y;
          EXPECT_TRUE(taken.insert({x, y}).second) << "unit " << id << " shares " << x << " " << y;
        }
    }
    ASSERT_NE(player, nullptr);
    ASSERT_NE(valet, nullptr);
    EXPECT_EQ(races[kPlayerRace], 1u);
    EXPECT_EQ(races[kValet], 1u);
    EXPECT_EQ(grid_distance(player->area(), valet->area()), 1) << "the valet stands next to the player";
    const size_t enemies = races[kColumnEnemy] + races[kColumnBig];
    EXPECT_GE(enemies, static_cast<size_t>(kEnemies.min));
    EXPECT_LE(enemies, static_cast<size_t>(kEnemies.max));

    std::set<std::pair<int, int>> object_cells;
    std::map<int32_t, size_t> object_races;
    std::map<size_t, size_t> categories;
    size_t items = 0;
    for (const auto& o : objects()) {
      ++object_races[o->race_id()];
      const int x = o->area().x0, y = o->area().y0;
      EXPECT_TRUE(in_a_room(x, y)) << "object " << o->id() << " at " << x << " " << y;
      EXPECT_TRUE(object_cells.insert({x, y}).second) << "object " << o->id() << " shares " << x << " " << y;
      if (dynamic_cast<const unit::litem_t*>(o) && o->race_id() != kShield) {
        ++items;
        ++categories[static_cast<size_t>(data::item_category(record(o->race_id())))];
      }
    }
    const size_t stoppers = races[kStopUnit] + object_races[kStopObject];
    EXPECT_GE(stoppers, static_cast<size_t>(kRoomStoppers.min));
    EXPECT_LE(stoppers, static_cast<size_t>(kRoomStoppers.max));
    EXPECT_EQ(object_races[kSpecialTrap], 1u) << "the fixed trap";
    const size_t traps = object_races[kTrap] + object_races[kVisibleTrap];
    EXPECT_GE(traps, static_cast<size_t>(kTraps.min));
    EXPECT_LE(traps, static_cast<size_t>(kTraps.max));
    EXPECT_EQ(object_races[kShield], 1u) << "the fixed item";
    EXPECT_GE(items, 1u);
    EXPECT_LE(items, static_cast<size_t>(kItemTotal.max));
    for (const auto& [category, range] : kItemCategories)
      EXPECT_LE(categories[category], static_cast<size_t>(range.max)) << category;
    EXPECT_EQ(categories.size(), categories.count(1) + categories.count(2) + categories.count(6))
        << "no item outside the floor's categories";
  }

  battle_screen_double_t* screen_ = nullptr;
};

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares `text` with the golden file of `name`, or writes it when asked.
void compare_with_golden(const std::string& name, const std::string& text) {
  const std::filesystem::path path =
      std::filesystem::path(OSTRAWEN_GOLDEN_FOLDER) / ("populate_" + name + ".txt");
  const char* update = std::getenv("OSTRAWEN_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    std::cout << "golden file written: " << path.string() << " (review it before committing)\n";
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; OSTRAWEN_UPDATE_GOLDEN=1 writes it";
  EXPECT_EQ(text, read_text(path)) << "differs from " << path;
}

TEST_F(GoldenRunTest, SeededRunsGiveTheReviewedUnitsObjectsAndScreenCommands) {
  const seeds_t runs[] = {
      {"seed_a", {5, 6, 7, 8, 9, 10}, 1},
      {"seed_b", {15, 26, 37, 48, 59, 60}, 9},
  };
  std::vector<std::string> texts;
  for (const seeds_t& seeds : runs) {
    SCOPED_TRACE(seeds.name);
    populate(seeds);
    if (HasFatalFailure()) return;
    check_invariants();
    const std::string text = dump();
    // The same seeds again: the same text, whatever the file says.
    populate(seeds);
    if (HasFatalFailure()) return;
    EXPECT_EQ(dump(), text) << "a second run of the same seeds";
    compare_with_golden(seeds.name, text);
    texts.push_back(text);
  }
  EXPECT_NE(texts[0], texts[1]) << "other seeds, another floor";
}

}  // namespace golden_run_test
