// The step operations' fixture: the battle fixture with a room joined to a
// second room by a corridor that widens to a 2x2 block, a room with an exit
// on each side, a room with none, units with their own decision logs, zone
// objects and a normal attack whose reach is a range document entry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/range/range_document_fixture.h"
#include "battle/logic/range/range_table.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "data/records.h"
#include "support/battle_fixture.h"

namespace npc_steps_fixture {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

// Width 12. Room 1 is x 1 to 4, y 1 to 3, its one exit (5, 2); room 2 is x 9
// to 10, y 6 to 8, its one exit (8, 7). The corridor between them widens to
// the block (6, 3) to (7, 4).
inline const std::vector<std::string_view> kTwoRooms = {
    "############",  //
    "#1111#######",  //
    "#1111..#####",  //
    "#1111#..####",  //
    "######..####",  //
    "#######.####",  //
    "#######.#22#",  //
    "#######..22#",  //
    "#########22#",  //
    "############",
};
// Width 9. Room 1 is x 2 to 6, y 2 to 4, with one exit a side: north (4, 1)
// cell 13, west (1, 3) cell 28, east (7, 3) cell 34, south (4, 5) cell 49.
inline const std::vector<std::string_view> kCross = {
    "#########",  //
    "####.####",  //
    "##11111##",  //
    "#.11111.#",  //
    "##11111##",  //
    "####.####",  //
    "#########",
};
// Room 1 is x 1 to 7, y 1 to 5, without exits.
inline const std::vector<std::string_view> kClosedRoom = {
    "#########",  //
    "#1111111#",  //
    "#1111111#",  //
    "#1111111#",  //
    "#1111111#",  //
    "#1111111#",  //
    "#########",
};

constexpr uint8_t kValetSide = 0x02;
constexpr int32_t kZoneRace = 1014;
constexpr int32_t kAttackPassive = 0x24000094;
constexpr int32_t kAttackSkill = 0x11000094;
constexpr int32_t kAttackRange = 0x22000094;
// Relation type 2 (opposed sides) in the skill's flag byte 80.
constexpr uint8_t kOpposedTargets = 0x20;

inline area_t cell_area(point_t p) { return {p.x, p.y, p.x + 1, p.y + 1}; }
inline point_t position(const test_unit_t& unit) { return {unit.area().x0, unit.area().y0}; }
// The unit's top-left cell is one of the cells.
inline testing::AssertionResult stands_on_one_of(const test_unit_t& unit, const std::vector<point_t>& cells) {
  const point_t at = position(unit);
  for (const point_t p : cells)
    if (at == p) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the unit stands on " << at.x << "," << at.y;
}

class NpcStepsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    plovik::battle::logic::free_range_table();
  }
  void TearDown() override {
    plovik::battle::logic::free_range_table();
    BattleTest::TearDown();
  }

  // The tables with a normal attack that reaches the given offsets in every
  // facing, and the zone objects' race.
  void attack_reaching(const std::vector<int32_t>& offsets) {
    range_test::range_document_t document;
    document.pattern(kAttackRange, 1, 0, {offsets});
    file("btRange", document.bytes());
    skill_row_t attack(kAttackSkill);
    attack.reach(kAttackRange).flag(80, kOpposedTargets);
    set_tables({passive_row(kAttackPassive, 94, kAttackSkill)}, {}, {attack}, {race_row(kZoneRace, 1, 9)});
    plovik::battle::logic::free_range_table();
  }

  // A unit with its own decision log, stream 0 seeded.
  std::shared_ptr<test_unit_t> mover(unit_recipe_t recipe, uint64_t seed = 1) {
    auto made = put_unit(recipe);
    made->ai_log = std::make_shared<logic::ai_t>();
    made->ai_log->stream0.set_state(seed);
    return made;
  }
  std::shared_ptr<test_unit_t> enemy_at(point_t at, uint64_t seed = 1) {
    return mover(unit_recipe_t().at(at), seed);
  }
  std::shared_ptr<test_unit_t> valet_at(point_t at, uint64_t seed = 1) {
    return mover(unit_recipe_t().at(at).sides(kValetSide, 0), seed);
  }
  // A unit that only stands in the way.
  std::shared_ptr<test_unit_t> blocker_at(point_t at) { return put_unit(unit_recipe_t().at(at)); }

  // A floor object of the zone race on the cell.
  void lay_zone(point_t at) {
    plovik::battle::unit::lower_base_init_t init;
    init.owner = mode_.get();
    init.id = plovik::battle::unit::next_object_id(*mode_->object_counter);
    init.race = plovik::data::find_unit_record(kZoneRace);
    init.x = at.x;
    init.z = at.y;
    mode_->lowers.add(std::make_shared<plovik::battle::unit::lower_t>(init));
    mode_->drop_object_cells();
  }

  act::order_list_t orders_;
};

}  // namespace npc_steps_fixture
