/*
 * A call turns everything above its base into results, a push adds one value, and a binding
 * restores the old top. Pushed objects keep a shared pointer inside the userdata until __gc
 * releases it. Metatables and binding marks live in the Lua state, so a new state builds its own.
 */
#include "core/lua/lua_call.h"

#include <lua.hpp>
#include <new>
#include <string>
#include <typeinfo>

#include "core/process/script_host.h"
#include "plib/critical_section.h"

namespace plovik::lua {

namespace {

using holder_t = std::shared_ptr<full_userdata_t>;

int release_userdata(lua_State* lua) {
  if (lua_gettop(lua) > 0) {
    // Lua frees the block without running C++ destructors, so the object's share is dropped here.
    if (auto* holder = static_cast<holder_t*>(lua_touserdata(lua, 1))) holder->~holder_t();
  }
  lua_settop(lua, 0);
  return 0;
}

// The mark a bound state carries.
const char bound_mark = 0;

}  // namespace

stack_guard::stack_guard(lua_State* lua) : lua(lua), top(lua_gettop(lua)) {}

stack_guard::~stack_guard() { lua_settop(lua, top); }

abs_index::abs_index(lua_State* lua, int32_t index) : lua(lua), index(index) {
  // With five values on the stack, -1 becomes 5; pseudo-indices start at -10000 and fall outside
  // the range.
  if (index >= -9999 && index <= -1) this->index = lua_gettop(lua) + index + 1;
}

call_t::call_t(lua_State* lua) : lua(lua), base(lua_gettop(lua)) {}

call_result_t call_t::call(bool optional) {
  if (base >= 0 && optional && lua_gettop(lua) > base && lua_isnil(lua, base + 1)) {
    lua_settop(lua, base);
    const call_result_t result{lua, base, 0, true};
    base = -1;
    return result;
  }
  return call();
}

call_result_t call_t::call() {
  if (lua_gettop(lua) <= base) lua_pushnil(lua);
  int handler = 0;
  if (const lua_CFunction error_handler = plovik::core::script_host().error_handler()) {
    lua_pushcfunction(lua, error_handler);
    // The handler goes below the function: with base 2 and two arguments the top is 6, leaving 6 -
    // 2 - 2 = 2 arguments. Removing it afterwards makes results start at base + 1.
    lua_insert(lua, base + 1);
    handler = base + 1;
  }
  // SSE arithmetic already runs at double precision here: no x87 control.
  const int arguments = lua_gettop(lua) - base - (handler ? 2 : 1);
  const int status = lua_pcall(lua, arguments, LUA_MULTRET, handler);
  if (handler) lua_remove(lua, handler);
  const call_result_t result{lua, base, lua_gettop(lua) - base, status == 0};
  base = -1;
  return result;
}

void full_userdata_t::push(lua_State* lua) {
  holder_t self = weak_from_this().lock();
  if (!self) {
    lua_pushnil(lua);
    return;
  }
  const int top = lua_gettop(lua);
  void* storage = lua_newuserdata(lua, sizeof(holder_t));
  new (storage) holder_t(std::move(self));
  // True only when this class has no metatable in the state yet; otherwise the existing one is
  // pushed.
  if (luaL_newmetatable(lua, typeid(*this).name())) {
    lua_pushvalue(lua, -1);
    lua_setfield(lua, -2, "__index");
    lua_pushcfunction(lua, release_userdata);
    lua_setfield(lua, -2, "__gc");
    lua_getfield(lua, -1, "__index");
    bind(lua, abs_index(lua, -1), abs_index(lua, -2), top + 3);
    lua_pop(lua, 1);
  }
  lua_setmetatable(lua, -2);
}

const char* hold_text(std::string_view text) {
  if (text.empty()) return "";
  static critical_section_t lock;
  static std::string ring[32];
  static int32_t counter = 0;
  critical_section_t::scoped_t guard(lock);
  // After slot 31 the counter is 32, so the next call reuses slot 0.
  const int32_t slot = counter < 32 ? counter : 0;
  counter = slot + 1;
  ring[slot].assign(text.data(), text.size());
  return ring[slot].c_str();
}

}  // namespace plovik::lua

namespace plovik {

void bind_to_global_for_lua(lua_State* lua, const char* key, const std::function<void(lua_State*)>& binder) {
  if (!lua) return;
  lua::stack_guard guard(lua);
  lua_getfield(lua, LUA_GLOBALSINDEX, key);
  if (lua_islightuserdata(lua, -1) && lua_touserdata(lua, -1) == &lua::bound_mark) return;
  // Marked before the binder runs, so a nested call with the same key returns at once.
  lua_pushlightuserdata(lua, const_cast<char*>(&lua::bound_mark));
  lua_setfield(lua, LUA_GLOBALSINDEX, key);
  if (binder) binder(lua);
}

}  // namespace plovik
