// A battle mode object with a floor to populate: a generated floor of a
// chosen number of rooms (joined by passages, with doors) or one rectangular
// room, the unit records placement reads (one- and two-cell enemies, a race
// that keeps clear of doors, traps with their byte +71, items of kinds 6 to
// 11, the stoppers 1012 to 1014), units and floor objects put straight on
// cells, and a rules double for the placement test, the spiral walk, the
// nearest free neighbour and the grid distance (placement_rules.h), put back
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "battle/link_call.h"
#include "battle/populate/placement_rules.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_fixture.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit_types.h"
#include "data/item.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

namespace populate_fixture {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;
namespace stratum = plovik::stratum;
using data_test::fld0;
using data_test::record_t;
using plovik::battle::grid_point_t;
using cell_t = plovik::battle::cell_t;
using area_t = plovik::battle::area_t;
using mode_t = battle_test::mode_t;
// The same; unlike mode_t it does not meet POSIX's mode_t under a using-directive.
using battle_t = battle_test::mode_t;

// ---- Unit records (ids of this fixture; the unit tests' rows stay too) ----

constexpr int32_t kEnemy = 0x01000201;       // kind 1, one cell
constexpr int32_t kBigEnemy = 0x01000202;    // kind 1, 2 x 2 cells
constexpr int32_t kDoorShy = 0x01000203;     // kind 1, one cell, +70 bit 0x02
constexpr int32_t kDiagonal = 0x01000204;    // kind 1, one cell, +73 bit 0x01
constexpr int32_t kPlayerRace = 0x01000205;  // kind 1, one cell: the player's race
constexpr int32_t kOddKind = 0x01000206;     // kind 2, one cell
constexpr int32_t kHighKind = 0x01000207;    // kind 12, one cell
// Traps (kind 3, one cell): byte +71 is the low byte of the id's offset from kTrapBase.
constexpr int32_t kTrapBase = 0x01000300;
constexpr int32_t trap_race(uint8_t byte71) { return kTrapBase + byte71; }
constexpr int32_t kTrap = trap_race(0x00);
constexpr int32_t kVisibleTrap = trap_race(0x01);  // +71 bit 0x01: visibility
constexpr int32_t kSpecialTrap = trap_race(0x04);  // +71 bit 0x04: special
constexpr int32_t kUniqueTrap = trap_race(0x40);   // +71 bit 0x40: one per call
constexpr uint8_t kTrapBytes[] = {0x00, 0x01, 0x04, 0x05, 0x40, 0x44};
// Zones: kind 4 and kind 5, one cell.
constexpr int32_t kZone4 = 0x01000401;
constexpr int32_t kZone5 = 0x01000402;
// Items (one cell): kItemBase + kind for kinds 6 to 11.
constexpr int32_t kItemBase = 0x01000500;
constexpr int32_t item_race(int32_t kind) { return kItemBase + kind; }
// The stoppers: 1012 a unit, 1013 and 1014 floor objects (kind 4), one cell.
constexpr int32_t kStopUnit = 1012;
constexpr int32_t kStopBlock = 1013;
constexpr int32_t kStopObject = 1014;

// A row of kind `kind` and `size` cells with its bytes +70, +71 and +73.
inline record_t place_row(int32_t id, int32_t kind, int32_t size = 1, uint8_t byte70 = 0, uint8_t byte71 = 0,
                          uint8_t byte73 = 0) {
  using L = data::unit_layout;
  record_t r(L{}, id);
  r.set(L::type, kind).set(L::create_value, size).set(L::base, 50.0f, 0);
  r.set(L::flags, byte70, 2).set(L::flags, byte71, 3).set(L::flags, byte73, 5);
  return r;
}

// The rows of this fixture.
inline std::vector<record_t> place_rows() {
  std::vector<record_t> rows = {
      place_row(kEnemy, 1),
      place_row(kBigEnemy, 1, 2),
      place_row(kDoorShy, 1, 1, 0x02),
      place_row(kDiagonal, 1, 1, 0, 0, 0x01),
      place_row(kPlayerRace, 1),
      place_row(kOddKind, 2),
      place_row(kHighKind, 12),
      place_row(kZone4, 4),
      place_row(kZone5, 5),
      place_row(kStopUnit, 1),
      place_row(kStopBlock, 4),
      place_row(kStopObject, 4),
  };
  for (uint8_t byte71 : kTrapBytes) rows.push_back(place_row(trap_race(byte71), 3, 1, 0, byte71));
  for (int32_t kind = 6; kind <= 11; ++kind) rows.push_back(place_row(item_race(kind), kind));
  return rows;
}

// ---- Floors ----

// A generated floor of `rooms` rooms: blocks of 10 to 13 cells on a grid of
// `cols` x `rows` blocks, rooms at least 6 cells a side.
inline ROGUE::RogueParam generated_param(int32_t rooms, int32_t cols = 5, int32_t rows = 5) {
  return ROGUE::RogueParam{cols, rows, 1, 1, 2, 2, rooms, rooms, 10, 10, 13, 13, 6, 6};
}

// ---- The fixture ----

class PopulateTest : public enemy_fixture::EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    previous_size_ = stratum::grid_size();
    add_unit_rows({});
    install_rules();
  }
  void TearDown() override {
    mode_.reset();
    stratum::set_grid_size(previous_size_.width, previous_size_.height);
    EnemyTest::TearDown();  // puts the rules table back
  }

  // Writes btUnit again: EnemyTest's rows (the unit tests' kinds and the race
  // without items), this fixture's, then `extra` (a trap with other bits of
  // byte +71: place_row(id, 3, 1, 0, bits)); mounts the tables again, so
  // records looked up before are stale.
  void add_unit_rows(const std::vector<record_t>& extra) {
    std::vector<record_t> units;
    for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
    record_t no_item = unit_fixture::unit_row(1);
    no_item.set(data::unit_layout::id, enemy_fixture::kNoItemRace)
        .set(data::unit_layout::flags, uint8_t{0x80}, 2);
    units.push_back(no_item);
    for (const record_t& row : place_rows()) units.push_back(row);
    for (const record_t& row : extra) units.push_back(row);
    file("btUnit", fld0(units));
    mount();
    data::reset_all_tables();
    plovik::battle::reset_config();
  }

  // The four placement entries of the rules table; the battle is the
  // fixture's current one.
  void install_rules() {
    populate_fixture::install_placement_rules([this]() -> plovik::battle::system_t& { return *mode_; });
  }

  // A new battle whose engines are seeded from script integers 6 to 11
  // (the floor and the units of the old one go with it).
  void remake_mode(const int32_t (&variables)[6]) {
    mode_.reset();
    set_variables(variables);
    mode_ = make_mode();
  }

  // Builds the battle's floor; false (with the floor not built) on failure.
  bool build_floor(const stratum::fill_function_t& fill) {
    return mode_->stratum->build(*mode_->draws, *mode_->advancers, fill);
  }
  // A generated floor with exactly `rooms` rooms: the first seed from
  // `first_seed` on whose map has that many.
  bool build_generated(int32_t rooms, uint32_t first_seed = 1, int32_t cols = 5, int32_t rows = 5) {
    for (uint32_t seed = first_seed; seed < first_seed + 64; ++seed) {
      if (build_floor(stratum::rogue_fill(generated_param(rooms, cols, rows), {seed, seed * 7 + 1, 3, 4})) &&
          floor().room_count == static_cast<uint32_t>(rooms))
        return true;
    }
    ADD_FAILURE() << "no generated floor of " << rooms << " rooms";
    return false;
  }
  bool build_three_rooms() { return build_generated(3); }
  // One room of 9 x 9 cells: x and y 2 to 10 on a 13 x 14 grid.
  bool build_rectangle(int32_t width = 9, int32_t height = 9) {
    return build_floor(stratum::rectangle_fill(width, height));
  }
  const stratum::implement_t& floor() const { return *mode_->stratum->implementation(); }
  const stratum::stratum_t& grid() const { return *mode_->stratum; }

  static data::unit_record_t record(int32_t id) { return data::find_unit_record(id); }
  static stratum::grid_no index_of(grid_point_t p) { return stratum::cell_index(p); }

  // Every cell of a room (0-based index), row by row.
  std::vector<stratum::grid_no> room_cells(int32_t room) const {
    std::vector<stratum::grid_no> out;
    const stratum::grid_rect_t r = grid().room_rect(room);
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) out.push_back(stratum::cell_index({x, y}));
    return out;
  }

  // A unit of the race put into the battle's unit list at `at` (its corner);
  // `type` 0 an enemy-like unit, type_word::kPlayer the player.
  std::shared_ptr<unit_test_support::test_unit_t> put_unit(int32_t race, grid_point_t at, uint32_t type = 0) {
    std::shared_ptr<unit_test_support::test_unit_t> made = make(race, type);
    made->move_to(at.x, at.y);
    mode_->units[made->id()] = made;
    if (type & unit::type_word::kPlayer) mode_->player_ref.reset();
    return made;
  }
  std::shared_ptr<unit_test_support::test_unit_t> put_player(grid_point_t at) {
    return put_unit(kPlayerRace, at, unit::type_word::kPlayer);
  }
  // A floor object of the record at `at` in the battle's floor-object index:
  // a trap for kinds 3 to 5, an item lying there for kinds 6 to 11, a plain
  // object otherwise.
  std::shared_ptr<unit::lower_t> put_object(int32_t race, grid_point_t at) {
    const data::unit_record_t r = record(race);
    std::shared_ptr<unit::lower_t> made;
    const int32_t kind = r ? r.type() : 0;
    if (kind >= 3 && kind <= 5) {
      made = std::make_shared<unit::ltrap_t>(
          unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(), r, at, 0));
    } else if (kind >= 6 && kind <= 11) {
      made = std::make_shared<unit::litem_t>(
          unit::litem_init_t::from_args(mode_.get(), mode_->object_counter.get(), r, at, data::item_t(r, 2)));
    } else {
      unit::lower_init_t init;
      init.owner = mode_.get();
      init.id = unit::next_object_id(*mode_->object_counter);
      init.race = r;
      init.x = at.x;
      init.z = at.y;
      made = std::make_shared<unit::lower_t>(init);
    }
    mode_->add_lower(made);
    return made;
  }

  // The placement descriptor a caller builds for a record (the room option
  // as placement sets it).
  static plovik::battle::placement_t placement_of(int32_t race) {
    const data::unit_record_t r = record(race);
    const int32_t kind = r.type();
    return plovik::battle::placement_t{
        r.data(), r.create_value(), kind, (r.flags(2) & 0x02) != 0 || (kind >= 3 && kind <= 5), {}};
  }

 private:
  stratum::grid_size_t previous_size_;
};

}  // namespace populate_fixture
