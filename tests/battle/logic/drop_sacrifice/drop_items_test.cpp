// Items knocked out of the player's bag: how many, which, where they land,
// what guards the bag, and the orders that show the fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/drop_sacrifice/drop_fixture.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "data/dungeon.h"

namespace drop_items_test {

using namespace drop_fixture;

constexpr int32_t kDropItems = 32;

// Every case runs on the room opened here, with the player standing at (5, 4), and follows one
// sequence: fill the bag, call begin with a skill row, a user and a target, then call apply. What
// happened is read back from three places that have to agree: the bag, the items on the floor and
// the orders gathered in the act.
class DropItemsTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    open_room();
  }
  // Three loose items and a worn sword.
  void usual_bag() {
    // The second argument of equipment names the wearer. The player's race id makes the sword
    // worn, while 0 leaves the mail loose, so three of the four entries can fall.
    fill_bag(
        {item_t(kHerb, 2), equipment(kSword, player_->race_id()), item_t(kPebble, 2), equipment(kMail, 0)});
  }
};

TEST_F(DropItemsTest, NoLimitDropsEveryLooseItemAroundThePlayer) {
  usual_bag();
  // With P1 and P2 both 0 the row sets no limit, so the number of loose items decides how many
  // fall.
  begin(row(kDropItems, 0), player_, player_);
  EXPECT_TRUE(apply());
  EXPECT_EQ(bag_ids(), std::vector<int32_t>{kSword}) << "worn equipment stays";
  const auto items = floor_items();
  ASSERT_EQ(items.size(), 3u);
  // The set merges equal cells, so a size of 3 below proves that no two items share one.
  std::set<std::pair<int32_t, int32_t>> cells;
  for (const auto& item : items) {
    cells.insert({item.cell.x, item.cell.y});
    EXPECT_NE(item.cell, (point_t{5, 4})) << "never on the player's own cell";
    // The larger of the two axis distances counts a diagonal as one step: an item at (6, 5) gives
    // max(1, 1) = 1 and passes, one at (7, 4) gives 2 and fails.
    EXPECT_LE(std::max(std::abs(item.cell.x - 5), std::abs(item.cell.y - 4)), 1) << "beside the player";
  }
  EXPECT_EQ(cells.size(), 3u) << "one item a cell";

  const auto falls = suborders<battle::act::drop_items_t>();
  ASSERT_EQ(falls.size(), 1u);
  EXPECT_EQ(falls[0]->items.size(), 3u);
  ASSERT_NE(falls[0]->object, nullptr) << "the figures wait for the drop's token";
  EXPECT_EQ(logged(), std::vector<std::string>{"Items fell"});
  // The act must also let go of the token that the fall carries, and it has to be the same object,
  // or the figures would wait on something else.
  const auto released = suborders<battle::act::discard_object_t<4>>();
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0]->object, falls[0]->object);
}

TEST_F(DropItemsTest, CountsFromTheRowsParameters) {
  struct case_t {
    int32_t p1, p2;
    size_t least, most;
  };
  // P2 of 0 makes P1 the exact count. With both set, the count lies between them, so {1, 3} can
  // only be checked by its bounds. P1 of -3 expects three, which is also everything loose in the
  // bag.
  const case_t cases[] = {{1, 0, 1, 1}, {2, 0, 2, 2}, {-3, 0, 3, 3}, {2, 2, 2, 2}, {1, 3, 1, 3}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "P1 " << c.p1 << " P2 " << c.p2);
    // Items from the previous row must go, or floor_items would count them again. The loop walks a
    // copy because remove changes the list it came from.
    for (const auto& entry : std::vector(mode_->lowers.entries())) mode_->lowers.remove(entry.object->id());
    usual_bag();
    begin(row(kDropItems, c.p1, c.p2), player_, player_);
    ASSERT_TRUE(apply());
    const size_t dropped = floor_items().size();
    EXPECT_GE(dropped, c.least);
    EXPECT_LE(dropped, c.most);
    // An item is either in the bag or on the floor: if two of the four fell, two remain.
    EXPECT_EQ(plovik::data::bag().size(), 4u - dropped);
  }
}

// The order comes from the dungeon record's engine: a reload before the use
// drops the same item again.
TEST_F(DropItemsTest, ReloadedRunDropsTheSameItem) {
  // This is a copy by value, so it keeps the engine state from before the first drop, whatever
  // apply does to the record.
  const plovik::data::dungeon_values_t saved = plovik::data::dungeon().get();
  std::vector<std::vector<int32_t>> kept;
  for (int round = 0; round < 2; ++round) {
    for (const auto& entry : std::vector(mode_->lowers.entries())) mode_->lowers.remove(entry.object->id());
    plovik::data::dungeon().touch() = saved;
    // Nothing here is worn, so all four items are candidates and dropping one is a real choice.
    fill_bag({item_t(kHerb, 2), item_t(kPebble, 2), equipment(kMail, 0), equipment(kRing, 0)});
    begin(row(kDropItems, 1), player_, player_);
    ASSERT_TRUE(apply());
    kept.push_back(bag_ids());
    // The drop must have drawn from the record's engine. Without this check, a fixed choice that
    // ignores the engine would also give two equal bags.
    EXPECT_NE(plovik::data::dungeon().get().chance_state(), saved.chance_state());
  }
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_EQ(kept[0].size(), 3u);
}

TEST_F(DropItemsTest, GuardPassiveTurnsTheBlowAside) {
  player_ = put_unit(unit_recipe_t{}.at({3, 3}).sides(1, 0).passive(kGuardPassive));
  // The passive protects the bag under both values of P3, which only changes the hit: it ends at 1
  // for P3 0 and stays 2 for P3 1.
  for (const int32_t p3 : {0, 1}) {
    SCOPED_TRACE(p3);
    usual_bag();
    begin(row(kDropItems, 0, 0, p3), player_, player_);
    EXPECT_FALSE(apply());
    EXPECT_EQ(subject_->hit, p3 == 0 ? 1 : 2);
    EXPECT_EQ(plovik::data::bag().size(), 4u);
    EXPECT_TRUE(floor_items().empty());
    EXPECT_TRUE(act_->orders.empty());
  }
}

TEST_F(DropItemsTest, NoFreeCellKeepsTheBag) {
  // A closet of one cell: nothing around the player takes an item.
  ASSERT_TRUE(build_floor({"#####", "#.###", "#1###", "#####"}));
  player_ = put_unit(unit_recipe_t{}.at({1, 2}).sides(1, 0));
  // This unit takes (1, 1), the one open cell beside the player at (1, 2), as the other neighbours
  // are wall.
  put_unit(unit_recipe_t{}.at({1, 1}).sides(0, 1));
  usual_bag();
  begin(row(kDropItems, 0), player_, player_);
  // The effect still counts as applied when nothing could fall. Only the unchanged bag and the
  // empty order list tell this apart from a real drop.
  EXPECT_TRUE(apply());
  EXPECT_EQ(plovik::data::bag().size(), 4u);
  EXPECT_TRUE(act_->orders.empty()) << "no fall, no line, no release";
}

TEST_F(DropItemsTest, OnlyTheLivingPlayerLosesItems) {
  const auto valet = put_unit(unit_recipe_t{}.at({2, 2}).sides(2, 0));
  struct case_t {
    const char* what;
    std::shared_ptr<test_unit_t> target;
    int32_t hit;
    double hp;
  };
  // Each row breaks one condition and keeps the others: the wrong unit, a hit of 1 instead of 2,
  // or HP of 0.5, which is above zero but already counts as fallen.
  const case_t cases[] = {
      {"a valet", valet, 2, 100.0},
      {"a shielded blow", player_, 1, 100.0},
      {"a fallen player", player_, 2, 0.5},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    usual_bag();
    c.target->hp_value = c.hp;
    begin(row(kDropItems, 0), player_, c.target);
    // The hit is changed between begin and apply, so that apply meets a blow that was turned
    // aside.
    subject_->hit = c.hit;
    EXPECT_FALSE(apply());
    EXPECT_EQ(plovik::data::bag().size(), 4u);
    // The player serves two rows, so its HP is put back after each one.
    c.target->hp_value = 100.0;
  }
}

TEST_F(DropItemsTest, ReactingPlayerAnswersWhenTheRowAllows) {
  const auto ogre = put_unit(unit_recipe_t{}.race(kReactingRace).at({7, 2}).sides(1, 0));
  struct case_t {
    int32_t p3;
    bool option;
    bool reacts;
  };
  // Reaction 13 needs both the option and P3 of 0. The item falls in all three rows, since apply
  // must succeed each time.
  for (const case_t c : {case_t{0, true, true}, case_t{1, true, false}, case_t{0, false, false}}) {
    SCOPED_TRACE(testing::Message() << "P3 " << c.p3 << " option " << c.option);
    usual_bag();
    begin(row(kDropItems, 1, 0, c.p3), player_, ogre, c.option);
    ASSERT_TRUE(apply());
    EXPECT_EQ(subject_->reactions, c.reacts ? std::vector<int32_t>{13} : std::vector<int32_t>{});
  }
}

TEST_F(DropItemsTest, VerdictWantsThePlayerWithSomethingLoose) {
  const auto foe = put_unit(unit_recipe_t{}.at({1, 1}).sides(0, 1));
  const data::skill_record_t made = row(kDropItems);
  struct case_t {
    const char* what;
    std::vector<item_t> bag;
    std::shared_ptr<test_unit_t> target;
    int32_t verdict;
  };
  // A verdict of 0 means the drop is worth using and 2 that it is not. The last row keeps a loose
  // herb in the bag, so the target alone turns the verdict.
  const case_t cases[] = {
      {"a loose herb", {item_t(kHerb, 2)}, player_, 0},
      {"only worn equipment", {equipment(kSword, player_->race_id())}, player_, 2},
      {"an empty bag", {}, player_, 2},
      {"not the player", {item_t(kHerb, 2)}, foe, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag(c.bag);
    EXPECT_EQ(logic::drop_items_worth(*foe, *c.target, made), c.verdict);
  }
}

// The registration puts the verdict where the decisions look for code 32
// and lets the defeat record read the floor's sacrifice mark.
TEST_F(DropItemsTest, RegistrationReachesTheDecisionsAndTheDefeatRecord) {
  // Registration writes into tables shared by the whole test program, so both are copied first.
  const logic::evaluation_table_t saved_table = logic::evaluation_table();
  const logic::defeat_links_t saved_links = logic::defeat_links();
  logic::register_drop_sacrifice(battle::rules_table());
  const data::skill_record_t made = skill(skill_row_t(0x11000100).effect(kDropItems).flag(81, 0x10));
  const logic::evaluator_t* found = logic::row_evaluator(made);
  // The evaluator is copied out because the table it was found in is overwritten before the
  // verdict is used.
  const logic::evaluator_t verdict = found ? *found : logic::evaluator_t{};
  const auto& marked = logic::defeat_links().sacrifice_active;
  const bool before = marked && marked(*mode_);
  mode_->general->mirrored_value = -1;
  const bool after = marked && marked(*mode_);
  // Both tables go back before the first ASSERT, which leaves the test on failure and would
  // otherwise hand the registration on to later tests.
  logic::evaluation_table() = saved_table;
  logic::defeat_links() = saved_links;

  ASSERT_TRUE(verdict);
  fill_bag({item_t(kHerb, 2)});
  EXPECT_EQ(verdict(*player_, *player_, made, 0), 0);
  fill_bag({});
  EXPECT_EQ(verdict(*player_, *player_, made, 0), 2);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

}  // namespace drop_items_test
