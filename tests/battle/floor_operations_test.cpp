// The battle operations' own rules: the floor may end inside its own run,
// and the services fall back to the answers without a battle subsystem.
#include "battle/floor_operations.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <vector>

#include "battle/battle_services.h"
#include "data/backuped_resource.h"
#include "support/battle_double.h"

namespace floor_operations_test {

using ::testing::Return;
namespace battle = plovik::battle;

TEST(BattleRun, AFloorReleasedDuringItsRunStaysAliveUntilTheRunReturns) {
  test_support::scoped_battle_t floor(true);
  std::weak_ptr<battle::battle_process_t> process = battle::battle_holder;
  EXPECT_CALL(*floor.system, start());
  EXPECT_CALL(*floor.system, run()).WillOnce([&] {
    battle::release();
    // The system is still there to finish its step.
    EXPECT_FALSE(process.expired());
  });
  EXPECT_TRUE(battle::run());
  EXPECT_TRUE(process.expired());
  EXPECT_FALSE(battle::run());
}

TEST(BattleRelease, LetsTheResourcesParkedInTheScriptStateGoAtOnce) {
  static lua_State* state = nullptr;
  std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
  state = lua.get();
  plovik::data::backup_script_state = [] { return state; };
  auto texture = std::make_shared<int>(7);
  const std::weak_ptr<int> parked = texture;
  plovik::data::backup_battle_resources(std::vector<std::shared_ptr<void>>{std::move(texture)});
  ASSERT_FALSE(parked.expired());

  battle::release();
  EXPECT_TRUE(parked.expired()) << "not left for the next collection";
  lua_getfield(lua.get(), LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_TRUE(lua_isnil(lua.get(), -1));
  lua_pop(lua.get(), 1);
  plovik::data::backup_script_state = nullptr;
}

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

}  // namespace floor_operations_test
