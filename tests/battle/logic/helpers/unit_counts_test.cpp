// Counts and finders over the battle's units, the phase lists and the
// extra-turn gates, on units of each kind with their decision logs set.
#include "battle/logic/helpers/unit_counts.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/valet_unit.h"
#include "support/battle_fixture.h"

namespace unit_counts_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

// Fills the unit map with units that differ in side, race, HP or decision log and checks which of
// them the counts, finders and phase lists take. Units from put_unit serve the side counts, while
// real valet_unit_t and enemy_unit_t objects are built where the kind matters. The extra-turn test
// runs the gates over a set of acted units, from which a reopened unit is removed. The trap test
// works on the lower objects instead and sets its own tables.
constexpr int32_t kObjectRace = 0x01000700;     // +70 bit 1: counts as an object
constexpr int32_t kImmovableRace = 0x01000701;  // flag word bit 0x20000
constexpr int32_t kSlowPassive = 0x24000310;    // kind 28, first parameter -1
constexpr int32_t kQuickPassive = 0x24000311;   // kind 28, first parameter 1

record_t object_race() {
  record_t row = race_row(kObjectRace, 1);
  row.set(data::unit_layout::flags, uint8_t{0x02}, 2);
  return row;
}
// The byte at offset 2 of the flag word holds bits 16 to 23, so 0x02 there is 0x02 << 16 =
// 0x20000. It is the same bit that object_race sets.
record_t immovable_race() {
  record_t row = race_row(kImmovableRace, 1);
  row.set(data::unit_layout::flags, uint8_t{0x02}, 2);  // byte 70 = bits 16..23 of the word
  return row;
}

class UnitCountsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({passive_row(kSlowPassive, 28, -1), passive_row(kQuickPassive, 28, 1)},
               {condition_row(kSlowPassive), condition_row(kQuickPassive)}, {},
               {object_race(), immovable_race()});
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "########"}));
  }

  unit::unit_init_t init_for(int32_t race, uint32_t type) {
    return unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                        data::find_unit_record(race), 0, 0, 0, type, {1u, 2u, 3u, 4u});
  }
  // A unit of the kind entered in the unit map with a decision log of its own.
  template <class Kind>
  std::shared_ptr<Kind> enter(std::shared_ptr<Kind> made, point_t at, int32_t passive = 0) {
    made->move_to(at.x, at.y);
    // The phase lists and gates are steered through this log, so each unit needs its own: a shared
    // one would make one unit's skip_turn or used_skill count for another.
    made->ai_log = std::make_shared<logic::ai_t>();
    // Zero means no passive; otherwise the id must have a condition row in the tables set above.
    if (passive) made->add_passive(data::find_condition_record(passive), 1.0);
    mode_->units[made->id()] = made;
    return made;
  }
  std::shared_ptr<unit::valet_unit_t> valet(point_t at, int32_t passive = 0, int32_t race = race_of_size(1)) {
    return enter(std::make_shared<unit::valet_unit_t>(init_for(race, unit::type_word::kValet)), at, passive);
  }
  std::shared_ptr<unit::enemy_unit_t> enemy(point_t at, int32_t passive = 0, int32_t race = race_of_size(1)) {
    unit::unit_init_t init = init_for(race, unit::type_word::kOrdinary);
    init.made_new = true;
    init.start_level = 1;
    return enter(std::make_shared<unit::enemy_unit_t>(init), at, passive);
  }
};

TEST_F(UnitCountsTest, CountsTakeLiveUnitsBySide) {
  put_unit(unit_recipe_t{}.sides(0x01, 0).at({1, 1}));
  put_unit(unit_recipe_t{}.sides(0x02, 0).at({2, 1}));
  put_unit(unit_recipe_t{}.sides(0x02, 0).at({3, 1}).hp(0.5));  // fallen
  put_unit(unit_recipe_t{}.sides(0x02, 0).race(kObjectRace).at({4, 1}));
  put_unit(unit_recipe_t{}.sides(0, 0x01).at({5, 1}));
  EXPECT_EQ(logic::count_players(*mode_), 1);
  // Two valets count, the plain one and the object, as the one with 0.5 HP is taken as fallen.
  // count_valet_units also leaves out the object, which gives 1.
  EXPECT_EQ(logic::count_valets(*mode_), 2);
  EXPECT_EQ(logic::count_valet_units(*mode_), 1);
}

TEST_F(UnitCountsTest, FindersAndCasts) {
  const auto hostile_object = put_unit(unit_recipe_t{}.race(kObjectRace).at({1, 1}));
  const auto fallen_object = put_unit(unit_recipe_t{}.sides(0x02, 0).race(kObjectRace).at({2, 1}).hp(0));
  const auto valet_object = put_unit(unit_recipe_t{}.sides(0x02, 0).race(kObjectRace).at({3, 2}));
  // The fallen object is on the valet side too and was made earlier, but this finder passes it
  // over for the living one.
  EXPECT_EQ(logic::first_valet_object(*mode_), valet_object);
  // Both the fallen object at (2, 1) and the valet object at (3, 2) lie in the rectangle, and the
  // one made first is returned. The hostile object at (1, 1) is outside.
  EXPECT_EQ(logic::first_object_in(*mode_, {2, 1, 4, 3}), fallen_object) << "any unit, alive or not";
  EXPECT_EQ(logic::first_object_in(*mode_, {4, 1, 6, 3}), nullptr);

  const logic::point_list_t points = {{0, 0}, {3, 3}, {9, 9}};
  EXPECT_EQ(logic::first_point_inside(points, {2, 2, 4, 4}), (point_t{3, 3}));
  // (0, 0) is on the rectangle's lower corner and counts as inside, so the first point outside is
  // (9, 9).
  EXPECT_EQ(logic::first_point_outside(points, {0, 0, 4, 4}), (point_t{9, 9}));
  EXPECT_FALSE(logic::first_point_inside(points, {5, 0, 6, 1}).has_value());

  const auto v = valet({5, 1});
  const auto e = enemy({6, 1});
  EXPECT_EQ(logic::as_valet(v), v);
  EXPECT_EQ(logic::as_enemy(v), nullptr);
  EXPECT_EQ(logic::as_enemy(e), e);
  // The cast goes by the unit's class: a unit from put_unit is no valet_unit_t.
  EXPECT_EQ(logic::as_valet(hostile_object), nullptr);
}

TEST_F(UnitCountsTest, PhaseListsSkipResting) {
  const auto v1 = valet({1, 1});
  const auto v2 = valet({2, 1});
  const auto e1 = enemy({3, 1});
  const auto e2 = enemy({4, 1}, 0, kImmovableRace);
  const auto e3 = enemy({5, 1});
  const auto e4 = enemy({6, 1});
  v2->ai_log->skip_turn = 1;
  e3->ai_log->skip_turn = 1;
  EXPECT_EQ(logic::valet_phase_list(*mode_), (std::vector<std::shared_ptr<unit::valet_unit_t>>{v1}));
  // e2 is missing because of its immovable race and e3 because of skip_turn.
  EXPECT_EQ(logic::enemy_phase_list(*mode_), (std::vector<std::shared_ptr<unit::enemy_unit_t>>{e1, e4}));
  // The optional predicate narrows the list further: a unit for which it returns false is left
  // out.
  EXPECT_EQ(logic::enemy_phase_list(*mode_, [&](unit::unit_t& u) { return &u != e1.get(); }),
            (std::vector<std::shared_ptr<unit::enemy_unit_t>>{e4}));
  (void)e2;
}

// Enemies carry their own passive sets (valets of one record share theirs),
// so the states vary over enemies; the valets' gate is the same walk.
TEST_F(UnitCountsTest, ExtraTurnGateReopensOnlyQualifiedUnits) {
  const auto quick = enemy({1, 1}, kQuickPassive);
  const auto slow_used = enemy({2, 1}, kSlowPassive);
  const auto slow_fresh = enemy({3, 1}, kSlowPassive);
  const auto conditioned = enemy({4, 1}, kQuickPassive);
  const auto none = enemy({5, 1});
  const auto ally = valet({6, 1}, kQuickPassive);
  // The slow passive bars a unit only after it has used a skill: slow_used gets state -1, while
  // slow_fresh with the same passive can still be reopened.
  slow_used->ai_log->used_skill = 1;
  // The condition flag blocks the reopening even though this unit has the quick passive.
  conditioned->ai_log->cond_flag = 1;
  quick->ai_log->moved_flag2 = 1;
  quick->ai_log->used_skill = 1;
  ASSERT_EQ(quick->extra_action_state(), 1);
  ASSERT_EQ(slow_used->extra_action_state(), -1);

  std::set<unit::unit_id_t> acted;
  for (const auto& u : {quick, slow_used, slow_fresh, conditioned, none}) acted.insert(u->id());
  acted.insert(ally->id());
  bool reopened = false;
  EXPECT_TRUE(logic::reopen_enemies(*mode_, acted, reopened));
  EXPECT_TRUE(reopened);
  // Reopening a unit erases it from the acted set: quick and slow_fresh are gone. The ally
  // qualifies too but stays, since this call handles enemies only.
  EXPECT_EQ(acted, (std::set<unit::unit_id_t>{slow_used->id(), conditioned->id(), none->id(), ally->id()}));
  EXPECT_EQ(quick->ai_log->moved_flag2, 1) << "kept through the reset";
  EXPECT_EQ(quick->ai_log->used_skill, 0) << "reset";

  bool valet_reopened = false;
  EXPECT_TRUE(logic::reopen_valets(*mode_, acted, valet_reopened));
  EXPECT_TRUE(valet_reopened);
  EXPECT_FALSE(acted.contains(ally->id()));

  // Nothing qualifies: the flag stays as it was.
  for (const auto& u : {quick, slow_fresh}) u->ai_log->cond_flag = 1;
  // The condition flag now closes each unit that qualified before; slow_used still has its used
  // skill and none has no passive.
  ally->ai_log->cond_flag = 1;
  bool untouched = false;
  EXPECT_FALSE(logic::reopen_enemies(*mode_, acted, untouched));
  EXPECT_FALSE(logic::reopen_valets(*mode_, acted, untouched));
  EXPECT_FALSE(untouched);
}

TEST_F(UnitCountsTest, TrapsOfKindFourAndTheHiddenOnes) {
  // The trap's kind is its record type (+12): 4 twice (one shown), 5 once;
  // the word at +20 (a trap's class) must not count.
  record_t warp = race_row(0x01000800, 1, 4);
  // The two records hold 4 and 5 in opposite fields. A count that read the wrong word would find
  // the single other trap and give 1 instead of 2.
  warp.set(data::unit_layout::type, 4);
  warp.set(data::unit_layout::weapon_mask_or_price, 5);
  record_t other = race_row(0x01000801, 1, 4);
  other.set(data::unit_layout::type, 5);
  other.set(data::unit_layout::weapon_mask_or_price, 4);
  set_tables({}, {}, {}, {warp, other});
  ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "########"}));
  const auto lay = [&](int32_t race, point_t at, bool shown) {
    auto init = unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                   data::find_unit_record(race), at, 0);
    // The ext flag is what the hidden count goes by: of the two kind 4 traps only the one laid
    // with false is hidden.
    init.ext = shown;
    mode_->lowers.add(std::make_shared<unit::ltrap_t>(init));
  };
  lay(0x01000800, {1, 1}, false);
  lay(0x01000800, {2, 1}, true);
  lay(0x01000801, {3, 1}, false);
  const logic::trap_count_t count = logic::count_kind4_traps(*mode_);
  EXPECT_EQ(count.all, 2);
  EXPECT_EQ(count.hidden, 1);
}

}  // namespace
}  // namespace unit_counts_test
