/*
 * Checks which source area, targets and order the effect_at forms pass to the battle screen. A
 * recording screen double turns each effect command into text, and the tests compare the whole
 * list, so a missing, extra or reordered command fails as well. Single-target forms are recorded
 * with one unit and its area, multi-target forms with a bracketed list of spots. Where a battle
 * unit or an action's user is the source, its area comes from the cell it was set up on.
 */
#include "battle/act/support/effect_at.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/orders.h"
#include "battle/unit/unit_init.h"
#include "support/battle_screen_double.h"
#include "support/test_unit.h"

namespace effect_at_test {

namespace act = plovik::battle::act;
namespace unit = plovik::battle::unit;
using act::area4_t;
using act::spot_t;

const spot_t kFirst{21, area4_t{1, 2, 3, 4}};
const spot_t kSecond{22, area4_t{5, 6, 7, 9}};
const area4_t kSource{10, 11, 12, 13};

class EffectAtTest : public ::testing::Test {
 protected:
  std::vector<std::string> effects() const { return screen_.calls("effect"); }
  test_support::battle_screen_double_t screen_;
};

TEST_F(EffectAtTest, SingleTargetFormsPlaceTheEffectFromTheirSourceArea) {
  act::effect_at(screen_, 40, kFirst);
  // With two spots the first gives only its area as the source; its unit, 21, does not appear in
  // the record.
  act::effect_at(screen_, 41, kFirst, kSecond);

  int32_t counter = 0;
  const unit::unit_init_t init =
      unit::unit_init_t::from_args(nullptr, &counter, {}, 6, 2, 0, 0, {1u, 2u, 3u, 4u});
  unit_test_support::test_unit_t battle_unit(init);
  // The unit is source and target at once: set up at 6, 2, it covers the one cell (6 2 7 3), ends
  // being one past it.
  act::effect_at(screen_, 42, battle_unit);

  const std::string id = std::to_string(battle_unit.id());
  EXPECT_EQ(effects(),
            (std::vector<std::string>{"40, (1 2 3 4), 21, (1 2 3 4)", "41, (1 2 3 4), 22, (5 6 7 9)",
                                      "42, (6 2 7 3), " + id + ", (6 2 7 3)"}));
}

TEST_F(EffectAtTest, MultiTargetFormsHandTheScreenEverySpotFromTheSourceArea) {
  act::effect_at(screen_, 50, kSource, kFirst, kSecond);

  int32_t counter = 0;
  const unit::unit_init_t init =
      unit::unit_init_t::from_args(nullptr, &counter, {}, 8, 9, 0, 0, {1u, 2u, 3u, 4u});
  const auto user = std::make_shared<unit_test_support::test_unit_t>(init);
  const act::action_t action(act::user_t(*user, false, false), nullptr, false, {}, {});
  // The spots are out of id order on purpose, to show that the list is passed on as given and not
  // sorted.
  act::effect_at(screen_, 51, action, {kSecond, kFirst, spot_t{23, kSource}});
  // An empty list still makes an effect command, recorded with empty brackets.
  act::effect_at(screen_, 52, action, {});

  EXPECT_EQ(effects(), (std::vector<std::string>{
                           "50, (10 11 12 13), [21 (1 2 3 4) 22 (5 6 7 9)]",
                           "51, (8 9 9 10), [22 (5 6 7 9) 21 (1 2 3 4) 23 (10 11 12 13)]",
                           "52, (8 9 9 10), []",
                       }));
}

}  // namespace effect_at_test
