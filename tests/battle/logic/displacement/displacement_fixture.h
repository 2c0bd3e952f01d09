// The displacement tests' fixture: two rooms joined by a corridor, a player,
// valets entered in the turn order, enemies, floor objects (an exit, warp
// traps), named texts for the warp and recall lines, and a use of a warp or
// recall row run kind by kind as the resolution runs it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/displacement/displacement_kinds.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/use/kind_use.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

namespace displacement_fixture {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;

constexpr int32_t kSkill = 0x11000070;
constexpr int32_t kPlayerRace = race_of_size(1);
constexpr int32_t kImpRace = 0x01000700;
constexpr int32_t kRockRace = 0x01000701;  // counts as an object (byte 70 bit 1)
constexpr int32_t kExitRace = 0x01000801;
constexpr int32_t kWarpTrapRace = 0x01000802;
constexpr int32_t kValetRaces[3] = {0x01000901, 0x01000902, 0x01000903};
constexpr int32_t kHeld = 0x24000007;
// The literal is too large for a signed 32-bit value, so the cast keeps its bits and the constant
// is negative.
constexpr int32_t kExitCode = static_cast<int32_t>(0x80000003u);

// Two 7 x 5 rooms, x 1 to 7 and 12 to 18, rows 1 to 5, joined on row 3.
inline const std::vector<std::string_view> kTwoRooms = {
    "####################", "#1111111####2222222#", "#1111111####2222222#", "#1111111....2222222#",
    "#1111111####2222222#", "#1111111####2222222#", "####################",
};

// A warp row: +32 the own line (2 or 3), +36 the destination mode.
inline skill_row_t warp_row(int32_t own_line = 0, int32_t mode = 0) {
  // Effect 7 selects the warp and effect 53 the recall below. Both rows use the same skill id, so
  // a test that needs both in one battle cannot tell them apart by id.
  return skill_row_t(kSkill).effect(7).param(0, own_line).param(1, mode);
}
inline skill_row_t recall_row() { return skill_row_t(kSkill).effect(53); }

// One log line as the tests compare it, with its timing, so a right text shown at the wrong moment
// still fails.
struct line_t {
  int32_t timing = 0;
  std::string text;
  friend bool operator==(const line_t&, const line_t&) = default;
};
// Lets a failed comparison print a line as timing, colon and text instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const line_t& l) {
  return out << l.timing << ":" << l.text;
}

// The larger of the two axis distances, so a diagonal step counts as one: from (3, 3) to (6, 4) it
// is 3. Only the x0, y0 corner of each area is used, which is the whole position for one-cell
// units but not for larger ones.
inline int32_t chebyshev(const area_t& a, const area_t& b) {
  return std::max(std::abs(a.x0 - b.x0), std::abs(a.y0 - b.y0));
}

// A test makes the floor, puts units on it and calls use, or calls begin, before and run_targets
// one by one when it has something to check in between. Afterwards order reads the participants,
// and lines and subject read the act action.
class DisplacementTest : public BattleTest, protected kind_use::kind_use_t {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    record_t rock = race_row(kRockRace, 1);
    // The third flag byte carries the bit that makes the rock count as an object.
    rock.set(data::unit_layout::flags, uint8_t{0x02}, 2);
    record_t exit = race_row(kExitRace, 1, 3);
    exit.set(data::unit_layout::weapon_mask_or_price, 2);
    std::vector<record_t> units = {race_row(kImpRace, 1), rock, exit, race_row(kWarpTrapRace, 1, 4)};
    for (int32_t race : kValetRaces) units.push_back(race_row(race, 1));
    // The records must be in the tables before the helpers below are called, because valet and lay
    // look their race up there.
    set_tables({passive_row(kHeld, 1)}, {condition_row(kHeld)}, {}, units);
    // Each message number has its own wording, so a test can tell from the text alone which line
    // the kind chose.
    test_support::set_battle_texts({{1,
                                     {{kPlayerRace, {"Hero"}},
                                      {kImpRace, {"Imp"}},
                                      {kRockRace, {"Rock"}},
                                      {kValetRaces[0], {"Aki"}},
                                      {kValetRaces[1], {"Beni"}},
                                      {kValetRaces[2], {"Chika"}}}},
                                    {2,
                                     {{168, {"<unit> vanishes."}},
                                      {169, {"<unit> is warped."}},
                                      {195, {"<unit> warps."}},
                                      {268, {"<unit> leaps."}},
                                      {225, {"<unit> returns."}},
                                      {226, {"<unit> stays."}},
                                      {199, {"<unit> is free."}}}}});
    // Placement questions asked through the rules table are answered by the real placement check
    // on the test's floor. The downcast relies on the system passed in being a battle.
    battle::rules_table().can_place = [](const battle::placement_t& request, battle::system_t& system,
                                         battle::cell_t cell) {
      return battle::can_place(request, static_cast<battle::battle_t&>(system), cell);
    };
  }

  bool make_floor(const std::vector<std::string_view>& rows = kTwoRooms) { return build_floor(rows); }
  // A fresh battle on the floor for the next case of a table.
  bool restart(const std::vector<std::string_view>& rows = kTwoRooms) {
    // The set-up is repeated by hand and left standing, since the framework tears the test down
    // once more at its end. Units made before the restart belong to the old battle and must be
    // made again.
    TearDown();
    SetUp();
    return make_floor(rows);
  }

  std::shared_ptr<test_unit_t> player(point_t at) {
    auto made = put_unit(unit_recipe_t{}.at(at).facing(2).sides(1, 0));
    // The player gets a log object of its own here; the enemy helper gives none.
    made->pc_log = std::make_shared<logic::pc_t>();
    return made;
  }
  std::shared_ptr<test_unit_t> enemy(point_t at, int32_t race = kImpRace) {
    // The sides are the reverse of the player's, which makes the two hostile to each other.
    return put_unit(unit_recipe_t{}.race(race).at(at).sides(0, 1));
  }
  // The valet `n` (0 to 2) under turn-order number `order`.
  std::shared_ptr<unit::valet_unit_t> valet(int n, uint32_t order, point_t at) {
    unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                          data::find_unit_record(kValetRaces[n]), at.x, at.y,
                                                          2, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    // The order has to be in the init before the unit is built from it; the constructor receives
    // nothing else.
    init.valet_order = order;
    auto made = std::make_shared<unit::valet_unit_t>(init);
    mode_->units[made->id()] = made;
    // A valet is entered twice: in the units, where it is found by id, and in the turn order. With
    // only the first it would stand on the floor without a turn.
    mode_->add_valet(made);
    return made;
  }
  // `holder` grapples `held`, which keeps the offset from it.
  static void grapple(const std::shared_ptr<unit::unit_t>& holder, const std::shared_ptr<unit::unit_t>& held,
                      point_t offset) {
    // Only the holder's side is written, and the held unit is reached through it. Nobody is moved,
    // so the caller has to place the held unit at the matching offset itself.
    holder->hug = std::make_shared<unit::hug_t>();
    holder->hug->holder = holder;
    holder->hug->held = held;
    holder->hug->values = {offset.x, offset.y};
  }
  std::shared_ptr<unit::ltrap_t> lay(int32_t race, point_t at, int32_t code = 0, bool shown = true) {
    auto init = unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                   data::find_unit_record(race), at, code);
    // Whether the trap is shown must be decided before it is built from the init.
    init.ext = shown;
    auto trap = std::make_shared<unit::ltrap_t>(init);
    // The returned pointer is for checks; the floor knows the trap only through this entry.
    mode_->lowers.add(trap);
    return trap;
  }

  // ---- One use of the row ----

  // The act action, the kind and the participants of `targets`, in order.
  void begin(const skill_row_t& row, const std::shared_ptr<unit::unit_t>& user,
             const std::vector<std::shared_ptr<unit::unit_t>>& targets) {
    // This only prepares the use. A test that calls it directly has to call before itself ahead of
    // run_targets, as use does.
    begin_use(&logic::make_displacement_kind, skill(row), user, targets);
  }
  // Every target in list order, each with its subject made first.
  std::vector<bool> run_targets() {
    // One result per participant, in list order. A target that fails does not stop the ones after
    // it.
    std::vector<bool> done;
    for (logic::participant_t* part : all_) {
      // The subject must exist before the kind runs, since the kind gets it by reference to write
      // its outcome into.
      act::subject_t& subject = logic::subject_of(*act_, *part->unit_ptr);
      done.push_back(kind_->run(subject, *part, all_));
    }
    return done;
  }
  std::vector<bool> use(const skill_row_t& row, const std::shared_ptr<unit::unit_t>& user,
                        const std::vector<std::shared_ptr<unit::unit_t>>& targets) {
    begin(row, user, targets);
    // An expectation rather than an assertion, because an assertion cannot be used in a function
    // that returns a value. The targets are run even if this step fails.
    EXPECT_TRUE(before());
    return run_targets();
  }

  // Reads the participants as they stand now, so after the before step it also shows any change
  // the kind made to their order.
  std::vector<const unit::unit_t*> order() const {
    std::vector<const unit::unit_t*> units;
    for (const logic::participant_t* part : all_) units.push_back(part->unit_ptr);
    return units;
  }
  // Only log lines with template argument 0 are collected. Other orders, including log lines of
  // another argument, are passed over, so an empty result does not mean that the action holds no
  // orders.
  std::vector<line_t> lines() const {
    std::vector<line_t> out;
    for (const auto& sub : act_->orders)
      if (auto* line = dynamic_cast<act::show_log_t<0>*>(sub.get()))
        out.push_back({line->timing, std::string(line->text.c_str())});
    return out;
  }
  // Gives null for a unit that has no subject in the action. The pointer leads into the action's
  // own list, so read it before another use is begun.
  const act::subject_t* subject(const unit::unit_t& unit) const {
    for (const act::subject_t& s : act_->subjects)
      if (s.unit_id == unit.id()) return &s;
    return nullptr;
  }
};

}  // namespace displacement_fixture
