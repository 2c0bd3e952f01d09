// A Lua state opened with the game-state rows over the party tests' master
// data, and a runner that answers a chunk's first result as text (or the
// argument error without its chunk prefix).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/script_functions.h"
#include "party_fixture.h"
#include "script/api/game_functions.h"
#include "script/api/script_bindings.h"

namespace game_rows_test {

class GameRowsTest : public party_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    plovik::script_api::register_game_functions();
    lua = luaL_newstate();
    luaL_openlibs(lua);
    OpenScriptBindings(lua);
  }
  void TearDown() override {
    lua_close(lua);
    plovik::data::script::clear_item_selection();
    PartyTest::TearDown();
  }

  std::string run(const std::string& code) {
    if (luaL_loadstring(lua, code.c_str()) != 0) return std::string("syntax: ") + lua_tostring(lua, -1);
    if (lua_pcall(lua, 0, 1, 0) != 0) {
      std::string message = lua_tostring(lua, -1);
      lua_settop(lua, 0);
      const size_t at = message.find("]:1: ");
      return "error: " + (at != std::string::npos ? message.substr(at + 5) : message);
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

}  // namespace game_rows_test
