// The script rows of the decision commands and small services: argument
// orders as the scripts call them, and the arity rule.
#include "script/api/choice_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "script/api/script_bindings.h"
#include "script/choices/scenario_link.h"
#include "script/choices/select_menu.h"
#include "script/host/utility_commands.h"
#include "support/log_lines.h"

namespace choice_functions_test {

class ChoiceFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    plovik::script_api::AddLaterScriptFunctions(plovik::script_api::ChoiceFunctions());
    lua = luaL_newstate();
    luaL_openlibs(lua);
    OpenScriptBindings(lua);
    Script_clearlot();
    ChoiceState() = choice_state_t{};
  }
  void TearDown() override {
    lua_close(lua);
    Script_clearlot();
    ChoiceState() = choice_state_t{};
  }
  std::string run(const std::string& code) {
    if (luaL_loadstring(lua, code.c_str()) != 0) return std::string("syntax: ") + lua_tostring(lua, -1);
    if (lua_pcall(lua, 0, 1, 0) != 0) {
      std::string message = lua_tostring(lua, -1);
      lua_settop(lua, 0);
      return "error: " + message;
    }
    lua_getglobal(lua, "tostring");
    lua_insert(lua, -2);
    lua_call(lua, 1, 1);
    std::string text = lua_tostring(lua, -1);
    lua_settop(lua, 0);
    return text;
  }
  lua_State* lua = nullptr;
};

TEST_F(ChoiceFunctions, ArgumentsReachTheCommandsInTheScriptsOrder) {
  EXPECT_EQ(run("_setlot(7, 0) _setlot(8, 5) return _totallot()"), "5");
  EXPECT_EQ(run("return _getlot()"), "8");
  EXPECT_EQ(run("return _random(0, 0)"), "0");
  EXPECT_EQ(run("return _random(-2147483648, 2147483647)"), "-2147483648");
  EXPECT_EQ(run("_SetMenuColor(255, 1, 2, 259) return 0"), "0");
  EXPECT_EQ(ChoiceState().menu_colour, static_cast<int32_t>(0xFF010203u));
  EXPECT_EQ(run("_SetMenuPos(0.25, 0.75) return 0"), "0");
  EXPECT_FLOAT_EQ(ChoiceState().menu_anchor.x, 0.25f);
  EXPECT_EQ(run("return _haslink(nil)"), "false");
  EXPECT_EQ(run("return _GetUserIconPath()"), "");
  test_support::log_lines_t log;
  EXPECT_EQ(run("_branch(-1, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '') return 0"), "0");
  EXPECT_EQ(log.count("Branch(16): error no. (-1)"), 1u);
}

TEST_F(ChoiceFunctions, EveryArgumentIsRequired) {
  EXPECT_NE(run("_branch(1, 'a')").find("error in function '_branch'"), std::string::npos);
  EXPECT_NE(run("_setlink('a', 1, 'n')").find("error in function '_setlink'"), std::string::npos);
  EXPECT_NE(run("_random(1)").find("error in function '_random'"), std::string::npos);
}

}  // namespace

namespace choice_functions_test {

// _LoadUserIcon's BOOL comes back boxed, so even a failed load is true in a
// condition; _GetUserIconInfo gives a new record (of the blank 16-cell sheet
// here) that the engine owns and frees.
TEST_F(ChoiceFunctions, UserIconResultsAreBoxedAndOwnedByTheEngine) {
  EXPECT_EQ(run("return type(_LoadUserIcon('', 2, 2, 16))"), "userdata");
  EXPECT_EQ(run("if _LoadUserIcon('', 2, 2, 16) then return 'true' end return 'false'"), "true");
  EXPECT_EQ(run("local i = _GetUserIconInfo() return i.div_x .. ',' .. i.div_y .. ',' .. i.size"),
            "16,16,16");
  EXPECT_EQ(run("local i = _GetUserIconInfo() i.size = 24 return i.size"), "24");
  EXPECT_EQ(
      run("local a, b = _GetUserIconInfo(), _GetUserIconInfo() a.div_x = 3 return a.div_x .. ',' .. b.div_x"),
      "3,16");
  // Every box and record made above goes with the collector (the leak
  // checker would report any left).
  EXPECT_EQ(run("collectgarbage('collect') return 0"), "0");
}

}  // namespace
