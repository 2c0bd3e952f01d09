// The party, valet, youkon and youriki rows over the game state: ids of 0,
// the party's limit, the shared youkon budget and slots outside the four,
// and the active player's switch through the battle's and the camp's hooks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "party_rows_fixture.h"
#include "support/battle_double.h"

namespace party_functions_test {

using party_test::kFox;
using party_test::kGhost;
using party_test::kImp;
using party_test::kWolf;
namespace data = plovik::data;

// Drives the party rows as Lua text and checks both the text they return and the game state behind
// them. A test fills the config cells it needs, calls mount_party() and then issues rows through
// run(). State carries over from one row to the next within a test, so the expected values depend
// on the order of the calls. The battle comes in through set_battle_floor or a scoped double, and
// the camp through a hook table that the test fills and resets.
std::string id(int32_t value) { return std::to_string(value); }

class PartyFunctions : public game_rows_test::GameRowsTest {};

TEST_F(PartyFunctions, IdZeroChangesNothing) {
  config[6] = 88;
  mount_party();
  const char* rows[] = {"BTL_IsExistPlayer(0)",    "BTL_EnterPlayer(0)",   "BTL_LeavePlayer(0)",
                        "_BTL_SetActivePlayer(0)", "_BTL_IsValetAlive(0)", "BTL_IsValetExist(0)",
                        "BTL_EraseValet(0)",       "BTL_PartyInValet(0)",  "BTL_PartyOutValet(0)",
                        "BTL_SwapValet(0, 0)"};
  for (const char* row : rows) EXPECT_EQ(run(std::string("return ") + row), "false") << row;
  const char* zero_rows[] = {"BTL_AddValet(0)",        "BTL_GetValetLevel(0)",
                             "BTL_GetValetExp(0)",     "BTL_SetValetLevel(0, 5)",
                             "BTL_GetValetYouriki(0)", "BTL_AddValetYouriki(0, 3)"};
  for (const char* row : zero_rows) EXPECT_EQ(run(std::string("return ") + row), "0") << row;
  EXPECT_EQ(run("return BTL_GetValetCount()"), "0");
  // Read from the state directly, since the "false" from _BTL_SetActivePlayer(0) alone would not
  // show that nothing was written.
  EXPECT_EQ(data::get_ivalue(data::kActivePlayer), 0);
  // The default valet cap: config 6.
  EXPECT_EQ(run("return BTL_GetValetMaxLevel(0)"), "88");
}

TEST_F(PartyFunctions, ValetsJoinAndLeaveTheParty) {
  mount_party();
  // All four are owned before the party is filled, so the later refusal of kGhost comes from the
  // party limit and not from a missing valet.
  for (int32_t v : {kWolf, kFox, kImp, kGhost}) EXPECT_EQ(run("return BTL_AddValet(" + id(v) + ")"), id(v));
  EXPECT_EQ(run("return BTL_GetValetCount()"), "4");
  // A new valet starts at its record's minimum level.
  EXPECT_EQ(run("return BTL_GetValetLevel(" + id(kWolf) + ")"), "3");
  EXPECT_EQ(run("return BTL_PartyInValet(" + id(kWolf) + ")"), "true");
  EXPECT_EQ(run("return BTL_PartyInValet(" + id(kFox) + ")"), "true");
  // A member already present: true, order unchanged.
  EXPECT_EQ(run("return BTL_PartyInValet(" + id(kWolf) + ")"), "true");
  EXPECT_EQ(data::party(), (std::vector<int32_t>{kWolf, kFox}));
  // The third member takes the last place, as the limit is 3.
  EXPECT_EQ(run("return BTL_PartyInValet(" + id(kImp) + ")"), "true");
  EXPECT_EQ(run("return BTL_HasPartyFreeSpace()"), "false");
  EXPECT_EQ(run("return BTL_PartyInValet(" + id(kGhost) + ")"), "false");
  EXPECT_EQ(run("return BTL_GetPartyCount() .. '/' .. BTL_GetPartyLimit()"), "3/3");
  // With both valets in the party, the swap exchanges their places and leaves the one between them
  // alone: wolf, fox, imp becomes imp, fox, wolf.
  EXPECT_EQ(run("return BTL_SwapValet(" + id(kWolf) + ", " + id(kImp) + ")"), "true");
  EXPECT_EQ(data::party(), (std::vector<int32_t>{kImp, kFox, kWolf}));
  EXPECT_EQ(run("return BTL_PartyOutValet(" + id(kFox) + ")"), "true");
  EXPECT_EQ(run("return BTL_PartyOutValet(" + id(kFox) + ")"), "false");
  // Erasing an owned valet also takes it out of the party, so imp, wolf shrinks to wolf without a
  // BTL_PartyOutValet call.
  EXPECT_EQ(run("return BTL_EraseValet(" + id(kImp) + ")"), "true");
  EXPECT_EQ(data::party(), (std::vector<int32_t>{kWolf}));
  EXPECT_EQ(run("return BTL_IsValetExist(" + id(kImp) + ")"), "false");
}

TEST_F(PartyFunctions, ActiveValetsAreRefusedOnARunningFloor) {
  mount_party();
  run("BTL_AddValet(" + id(kWolf) + ")");
  // The fox was never added, so it cannot be made active.
  EXPECT_EQ(run("return BTL_SetValetActive(" + id(kFox) + ", true)"), "false");
  EXPECT_EQ(run("return BTL_IsValetActive(" + id(kFox) + ")"), "false");
  EXPECT_EQ(run("return BTL_SetValetActive(" + id(kWolf) + ", true)"), "true");
  EXPECT_EQ(run("return BTL_IsValetActive(" + id(kWolf) + ")"), "true");
  // While the floor runs, even switching a valet off is refused and its flag stays as it was.
  set_battle_floor(true);
  EXPECT_EQ(run("return BTL_SetValetActive(" + id(kWolf) + ", false)"), "false");
  EXPECT_EQ(run("return BTL_IsValetActive(" + id(kWolf) + ")"), "true");
  set_battle_floor(false);
  EXPECT_EQ(run("BTL_ResetActiveValets() return BTL_IsValetActive(" + id(kWolf) + ")"), "false");
}

TEST_F(PartyFunctions, PlayerLevelIsClampedToItsCap) {
  config[5] = 30;
  mount_party();
  // The result is a code and not the level: here 2 for the rise to a new best level, -1 for the
  // fall below, and 1 for the later rise that stays under the best. The requested 40 is cut to the
  // cap of 30 from config 5.
  EXPECT_EQ(run("return BTL_SetPlayerLevel(40)"), "2");
  EXPECT_EQ(run("return BTL_GetPlayerLevel() .. '/' .. BTL_GetPlayerBestLevel()"), "30/30");
  EXPECT_EQ(run("return BTL_SetPlayerLevel(-3)"), "-1");
  // A level below 1 ends at 1, and the experience falls to 0 with it.
  EXPECT_EQ(run("return BTL_GetPlayerLevel() .. '/' .. BTL_GetPlayerExp()"), "1/0");
  // Experience of level 5 (400) rises to it, not past the best level reached.
  EXPECT_EQ(run("return BTL_SetPlayerExp(450)"), "1");
  EXPECT_EQ(run("return BTL_GetPlayerLevel() .. '/' .. BTL_GetPlayerExp()"), "5/450");
}

TEST_F(PartyFunctions, TheActivePlayerSteps) {
  mount_party();
  EXPECT_EQ(run("return BTL_NextActivePlayer()"), "0");  // nobody exists
  // Entered out of order on purpose: stepping follows the ids in ascending order, 3, 5, 7, and not
  // the order of entry.
  run("BTL_EnterPlayer(7) BTL_EnterPlayer(3) BTL_EnterPlayer(5)");
  EXPECT_EQ(run("return BTL_IsExistPlayer(5)"), "true");
  // Not a member: the first forwards, the last backwards.
  EXPECT_EQ(run("return BTL_NextActivePlayer()"), "3");
  EXPECT_EQ(run("return BTL_NextActivePlayer()"), "5");
  EXPECT_EQ(run("return BTL_NextActivePlayer()"), "7");
  // Stepping wraps at both ends: forwards from 7 to 3, and on the next line backwards from 3 to 7.
  EXPECT_EQ(run("return BTL_NextActivePlayer()"), "3");
  EXPECT_EQ(run("return BTL_PrevActivePlayer()"), "7");
  EXPECT_EQ(run("return BTL_GetActivePlayer()"), "7");
  run("BTL_LeavePlayer(3) BTL_LeavePlayer(5)");
  EXPECT_EQ(run("return BTL_NextActivePlayer()"), "0");  // the only one is active
  EXPECT_EQ(run("return BTL_PrevActivePlayer()"), "0");
}

// Kept at namespace scope so that the lambda below can write it without capturing anything.
int32_t g_switched = 0;

TEST_F(PartyFunctions, SwitchesReachTheFloorAndSteppingTellsTheOpenCamp) {
  mount_party();
  g_switched = 0;
  run("BTL_EnterPlayer(1) BTL_EnterPlayer(2)");
  plovik::battle::camp_table().switch_player = [](int32_t id) { g_switched = id; };
  // With no floor running the switch goes straight into the game state.
  EXPECT_EQ(run("return _BTL_SetActivePlayer(2)"), "true");
  EXPECT_EQ(data::get_ivalue(data::kActivePlayer), 2);
  EXPECT_EQ(g_switched, 0) << "only a step is told to the camp";
  {
    // Players 1 and 2 exist and 2 is active, so the step forwards, the direct switch and the step
    // backwards each ask the floor for player 1. The three answers are used up in that order:
    // refused, refused, accepted. The block ends the double before the camp table is reset.
    test_support::scoped_battle_t battle(true);
    // A floor that refuses: no change, and the camp hears nothing.
    EXPECT_CALL(*battle.system, switch_active_player(1))
        .WillOnce(testing::Return(false))
        .WillOnce(testing::Return(false))
        .WillOnce(testing::Return(true));
    // A refused step returns 0, the same value as when there is nobody to step to.
    EXPECT_EQ(run("return BTL_NextActivePlayer()"), "0");
    EXPECT_EQ(run("return _BTL_SetActivePlayer(1)"), "false");
    EXPECT_EQ(g_switched, 0);
    EXPECT_EQ(run("return BTL_PrevActivePlayer()"), "1");
    EXPECT_EQ(g_switched, 1);
  }
  // Puts a default table back so that the lambda does not stay installed for later tests.
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
}

TEST_F(PartyFunctions, ValetYoukonShareOneBudget) {
  config[164] = 10;  // money per youkon point
  mount_party();
  const std::string wolf = id(kWolf);
  run("BTL_AddValet(" + wolf + ")");
  EXPECT_EQ(run("return BTL_SetValetYoukon(" + wolf + ", 1, 20)"), "20");
  EXPECT_EQ(run("return BTL_SetValetYoukon(" + wolf + ", 3, 25)"), "25");
  // The slots of one valet share 50 points here: 50 - 20 - 25 leaves 5 for slot 2.
  EXPECT_EQ(run("return _BTL_GetValetYoukonLimit(" + wolf + ", 2)"), "5");
  // The cost covers the points that fit and not those asked for: 9 is cut to 5, and 5 times 10
  // money is 50.
  EXPECT_EQ(run("return BTL_ComputeSetYoukonCost(" + wolf + ", 2, 9)"), "50");
  EXPECT_EQ(run("return BTL_SetValetYoukon(" + wolf + ", 2, 9)"), "5");
  // Index 4 reads the sum of the slots, 0 + 20 + 5 + 25 = 50, and is no slot of its own.
  EXPECT_EQ(run("return _BTL_GetValetYoukon(" + wolf + ", 4)"), "50");
  // The budget is used up, so a further point fits nowhere and costs nothing. The adds below
  // return 0 too, the second because it asks for 0.
  EXPECT_EQ(run("return BTL_ComputeAddYoukonCost(" + wolf + ", 2, 1)"), "0");
  EXPECT_EQ(run("return BTL_AddValetYoukon(" + wolf + ", 0, 80)"), "0");
  EXPECT_EQ(run("return BTL_AddValetYoukon(" + wolf + ", 1, 0)"), "0");
  // With slots 1 to 3 empty, each add on slot 0 may raise it by the budget again.
  const std::string fox = id(kFox);
  run("BTL_AddValet(" + fox + ")");
  EXPECT_EQ(run("return BTL_AddValetYoukon(" + fox + ", 0, 80)"), "50");
  EXPECT_EQ(run("return BTL_AddValetYoukon(" + fox + ", 0, 80)"), "50");
  EXPECT_EQ(run("return _BTL_GetValetYoukon(" + fox + ", 0)"), "100");
}

TEST_F(PartyFunctions, YoukonSlotsOutsideTheFourAreRefused) {
  config[164] = 10;
  mount_party();
  const std::string wolf = id(kWolf);
  // Slot 1 gets a value first, so a stray write or reset would show up in the comparison at the
  // end.
  run("BTL_AddValet(" + wolf + ") BTL_SetValetYoukon(" + wolf + ", 1, 7)");
  const std::array<int32_t, 4> before = data::valet_youkon_values(kWolf);
  // Valid slots are 0 to 3. Index 4, which the getter accepts as the sum, is refused by the
  // setters and the cost rows. The last two values lie one step outside the signed 32-bit range,
  // so a slot too large to convert is covered as well.
  for (const char* slot : {"-1", "4", "5", "1000", "2147483648", "-2147483649"}) {
    SCOPED_TRACE(slot);
    const std::string args = wolf + ", " + slot + ", 3";
    EXPECT_EQ(run("return BTL_SetValetYoukon(" + args + ")"), "0");
    EXPECT_EQ(run("return BTL_AddValetYoukon(" + args + ")"), "0");
    EXPECT_EQ(run("return BTL_ComputeSetYoukonCost(" + args + ")"), "0");
    EXPECT_EQ(run("return BTL_ComputeAddYoukonCost(" + args + ")"), "0");
  }
  EXPECT_EQ(data::valet_youkon_values(kWolf), before);
}

TEST_F(PartyFunctions, PartyYoukonAndYouriki) {
  config[162] = 100;
  config[172] = 2;
  config[173] = 40;
  config[175] = 90;
  mount_party();
  EXPECT_EQ(run("return BTL_GetYoukonLimit()"), "100");
  // The setter returns the change and not the new value: from 0, the 150 is cut to the limit of
  // 100, a change of 100.
  EXPECT_EQ(run("return BTL_SetYoukon(150)"), "100");
  // Spending stops at 0, so from 100 only 100 of the 130 are taken.
  EXPECT_EQ(run("return BTL_AddYoukon(-130)"), "-100");
  EXPECT_EQ(run("return BTL_AddYoukon(0)"), "0");
  const std::string fox = id(kFox);
  run("BTL_AddValet(" + fox + ")");
  EXPECT_EQ(run("return BTL_GetValetYourikiLimit()"), "90");
  EXPECT_EQ(run("return BTL_SetValetYouriki(" + fox + ", 200)"), "90");
  EXPECT_EQ(run("return BTL_AddValetYouriki(" + fox + ", 0)"), "0");
  // The change from 90 to 0 is reported as -90. At 0 the valet's entry is removed from the map
  // instead of being stored as zero, which the count below checks.
  EXPECT_EQ(run("return BTL_SetValetYouriki(" + fox + ", 0)"), "-90");
  EXPECT_EQ(data::youriki_values().get().count(kFox), 0u);
  // The fox's rank entries end at ranks 2 and 1; the cap is config 172.
  EXPECT_EQ(run("return BTL_GetValetYourikiRankLimit(" + fox + ")"), "2");
  // Returns the ranks gained: from 0, the 5 asked for are cut to the limit of 2.
  EXPECT_EQ(run("return BTL_AddValetYourikiRank(" + fox + ", 5)"), "2");
  EXPECT_EQ(run("return BTL_GetValetYourikiRank(" + fox + ")"), "2");
  EXPECT_EQ(run("return BTL_GetValetYourikiRankSkill(" + fox + ", 1)"), id(party_test::kSkillHowl));
}

TEST_F(PartyFunctions, HitPointsAndMagicPoints) {
  mount_party();
  EXPECT_EQ(run("return BTL_IsPlayerAlive()"), "false");  // no status object
  // A fraction of a hit point does not count as alive, whereas exactly 1.0 does.
  data::status().for_write().hp = 0.5;
  EXPECT_EQ(run("return BTL_IsPlayerAlive()"), "false");
  data::status().for_write().hp = 1.0;
  EXPECT_EQ(run("return BTL_IsPlayerAlive()"), "true");
  run("BTL_AddValet(" + id(kWolf) + ")");
  EXPECT_EQ(run("return _BTL_IsValetAlive(" + id(kWolf) + ")"), "true");  // never wounded
  data::set_valet_hp(kWolf, 0.0);
  EXPECT_EQ(run("return _BTL_IsValetAlive(" + id(kWolf) + ")"), "false");
  // A gain starts from the MP within its maximum.
  data::set_ivalue(data::kMaxMp, 20);
  // The stored 50 is cut to the maximum of 20 before the gain, giving 25. The result may pass the
  // maximum, and the loss of 5 after it changes nothing.
  data::status().for_write().mp = 50;
  run("BTL_OnChangeMP(5)");
  EXPECT_EQ(data::status().get().mp, 25);
  run("BTL_OnChangeMP(-5)");
  EXPECT_EQ(data::status().get().mp, 25);
  EXPECT_EQ(run("return BTL_IsBossAlive()"), "false");
  EXPECT_EQ(run("return BTL_RotItems()"), "false");
}

// Without a floor the latest result answers; on a floor the battle does,
// whatever the result holds.
TEST_F(PartyFunctions, TheBossQueryAsksTheFloorElseTheLatestResult) {
  mount_party();
  data::result_section().for_write() = {3, 1, 0, true};
  EXPECT_EQ(run("return BTL_IsBossAlive()"), "true");
  data::result_section().for_write().marker = false;
  EXPECT_EQ(run("return BTL_IsBossAlive()"), "false");
  // The -1 in the first value marks that there is no result, so the flag is ignored although it is
  // true.
  data::result_section().for_write() = {-1, 0, 0, true};
  EXPECT_EQ(run("return BTL_IsBossAlive()"), "false") << "no result: the boss flag is not read";
  {
    // The section still holds no result here, so the "true" below can only come from the battle.
    test_support::scoped_battle_t battle(true);
    EXPECT_CALL(*battle.system, is_boss_alive()).WillOnce(testing::Return(true));
    EXPECT_EQ(run("return BTL_IsBossAlive()"), "true");
  }
  data::result_section().for_write() = {};
}

TEST_F(PartyFunctions, TheBattleAnswersOnItsFloor) {
  mount_party();
  EXPECT_EQ(run("return BTL_RotItems()"), "false") << "no floor, nothing rots";
  data::set_ivalue(data::kMaxMp, 20);
  run("BTL_OnChangeMP(2)");
  EXPECT_EQ(data::status().get().mp, 22) << "the gain counts without a floor too";
  {
    test_support::scoped_battle_t battle(true);
    EXPECT_CALL(*battle.system, rot_items()).WillOnce(testing::Return(true));
    EXPECT_CALL(*battle.system, refresh_mp()).Times(1);
    EXPECT_EQ(run("return BTL_RotItems()"), "true");
    // Only the gain counts: 22 is first cut to the maximum of 20, and adding 3 gives 23. The 0 and
    // the -4 leave the MP alone and do not refresh the display, hence the single refresh_mp call
    // expected above.
    run("BTL_OnChangeMP(3) BTL_OnChangeMP(0) BTL_OnChangeMP(-4)");
  }
  // A gain starts from the MP within the maximum, not from past it.
  EXPECT_EQ(data::status().get().mp, 23);
}

}  // namespace party_functions_test
