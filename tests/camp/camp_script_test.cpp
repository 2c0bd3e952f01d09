/*
 * Exercises the Lua function _DAT_Camp and records what it passes to the battle's camp table. Each
 * test runs chunks in a fresh Lua state; the fixture's open_facility stores the kind and goods in
 * calls and answers true for every kind but 3, so the tests see both the converted arguments and
 * the returned boolean.
 */
#include "camp/camp_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "battle/camp_link.h"

namespace camp_script_test {

class DatCamp : public ::testing::Test {
 protected:
  void SetUp() override {
    lua = luaL_newstate();
    plovik::camp::bind_camp_globals(lua);
    plovik::battle::camp_table().open_facility = [this](int32_t kind, const std::vector<int32_t>& goods) {
      calls.push_back({kind, goods});
      return kind != 3;
    };
  }
  void TearDown() override {
    // The lambda captures this fixture, so the shared table has to drop it before the fixture is
    // destroyed.
    plovik::battle::camp_table() = plovik::battle::camp_table_t();
    lua_close(lua);
  }
  // Runs `chunk`, which returns the call's result.
  bool run(const std::string& chunk) {
    EXPECT_EQ(luaL_dostring(lua, chunk.c_str()), 0) << lua_tostring(lua, -1);
    return lua_toboolean(lua, -1) != 0;
  }

  struct call_t {
    int32_t kind;
    std::vector<int32_t> goods;
    friend bool operator==(const call_t&, const call_t&) = default;
  };
  lua_State* lua = nullptr;
  std::vector<call_t> calls;
};

TEST_F(DatCamp, ShopGoodsComeFromATableOrANumber) {
  struct case_t {
    const char* chunk;
    call_t call;
  };
  // A string inside a table is skipped and reading goes on, so {5, 'x', 7} gives 5 and 7, while
  // the nil in {4, nil, 6} ends it after 4. Kind 1 arrives without its goods, and a missing kind
  // arrives as 0.
  const case_t cases[] = {
      {"return _DAT_Camp(2, {5, 'x', 7})", {2, {5, 7}}},
      {"return _DAT_Camp(6, 9)", {6, {9}}},
      {"return _DAT_Camp(2, 'text')", {2, {}}},
      {"return _DAT_Camp(2, {4, nil, 6})", {2, {4}}},
      {"return _DAT_Camp(1, {4})", {1, {}}},
      {"return _DAT_Camp()", {0, {}}},
  };
  for (const case_t& c : cases) {
    calls.clear();
    EXPECT_TRUE(run(c.chunk)) << c.chunk;
    ASSERT_EQ(calls.size(), 1u) << c.chunk;
    EXPECT_EQ(calls[0], c.call) << c.chunk;
  }
}

TEST_F(DatCamp, ALongTableGivesItsFirst999Goods) {
  run("local t = {} for i = 1, 1500 do t[i] = i end return _DAT_Camp(2, t)");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].goods.size(), 999u);
  EXPECT_EQ(calls[0].goods.back(), 999);
}

TEST_F(DatCamp, TheStackHoldsOnlyTheResult) {
  EXPECT_FALSE(run("return _DAT_Camp(3)"));
  // run leaves its result on the stack; clearing it makes the count below belong to this call
  // alone, and LUA_MULTRET keeps whatever number of results comes back.
  lua_settop(lua, 0);
  lua_getglobal(lua, "_DAT_Camp");
  lua_pushinteger(lua, 1);
  lua_pushinteger(lua, 2);
  ASSERT_EQ(lua_pcall(lua, 2, LUA_MULTRET, 0), 0);
  EXPECT_EQ(lua_gettop(lua), 1);
  EXPECT_TRUE(lua_toboolean(lua, 1));
}

// The facilities are reached only through the battle's table: without it
// not even the camp's own kinds open anything.
TEST_F(DatCamp, WithoutTheBattlesTableNothingOpens) {
  plovik::battle::camp_table().open_facility = nullptr;
  for (const char* chunk :
       {"return _DAT_Camp(8)", "return _DAT_Camp(0)", "return _DAT_Camp(1)", "return _DAT_Camp(2, {5})"})
    EXPECT_FALSE(run(chunk)) << chunk;
}

TEST_F(DatCamp, AKindThatIsNoNumberIsAnError) {
  // The conversion of the kind has to raise the error before open_facility is reached, so calls
  // stays empty.
  EXPECT_NE(luaL_dostring(lua, "return _DAT_Camp({})"), 0);
  EXPECT_TRUE(calls.empty());
}

}  // namespace camp_script_test
