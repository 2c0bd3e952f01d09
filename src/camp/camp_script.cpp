/*
 * Gives Lua the function that opens a camp facility and returns whether that worked. dat_camp
 * reads the kind and, for the two shops, the goods, then calls through the battle's table, so this
 * code does not depend on the camp's openers directly.
 */
#include "camp/camp_script.h"

#include <cstdint>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "battle/camp_link.h"
#include "camp/camp_services.h"
#include "core/lua/lua_call.h"

namespace plovik::camp {

namespace {

// Goods ids are read from indices below this one.
constexpr int kGoodsIndexEnd = 1000;

std::vector<int32_t> read_goods(lua_State* lua, int index) {
  std::vector<int32_t> goods;
  // lua_type is used because lua_isnumber would also accept numeric strings; "5" therefore gives
  // no goods.
  if (lua_type(lua, index) == LUA_TNUMBER) {
    goods.push_back(static_cast<int32_t>(lua_tointeger(lua, index)));
  } else if (lua_istable(lua, index)) {
    // Stops at the first nil and skips values that are not numbers: {3, "x", 7} gives 3 and 7.
    // Every path pops what lua_rawgeti pushed, which keeps the stack level.
    for (int i = 1; i < kGoodsIndexEnd; ++i) {
      lua_rawgeti(lua, index, i);
      const int type = lua_type(lua, -1);
      if (type == LUA_TNIL) {
        lua_pop(lua, 1);
        break;
      }
      if (type == LUA_TNUMBER) goods.push_back(static_cast<int32_t>(lua_tointeger(lua, -1)));
      lua_pop(lua, 1);
    }
  }
  return goods;
}

}  // namespace

int dat_camp(lua_State* lua) {
  // A missing or nil kind becomes 0, which opens nothing. Any other non-number raises a Lua error,
  // here still before `goods` is constructed.
  const int32_t kind = static_cast<int32_t>(luaL_optinteger(lua, 1, 0));
  std::vector<int32_t> goods;
  if (kind == 2 || kind == 6) goods = read_goods(lua, 2);
  const battle::camp_table_t& table = battle::camp_table();
  const bool replayed = services().replaying && services().replaying();
  // The facilities are reached through the battle's table alone, which the
  // camp fills when it registers.
  const bool result = !replayed && table.open_facility && table.open_facility(kind, goods);
  lua_settop(lua, 0);
  lua_pushboolean(lua, result ? 1 : 0);
  return 1;
}

void bind_camp_globals(lua_State* lua) {
  bind_to_global_for_lua(lua, "_plovik::camp::bind_camp_globals", [](lua_State* state) {
    lua_pushcfunction(state, &dat_camp);
    lua_setglobal(state, "_DAT_Camp");
  });
}

}  // namespace plovik::camp
