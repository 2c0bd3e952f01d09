// An action's moved figures: every subject the action moved, and every unit a
// knock-back piled it into, is put on its new cell after its own chain; an
// unmoved subject gets nothing.
#include "battle/act/play/settle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/play/act_player.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/order_player.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"

namespace settle_test {

using namespace battle_fixture;
namespace act = plovik::battle::act;

// Runs a whole action against a recording screen and reads back which units were placed and where.
// The fixture builds a small floor and installs an order player, which TearDown takes away again;
// the screen double is a member, so it outlives the context that points to it. The test compares
// the placements before finishing the screen's commands and checks their completion afterwards.
class SettleTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"#########", "#1111111#", "#1111111#", "#########"}));
    act::set_order_player(std::make_shared<act::act_player_t>());
  }
  void TearDown() override {
    // The player is set through a free function, so it would outlast this test if it were left in
    // place.
    act::set_order_player(nullptr);
    BattleTest::TearDown();
  }

  // The place_actor calls, as "unit, (x z)".
  std::vector<std::string> placed() const {
    std::vector<std::string> out;
    // A record counts as soon as it exists, whether or not its command has started.
    for (const auto& record : screen.records)
      if (record.name == "place_actor") out.push_back(record.arguments);
    return out;
  }

  test_support::battle_screen_double_t screen;
};

TEST_F(SettleTest, MovedSubjectsAndTheirPileUpsArePutOnTheirNewCells) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto warped = put_unit(unit_recipe_t{}.at({2, 1}));
  auto still = put_unit(unit_recipe_t{}.at({3, 1}));
  auto shoved = put_unit(unit_recipe_t{}.at({4, 1}));
  auto crashed = put_unit(unit_recipe_t{}.at({5, 1}));
  act::action_t action(act::user_t(*user, false, false), nullptr, 0, skill(skill_row_t(1)), {});
  action.subjects.emplace_back(*warped).area_after = {6, 2, 7, 3};
  action.subjects.emplace_back(*still);
  // This is the last subject added, so no later emplace_back can disturb the reference.
  act::subject_t& knocked = action.subjects.emplace_back(*shoved);
  knocked.area_after = {5, 1, 6, 2};
  knocked.pileup = act::pileup_t::make_shared(*crashed, 2, {5, 1, 6, 2}, {6, 1, 7, 2}, 0);
  // The second link has equal cells before and after, so this unit gets no placement here either,
  // just as in its role as a subject.
  knocked.pileup->next = act::pileup_t::make_shared(*still, 2, {3, 1, 4, 2}, {3, 1, 4, 2}, 0);

  act::context_t context(&screen);
  action.run(&context);
  const auto id = [](const auto& unit) { return std::to_string(unit->id()); };
  EXPECT_EQ(placed(), (std::vector<std::string>{id(warped) + ", (6 2)", id(shoved) + ", (5 1)",
                                                id(crashed) + ", (6 1)"}));
  // Each placement follows its unit's own chain.
  EXPECT_EQ(context.last_nodes.count(warped->id()), 1u);
  EXPECT_EQ(context.last_nodes.count(still->id()), 0u) << "an unmoved unit is not waited for";
  screen.finish_all();
  for (const auto& record : screen.records)
    if (record.name == "place_actor") {
      EXPECT_TRUE(record.finished) << record.arguments;
    }
}

}  // namespace settle_test
