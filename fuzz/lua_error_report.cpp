// A scenario script that fails, with anything in its locals and upvalues
// (tables nested without end, cycles, shared tables, userdata written through
// __tostring, coroutines): the error report is written whole, from the
// message handler or from coroutine_resume, and leaves the stack as it was.
// The script gets the base, table, string and math libraries without file
// access, printing or chunk loading, a memory cap and an instruction budget.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/host/lua_script.h"

namespace {

constexpr size_t kMemoryMax = size_t(64) << 20;
// The report is made with Lua's memory too: a memory error inside it would
// jump over the C++ frames that build it, so it gets room of its own.
constexpr size_t kReportMemory = size_t(64) << 20;
constexpr int kHookEvery = 1000;  // instructions
constexpr int kHooksMax = 200;    // then every hook raises an error

struct budget_t {
  size_t used = 0;
  int hooks = 0;
  int reporting = 0;
};

budget_t& budget_of(lua_State* lua) {
  void* budget = nullptr;
  lua_getallocf(lua, &budget);
  return *static_cast<budget_t*>(budget);
}

void* capped_alloc(void* ud, void* ptr, size_t old_size, size_t size) {
  auto* b = static_cast<budget_t*>(ud);
  const size_t before = ptr ? old_size : 0;
  if (size == 0) {
    b->used -= before;
    std::free(ptr);
    return nullptr;
  }
  const size_t cap = kMemoryMax + (b->reporting > 0 ? kReportMemory : 0);
  if (size > before && b->used + (size - before) > cap) return nullptr;
  void* block = std::realloc(ptr, size);
  if (block) b->used = b->used - before + size;
  return block;
}

void count_hook(lua_State* lua, lua_Debug*) {
  if (++budget_of(lua).hooks > kHooksMax) luaL_error(lua, "out of instructions");
}

// The program's handler and coroutine_resume, with the report's memory.
template <lua_CFunction Function>
int reporting(lua_State* lua) {
  budget_t& b = budget_of(lua);
  ++b.reporting;
  const int results = Function(lua);
  --b.reporting;
  return results;
}

void open(lua_State* lua, lua_CFunction opener) {
  lua_pushcfunction(lua, opener);
  lua_call(lua, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Precompiled chunks are refused before they reach Lua.
  if (size > 0 && data[0] == LUA_SIGNATURE[0]) return 0;
  budget_t b;
  lua_State* lua = lua_newstate(capped_alloc, &b);
  if (!lua) return 0;
  open(lua, luaopen_base);
  open(lua, luaopen_table);
  open(lua, luaopen_string);
  open(lua, luaopen_math);
  for (const char* name : {"print", "dofile", "loadfile", "loadstring", "load"}) {
    lua_pushnil(lua);
    lua_setglobal(lua, name);
  }
  lua_getglobal(lua, "string");
  lua_pushnil(lua);
  lua_setfield(lua, -2, "dump");
  lua_pop(lua, 1);
  lua_pushcfunction(lua, reporting<ScriptCoroutineResume>);
  lua_setglobal(lua, "coroutine_resume");
  lua_sethook(lua, count_hook, LUA_MASKCOUNT, kHookEvery);

  lua_pushcfunction(lua, reporting<LuaTracebackHandler>);
  if (luaL_loadbuffer(lua, reinterpret_cast<const char*>(data), size, "=fuzz") == 0) {
    const int status = lua_pcall(lua, 0, 0, 1);
    if (lua_gettop(lua) != (status == 0 ? 1 : 2)) __builtin_trap();
    size_t length = 0;
    const char* report = lua_tolstring(lua, -1, &length);
    // A runtime error's message is the handler's report.
    if (status == LUA_ERRRUN && (!report || length < 4 || std::memcmp(report + length - 4, "--\r\n", 4) != 0))
      __builtin_trap();
  }
  lua_close(lua);
  return 0;
}
