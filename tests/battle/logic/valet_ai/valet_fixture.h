// The valet decision tests' fixture: a room with a corridor off its east
// door, a player whose trail the test writes, valets entered in the party
// order, enemies, and the valet's use replaced by a recorder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach_fixture.h"
#include "battle/logic/valet_ai/valet_context.h"
#include "battle/logic/valet_ai/valet_think.h"
#include "battle/logic/warp/warp_request.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "data/tables.h"
#include "stratum/grid/coordinates.h"
#include "support/battle_fixture.h"

namespace valet_fixture {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kValetRaces[3] = {0x01000921, 0x01000922, 0x01000923};

// Room 1 is x 1 to 7, y 1 to 4; its east door (8, 2) leads into a corridor
// that runs east to (10, 2) and turns south to (10, 4).
inline const std::vector<std::string_view> kFloor = {
    "############",  //
    "#1111111####",  //
    "#1111111...#",  //
    "#1111111##.#",  //
    "#1111111##.#",  //
    "############",
};

// What the recording use saw of its last call.
struct use_record_t {
  int calls = 0;
  bool active = false;
  bool any_row = true;
  logic::placement_point_t to;
  int32_t answer = 0;
};
inline use_record_t& use_record() {
  static use_record_t record;
  return record;
}
inline int32_t recording_use(act::order_list_t&, std::shared_ptr<act::action_t>&, unit::unit_t&,
                             unit::unit_t&, int32_t, logic::warpable_t& request, bool) {
  use_record_t& record = use_record();
  ++record.calls;
  record.active = request.active();
  record.any_row = request.any_row != 0;
  record.to = request.to;
  return record.answer;
}

class ValetDecisionTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (int32_t race : kValetRaces) races_.push_back(race_row(race, 1));
    set_tables({}, {}, {}, races_);
    logic::free_range_table();
    logic::register_decision_log_services(battle::rules_table());
    plovik::data::set_dung2(nullptr);
    ASSERT_TRUE(build_floor(kFloor));
    saved_use_ = logic::valet_use_call();
    use_record() = {};
    logic::valet_use_call() = &recording_use;
  }
  void TearDown() override {
    logic::valet_use_call() = saved_use_;
    logic::free_range_table();
    plovik::data::set_dung2(nullptr);
    BattleTest::TearDown();
  }

  // A normal attack without a skill (range 0x220000f1) reaches the one cell the unit faces.
  void one_cell_attacks() {
    file("btRange", reach_fixture::range_document({reach_fixture::line_range(0x220000F1, 0, 1)}));
    set_tables({}, {}, {}, races_);
    logic::free_range_table();
  }

  // An empty battle for the next case of a table.
  void reset_units() {
    mode_->units.clear();
    mode_->valet_order.clear();
    mode_->valet_order_by_unit.clear();
    mode_->valets_by_race.clear();
    mode_->valets_by_unit.clear();
  }

  std::shared_ptr<test_unit_t> player(point_t at, int32_t facing = 2) {
    player_ = put_unit(unit_recipe_t{}.at(at).facing(facing).sides(1, 0));
    player_->pc_log = std::make_shared<logic::pc_t>();
    return player_;
  }
  // The valet `n` (0 to 2) under turn-order number `order`.
  std::shared_ptr<unit::valet_unit_t> valet(int n, uint32_t order, point_t at, int32_t facing = 2) {
    unit::unit_init_t init = unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(kValetRaces[n]), at.x, at.y,
        facing, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    init.valet_order = order;
    auto made = std::make_shared<unit::valet_unit_t>(init);
    mode_->units[made->id()] = made;
    mode_->add_valet(made);
    return made;
  }
  std::shared_ptr<test_unit_t> enemy(point_t at) { return put_unit(unit_recipe_t{}.at(at).sides(0, 1)); }

  static int32_t cell(point_t at) { return plovik::stratum::cell_index(at); }
  static point_t at(const unit::unit_t& unit) { return {unit.area().x0, unit.area().y0}; }
  static logic::ai_t& ai(unit::unit_t& unit) {
    unit::decision_log_of(unit);
    return *unit.ai_log;
  }
  // The unit moved here this turn from `from`.
  static void walked(unit::unit_t& unit, point_t from) {
    auto* log = static_cast<logic::log_t*>(unit::decision_log_of(unit).get());
    log->moved = 1;
    log->trail = {cell(at(unit)), cell(from)};
  }

  int32_t decide(unit::valet_unit_t& who, int32_t step_kind, int32_t mode = 0, bool may_use = true,
                 bool may_move = true) {
    orders_.clear();
    return logic::valet_think(orders_, action_, who, mode, *player_, step_kind, may_use, may_move);
  }
  logic::valet_context_t context(unit::valet_unit_t& who, int32_t step_kind = 2) {
    return logic::make_valet_context(orders_, action_, who, ai(who), *player_, 0, step_kind);
  }

  std::shared_ptr<test_unit_t> player_;
  act::order_list_t orders_;
  std::shared_ptr<act::action_t> action_;

 private:
  std::vector<record_t> races_;
  logic::valet_use_fn saved_use_ = nullptr;
};

}  // namespace valet_fixture
