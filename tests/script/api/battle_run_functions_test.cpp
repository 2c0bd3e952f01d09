// The battle-run rows: showing, activating and running the battle, the
// latest result with and without a battle, the operation guide, key texts,
// and the fixed rescue rows (the delivery list emptied).
#include "script/api/battle_run_functions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "battle/floor_operations.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/queries.h"
#include "script/api/game_rows_fixture.h"
#include "support/battle_double.h"

namespace battle_run_functions_test {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::Throw;
namespace data = plovik::data;
namespace battle = plovik::battle;

using BattleRunFunctions = test_support::game_rows_test_t;

// Checks the rows that show, activate, run and release a battle, along with its latest result and
// on-screen texts. A chunk's answer is compared as text, and the effect is then read from the
// battle process, the saved game data or the mock expectations. A scoped double supplies the
// battle for as long as it is in scope, so cases without one show what the rows answer when there
// is no battle. Expectations on the double must be set before the chunk that triggers them.
TEST_F(BattleRunFunctions, RatesAndRescueAnswerFixedValues) {
  // The three getters answer 0 even right after their setters were given 40.
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"BTL_SetCurseRate(40) return BTL_GetCurseRate()", "0"},
      {"BTL_SetMutantRate(40) return BTL_GetMutantRate()", "0"},
      {"BTL_SetMutantLevel(40) return BTL_GetMutantLevel()", "0"},
      {"return BTL_RequestRescue(1)", "false"},
      {"return BTL_GetRescueID()", "0"},
      {"return BTL_RescueIDtoEnemyRace(5)", "0"},
      {"return BTL_CanRescue()", "0"},
      {"return BTL_SucceedRescue(5)", "false"},
      {"return BTL_IsSucceedRescue()", "false"},
      {"return RequestGameServer('/x', 'q=1')", ""},
      {"return type(RequestGameServer(nil, nil))", "string"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(BattleRunFunctions, CollectRescueEmptiesTheDeliveryListToNoLimit) {
  // Two items and a limit of 5 make both changes visible: the items go and the limit becomes -1.
  data::inventory_t& delivery = data::delivery_for_write();
  delivery.items.emplace_back();
  delivery.items.emplace_back();
  delivery.limit = 5;
  EXPECT_EQ(run("return BTL_CollectRescue()"), "false");
  EXPECT_TRUE(data::delivery().empty());
  EXPECT_EQ(data::delivery().limit, -1);
  EXPECT_FALSE(data::delivery_section().present) << "the next save writes the empty list";
}

TEST_F(BattleRunFunctions, WithoutABattleNothingRunsOrShows) {
  // The setter runs in the same chunk as the query, so this also shows that it raises nothing
  // without a battle.
  EXPECT_EQ(run("BTL_SetVisible(true) return BTL_IsVisible()"), "false");
  EXPECT_EQ(run("_BTL_SetActive(true, false) return BTL_IsActive()"), "false");
  EXPECT_EQ(run("return _BTL_Run()"), "false");
  EXPECT_EQ(run("return _BTL_ReserveWinEvent()"), "false");
  EXPECT_EQ(run("return BTL_IsOperationGuide()"), "false");
  EXPECT_EQ(run("_BTL_SetOperationGuide(true, 1, 0.5) return _BTL_GetInputKeyText(1500, 2, true, false)"),
            "nil");
}

TEST_F(BattleRunFunctions, ActivationSetsRunStateAndUpdate) {
  test_support::scoped_battle_t floor(true);
  battle::battle_process_t& process = *battle::battle_holder;
  EXPECT_EQ(run("BTL_SetVisible(true) return BTL_IsVisible()"), "true");
  EXPECT_TRUE(process.visible);
  // The second argument matters only when the first is not true: false with true holds the battle
  // at -1, while true gives 1 either way. The rows share one process, so the nil row also proves
  // that held and update are cleared after the row before it set them.
  const struct {
    const char* arguments;
    int32_t state;
    bool held, update;
    const char* active;
  } cases[] = {
      {"true, true", 1, false, true, "true"},
      {"false, true", -1, true, true, "false"},
      {"nil, nil", 0, false, false, "false"},
      {"true, false", 1, false, true, "true"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(std::string("_BTL_SetActive(") + c.arguments + ") return BTL_IsActive()"), c.active);
    EXPECT_EQ(process.run_state, c.state) << c.arguments;
    EXPECT_EQ(process.held, c.held) << c.arguments;
    EXPECT_EQ(process.update, c.update) << c.arguments;
  }
}

TEST_F(BattleRunFunctions, RunStartsTheFloorOnceAndAThrowIsFalse) {
  test_support::scoped_battle_t floor(true);
  battle::battle_process_t& process = *battle::battle_holder;
  // Begins from a held battle, so the first run has to lift the hold and set the state to 1.
  process.run_state = -1;
  process.held = true;
  {
    // The order covers both runs: the first raises the process, starts the system and runs it, the
    // second raises and runs without another start. A second start would break the sequence.
    InSequence order;
    EXPECT_CALL(floor.services, raise_process(_));
    EXPECT_CALL(*floor.system, start());
    EXPECT_CALL(*floor.system, run());
    EXPECT_CALL(floor.services, raise_process(_));
    // The row turns the exception into false, so the script sees an ordinary result and no Lua
    // error.
    EXPECT_CALL(*floor.system, run()).WillOnce(Throw(std::runtime_error("broken floor")));
  }
  EXPECT_EQ(run("return _BTL_Run()"), "true");
  EXPECT_EQ(process.run_state, 1);
  EXPECT_FALSE(process.held);
  EXPECT_TRUE(process.update);
  EXPECT_EQ(run("return _BTL_Run()"), "false");
}

TEST_F(BattleRunFunctions, ReleaseDropsTheBattleHidesGuidesAndClearsTheSetUp) {
  test_support::scoped_battle_t floor(true);
  EXPECT_EQ(run("return _BTL_ReserveWinEvent()"), "true");
  EXPECT_EQ(floor.system->event_state, 2);
  // The values are nonzero so that the zeros read after the release can only come from it.
  data::floor_context() = {3, 1, 9, true};
  // A weak pointer does not keep the process alive, so its expiry proves that the release dropped
  // the last owner.
  std::weak_ptr<battle::battle_process_t> process = battle::battle_holder;
  // Releasing also hides the guide, with both numbers at zero.
  EXPECT_CALL(floor.services, set_operation_guide(false, 0.0f, 0.0));
  EXPECT_EQ(run("_BTL_Release() return BTL_IsVisible()"), "false");
  EXPECT_TRUE(process.expired());
  EXPECT_EQ(data::floor_context().dungeon_mode, 0);
  EXPECT_EQ(data::floor_context().maze_rank, 0);
  EXPECT_EQ(data::floor_context().floor_option, 0);
  EXPECT_EQ(run("return _BTL_Run()"), "false");
}

TEST_F(BattleRunFunctions, LatestResultReadsAsZeroWhileABattleHasNone) {
  EXPECT_EQ(run("return BTL_GetLatestResult()"), "-1");
  // Value and flags are stored while the result is still -1. Inside the battle below they read as
  // 0 until a result is set, then show -7 and 4294967295 again: they were masked, not cleared.
  EXPECT_EQ(run("return BTL_SetLatestValue(-7)"), "true");
  EXPECT_EQ(run("return BTL_GetLatestValue()"), "-7");
  EXPECT_EQ(run("return BTL_SetLatestFlags(-1)"), "true");
  // The flags are read back as unsigned 32 bits, so -1 becomes 4294967295.
  EXPECT_EQ(run("return BTL_GetLatestFlags()"), "4294967295");
  {
    test_support::scoped_battle_t floor(true);
    EXPECT_EQ(run("return BTL_GetLatestResult()"), "0");
    EXPECT_EQ(run("return BTL_GetLatestValue()"), "0");
    EXPECT_EQ(run("return BTL_GetLatestFlags()"), "0");
    EXPECT_EQ(run("return BTL_SetLatestResult(3)"), "true");
    EXPECT_EQ(run("return BTL_GetLatestResult()"), "3");
    EXPECT_EQ(run("return BTL_GetLatestValue()"), "-7");
    EXPECT_EQ(run("return BTL_GetLatestFlags()"), "4294967295");
    // 0 stores "no result".
    EXPECT_EQ(run("return BTL_SetLatestResult(0)"), "true");
    EXPECT_EQ(data::result().result, -1);
    // The stored -1 is reported as 0 while a battle exists; once the double leaves scope, the same
    // stored value reads as -1 again.
    EXPECT_EQ(run("return BTL_GetLatestResult()"), "0");
  }
  EXPECT_EQ(run("return BTL_GetLatestResult()"), "-1");
  EXPECT_FALSE(data::result_section().present) << "the next save writes the changed result";
}

TEST_F(BattleRunFunctions, GuideAndKeyTextsReachTheBattleScreen) {
  test_support::scoped_battle_t floor(false);
  EXPECT_CALL(floor.services, is_operation_guide()).WillOnce(Return(true));
  EXPECT_EQ(run("return BTL_IsOperationGuide()"), "true");
  // The same 0.1 arrives once as a float and once as a double, so the last argument must not be
  // narrowed on the way.
  EXPECT_CALL(floor.services, set_operation_guide(true, 0.1f, 0.1));
  EXPECT_EQ(run("return _BTL_SetOperationGuide(true, 0.1, 0.1)"), "nil");

  // Codes under 1000 are key names, and the second argument picks the device less one: 2 gives 1,
  // 3 gives 2 and 0 gives -1. From 1000 on they are control texts with that argument unchanged.
  // Numbers start at 341 in both ranges: 1999 gives 999 + 341 = 1340, and 2000 starts again at 341
  // with the flag false.
  const struct {
    const char* code;
    bool key;  // a key name, else a control text
    int32_t device_or_type, variant;
    bool flag;
    int32_t number;
  } cases[] = {
      {"_BTL_GetInputKeyText(28, 2, true, true)", true, 1, 0, false, 28},
      {"_BTL_GetInputKeyText(28, 3, false, false)", true, 2, 0, false, 28},
      {"_BTL_GetInputKeyText(999, 0, false, false)", true, -1, 0, false, 999},
      {"_BTL_GetInputKeyText(1000, 2, true, true)", false, 2, 0, true, 341},
      {"_BTL_GetInputKeyText(1999, 3, false, true)", false, 3, 2, true, 1340},
      {"_BTL_GetInputKeyText(2000, 2, true, true)", false, 2, 2, false, 341},
  };
  for (const auto& c : cases) {
    // Only the expected service answers "Enter", so a code sent to the other one would not return
    // that text.
    if (c.key)
      EXPECT_CALL(floor.services, key_text(c.number, c.device_or_type)).WillOnce(Return("Enter"));
    else
      EXPECT_CALL(floor.services, control_text(c.device_or_type, c.variant, c.flag, c.number))
          .WillOnce(Return("Enter"));
    EXPECT_EQ(run(std::string("return ") + c.code), "Enter") << c.code;
  }
}

}  // namespace battle_run_functions_test
