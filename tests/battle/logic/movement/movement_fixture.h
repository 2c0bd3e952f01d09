// The movement tests' fixture: one long room, a player, valets entered in
// the turn order, enemies, named texts for the knock-back lines, and a use of
// a movement row run step by step as the resolution runs it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach_fixture.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/valet_unit.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

namespace movement_fixture {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kSkill = 0x11000071;
constexpr int32_t kImpRace = 0x01000710;
constexpr int32_t kStatueRace = 0x01000711;  // never pushed (flag word bit 17)
constexpr int32_t kValetRaces[3] = {0x01000911, 0x01000912, 0x01000913};

// One room, x 1 to 8, rows 1 to 5.
inline const std::vector<std::string_view> kRoom = {
    "##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "##########",
};

// A test makes a floor, places its units, and calls begin, which sets up one use. It then runs the
// step it needs, before(), apply() or after(), and reads the units and the orders of act_.
class MovementTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    record_t statue = race_row(kStatueRace, 1);
    // Bit 1 of byte 2 is bit 17 of the flag word (2 x 8 + 1), the one that keeps the statue from
    // being pushed.
    statue.set(data::unit_layout::flags, uint8_t{0x02}, 2);
    // Kept in a member because ranges() sets the tables a second time and has to pass the same
    // units again.
    units_ = {race_row(kImpRace, 1), statue};
    for (int32_t race : kValetRaces) units_.push_back(race_row(race, 1));
    set_tables({}, {}, {}, units_);
    // `<col>` is filled with a colour tag, which the tests use to tell a party member from an
    // enemy in the wall line.
    test_support::set_battle_texts({{1,
                                     {{race_of_size(1), {"Hero"}},
                                      {race_of_size(2), {"Ogre"}},
                                      {kImpRace, {"Imp"}},
                                      {kStatueRace, {"Statue"}},
                                      {kValetRaces[0], {"Aki"}},
                                      {kValetRaces[1], {"Beni"}}}},
                                    {2,
                                     {{23, {"<unit> takes <col><num>[] damage."}},
                                      {252, {"<unit> is knocked back!"}},
                                      {253, {"<unit> is blown away!"}},
                                      {254, {"<unit> crashes!"}},
                                      {255, {"<col>Bang![]"}},
                                      {256, {"<unit> is pushed along."}}}}});
  }

  // The range table belongs to no fixture object, so it is freed here; otherwise a table made from
  // one test's document would carry over into the next.
  void TearDown() override {
    logic::free_range_table();
    BattleTest::TearDown();
  }
  // Mounts a range document of these entries with the fixture's tables.
  void ranges(const std::vector<reach_fixture::range_entry_t>& entries) {
    // The document has to be in place before the tables are set again. The range table is freed
    // last, so that one built from an earlier document is not used any more.
    file("btRange", reach_fixture::range_document(entries));
    set_tables({}, {}, {}, units_);
    logic::free_range_table();
  }

  bool make_floor(const std::vector<std::string_view>& rows = kRoom) { return build_floor(rows); }

  // Facing 2 looks towards growing x. The player log is attached by hand, since put_unit makes a
  // plain test unit.
  std::shared_ptr<test_unit_t> player(point_t at, int32_t facing = 2) {
    auto made = put_unit(unit_recipe_t{}.at(at).facing(facing).sides(1, 0));
    made->pc_log = std::make_shared<logic::pc_t>();
    return made;
  }
  std::shared_ptr<test_unit_t> enemy(point_t at, int32_t race = kImpRace) {
    return put_unit(unit_recipe_t{}.race(race).at(at).sides(0, 1));
  }
  // The valet `n` (0 to 2) under turn-order number `order`.
  std::shared_ptr<unit::valet_unit_t> valet(int n, uint32_t order, point_t at) {
    unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                          data::find_unit_record(kValetRaces[n]), at.x, at.y,
                                                          2, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    // The turn-order number is part of the init record, so it has to be set before the valet is
    // built from it.
    init.valet_order = order;
    auto made = std::make_shared<unit::valet_unit_t>(init);
    mode_->units[made->id()] = made;
    // A valet is entered twice, among the units of the floor and in the turn order; the enemies
    // made by put_unit skip this second step.
    mode_->add_valet(made);
    return made;
  }

  // The act action, the kind and the participants of `targets`, in order;
  // each target's subject is made with the hit state given.
  void begin(const skill_row_t& row, const std::shared_ptr<unit::unit_t>& user,
             const std::vector<std::shared_ptr<unit::unit_t>>& targets, int32_t hit = 2) {
    // Stores the row in the fixture, so the same record serves the action, the use and the kind.
    row_ = skill(row);
    act_ = std::make_shared<act::action_t>(act::user_t(*user, false, false), nullptr, true, row_,
                                           data::skill_record_t{});
    use_ = std::make_unique<logic::use_t>(row_, std::weak_ptr<unit::unit_t>{}, 0);
    user_ = std::make_unique<logic::participant_t>(user);
    // Cleared together with all_, which holds plain pointers to the participants that parts_ owns.
    parts_.clear();
    all_.clear();
    for (const auto& target : targets) {
      // Each participant is allocated on its own, so the pointers in all_ stay valid when parts_
      // grows.
      parts_.push_back(std::make_unique<logic::participant_t>(target));
      all_.push_back(parts_.back().get());
      logic::subject_of(*act_, *target).hit = hit;
    }
    // Made last, since it is given pointers to the action, the user and the use built above.
    kind_ = logic::make_movement_kind(act_.get(), user_.get(), use_.get(), row_, data::skill_record_t{});
    ASSERT_NE(kind_, nullptr);
  }
  // A kind without this step fails the test and yields false, so the caller goes on without
  // following a null pointer.
  bool before() {
    auto* step = dynamic_cast<logic::has_global_before_compute_t*>(kind_.get());
    EXPECT_NE(step, nullptr);
    return step && step->before_compute(all_);
  }
  void after() {
    auto* step = dynamic_cast<logic::has_global_after_compute_t*>(kind_.get());
    ASSERT_NE(step, nullptr);
    step->after_compute(all_, true);
  }
  // `n` counts the targets in the order given to begin, which made a subject for each of them.
  bool apply(size_t n) { return kind_->apply(*subject(*all_[n]->unit_ptr), *all_[n]); }

  // Checks the timing of each line as it collects it, so every test that reads the log also proves
  // that the lines appear at timing 6.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<act::show_log_t<0>*>(sub.get())) {
        EXPECT_EQ(line->timing, 6);
        out.emplace_back(line->text.c_str());
      }
    return out;
  }
  // Finds a subject by unit id and returns null for a unit the action does not mention. Units that
  // were only pushed along can have one too.
  act::subject_t* subject(const unit::unit_t& unit) const {
    for (act::subject_t& s : act_->subjects)
      if (s.unit_id == unit.id()) return &s;
    return nullptr;
  }
  template <class Order>
  std::vector<const Order*> orders() const {
    std::vector<const Order*> out;
    for (const auto& sub : act_->orders)
      if (auto* order = dynamic_cast<const Order*>(sub.get())) out.push_back(order);
    return out;
  }

  std::vector<record_t> units_;
  data::skill_record_t row_;
  std::shared_ptr<act::action_t> act_;
  std::unique_ptr<logic::use_t> use_;
  std::unique_ptr<logic::participant_t> user_;
  std::vector<std::unique_ptr<logic::participant_t>> parts_;
  // The list handed to before() and after(); its order is that of the targets in begin.
  logic::participant_list_t all_;
  logic::kind_ptr kind_;
};

// Gives the near corner of the unit's area, which for a unit of one cell is the cell it stands on.
inline battle::cell_t cell_of(const unit::unit_t& unit) { return {unit.area().x0, unit.area().y0}; }

}  // namespace movement_fixture
