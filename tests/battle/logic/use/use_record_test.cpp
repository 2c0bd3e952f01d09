// The use record's constructors, a skill's rows in resolution order, the
// target filter, the participants' stats and guard trap, and the gauge setters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/use/action_base.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/rules/use.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "data/tables.h"
#include "support/battle_fixture.h"

namespace use_record_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;

constexpr int32_t kSkill = 0x11000040;
// A skill's extra rows share this one id, the skill's own with the row bit set, which is how they
// are found from the skill.
constexpr int32_t kRows = kSkill | logic::kRowIdBit;
constexpr int32_t kGuardTrap = 0x01000720;
constexpr int32_t kOtherTrap = 0x01000721;
// Used both as a skill row and as a race row, so that one id resolves in both tables, as an item's
// does here.
constexpr int32_t kHerb = 0x05000010;

// A trap race of trap kind `kind` (+20).
record_t trap_race(int32_t id, int32_t kind) {
  // The trap kind goes into a field whose name speaks of other uses; for a trap race that same
  // field is read as the kind.
  record_t row = race_row(id, 1, 3);
  row.set(data::unit_layout::weapon_mask_or_price, kind);
  return row;
}

const std::vector<std::string_view> kFloor = {
    "#######",  //
    "#11111#",  //
    "#11111#",  //
    "#11111#",  //
    "#######",
};

class UseRecordTest : public BattleTest {
 protected:
  // The race row must already be in the tables and the floor built before this is called. The id
  // comes from the mode's own counter, and the cell's y becomes the object's z. A failed assertion
  // returns from this helper only, not from the test that called it.
  void put_lower(int32_t race, point_t cell) {
    battle::unit::lower_init_t init;
    init.owner = mode_.get();
    init.id = battle::unit::next_object_id(*mode_->object_counter);
    init.race = data::find_unit_record(race);
    init.x = cell.x;
    init.z = cell.y;
    ASSERT_TRUE(mode_->add_lower(std::make_shared<battle::unit::ltrap_t>(init)));
  }
};

TEST_F(UseRecordTest, RowsFlaggedFirstComeBeforeTheSkillInFileOrder) {
  // The marker (first integer parameter) names each row's file position.
  set_tables(
      {}, {},
      {skill_row_t(kSkill), skill_row_t(kRows).param(0, 1), skill_row_t(kRows).param(0, 2).flag(81, 0x20),
       skill_row_t(kRows).param(0, 3), skill_row_t(kRows).param(0, 4).flag(81, 0x20)});
  const data::skill_record_t skill = data::find_skill_record(kSkill);
  ASSERT_TRUE(skill);
  // The file holds rows 1, 2, 3 and 4, with 2 and 4 flagged. The skill itself is written as 0, so
  // the expected order reads: flagged rows 2 and 4, the skill, then 1 and 3, each group in file
  // order.
  std::vector<int32_t> order;
  for (const data::skill_record_t row : logic::skill_rows(skill))
    order.push_back(row.id() == kSkill ? 0 : row.int_param(0));
  EXPECT_EQ(order, (std::vector<int32_t>{2, 4, 0, 1, 3}));
}

TEST_F(UseRecordTest, SkillWithoutRowsIsItsOwnOnlyRow) {
  // The second row belongs to the neighbouring id 0x11000041 and must not be collected. An empty
  // record gives an empty list rather than a list with one empty row.
  set_tables({}, {}, {skill_row_t(kSkill), skill_row_t(0x11000041 | logic::kRowIdBit)});
  const data::skill_record_t skill = data::find_skill_record(kSkill);
  const std::vector<data::skill_record_t> rows = logic::skill_rows(skill);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], skill);
  EXPECT_TRUE(logic::skill_rows(data::skill_record_t{}).empty());
}

// Bit 0x01 sets the sense of the filter. When it is set, only the listed classes pass, so 0x03
// keeps just the player; when it is clear, the listed classes are turned away, so 0x02 refuses
// just the player. A filter that lists no class, such as 0x00, 0x01 or 0x80, accepts everyone.
TEST(TargetFilter, ClassesAndTheirSense) {
  // A boss and a rare foe carry the plain foe bit as well as their own, which is why 0x09 accepts
  // all three while 0x11 and 0x21 each pick out one.
  struct unit_case_t {
    const char* name;
    uint8_t ally, foe;
  } const player{"player", 0x01, 0}, valet{"valet", 0x02, 0}, foe{"foe", 0, 0x01}, boss{"boss", 0, 0x03},
      rare{"rare foe", 0, 0x05};
  const struct {
    uint8_t filter;
    std::vector<bool> passes;  // player, valet, foe, boss, rare foe
  } cases[] = {
      {0x00, {true, true, true, true, true}},     {0x01, {true, true, true, true, true}},
      {0x03, {true, false, false, false, false}}, {0x02, {false, true, true, true, true}},
      {0x09, {false, false, true, true, true}},   {0x11, {false, false, false, true, false}},
      {0x21, {false, false, false, false, true}}, {0x07, {true, true, false, false, false}},
      {0x80, {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    // Counts along with the inner loop, so the order of the units there must match the order of
    // the expected values.
    int i = 0;
    for (const unit_case_t& u : {player, valet, foe, boss, rare})
      EXPECT_EQ(logic::filter_accepts(c.filter, u.ally, u.foe), c.passes[static_cast<size_t>(i++)])
          << "filter " << int(c.filter) << ", " << u.name;
  }
}

TEST_F(UseRecordTest, ConstructorsSetTheirFieldsAndLeaveTheRestAtDefaults) {
  set_tables({}, {}, {skill_row_t(kHerb).effect(1)}, {race_row(kHerb, 1, 6)});
  const data::skill_record_t herb = data::find_skill_record(kHerb);

  const logic::use_t plain;
  EXPECT_EQ(plain.bag_slot, logic::kNoBagSlot);
  EXPECT_EQ(plain.targets_wanted, 1);
  EXPECT_EQ(plain.announce, 0);

  // A use from the bag keeps its slot and takes the item id from the herb; it is an item use but
  // not in flight.
  const logic::use_t bag(3, herb, 7);
  EXPECT_EQ(bag.record, herb);
  EXPECT_EQ(bag.item_id, kHerb);
  EXPECT_EQ(bag.bag_slot, 3);
  EXPECT_EQ(bag.value, 7);
  EXPECT_TRUE(bag.is_item_use());
  EXPECT_FALSE(bag.in_flight());

  // The same herb record is passed, yet the item id stays 0: this constructor notes a cause value
  // and wants no targets, where the default is 1.
  const logic::use_t event(herb, 5, herb, 0);
  EXPECT_EQ(event.cause_value, 5);
  EXPECT_EQ(event.targets_wanted, 0);
  EXPECT_EQ(event.item_id, 0);

  ASSERT_TRUE(build_floor(kFloor));
  battle::unit::litem_init_t init = battle::unit::litem_init_t::from_args(
      mode_.get(), mode_->object_counter.get(), data::find_unit_record(kHerb), {2, 2}, data::item_t(kHerb));
  auto lying = std::make_shared<battle::unit::litem_t>(init);
  // A use of an item lying on the floor refers to the object through a weak pointer, so it must be
  // locked to be compared, and the bag slot keeps its "none" value.
  const logic::use_t floor(lying, herb, 0);
  EXPECT_EQ(floor.item_id, kHerb);
  EXPECT_EQ(floor.item.lock(), lying);
  EXPECT_EQ(floor.bag_slot, logic::kNoBagSlot);
  EXPECT_FALSE(floor.in_flight());

  // The integer has no meaning of its own; it is only a shared object whose pointer can be
  // recognised again in the use record.
  auto kept = std::make_shared<int>(1);
  // Only this constructor yields a use in flight, and it also carries a copy of the item besides
  // the reference to the lying object.
  const logic::use_t thrown(lying, herb, data::skill_record_t{}, kept);
  EXPECT_TRUE(thrown.in_flight());
  ASSERT_NE(thrown.item_copy, nullptr);
  EXPECT_EQ(thrown.item_copy->id, kHerb);
  EXPECT_EQ(thrown.keep_a, kept);
}

TEST_F(UseRecordTest, StatIndexesReadTheirSourceAndThirteenOnSwapsThem) {
  set_tables({});
  ASSERT_TRUE(build_floor(kFloor));
  auto a = put_unit(unit_recipe_t().at({1, 1}).hp(40));
  auto b = put_unit(unit_recipe_t().at({3, 1}).hp(60));
  // Four different values, so that a mixed-up slot would show. They are written before the
  // participants are built, and the last check finds the fourth one in the participant's own
  // bonus.
  b->extra_bonus = {1.0, 2.0, 3.0, 4.0};
  a->level_value = 7;
  const logic::participant_t pa(a), pb(b);
  // Index 13 is index 1 with the two participants exchanged, and index 1 is the first one's base
  // plus bonus. Indexes 17 and 21 answer from b, whose HP is 60, while 26 gives 7, the level set
  // on a.
  EXPECT_DOUBLE_EQ(logic::participant_t::stat(pa, pb, 13), logic::participant_t::stat(pb, pa, 1));
  EXPECT_DOUBLE_EQ(logic::participant_t::stat(pa, pb, 1), pa.base[0] + pa.bonus[0]);
  EXPECT_DOUBLE_EQ(logic::participant_t::stat(pa, pb, 17), pb.hp);
  EXPECT_DOUBLE_EQ(logic::participant_t::stat(pa, pb, 21), 60.0);
  EXPECT_DOUBLE_EQ(logic::participant_t::stat(pa, pb, 26), 7.0);
  EXPECT_DOUBLE_EQ(pb.bonus[3], 4.0);
}

TEST_F(UseRecordTest, OnlyAOneCellUnitOnAKindFiveTrapIsGuarded) {
  set_tables({}, {}, {}, {trap_race(kGuardTrap, 5), trap_race(kOtherTrap, 2)});
  ASSERT_TRUE(build_floor(kFloor));
  put_lower(kGuardTrap, {1, 1});
  // This trap has the guarding kind and lies under the two-cell-wide unit, so its false answer
  // comes from the unit's size. The third unit fails for the other reason: its trap is of kind 2.
  put_lower(kGuardTrap, {4, 2});
  put_lower(kOtherTrap, {3, 3});
  logic::participant_t small(put_unit(unit_recipe_t().at({1, 1})));
  logic::participant_t big(put_unit(unit_recipe_t().size(2).at({4, 2})));
  logic::participant_t other(put_unit(unit_recipe_t().at({3, 3})));
  EXPECT_TRUE(small.on_guard_trap());
  EXPECT_FALSE(big.on_guard_trap());
  EXPECT_FALSE(other.on_guard_trap());
  // A cell off the floor must answer false rather than be looked up.
  EXPECT_FALSE(logic::guard_trap_at(*mode_, {-1, 0}));
  // The answer follows the unit when it moves off the trap.
  small.unit->cells = {2, 1, 3, 2};
  EXPECT_FALSE(small.on_guard_trap());
}

TEST_F(UseRecordTest, SettingHpRefreshesTheMaximumAndOtherCodesReportFalse) {
  set_tables({});
  ASSERT_TRUE(build_floor(kFloor));
  logic::participant_t target(put_unit(unit_recipe_t().at({1, 1}).hp(80)));
  // Code 21 writes the HP and reports true, taking the unit from 80 to 30. Code 22 is not one that
  // can be set here and reports false.
  EXPECT_TRUE(logic::set_gauge(21, 30.0, target));
  EXPECT_DOUBLE_EQ(target.unit->hp(), 30.0);
  EXPECT_FALSE(logic::set_gauge(22, 5.0, target));
}

}  // namespace use_record_test
