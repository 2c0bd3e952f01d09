/*
 * Gives Lua scripts a small table of C functions over the owned valets, the party, the build-up
 * costs and the youriki trials. Those that take arguments read them before lua_settop(lua, 0)
 * clears the stack; the results are then pushed and their number is returned, which Lua needs to
 * hand them on. The functions keep no state of their own: they pass requests to the data calls.
 * Binding walks the table and makes each entry a global.
 */
#include "battle/battle_globals.h"

#include <cstdint>
#include <lua.hpp>
#include <vector>

#include "core/lua/lua_call.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/valet.h"
#include "data/youriki.h"

namespace plovik::battle {
namespace battle_globals_local {

// Integer arguments: missing or nil takes the default.
int32_t integer_arg(lua_State* lua, int index, int32_t fallback) {
  return static_cast<int32_t>(luaL_optinteger(lua, index, fallback));
}

// Leaves one new table on top of the stack. Lua counts from 1, so {7, 9} becomes t[1] = 7 and t[2]
// = 9; an empty list gives an empty table, not nil.
void push_array(lua_State* lua, const std::vector<int32_t>& values) {
  lua_createtable(lua, static_cast<int>(values.size()), 0);
  for (size_t i = 0; i < values.size(); ++i) {
    lua_pushinteger(lua, values[i]);
    // The pushed value sits above the table, hence index -2; lua_rawseti pops it, so the table is
    // on top again for the next round.
    lua_rawseti(lua, -2, static_cast<int>(i + 1));
  }
}

// Pushes four integers, so a caller must return 4; scripts receive them in this order.
void push_trial(lua_State* lua, const data::youriki_trial_t& trial) {
  lua_pushinteger(lua, trial.code);
  lua_pushinteger(lua, trial.target);
  lua_pushinteger(lua, trial.required);
  lua_pushinteger(lua, trial.cost);
}

// Common enemies have no level of their own any more.
int get_zako_level(lua_State* lua) {
  lua_settop(lua, 0);
  lua_pushinteger(lua, 0);
  lua_pushinteger(lua, 0);
  return 2;
}

// 0: every owned valet in id order; another id: that id when owned.
int get_valets(lua_State* lua) {
  const int32_t id = integer_arg(lua, 1, 0);
  lua_settop(lua, 0);
  std::vector<int32_t> ids;
  const data::valet_map_t& owned = data::valets();
  if (id == 0) {
    for (const auto& [valet, state] : owned) ids.push_back(valet);
  } else if (owned.contains(id)) {
    ids.push_back(id);
  }
  push_array(lua, ids);
  return 1;
}

int get_party(lua_State* lua) {
  lua_settop(lua, 0);
  push_array(lua, data::party());
  return 1;
}

// Entry k: the cost of k more levels (the list's leading 0 is left out).
int get_build_up_cost(lua_State* lua) {
  const int32_t id = integer_arg(lua, 1, 0);
  const bool limited = lua_toboolean(lua, 2) != 0;
  lua_settop(lua, 0);
  const std::vector<int32_t> costs = data::buildup_costs(id, limited);
  // {0, 10, 25} reaches the script as {10, 25}. The size test also keeps begin() + 1 from stepping
  // past the end of an empty list.
  push_array(
      lua, costs.size() < 2 ? std::vector<int32_t>() : std::vector<int32_t>(costs.begin() + 1, costs.end()));
  return 1;
}

int reset_disable_zako(lua_State* lua) {
  lua_settop(lua, 0);
  return 0;
}

int try_set_youriki_rank(lua_State* lua) {
  const int32_t id = integer_arg(lua, 1, 0);
  const int32_t rank = integer_arg(lua, 2, 0);
  lua_settop(lua, 0);
  push_trial(lua, data::try_set_youriki_rank(id, rank));
  return 4;
}

int try_add_youriki_rank(lua_State* lua) {
  const int32_t id = integer_arg(lua, 1, 0);
  // The step defaults to 1, so a script may pass the id alone.
  const int32_t step = integer_arg(lua, 2, 1);
  lua_settop(lua, 0);
  push_trial(lua, data::try_add_youriki_rank(id, step));
  return 4;
}

const luaL_Reg kGlobals[] = {
    {"BTL_GetZakoLevel", get_zako_level},
    {"BTL_GetValets", get_valets},
    {"BTL_GetParty", get_party},
    {"BTL_GetBuildUpCost", get_build_up_cost},
    {"BTL_ResetDisableZako", reset_disable_zako},
    {"BTL_TrySetValetYourikiRank", try_set_youriki_rank},
    {"BTL_TryAddValetYourikiRank", try_add_youriki_rank},
};

}  // namespace battle_globals_local

void bind_battle_globals(lua_State* lua) {
  bind_to_global_for_lua(lua, "_plovik::bind_to_global_for_lua", [](lua_State* state) {
    for (const luaL_Reg& global : battle_globals_local::kGlobals) {
      lua_pushcfunction(state, global.func);
      lua_setglobal(state, global.name);
    }
  });
}

}  // namespace plovik::battle
