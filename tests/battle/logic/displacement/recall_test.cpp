// The recall: the order of its targets, a valet brought beside the unit it
// follows, the stays (the player, no leader, no free cell) and the grapple.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/displacement/displacement_fixture.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/use/action_base.h"

namespace recall_test {
namespace {

using namespace displacement_fixture;
using RecallTest = DisplacementTest;

TEST_F(RecallTest, ThePlayerComesFirstThenTheValetsByTurnOrderThenTheRest) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  // Turn order 7 before 9, whatever the order of entry.
  auto late = valet(0, 9, {14, 2});
  auto early = valet(1, 7, {14, 4});
  auto foe = enemy({16, 3});
  auto rock = put_unit(unit_recipe_t{}.race(kRockRace).at({5, 5}).sides(0, 0));
  begin(recall_row(), hero, {foe, late, rock, hero, early});
  EXPECT_TRUE(before());
  EXPECT_EQ(order(),
            (std::vector<const unit::unit_t*>{hero.get(), early.get(), late.get(), foe.get(), rock.get()}));
  EXPECT_TRUE(logic::recall_order_less(all_[0], all_[1]));
  EXPECT_FALSE(logic::recall_order_less(all_[3], all_[4])) << "the rest keep their order";
  EXPECT_FALSE(logic::recall_order_less(all_[4], all_[3]));
}

TEST_F(RecallTest, AValetComesBackBesideTheUnitItFollows) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto first = valet(0, 1, {3, 3});
  auto second = valet(1, 2, {16, 3});
  EXPECT_EQ(use(recall_row(), hero, {second}), (std::vector<bool>{true}));
  EXPECT_EQ(chebyshev(second->area(), first->area()), 1);
  EXPECT_EQ(subject(*second)->area_after, second->area());
  EXPECT_EQ(lines(), (std::vector<line_t>{{6, "[80ffff]Beni[] returns."}}));
  // A recall never takes a marker down.
  for (const auto& sub : act_->orders) EXPECT_EQ(dynamic_cast<act::hide_marker_t*>(sub.get()), nullptr);
  ASSERT_EQ(mode_->placed_units.size(), 1u);
  EXPECT_EQ(mode_->placed_units[0].lock(), second);
}

TEST_F(RecallTest, AValetWhoseLeaderFellFollowsTheOneBeforeIt) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto first = valet(0, 1, {3, 3});
  auto second = valet(1, 2, {16, 3});
  data::status().entry(kValetRaces[0]).hp = 0.0;
  use(recall_row(), hero, {second});
  EXPECT_EQ(chebyshev(second->area(), hero->area()), 1);
  (void)first;
}

TEST_F(RecallTest, StaysAreLoggedAndStillCount) {
  struct case_t {
    const char* what;
    int who;  // 0 the player, 1 a valet whose chain has no living unit before it, 2 a hemmed-in leader
    const char* line;
  };
  const case_t cases[] = {
      {"the player follows nobody", 0, "[80ffff]Hero[] stays."},
      {"no living unit before the valet", 1, "[80ffff]Aki[] stays."},
      {"no free cell around the leader", 2, "[80ffff]Aki[] stays."},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // A closet of two cells far from the room: with the second taken,
    // nothing around the player takes the valet.
    ASSERT_TRUE(restart({"######################", "#..###############111#", "##################111#",
                         "##################111#", "######################"}));
    auto hero = player({1, 1});
    auto aide = valet(0, 1, {19, 2});
    if (c.who == 1) hero->hp_value = 0.0;
    if (c.who == 2) enemy({2, 1});
    const std::shared_ptr<unit::unit_t> target = c.who == 0 ? std::shared_ptr<unit::unit_t>(hero) : aide;
    const area_t before = target->area();
    // A fallen player may not use the recall: the valet's own use then.
    const std::shared_ptr<unit::unit_t> user = c.who == 1 ? std::shared_ptr<unit::unit_t>(aide) : hero;
    EXPECT_EQ(use(recall_row(), user, {target}), (std::vector<bool>{true}));
    EXPECT_EQ(target->area(), before);
    EXPECT_EQ(lines(), (std::vector<line_t>{{6, c.line}}));
    EXPECT_TRUE(mode_->placed_units.empty());
  }
}

TEST_F(RecallTest, AFallenTargetIsNotRecalled) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto aide = valet(0, 1, {16, 3});
  data::status().entry(kValetRaces[0]).hp = 0.0;
  EXPECT_EQ(use(recall_row(), hero, {aide}), (std::vector<bool>{false}));
  EXPECT_EQ(aide->area(), (area_t{16, 3, 17, 4}));
  EXPECT_TRUE(lines().empty());
}

TEST_F(RecallTest, TheGrappledPartnerLetsGoAndFollows) {
  ASSERT_TRUE(make_floor());
  auto hero = player({2, 3});
  auto aide = valet(0, 1, {16, 3});
  auto held = put_unit(unit_recipe_t{}.race(kImpRace).at({17, 3}).sides(0, 1).condition(kHeld));
  grapple(aide, held, {1, 0});
  use(recall_row(), hero, {aide});
  EXPECT_EQ(chebyshev(aide->area(), hero->area()), 1);
  EXPECT_FALSE(logic::has_own_entry(*held, kHeld));
  EXPECT_EQ(chebyshev(held->area(), aide->area()), 1);
  EXPECT_EQ(lines(), (std::vector<line_t>{{4, "[ff8000]Imp[] is free."}, {6, "[80ffff]Aki[] returns."}}));
}

}  // namespace
}  // namespace recall_test
