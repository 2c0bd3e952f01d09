// The battle's own globals in a bare Lua state (no standard libraries): the
// valet and party queries, the build-up costs, the youriki rank trials and
// the registration that runs once per state.
#include "battle/battle_globals.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "camp/camp_script.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "party_fixture.h"

namespace battle_globals_test {

using party_test::kFox;
using party_test::kGhost;
using party_test::kImp;
using party_test::kWolf;
namespace data = plovik::data;

// Calls the battle's Lua globals from small chunks and compares their results as text. Each case
// gets its own Lua state, bound after the party fixture is set up, while valets, money and config
// values come from the game data that the case fills in through C++. The run helper executes a
// chunk and joins its results, using describe for each one. Cases that need data call mount_party
// after writing their config and before adding valets.
class BattleGlobals : public party_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    lua = luaL_newstate();
    plovik::battle::bind_battle_globals(lua);
  }
  void TearDown() override {
    lua_close(lua);
    PartyTest::TearDown();
  }

  // Every result of the chunk, space-separated; a table as {a,b,c}.
  std::string run(const std::string& chunk) {
    // A failed chunk returns early below and leaves its message on the stack; without this it
    // would be counted among the next chunk's results.
    lua_settop(lua, 0);
    // luaL_dostring keeps every value the chunk returns, so the stack top afterwards is the number
    // of results.
    if (luaL_dostring(lua, chunk.c_str()) != 0) return std::string("error: ") + lua_tostring(lua, -1);
    std::string text;
    for (int i = 1; i <= lua_gettop(lua); ++i) {
      if (i > 1) text += ' ';
      text += describe(i);
    }
    lua_settop(lua, 0);
    return text;
  }
  std::string describe(int index) {
    switch (lua_type(lua, index)) {
      case LUA_TNUMBER:
        return std::to_string(lua_tointeger(lua, index));
      case LUA_TBOOLEAN:
        return lua_toboolean(lua, index) ? "true" : "false";
      case LUA_TTABLE: {
        std::string text = "{";
        const int n = static_cast<int>(lua_objlen(lua, index));
        for (int k = 1; k <= n; ++k) {
          lua_rawgeti(lua, index, k);
          text += (k > 1 ? "," : "") + std::to_string(lua_tointeger(lua, -1));
          // The loop in run reads the stack top on each round, so an element left here would be
          // described as one more result.
          lua_pop(lua, 1);
        }
        return text + "}";
      }
      default:
        // Other values show only their type: nil becomes "nil" and a text becomes "string".
        return lua_typename(lua, lua_type(lua, index));
    }
  }
  static std::string id(int32_t value) { return std::to_string(value); }

  lua_State* lua = nullptr;
};

TEST_F(BattleGlobals, TheFixedAnswersAndTheOneRegistrationPerState) {
  mount_party();
  EXPECT_EQ(run("return BTL_GetZakoLevel()"), "0 0");
  EXPECT_EQ(run("return BTL_GetZakoLevel(5, 'x')"), "0 0");
  EXPECT_EQ(run("return BTL_ResetDisableZako(1, 2)"), "") << "no results";
  // A second registration leaves what the scripts did to the globals.
  EXPECT_EQ(run("BTL_GetParty = 7"), "");
  // If this call set the globals again, BTL_GetParty would be a function and not the 7 stored by
  // the chunk.
  plovik::battle::bind_battle_globals(lua);
  EXPECT_EQ(run("return BTL_GetParty"), "7");
  // The camp registers _DAT_Camp under its own mark: both are there, and the
  // battle's registration sets no _DAT_Camp of its own.
  EXPECT_EQ(run("return _DAT_Camp"), "nil");
  plovik::camp::bind_camp_globals(lua);
  EXPECT_EQ(run("return _DAT_Camp ~= nil, BTL_GetZakoLevel ~= nil"), "true true");
  // A null state must be accepted; getting past this call is the whole check.
  plovik::battle::bind_battle_globals(nullptr);
}

TEST_F(BattleGlobals, EveryGlobalIsSetInAFreshState) {
  lua_State* fresh = luaL_newstate();
  plovik::camp::bind_camp_globals(fresh);
  plovik::battle::bind_battle_globals(fresh);
  for (const char* name :
       {"BTL_GetZakoLevel", "_DAT_Camp", "BTL_GetValets", "BTL_GetParty", "BTL_GetBuildUpCost",
        "BTL_ResetDisableZako", "BTL_TrySetValetYourikiRank", "BTL_TryAddValetYourikiRank"}) {
    lua_getglobal(fresh, name);
    // EXPECT lets the loop go on after a failure, so the state opened above still reaches
    // lua_close.
    EXPECT_TRUE(lua_iscfunction(fresh, -1)) << name;
    lua_pop(fresh, 1);
  }
  lua_close(fresh);
}

TEST_F(BattleGlobals, OwnedValetsAndThePartyInTheirOrders) {
  mount_party();
  EXPECT_EQ(run("return BTL_GetValets()"), "{}");
  // Added as ghost, wolf, fox but listed as wolf, fox, ghost: the owned list does not follow the
  // order of adding. The party list does follow the order of joining, fox before ghost.
  for (int32_t valet : {kGhost, kWolf, kFox}) data::add_valet(valet);
  data::party_in_valet(kFox);
  data::party_in_valet(kGhost);
  const std::string all = "{" + id(kWolf) + "," + id(kFox) + "," + id(kGhost) + "}";
  struct case_t {
    std::string chunk, expected;
  } const cases[] = {
      {"return BTL_GetValets()", all},
      {"return BTL_GetValets(0)", all},
      {"return BTL_GetValets(nil)", all},
      {"return BTL_GetValets(" + id(kFox) + ")", "{" + id(kFox) + "}"},
      {"return BTL_GetValets(" + id(kImp) + ")", "{}"},
      {"return BTL_GetParty()", "{" + id(kFox) + "," + id(kGhost) + "}"},
  };
  for (const case_t& c : cases) EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
  // rfind with position 0 matches only at the start, so this checks that the text begins with
  // "error: ".
  EXPECT_EQ(run("return BTL_GetValets('x')").rfind("error: ", 0), 0u) << "a text is no valet id";
}

TEST_F(BattleGlobals, BuildUpCostsLeaveOutTheLeadingZero) {
  config[11] = 0.0;  // every level below the top costs the step
  config[10] = 5000;
  mount_party();
  data::add_valet(kWolf);  // level 3: each level 100 more
  data::set_ivalue(data::kMoney, 250);
  // With true the list stops at what the money covers: 250 pays for 100 or 200 but not for 300.
  EXPECT_EQ(run("return BTL_GetBuildUpCost(" + id(kWolf) + ", true)"), "{100,200}");
  const std::string all = run("return BTL_GetBuildUpCost(" + id(kWolf) + ")");
  // Without the second argument the money of 250 sets no limit, and the list runs on past 300.
  EXPECT_EQ(all.rfind("{100,200,300,", 0), 0u) << all;
  EXPECT_NE(all.find(",4700}"), std::string::npos) << "47 levels up to the cap 50";
  data::set_ivalue(data::kMoney, 50);
  EXPECT_EQ(run("return BTL_GetBuildUpCost(" + id(kWolf) + ", true)"), "{}") << "only the leading 0";
  EXPECT_EQ(run("return BTL_GetBuildUpCost(" + id(kFox) + ")"), "{}") << "not owned";
  EXPECT_EQ(run("return BTL_GetBuildUpCost()"), "{}");
}

TEST_F(BattleGlobals, RankTrialsAnswerOutcomeRankRequiredAndCostAndChangeNothing) {
  // Rank 1 needs 40 and costs 300; rank 2 needs 90 and costs 700. Going from rank 0 straight to
  // rank 2 therefore costs 300 + 700 = 1000, and needs the 90 of the last step.
  config[172] = 2;  // ranks; rank j needs config 171 + 2j and costs config 172 + 2j
  config[173] = 40;
  config[174] = 300;
  config[175] = 90;
  config[176] = 700;
  mount_party();
  data::add_valet(kFox);  // rank entries up to rank 2
  data::set_valet_youriki(kFox, 90);
  data::set_ivalue(data::kMoney, 1000);
  const std::string fox = id(kFox);
  // The youriki of 90 and the money of 1000 meet rank 2 exactly, so equality is enough. Rank 5 is
  // answered with the top rank 2 and outcome -1. A missing rank gives four zeros when setting, but
  // counts as one step when adding.
  struct case_t {
    std::string chunk, expected;
  } const cases[] = {
      {"return BTL_TrySetValetYourikiRank(" + fox + ", 2)", "1 2 90 1000"},
      {"return BTL_TrySetValetYourikiRank(" + fox + ", 5)", "-1 2 90 1000"},
      {"return BTL_TrySetValetYourikiRank(" + fox + ")", "0 0 0 0"},
      {"return BTL_TryAddValetYourikiRank(" + fox + ")", "1 1 40 300"},
      {"return BTL_TryAddValetYourikiRank(" + fox + ", 2)", "1 2 90 1000"},
      {"return BTL_TryAddValetYourikiRank(" + fox + ", nil)", "1 1 40 300"},
  };
  for (const case_t& c : cases) EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
  data::set_ivalue(data::kMoney, 500);
  EXPECT_EQ(run("return BTL_TrySetValetYourikiRank(" + fox + ", 2)"), "0 2 90 1000") << "too dear now";
  // The trials above that answered 1 have neither raised the rank nor taken money.
  EXPECT_EQ(data::get_valet_youriki_rank(kFox), 0);
  EXPECT_EQ(data::get_ivalue(data::kMoney), 500);
}

}  // namespace battle_globals_test
