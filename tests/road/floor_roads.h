// The sample cave's floor as road tests read it: the battle, the script rows'
// answers, the floor's controller and the camp's floor menu over it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <memory>

#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/system.h"
#include "party_camp.h"
#include "script/api/floor_functions.h"

namespace sample_road {

inline plovik::battle::system_t::implement_t* floor_battle() {
  return dynamic_cast<plovik::battle::system_t::implement_t*>(plovik::battle::current_system());
}

// A floor row's number answer, called as a script calls it (no arguments).
inline int32_t row_answer(const char* name) {
  for (const auto& row : plovik::script_api::FloorFunctions()) {
    if (std::strcmp(row.name, name) != 0) continue;
    lua_State* lua = luaL_newstate();
    const int results = row.function(lua);
    const int32_t answer =
        results == 1 && lua_isnumber(lua, -1) ? static_cast<int32_t>(lua_tointeger(lua, -1)) : INT32_MIN;
    lua_close(lua);
    return answer;
  }
  ADD_FAILURE() << "no floor row " << name;
  return INT32_MIN;
}

// The floor's controller, when it stands; ready once the player may act.
inline std::shared_ptr<plovik::battle::main_t> floor_controller() {
  plovik::battle::system_t::implement_t* floor = floor_battle();
  return floor ? floor->main_controller() : nullptr;
}
inline bool floor_controller_ready() {
  plovik::battle::system_t::implement_t* floor = floor_battle();
  return floor && floor->main_controller() && floor->main_ready();
}

// The camp's floor menu as the player sees it: the camp opened over the
// floor, its command menu up.
inline bool floor_menu_up() {
  plovik::camp::system_t* running = plovik::camp::running_system();
  const auto* facility = running ? dynamic_cast<plovik::camp::camp_t*>(running->facilitator.get()) : nullptr;
  return facility && !facility->from_script && top_camp_menu() != nullptr;
}
inline bool camp_gone() { return !plovik::camp::running_system(); }

}  // namespace sample_road
