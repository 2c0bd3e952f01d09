// The floor rows: answers without a floor's battle, and with a battle double
// every row reaching its operation with the battle's cells (the scripts'
// plus 2), "unset" kept, marker bits, clamps and angles converted.
#include "script/api/floor_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/floor_operations.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "script/api/game_rows_fixture.h"
#include "support/battle_double.h"
#include "support/data_fixture.h"

namespace floor_functions_test {

using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;
namespace data = plovik::data;

// Checks how the floor rows turn script arguments into battle calls, and what they answer when no
// battle exists. A scoped double stands in for the battle: floor-table rows reach its services,
// while placement, camera and pop-up rows reach its system. Expectations are set just before the
// chunk that must meet them, and the chunk's result is compared as text. Cells gain 2 on the way
// in and lose 2 on the way out, except for this lowest 32-bit value, which means unset and which
// scripts write as 2147483648.
constexpr int32_t kUnset = INT32_MIN;

using FloorFunctions = test_support::game_rows_test_t;

TEST_F(FloorFunctions, WithoutABattleRowsAnswerFalseZeroOrNothing) {
  // A few answers are not plain zeros or false: the floor number gives back the serial it was
  // handed (0x1234 is 4660), the player's cell is the unset value and the direction is -1.
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return _BTL_InitFloor(0x1234, 1, 0, false)", "0"},
      {"return _BTL_GetStageID(0x1234)", "0"},
      {"return _BTL_NextFloor(false, false, false, false)", "false"},
      {"return _BTL_GetFloorName(0x1234)", ""},
      {"return _BTL_GetFloorNameEx(0x1234)", ""},
      {"return BTL_FindEntryFloorSerial(0x25000001)", "0"},
      {"return BTL_FindBossFloorSerial(0x1234)", "0"},
      {"return _BTL_GetTerrain(0x1234)", "0"},
      {"return _BTL_GetFloorNo(0x1234)", "4660"},
      {"return _BTL_GetFloorLevel(0x1234)", "0"},
      {"return _BTL_IsAccelHungry(0)", "false"},
      {"return _BTL_Initialize(true)", "false"},
      {"return BTL_HasRestore()", "false"},
      {"return BTL_RestoreData()", "false"},
      {"return _BTL_LoadStratum(true)", "false"},
      {"return _BTL_LoadRawStratum(1, 'floor01', true)", "false"},
      {"return BTL_GetRoomSizeX()", "0"},
      {"return BTL_GetRoomSizeZ()", "0"},
      {"return BTL_IsStayEnemy()", "false"},
      {"return BTL_GetEnemyCount()", "0"},
      {"return _Btl_GetOppositeDir(1, 1, 5)", "4"},
      {"return BTL_GetPlayerX()", "-2147483648"},
      {"return BTL_GetPlayerZ()", "-2147483648"},
      {"return BTL_GetPlayerDir()", "-1"},
      {"return _BTL_AddAnyUnit(5, 1, 1, 0, 1, 0, 0, 0)", "false"},
      {"return _BTL_AddSelectItem(1, 1)", "false"},
      {"return _BTL_AddInitialEnemy(0, 3)", "false"},
      {"return _BTL_AddInitialRescueEnemy(0)", "false"},
      {"return _BTL_ZakoKotodamaCanceller()", "false"},
      {"return _BTL_ZakoYoukonCanceller()", "false"},
      {"return _BTL_ZakoYourikiCanceller()", "false"},
      {"return BTL_ReserveZako()", "false"},
      {"return BTL_ReserveMutant()", "false"},
      {"return BTL_AddInitialStop()", "false"},
      {"return BTL_AddInitialTrap_(true)", "false"},
      {"return BTL_AddInitialItem()", "false"},
      {"return _BTL_AddRewardItem(1, 1, 0, 50, 0)", "0"},
      {"return _BTL_AddRescuedItem(1, 2, 3)", "false"},
      {"return _BTL_LookPlayer(1)", "false"},
      {"return _BTL_LookBoss(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)", "false"},
      {"return BTL_IsSacrifice()", "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
  // Rows without a result do nothing and raise nothing.
  EXPECT_EQ(run("BTL_Initialized() BTL_AddInitialStopSp(1) _BTL_PopupKotodama(10, 1, true) "
                "_BTL_PopupYoukon(3, true) BTL_PreLoad(5) return 'done'"),
            "done");
}

TEST_F(FloorFunctions, GameDataRowsReadTheSavedState) {
  // Only bit 0x200 decides: 0x201 has it, while 0x1FF has the nine bits below it and still answers
  // false.
  data::result_section().for_write().flags = 0x201;
  EXPECT_EQ(run("return BTL_IsSacrifice()"), "true");
  data::result_section().for_write().flags = 0x1FF;
  EXPECT_EQ(run("return BTL_IsSacrifice()"), "false");
  // Saved battle bytes alone make a restore available; there is no battle here.
  data::battle_bytes() = {1, 2, 3};
  EXPECT_EQ(run("return BTL_HasRestore()"), "true");
}

TEST_F(FloorFunctions, DropTableNameFollowsTheDungeonSetUpAndRelease) {
  // Mode 1 has a table for each of ranks 1 to 3 and falls back to the normal one at 4. Mode 3 uses
  // one table for ranks 1 and 3, but the normal one at rank 0. Modes 0 and 2 give the normal
  // table.
  const struct {
    int32_t mode, sub_level;
    const char* expected;
  } cases[] = {
      {1, 1, "droppedinf_kaeraz1_t"}, {1, 2, "droppedinf_kaeraz2_t"}, {1, 3, "droppedinf_kaeraz3_t"},
      {1, 4, "droppedinf_normal_t"},  {3, 1, "droppedinf_kodoku_t"},  {3, 3, "droppedinf_kodoku_t"},
      {3, 0, "droppedinf_normal_t"},  {2, 2, "droppedinf_normal_t"},  {0, 1, "droppedinf_normal_t"},
  };
  for (const auto& c : cases) {
    data::floor_context().dungeon_mode = c.mode;
    data::floor_context().maze_rank = c.sub_level;
    EXPECT_EQ(run("return BTL_GetDropInfName()"), c.expected) << c.mode << "/" << c.sub_level;
  }
  // Mode 1 with rank 2 would name the second table, so the normal name afterwards shows that the
  // release cleared the set-up, even without a battle.
  data::floor_context() = {1, 2, 7, true};
  EXPECT_EQ(run("_BTL_Release() return BTL_GetDropInfName()"), "droppedinf_normal_t");
  EXPECT_EQ(data::floor_context().floor_option, 0);
  EXPECT_FALSE(data::floor_context().floor_flag);
}

TEST_F(FloorFunctions, FloorTableRowsReachTheBattleServices) {
  test_support::scoped_battle_t battle(false);
  // The four arguments pass through in order, the negative one included, and the serial comes back
  // as a plain number.
  EXPECT_CALL(battle.services, init_floor(0x1234, 1, -5, true)).WillOnce(Return(0x25000004));
  EXPECT_EQ(run("return _BTL_InitFloor(0x1234, 1, -5, true)"), std::to_string(0x25000004));
  // The service takes three of the script's four arguments: nil arrives as false and the last one
  // is dropped.
  EXPECT_CALL(battle.services, next_floor(true, false, true)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_NextFloor(true, nil, true, false)"), "true");
  EXPECT_CALL(battle.services, get_floor_name(7)).WillOnce(Return("Cave"));
  EXPECT_EQ(run("return _BTL_GetFloorName(7)"), "Cave");
  // A null name from the service becomes nil, unlike the empty text given when there is no battle.
  EXPECT_CALL(battle.services, get_floor_name_ex(7)).WillOnce(Return(nullptr));
  EXPECT_EQ(run("return _BTL_GetFloorNameEx(7)"), "nil");
  EXPECT_CALL(battle.services, find_entry_floor_serial(0x25000001)).WillOnce(Return(11));
  EXPECT_EQ(run("return BTL_FindEntryFloorSerial(0x25000001)"), "11");
  EXPECT_CALL(battle.services, find_boss_floor_serial(11)).WillOnce(Return(19));
  EXPECT_EQ(run("return BTL_FindBossFloorSerial(11)"), "19");
  EXPECT_CALL(battle.services, get_terrain(11)).WillOnce(Return(3));
  EXPECT_EQ(run("return _BTL_GetTerrain(11)"), "3");
  EXPECT_CALL(battle.services, get_floor_no(11)).WillOnce(Return(2));
  EXPECT_EQ(run("return _BTL_GetFloorNo(11)"), "2");
  EXPECT_CALL(battle.services, get_floor_level(11)).WillOnce(Return(40));
  EXPECT_EQ(run("return _BTL_GetFloorLevel(11)"), "40");
  EXPECT_CALL(battle.services, is_accel_hungry(11)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_IsAccelHungry(11)"), "true");
  // A new floor restores MP.
  EXPECT_CALL(battle.services, initialize(false, true)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_Initialize(nil)"), "true");
  EXPECT_CALL(battle.services, mark_initialized());
  EXPECT_EQ(run("return BTL_Initialized()"), "nil");
  EXPECT_CALL(battle.services, restore_data()).WillOnce(Return(true));
  EXPECT_EQ(run("return BTL_RestoreData()"), "true");
}

TEST_F(FloorFunctions, BattleStateRowsReadAndSetTheBattleSystem) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  system.grid_width = 13;
  system.grid_depth = 9;
  system.accel_hungry = true;
  // Both sizes are packed into one number, 13 * 100 + 9 = 1309; swapped sizes would give 913.
  EXPECT_EQ(run("return BTL_GetRoomSizeX() * 100 + BTL_GetRoomSizeZ()"), "1309");
  // Here the answer comes from the system's own flag, where serial 11 in the services case was
  // passed on to the service.
  EXPECT_EQ(run("return _BTL_IsAccelHungry(0)"), "true");
  EXPECT_CALL(system, is_stay_enemy()).WillOnce(Return(true));
  EXPECT_EQ(run("return BTL_IsStayEnemy()"), "true");
  EXPECT_CALL(system, count_enemies()).WillOnce(Return(6));
  EXPECT_EQ(run("return BTL_GetEnemyCount()"), "6");

  EXPECT_EQ(run("return _BTL_ZakoKotodamaCanceller()"), "true");
  EXPECT_EQ(run("return _BTL_ZakoYoukonCanceller()"), "true");
  EXPECT_FALSE(system.zako_kotodama);
  EXPECT_FALSE(system.zako_youkon);
  // Still true after the other two rows have run, so each canceller clears only its own flag.
  EXPECT_TRUE(system.zako_youriki);
  EXPECT_EQ(run("return _BTL_ZakoYourikiCanceller()"), "true");
  EXPECT_FALSE(system.zako_youriki);

  EXPECT_EQ(run("return BTL_ReserveZako()"), "true");
  // Reserving twice is no error: the second call answers true as well.
  EXPECT_EQ(run("return BTL_ReserveZako()"), "true");
  EXPECT_TRUE(system.zako_reserved);
  EXPECT_EQ(run("return BTL_ReserveMutant()"), "true");
  // With nothing reserved the row stores 1; the 5 set below must survive the next call.
  EXPECT_EQ(system.mutant_reserved, 1);
  system.mutant_reserved = 5;
  EXPECT_EQ(run("return BTL_ReserveMutant()"), "true");
  EXPECT_EQ(system.mutant_reserved, 5) << "a reservation already made is kept";
}

TEST_F(FloorFunctions, PlacementsGetBattleCellsAndUnsetStaysUnset) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  // The flags go whole (an object's visibility reads their sign); the level's
  // 0x80000000 is "the floor's level".
  EXPECT_CALL(system, add_any_unit(0x100005, 5, 2, 3, kUnset, 6)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_AddAnyUnit(0x100005, 3, 0, 3, 2147483648, 6, 9, 9)"), "true");
  // Cell -2 becomes 0, the lowest cell reached here. The unset cell must skip the addition, or it
  // would arrive as -2147483646 and no longer count as unset.
  EXPECT_CALL(system, add_any_unit(7, kUnset, 0, 0, 12, -3)).WillOnce(Return(false));
  EXPECT_EQ(run("return _BTL_AddAnyUnit(7, 2147483648, -2, 0, 12, -3, 0, 0)"), "false");
  EXPECT_CALL(system, add_select_item(2, 13)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_AddSelectItem(0, 11)"), "true");
  // The cell 1 becomes 3, but the third argument, 1013, is no cell and goes through unchanged.
  EXPECT_CALL(system, get_opposite_dir(3, kUnset, 1013)).WillOnce(Return(6));
  EXPECT_EQ(run("return _Btl_GetOppositeDir(1, 2147483648, 1013)"), "6");
  EXPECT_CALL(system, load_stratum(true)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_LoadStratum(true)"), "true");
  EXPECT_CALL(system, load_raw_stratum(2, StrEq("rest01"), false)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_LoadRawStratum(2, 'rest01', nil)"), "true");
}

TEST_F(FloorFunctions, PlayerPlaceIsGivenInScriptCells) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  // Each query asks for the place once, so the six answers are used up in the order of the six
  // chunks. Cells 5 and 9 become 3 and 7 for the script. An unset cell comes back as it is, since
  // taking 2 from the lowest value would overflow, and no place at all gives unset cells and
  // direction -1.
  EXPECT_CALL(system, player_place())
      .WillOnce(Return(plovik::battle::unit_place_t{5, 9, 2}))
      .WillOnce(Return(plovik::battle::unit_place_t{5, 9, 2}))
      .WillOnce(Return(plovik::battle::unit_place_t{5, 9, 2}))
      .WillOnce(Return(plovik::battle::unit_place_t{kUnset, kUnset, 0}))
      .WillOnce(Return(std::nullopt))
      .WillOnce(Return(std::nullopt));
  EXPECT_EQ(run("return BTL_GetPlayerX()"), "3");
  EXPECT_EQ(run("return BTL_GetPlayerZ()"), "7");
  EXPECT_EQ(run("return BTL_GetPlayerDir()"), "2");
  EXPECT_EQ(run("return BTL_GetPlayerX()"), "-2147483648");
  EXPECT_EQ(run("return BTL_GetPlayerZ()"), "-2147483648");
  EXPECT_EQ(run("return BTL_GetPlayerDir()"), "-1");
}

TEST_F(FloorFunctions, SetPlayerMakesTheActivePlayerAnExistingCharacter) {
  {
    // No character exists: the active player becomes 0, nothing is placed.
    test_support::scoped_battle_t battle(true);
    // An id with no character behind it, so the row has to replace it.
    data::set_ivalue(data::kActivePlayer, 12);
    EXPECT_EQ(run("return _BTL_SetPlayer(1, 1, 0)"), "false");
    EXPECT_EQ(data::get_ivalue(data::kActivePlayer), 0);
  }
  // Set outside the blocks because the game data outlives each battle double, and the last check
  // without a battle needs it too.
  data::existing_players().for_write() = {12, 20};
  {
    test_support::scoped_battle_t battle(true);
    data::set_ivalue(data::kActivePlayer, 99);
    // Player 99 is not in the list, so 12 is placed instead; script cells 1 and 0 become 3 and 2.
    EXPECT_CALL(*battle.system, set_player(12, 3, 2, 4)).WillOnce(Return(true));
    EXPECT_EQ(run("return _BTL_SetPlayer(1, 0, 4)"), "true");
    EXPECT_EQ(data::get_ivalue(data::kActivePlayer), 12) << "the lowest existing id";
    // Player 20 exists and is kept, although 12 is lower. The operation's false is handed back to
    // the script.
    data::set_ivalue(data::kActivePlayer, 20);
    EXPECT_CALL(*battle.system, set_player(20, kUnset, 7, 1)).WillOnce(Return(false));
    EXPECT_EQ(run("return _BTL_SetPlayer(2147483648, 5, 1)"), "false");
  }
  // Without a battle the active player is still settled.
  data::set_ivalue(data::kActivePlayer, 3);
  EXPECT_EQ(run("return _BTL_SetPlayer(0, 0, 0)"), "false");
  EXPECT_EQ(data::get_ivalue(data::kActivePlayer), 12);
}

TEST_F(FloorFunctions, InitialPlacementsPassTheirModesAndCounts) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  // The unset count is negative too, yet it is passed on, while the -4 below is refused: the check
  // for unset has to come before the check for a count under 1.
  EXPECT_CALL(system, add_initial_enemy(2, kUnset)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_AddInitialEnemy(2, 2147483648)"), "true");
  EXPECT_CALL(system, add_initial_enemy(1, 3)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_AddInitialEnemy(1, 3)"), "true");
  // A count under 1 places nothing (the strict double fails on any call).
  EXPECT_EQ(run("return _BTL_AddInitialEnemy(0, 0)"), "false");
  EXPECT_EQ(run("return _BTL_AddInitialEnemy(0, -4)"), "false");
  // A rescue enemy is placed as one initial enemy with mode 0, and the script's 77 does not reach
  // the operation.
  EXPECT_CALL(system, add_initial_enemy(0, 1)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_AddInitialRescueEnemy(77)"), "true");
  EXPECT_CALL(system, add_initial_stop()).WillOnce(Return(true));
  EXPECT_EQ(run("return BTL_AddInitialStop()"), "true");
  // The -3 is passed on as it is, without the lower limit that the enemy counts have.
  EXPECT_CALL(system, add_initial_stop_sp(-3));
  EXPECT_EQ(run("return BTL_AddInitialStopSp(-3)"), "nil");
  // The script never asks for the most traps or items.
  EXPECT_CALL(system, add_initial_trap(false, true)).WillOnce(Return(true));
  EXPECT_EQ(run("return BTL_AddInitialTrap_(true)"), "true");
  EXPECT_CALL(system, add_initial_item(false)).WillOnce(Return(true));
  EXPECT_EQ(run("return BTL_AddInitialItem()"), "true");
  // No expectation is set, because this row answers false even when a battle exists.
  EXPECT_EQ(run("return _BTL_AddRescuedItem(1, 2, 3)"), "false");
}

TEST_F(FloorFunctions, RewardItemsTakeTheirStyleAndTheOperationsArgumentOrder) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  // The script gives the percentage before the item id, while the operation takes the id first.
  // Styles 0 and 7 are kept, and 8 and -1 both become 4. The percentage arrives as a float, so a
  // script's 0.1 is compared with 0.1f.
  const struct {
    const char* code;
    int32_t x, z, style, id;
    float percent;
  } cases[] = {
      {"return _BTL_AddRewardItem(1, 2147483648, 7, 12.5, 0x0800000A)", 3, kUnset, 7, 0x0800000A, 12.5f},
      {"return _BTL_AddRewardItem(2147483648, 0, 0, 0, 0)", kUnset, 2, 0, 0, 0.0f},
      {"return _BTL_AddRewardItem(0, 0, 8, 1, 5)", 2, 2, 4, 5, 1.0f},
      {"return _BTL_AddRewardItem(0, 0, -1, 0.1, 5)", 2, 2, 4, 5, 0.1f},
  };
  for (const auto& c : cases) {
    // The 3 returned by the operation must reach the script unchanged.
    EXPECT_CALL(system, add_reward_item(c.x, c.z, c.style, c.id, c.percent)).WillOnce(Return(3));
    EXPECT_EQ(run(c.code), "3") << c.code;
  }
}

TEST_F(FloorFunctions, PopUpsGetTheirItemIdAndAmount) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  // The item id joins 0x08000000, the kind shifted by 20 bits and the amount rounded down to tens:
  // 1234567 gives 1234560. Kind 0x13 adds only 3 and kind 16 adds nothing, though it is still
  // shown. An amount under ten makes the whole id 0, without the 0x08000000.
  const struct {
    const char* code;
    int32_t item_id;
    bool message;
  } cases[] = {
      {"_BTL_PopupKotodama(1234567, 0x13, true)", 0x08000000 | 3 << 20 | 1234560, true},
      // Only the low 24 bits of the value count, rounded down to tens.
      {"_BTL_PopupKotodama(0x1FFFFFF, 1, false)", 0x08000000 | 1 << 20 | 16777210, false},
      {"_BTL_PopupKotodama(9, 16, true)", 0, true},
      {"_BTL_PopupKotodama(10, 16, false)", 0x0800000A, false},
  };
  for (const auto& c : cases) {
    EXPECT_CALL(system, popup_kotodama(c.item_id, c.message));
    EXPECT_EQ(run(std::string(c.code) + " return 0"), "0") << c.code;
  }
  // Kind 0 shows nothing (the strict double fails on any call).
  EXPECT_EQ(run("return _BTL_PopupKotodama(100, 0, true)"), "nil");
  // The operation's returned 25 is dropped, and the script gets nil.
  EXPECT_CALL(system, popup_youkon(25, true)).WillOnce(Return(25));
  EXPECT_EQ(run("return _BTL_PopupYoukon(25, true)"), "nil");
  // Below one youkon nothing is shown (the strict double fails on any call).
  EXPECT_EQ(run("return _BTL_PopupYoukon(0, true)"), "nil");
  EXPECT_CALL(system, preload(0x21000003));
  EXPECT_EQ(run("return BTL_PreLoad(0x21000003)"), "nil");
}

TEST_F(FloorFunctions, CameraRowsTurnDegreesIntoRadians) {
  test_support::scoped_battle_t battle(true);
  auto& system = *battle.system;
  EXPECT_CALL(system, look_player(0.25f)).WillOnce(Return(true));
  EXPECT_EQ(run("return _BTL_LookPlayer(0.25)"), "true");
  // NaN compares equal to nothing, itself included, so the call accepts any argument and the
  // action checks it with isnan.
  EXPECT_CALL(system, look_player(_)).WillOnce([](float seconds) { return std::isnan(seconds); });
  EXPECT_EQ(run("return _BTL_LookPlayer(QuietNaN)"), "true");

  std::array<float, 9> seen{};
  // The values are copied out and checked one by one, because an array holding NaN would never
  // match an expected array.
  EXPECT_CALL(system, look_boss(3, _)).WillOnce([&](int32_t, const std::array<float, 9>& values) {
    seen = values;
    return true;
  });
  EXPECT_EQ(run("return _BTL_LookBoss(3, 1, 2, 3, 4, 180, 90, 7, QuietNaN, 9)"), "true");
  EXPECT_EQ(seen[0], 1.0f);
  EXPECT_EQ(seen[3], 4.0f);
  // Only the fifth and sixth values are angles: 180 and 90 degrees are turned into radians, and
  // the others arrive as written. The product uses the same float factor, so exact equality can be
  // asked for.
  EXPECT_EQ(seen[4], 180.0f * 0.017453292f);
  EXPECT_EQ(seen[5], 90.0f * 0.017453292f);
  EXPECT_EQ(seen[6], 7.0f);
  EXPECT_TRUE(std::isnan(seen[7]));
  EXPECT_EQ(seen[8], 9.0f);
}

// The stage of a floor is its dungeon: the record's second key, found by the
// floor's serial or by the dungeon id itself.
class FloorStage : public data_test::DataTest {
 protected:
  // The comma expression runs the registration while the fixture is built, before the case opens
  // its script runner.
  bool registered_ = (plovik::script_api::register_game_functions(), true);
};

TEST_F(FloorStage, IsTheSecondKeyOfTheFloorRecord) {
  using F = data::floor_layout;
  // Both floors carry the same dungeon as their second key, so finding the stage by dungeon id has
  // two matching records to choose from.
  file("btFloor", data_test::fld0({data_test::record_t(F{}, 0x31).set(F::second_key, 0x25000002),
                                   data_test::record_t(F{}, 0x32).set(F::second_key, 0x25000002)}));
  mount();
  // Opened in the body and not as a member, so the floor records are already mounted when the
  // state is made.
  test_support::script_runner_t script;
  EXPECT_EQ(script.run("return _BTL_GetStageID(0x32)"), std::to_string(0x25000002));
  EXPECT_EQ(script.run("return _BTL_GetStageID(0x25000002)"), std::to_string(0x25000002));
  // No record has the serial 0x33 and no dungeon has that id, so the stage is 0.
  EXPECT_EQ(script.run("return _BTL_GetStageID(0x33)"), "0");
}

}  // namespace floor_functions_test
