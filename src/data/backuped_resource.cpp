/*
 * Parks shared handles in a Lua userdata under a global name, so they live until Lua collects it.
 * The metatable's __gc entry releases the owner, and dropping the global with a full collection
 * forces that at once.
 */
#include "data/backuped_resource.h"

#include <lua.hpp>
#include <new>

namespace plovik::data {

namespace {

using holder_t = std::shared_ptr<lua::full_userdata_t>;

constexpr char kGlobalName[] = "btl_backuped_resource";
constexpr char kMetatableName[] = "btl_backuped_resource_t";

lua_State* running_script_state() { return backup_script_state ? backup_script_state() : nullptr; }

int release_holder(lua_State* lua) {
  // Only the destructor runs; Lua frees the userdata's memory itself.
  if (auto* holder = static_cast<holder_t*>(lua_touserdata(lua, 1))) holder->~holder_t();
  return 0;
}

}  // namespace

lua_State* (*backup_script_state)() = nullptr;

void btl_backuped_resource_t::bind(lua_State*, int32_t, int32_t, int32_t) {}

void backup_battle_resources(std::vector<std::shared_ptr<void>>&& resources) {
  lua_State* lua = running_script_state();
  // Nothing has been moved yet, so the caller's vector still owns the handles.
  if (!lua) return;
  const int top = lua_gettop(lua);
  {
    // This scope's owner ends here, so the script state holds the only reference.
    holder_t kept = std::make_shared<btl_backuped_resource_t>(std::move(resources));
    void* storage = lua_newuserdata(lua, sizeof(holder_t));
    new (storage) holder_t(std::move(kept));
  }
  // The metatable is filled only when first created; later calls get the registered one.
  if (luaL_newmetatable(lua, kMetatableName)) {
    lua_newtable(lua);
    lua_setfield(lua, -2, "__index");
    lua_pushcfunction(lua, release_holder);
    lua_setfield(lua, -2, "__gc");
  }
  // Attached after construction, so __gc never sees raw storage.
  lua_setmetatable(lua, -2);
  lua_setfield(lua, LUA_GLOBALSINDEX, kGlobalName);
  lua_settop(lua, top);
}

void drop_backuped_battle_resources() {
  lua_State* lua = running_script_state();
  if (!lua) return;
  lua_pushnil(lua);
  // Must precede the collection, or the object would still be reachable.
  lua_setfield(lua, LUA_GLOBALSINDEX, kGlobalName);
  lua_gc(lua, LUA_GCCOLLECT, 0);
}

}  // namespace plovik::data
