// Helpers over the Lua 5.1 C API: protected calls through the script
// host's error handler, game objects handed to scripts as full userdata with
// one metatable per class, bindings made once per state, and texts that
// outlive the temporary that produced them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "plib/noncopyable.h"

struct lua_State;

namespace plovik::lua {

// Puts the stack top back when it ends.
class stack_guard : private noncopyable {
 public:
  explicit stack_guard(lua_State* lua);
  ~stack_guard();

  lua_State* lua;
  int32_t top;
};

// An index made absolute (pseudo-indices stay as they are).
struct abs_index {
  abs_index(lua_State* lua, int32_t index);
  operator int32_t() const { return index; }  // NOLINT: used where the API takes an index

  lua_State* lua;
  int32_t index;
};

struct call_result_t {
  lua_State* lua;
  int32_t base;
  int32_t count;  // values left above base: the results or the error value
  bool ok;
};

// Built with the current top as base; the owner then pushes the function and
// its arguments and calls once.
class call_t : private noncopyable {
 public:
  explicit call_t(lua_State* lua);
  virtual ~call_t() = default;

  // With `optional`, a nil function is not called and counts as success.
  virtual call_result_t call(bool optional);
  virtual call_result_t call();

  lua_State* lua;
  int32_t base;
};

// A game object that scripts hold as full userdata sharing its ownership.
class full_userdata_t : public std::enable_shared_from_this<full_userdata_t>, private noncopyable {
 public:
  // Fills the class's method table (made once per class and state).
  virtual void bind(lua_State* lua, int32_t methods, int32_t metatable, int32_t after) = 0;
  virtual ~full_userdata_t() = default;

  // Pushes the object, or nil when no shared pointer owns it.
  void push(lua_State* lua);
};

}  // namespace plovik::lua

namespace plovik {

// Runs `binder` once per Lua state (a new state after a script reset gets it
// again); the mark is the global named `key`.
void bind_to_global_for_lua(lua_State* lua, const char* key, const std::function<void(lua_State*)>& binder);

}  // namespace plovik

namespace plovik::lua {

// A copy valid for the next 31 calls.
const char* hold_text(std::string_view text);

}  // namespace plovik::lua
