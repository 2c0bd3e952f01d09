// The battle operations' own rules: the floor may end inside its own run,
// and the services fall back to the answers without a battle subsystem.
#include "battle/floor_operations.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <vector>

#include "battle/battle_services.h"
#include "data/backuped_resource.h"
#include "data/script_variables.h"
#include "support/battle_double.h"

namespace floor_operations_test {

using ::testing::Return;
namespace battle = plovik::battle;

// run() needs its own reference to the process for the length of the call, because release() can
// be called from inside the system's step and drops the reference in battle_holder. The callback
// proves the object outlives that drop, and the check after run() proves nothing keeps it longer.
TEST(BattleRun, AFloorReleasedDuringItsRunStaysAliveUntilTheRunReturns) {
  test_support::scoped_battle_t floor(true);
  // A weak pointer, since a shared copy held by the test would itself keep the process alive and
  // make both expired() checks meaningless.
  std::weak_ptr<battle::battle_process_t> process = battle::battle_holder;
  EXPECT_CALL(*floor.system, start());
  EXPECT_CALL(*floor.system, run()).WillOnce([&] {
    battle::release();
    // The system is still there to finish its step.
    EXPECT_FALSE(process.expired());
  });
  EXPECT_TRUE(battle::run());
  EXPECT_TRUE(process.expired());
  // With the holder empty there is nothing to step, and run() reports that by returning false.
  EXPECT_FALSE(battle::run());
}

TEST(BattleRelease, LetsTheResourcesParkedInTheScriptStateGoAtOnce) {
  // Static, so the lambda below can return it without a capture.
  static lua_State* state = nullptr;
  std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
  state = lua.get();
  plovik::data::backup_script_state = [] { return state; };
  auto texture = std::make_shared<int>(7);
  const std::weak_ptr<int> parked = texture;
  // The texture is moved in, so the script state becomes its sole owner and the weak pointer shows
  // exactly when that owner lets go.
  plovik::data::backup_battle_resources(std::vector<std::shared_ptr<void>>{std::move(texture)});
  ASSERT_FALSE(parked.expired());

  battle::release();
  EXPECT_TRUE(parked.expired()) << "not left for the next collection";
  lua_getfield(lua.get(), LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_TRUE(lua_isnil(lua.get(), -1));
  lua_pop(lua.get(), 1);
  // The hook outlives this test while the Lua state closes at the end of the scope, so it is
  // cleared before anything could ask for a closed state.
  plovik::data::backup_script_state = nullptr;
}

// The defaults echo the serial as the floor number, give an empty name rather than null, and give
// null for the key text. Services installed for a scope replace them, and the end of that scope
// brings them back.
TEST(BattleServices, WithoutTheBattleSubsystemTheAnswersAreThoseWithoutARecord) {
  EXPECT_EQ(battle::get_floor_no(0x1234), 0x1234);
  EXPECT_STREQ(battle::get_floor_name(5), "");
  EXPECT_EQ(battle::get_input_key_text(1000, 2, true, true), nullptr);
  {
    test_support::scoped_battle_t floor(false);
    EXPECT_CALL(floor.services, get_floor_no(0x1234)).WillOnce(Return(3));
    EXPECT_EQ(battle::get_floor_no(0x1234), 3);
  }
  EXPECT_EQ(battle::get_floor_no(0x1234), 0x1234) << "the defaults are back";
}

// The low 24 bits of the value are rounded down to tens, the low four bits of the kind go in at
// bit 20, and 0x08000000 marks the result. For 0x01000009 with kind 2 the value part is 9, rounded
// to 0, leaving 0x08200000. When the value part and the nibble both come to zero, as with 9 and
// kind 0, the id is plain 0 without the mark.
TEST(Kotodama, TheIdJoinsTheKindNibbleAndTheValueRoundedToTens) {
  struct case_t {
    int32_t value, kind, id;
  } const cases[] = {
      {1234, 1, 0x08100000 | 1230}, {0x01000009, 2, 0x08200000},    {9, 0, 0},
      {0, 0x13, 0x08300000},        {-1, 0, 0x08000000 | 16777210}, {0x0FFFFFF5, 0x10, 0x08000000 | 16777200},
      {25, 0x1F, 0x08F00000 | 20},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(battle::kotodama_item_id(c.value, c.kind), c.id) << c.value << " kind " << c.kind;
}

TEST(Kotodama, TheNoticeNeedsAKindAndABattle) {
  battle::popup_kotodama(1234, 1, true);  // no battle: nothing to reach
  test_support::scoped_battle_t floor(true);
  EXPECT_CALL(*floor.system, popup_kotodama(0x08100000 | 1230, true));
  // The kind is tested whole, before it is cut to its nibble: 0x10 passes the test, yet its nibble
  // is 0 and 5 rounds to 0, so the system receives id 0.
  EXPECT_CALL(*floor.system, popup_kotodama(0, false));
  battle::popup_kotodama(1234, 0, true);
  battle::popup_kotodama(1234, 1, true);
  battle::popup_kotodama(5, 0x10, false);
}

// With a battle running the system decides first, and the variable is written after it agrees. A
// refusal must leave the old player, here 9, in place.
TEST(ActivePlayer, WithoutABattleTheVariableAloneNamesIt) {
  plovik::data::set_ivalue(plovik::data::kActivePlayer, 3);
  EXPECT_TRUE(battle::set_active_player(9));
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kActivePlayer), 9);
  test_support::scoped_battle_t floor(true);
  EXPECT_CALL(*floor.system, switch_active_player(4)).WillOnce(Return(false));
  EXPECT_FALSE(battle::set_active_player(4));
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kActivePlayer), 9) << "the floor refused";
  // The variable is shared by the whole program, so it goes back to 0 for the tests that follow.
  plovik::data::set_ivalue(plovik::data::kActivePlayer, 0);
}

}  // namespace floor_operations_test
