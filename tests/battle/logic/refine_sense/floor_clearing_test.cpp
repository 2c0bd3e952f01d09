// Clearing floor objects by kind with the guard trap's shelter, making target
// opponents vanish, the retreat, and the allies' areas.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/refine_sense/refine_sense_fixture.h"

namespace floor_clearing_test {

using namespace refine_sense_fixture;

// Checks the effect that clears floor objects by kind and makes opponents vanish, along with the
// retreat and the list of ally areas. A row is built from a bit mask and a message number; run()
// begins a use and takes its step ahead of the targets, while begin() followed by apply() takes
// only the step for one target. Results are read back from the orders left in the action, from the
// floor index and from the battle's result. The last test sends a whole use through the resolution
// instead, with its skill row supplied by a derived class.
class ClearingTest : public SenseTest {
 protected:
  static skill_row_t clearing(int32_t bits, int32_t message = 0) {
    return row(19).param(0, bits).param(1, message);
  }
  // Joins the ids of all erase orders into one sorted list, so a comparison depends neither on how
  // many orders carry them nor on their sequence. An id erased twice would still show up twice.
  std::vector<unit::unit_id_t> erased() const {
    std::vector<unit::unit_id_t> out;
    for (const auto* order : suborders<act::erase_actors_t>())
      out.insert(out.end(), order->units.begin(), order->units.end());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ClearingTest, EachBitClearsItsKindOfObject) {
  struct case_t {
    const char* what;
    int32_t bits;
    std::vector<int32_t> cleared;  // races
  };
  // Stairs always stay; an object of a kind no bit names always goes.
  const case_t cases[] = {
      {"no bit", 0x00, {kStatue}},
      {"traps", 0x08, {kSpikes, kStatue}},
      {"zones", 0x10, {kMist, kStatue}},
      {"items", 0x20, {kLyingScroll, kStatue}},
      {"everything", 0x38, {kSpikes, kMist, kLyingScroll, kStatue}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty index. The "no bit" case leaves four of its five objects
    // lying, and without the reset they would be counted in the next one.
    mode_->lowers = plovik::battle::cell_index_t{};
    std::map<int32_t, unit::unit_id_t> ids;
    int32_t x = 1;
    for (int32_t race : {kStairs, kSpikes, kMist, kLyingScroll, kStatue})
      ids[race] = lay(race, {x++, 2})->id();
    // Read after the five objects are laid, so that a difference at the end can only come from the
    // run itself.
    const int32_t generation = mode_->lowers.generation();
    EXPECT_TRUE(run(clearing(c.bits, kRemoveMessage)));
    std::vector<unit::unit_id_t> expected;
    // The table names races, but orders carry ids handed out when the objects were laid, so the
    // map translates. The result is sorted to match erased().
    for (int32_t race : c.cleared) expected.push_back(ids[race]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(erased(), expected);
    const std::vector<unit::unit_id_t> left = floor_ids();
    // With 0x08 the spikes and the statue go, so 5 - 2 = 3 objects must remain.
    EXPECT_EQ(left.size(), 5 - expected.size());
    for (unit::unit_id_t id : expected) EXPECT_FALSE(std::binary_search(left.begin(), left.end(), id));
    EXPECT_NE(mode_->lowers.generation(), generation);
    EXPECT_EQ(lines(), (std::vector<line_t>{{5, "the floor is swept"}}));
  }
}

TEST_F(ClearingTest, NothingClearedLeavesTheListAsItWas) {
  lay(kStairs, {2, 2});
  const int32_t generation = mode_->lowers.generation();
  // 0x08 names traps and only stairs are lying there, so nothing matches. The message number stays
  // at its default of 0, which is why no line is expected either.
  EXPECT_TRUE(run(clearing(0x08)));
  EXPECT_TRUE(suborders<act::erase_actors_t>().empty());
  EXPECT_EQ(mode_->lowers.generation(), generation);
  EXPECT_EQ(floor_ids().size(), 1u);
  EXPECT_TRUE(lines().empty());
}

TEST_F(ClearingTest, AGuardTrapShelters) {
  // The player stands on the guard trap at (4, 8): only what lies on its cell goes.
  const auto guard = lay(kGuardTrap, {4, 8});
  const auto under = lay(kLyingScroll, {4, 8});
  const auto apart = lay(kSpikes, {2, 2});
  // 0x28 is 0x08 for traps plus 0x20 for items, so the spikes at (2, 2) are named by the row and
  // stay only because of the shelter.
  EXPECT_TRUE(run(clearing(0x28)));
  // erased() is sorted, so min and max put the pair in the same order whichever object got the
  // lower id.
  EXPECT_EQ(erased(), (std::vector<unit::unit_id_t>{std::min(guard->id(), under->id()),
                                                    std::max(guard->id(), under->id())}));
  EXPECT_EQ(floor_ids(), std::vector<unit::unit_id_t>{apart->id()});
}

TEST_F(ClearingTest, ALargeUserOnAGuardTrapIsNotShelteredButTheTrapsCellIs) {
  // A two-cell user is never on a guard trap: what lies on the guard trap's
  // cell stays, everything else the row names goes.
  auto big = put_unit(unit_recipe_t{}.size(2).at({2, 2}).sides(0, 1));
  const auto guard = lay(kGuardTrap, {2, 2});
  const auto under = lay(kLyingScroll, {2, 2});
  // This cell is also covered by the two-cell user, whose area runs over x 2 to 3 and y 2 to 3.
  // The scroll still goes, because only the trap's own cell (2, 2) is spared.
  const auto beside = lay(kLyingScroll, {3, 3});
  const auto apart = lay(kSpikes, {7, 7});
  EXPECT_TRUE(run(clearing(0x28), big));
  EXPECT_EQ(erased(), (std::vector<unit::unit_id_t>{std::min(beside->id(), apart->id()),
                                                    std::max(beside->id(), apart->id())}));
  EXPECT_EQ(floor_ids(), (std::vector<unit::unit_id_t>{std::min(guard->id(), under->id()),
                                                       std::max(guard->id(), under->id())}));
}

TEST_F(ClearingTest, OnlyOrdinaryOpponentsVanish) {
  struct case_t {
    const char* what;
    uint8_t ally;
    uint8_t foe;
    double hp;
    int32_t bits;
    int32_t hit;
    bool vanishes;
  };
  // Each later row departs from the first in one respect: the bits, the hit state, the HP or the
  // sides. A hit state of 1 is a miss, HP of 0.5 already counts as fallen, and foe flags of 0x03
  // instead of 0x01 make a boss.
  const case_t cases[] = {
      {"an opponent", 0, 0x01, 50.0, 0x02, 2, true},
      {"without the vanishing bit", 0, 0x01, 50.0, 0x08, 2, false},
      {"missed", 0, 0x01, 50.0, 0x02, 1, false},
      {"fallen already", 0, 0x01, 0.5, 0x02, 2, false},
      {"a boss", 0, 0x03, 50.0, 0x02, 2, false},
      {"a valet", 0x02, 0, 50.0, 0x02, 2, false},
      {"the player", 0x01, 0, 50.0, 0x02, 2, false},
  };
  int32_t x = 1;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = put_unit(unit_recipe_t{}.at({x++, 3}).sides(c.ally, c.foe).hp(c.hp));
    // Only begin() is called, not run(), so the step ahead of the targets is left out and the
    // orders come from apply() alone.
    begin(clearing(c.bits), nullptr, {target});
    EXPECT_EQ(apply(0, c.hit), c.vanishes);
    const act::subject_t& subject = act_->subjects.back();
    // The comparison works both ways: a vanished target must end with the unset defeat value, and
    // a target that stays must not have it.
    EXPECT_EQ(subject.defeat == act::kUnsetDefeat, c.vanishes);
    const auto hidden = suborders<act::hide_actor_t>();
    ASSERT_EQ(hidden.size(), c.vanishes ? 1u : 0u);
    if (c.vanishes) {
      EXPECT_EQ(hidden[0]->unit, target->id());
    }
  }
}

TEST_F(ClearingTest, ARetreatSetsTheResultOnceAndHandsBackItsToken) {
  // The fixture sets the result to -1 before each test, so this run meets an undecided battle and
  // may write 1.
  EXPECT_TRUE(run(row(17)));
  EXPECT_EQ(data::result().result, 1);
  const auto discards = suborders<act::discard_object_t<7>>();
  ASSERT_EQ(discards.size(), 1u);
  EXPECT_NE(discards[0]->object, nullptr);

  // A battle already decided keeps its result.
  data::result_section().for_write().result = 2;
  EXPECT_TRUE(run(row(17)));
  EXPECT_EQ(data::result().result, 2);
  // The token is handed back even when the result was left alone.
  EXPECT_EQ(suborders<act::discard_object_t<7>>().size(), 1u);
}

TEST_F(ClearingTest, AllyAreasListEveryUnitWithAllyFlags) {
  auto valet = put_unit(unit_recipe_t{}.size(2).at({2, 2}).sides(0x02, 0));
  // This unit has an ally flag and a foe flag together. It is listed all the same, so the foe flag
  // does not exclude it.
  auto rare = put_unit(unit_recipe_t{}.at({6, 2}).sides(0x04, 0x01));
  put_unit(unit_recipe_t{}.at({7, 7}).sides(0, 0x01));
  begin(row(17));
  // Right and bottom edges are exclusive: the two-cell valet at (2, 2) gives {2, 2, 4, 4}.
  const std::map<unit::unit_id_t, plovik::h_rect_t<int>> expected = {
      {player_->id(), {4, 8, 5, 9}}, {valet->id(), {2, 2, 4, 4}}, {rare->id(), {6, 2, 7, 3}}};
  EXPECT_EQ(logic::ally_areas(*kind_), expected);
}

// The whole use: the floor is swept once before the targets, then the foe on
// the line vanishes.
class ClearingUseTest : public ClearingTest {
 protected:
  // SetUp() puts these rows into the skill table, where the test looks the skill up by its id.
  // 0x0A joins 0x08 for traps with 0x02 for vanishing opponents, so one use does both.
  std::vector<skill_row_t> table_rows() const override {
    return {aimed(kSenseSkill).effect(19).param(0, 0x0A).param(1, kRemoveMessage)};
  }
};

TEST_F(ClearingUseTest, TheResolutionSweepsOnceAndTheFoeVanishes) {
  auto foe = enemy({4, 5});
  const auto trap = lay(kSpikes, {2, 2});
  lay(kStairs, {3, 3});
  logic::use_t made(data::find_skill_record(kSenseSkill), {}, 0);
  EXPECT_EQ(use(made), 1);
  battle::act::action_t* action = last_action();
  ASSERT_NE(action, nullptr);
  std::vector<unit::unit_id_t> swept;
  std::vector<unit::unit_id_t> hidden;
  // This test never calls begin(), so the orders are taken from the last action and sorted by type
  // here, not through suborders().
  for (const auto& sub : action->orders) {
    if (auto* erase = dynamic_cast<const act::erase_actors_t*>(sub.get()))
      swept.insert(swept.end(), erase->units.begin(), erase->units.end());
    if (auto* hide = dynamic_cast<const act::hide_actor_t*>(sub.get())) hidden.push_back(hide->unit);
  }
  // The list is compared whole, so a second sweep naming the trap again would add its id twice and
  // fail.
  EXPECT_EQ(swept, std::vector<unit::unit_id_t>{trap->id()});
  EXPECT_EQ(hidden, std::vector<unit::unit_id_t>{foe->id()});
  EXPECT_EQ(floor_ids().size(), 1u);
  ASSERT_EQ(action->subjects.size(), 1u);
  EXPECT_EQ(action->subjects[0].unit_id, foe->id());
  EXPECT_EQ(action->subjects[0].dead_reason, 5);
}

}  // namespace floor_clearing_test
