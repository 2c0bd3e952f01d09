// The Lua state holder of the script host: typed values crossing into Lua,
// protected calls, error reports with a dump of the Lua call stack, and the
// program's print and coroutine_resume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <vector>

#include "plib/noncopyable.h"

// One value crossing between the host and Lua: nil, boolean, number or
// string; any other Lua type is carried as nil.
struct ScriptValue {
  int32_t kind = LUA_TNIL;
  uint8_t boolean = 0;
  double number = 0;
  std::string text;

  static ScriptValue Nil() { return {}; }
  static ScriptValue Boolean(bool value) { return {LUA_TBOOLEAN, uint8_t(value), 0, {}}; }
  static ScriptValue Number(double value) { return {LUA_TNUMBER, 0, value, {}}; }
  static ScriptValue String(std::string value) { return {LUA_TSTRING, 0, 0, std::move(value)}; }
};
using ScriptValues = std::vector<ScriptValue>;

// Errors reported since the last call into Lua began.
extern int32_t ScriptErrorCount;

// Registers the script API on a freshly opened state. The executable fills
// it with the bindings library's registration; null registers nothing.
using ScriptBindingsOpener = int (*)(lua_State* lua);
extern ScriptBindingsOpener OpenScriptBindingsHook;

class LuaScript : private plovik::noncopyable {
 public:
  LuaScript() = default;
  ~LuaScript() { Close(); }

  // A new state with the standard libraries, print, the panic hook, bit32
  // and flag32, coroutine_resume and the script API. True when the state
  // was made and no error was counted.
  bool Open();
  void Close();
  // Calls the global `name`: `wanted` results go to `results` when given.
  bool CallFunction(const char* name, ScriptValues* results = nullptr, int32_t wanted = 0,
                    const ScriptValues* arguments = nullptr);
  // Compiles and runs a chunk. Precompiled chunks are refused: the Lua
  // library does not verify them, so a damaged one could break the state.
  bool ExecBuffer(const void* bytes, size_t size, const char* chunk_name);

  lua_State* state() const { return state_; }
  lua_CFunction message_handler() const { return handler_; }

 private:
  lua_State* state_ = nullptr;
  lua_CFunction handler_ = nullptr;
};

// Pushes the arguments, runs lua_pcall and, on success, appends exactly
// `wanted` results (lowest first). The results stay on the stack.
int ProtectedCall(lua_State* lua, ScriptValues* results, int32_t wanted, const ScriptValues* arguments,
                  int handler_index);
// Logs "script\LuaScript : context : kind : message" and counts the error.
void ReportScriptError(lua_State* lua, int status, const char* context);

// The message handler: replaces the stack by the traceback of its state.
int LuaTracebackHandler(lua_State* lua);
// The value on top of `lua` (or "unknown error"), then the call stack of
// `co` (or of `lua` when null).
std::string BuildLuaTraceback(lua_State* lua, lua_State* co);
// Every "/" becomes a backslash; "/" directly before a backslash is dropped.
std::string NormalizeScriptPath(const char* path);
// The frames of `lua`, each with its upvalues and locals; past 1 MiB of
// them the rest is written "...".
void DumpLuaCallStack(std::string& out, lua_State* lua);
// Writes the value at `index`; a table met again inside itself is written
// by address only. Tables nested deeper than 20 and what follows the first
// 64 KiB of text are written "{...}" (an open table's remaining entries and
// the rest of a string "..."), and the Lua stack is checked before every
// push, so any value can be written from a message handler.
void DumpLuaValue(std::string& out, lua_State* lua, int index, bool expand);

// The Lua globals print (also the panic hook) and coroutine_resume.
int ScriptPrint(lua_State* lua);
int ScriptCoroutineResume(lua_State* lua);

// Longest error detail and longest generated function name.
constexpr size_t kScriptErrorDetailMax = 4095;
constexpr size_t kScriptNameMax = 255;
