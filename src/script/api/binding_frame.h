// The frame every script function is made from: argument tests and
// conversions by declared native type, the one result, and the argument
// errors through tolua++'s reporter ("#ferror in function 'Name'.").
#pragma once

#include <tolua++.h>

#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <type_traits>
#include <utility>

namespace plovik::script_api {

// Conversions of a Lua number. Never a plain cast: an out-of-range double
// has no defined integer value.
// int: truncated toward zero; outside the 32-bit range, or NaN, INT32_MIN.
int32_t to_int(double value);
// unsigned: the low 32 bits of the truncation to 64 bits (-1 gives
// 4294967295); 0 where the 64-bit truncation has no value.
uint32_t to_unsigned(double value);
// float: rounded to single precision; beyond its range, infinity.
float to_float(double value);

// How a native parameter type is tested, converted and pushed.
template <class T>
struct native_t;

template <>
struct native_t<int32_t> {
  static bool accepts(lua_State* lua, int index, int type) {
    return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(lua, index));
  }
  static int test(lua_State* lua, int index, tolua_Error* error) {
    return tolua_isnumber(lua, index, 0, error);
  }
  static int32_t get(lua_State* lua, int index) { return to_int(lua_tonumber(lua, index)); }
  static void push(lua_State* lua, int32_t value) { lua_pushnumber(lua, value); }
};
template <>
struct native_t<uint32_t> {
  static bool accepts(lua_State* lua, int index, int type) {
    return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(lua, index));
  }
  static int test(lua_State* lua, int index, tolua_Error* error) {
    return tolua_isnumber(lua, index, 0, error);
  }
  static uint32_t get(lua_State* lua, int index) { return to_unsigned(lua_tonumber(lua, index)); }
  static void push(lua_State* lua, uint32_t value) { lua_pushnumber(lua, value); }
};
template <>
struct native_t<float> {
  static bool accepts(lua_State* lua, int index, int type) {
    return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(lua, index));
  }
  static int test(lua_State* lua, int index, tolua_Error* error) {
    return tolua_isnumber(lua, index, 0, error);
  }
  static float get(lua_State* lua, int index) { return to_float(lua_tonumber(lua, index)); }
  static void push(lua_State* lua, float value) { lua_pushnumber(lua, value); }
};
template <>
struct native_t<double> {
  static bool accepts(lua_State* lua, int index, int type) {
    return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(lua, index));
  }
  static int test(lua_State* lua, int index, tolua_Error* error) {
    return tolua_isnumber(lua, index, 0, error);
  }
  static double get(lua_State* lua, int index) { return lua_tonumber(lua, index); }
  static void push(lua_State* lua, double value) { lua_pushnumber(lua, value); }
};
template <>
struct native_t<bool> {
  static bool accepts(lua_State*, int, int type) { return type == LUA_TBOOLEAN || type == LUA_TNIL; }
  static int test(lua_State* lua, int index, tolua_Error* error) {
    return tolua_isboolean(lua, index, 0, error);
  }
  static bool get(lua_State* lua, int index) { return lua_toboolean(lua, index) != 0; }
  static void push(lua_State* lua, bool value) { lua_pushboolean(lua, value); }
};
// Texts are the Lua string's own bytes, valid for the call; nil is null.
template <>
struct native_t<const char*> {
  static bool accepts(lua_State*, int, int type) {
    return type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TNIL;
  }
  static int test(lua_State* lua, int index, tolua_Error* error) {
    return tolua_isstring(lua, index, 0, error);
  }
  // lua_tostring gives null for nil.
  static const char* get(lua_State* lua, int index) { return lua_tostring(lua, index); }
  static void push(lua_State* lua, const char* value) {
    if (value)
      lua_pushstring(lua, value);
    else
      lua_pushnil(lua);
  }
};

// A Windows BOOL result as the scripts get it: a 4-byte box pushed as a
// userdata of type "BOOL" that the engine owns and frees (tolua++'s default
// collector, free). Nothing reads it, so it is true in every condition.
struct boxed_bool_t {
  int32_t value;
};
template <>
struct native_t<boxed_bool_t> {
  static void push(lua_State* lua, boxed_bool_t result) {
    auto* box = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (!box) {
      lua_pushnil(lua);
      return;
    }
    *box = result.value;
    tolua_pushusertype_and_takeownership(lua, box, "BOOL");
  }
};

// A program object handed out by reference: a "const" userdata that the
// engine never frees; tolua++ gives the same userdata again while it lives.
struct const_handle_t {
  const void* object;
};
template <>
struct native_t<const_handle_t> {
  static void push(lua_State* lua, const_handle_t handle) {
    tolua_pushusertype(lua, const_cast<void*>(handle.object), "const");
  }
};

// Raises the argument error of the function `name` (never returns).
[[noreturn]] void raise_argument_error(lua_State* lua, const char* name, tolua_Error* error);

// The same tests as tolua++'s, one type query per argument: tolua++ itself
// runs only to describe a failure.
template <class... Args, size_t... I>
bool accept_arguments(lua_State* lua, std::index_sequence<I...>) {
  return lua_gettop(lua) == int(sizeof...(Args)) &&
         (native_t<std::decay_t<Args>>::accepts(lua, int(I) + 1, lua_type(lua, int(I) + 1)) && ...);
}

template <class... Args, size_t... I>
bool test_arguments(lua_State* lua, tolua_Error* error, std::index_sequence<I...>) {
  return (native_t<std::decay_t<Args>>::test(lua, int(I) + 1, error) && ...) &&
         tolua_isnoobj(lua, int(sizeof...(Args)) + 1, error);
}

template <const char* Name, class R, class... Args>
struct script_function_t {
  template <R (*Operation)(Args...)>
  static int call(lua_State* lua) {
    if (!accept_arguments<Args...>(lua, std::index_sequence_for<Args...>{})) {
      tolua_Error error;
      if (!test_arguments<Args...>(lua, &error, std::index_sequence_for<Args...>{}))
        raise_argument_error(lua, Name, &error);
    }
    return invoke<Operation>(lua, std::index_sequence_for<Args...>{});
  }

 private:
  template <R (*Operation)(Args...), size_t... I>
  static int invoke(lua_State* lua, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      Operation(native_t<std::decay_t<Args>>::get(lua, int(I) + 1)...);
      return 0;
    } else {
      native_t<R>::push(lua, Operation(native_t<std::decay_t<Args>>::get(lua, int(I) + 1)...));
      return 1;
    }
  }
};

// One row of a declaration table: the script name and its wrapper.
struct script_function_row_t {
  const char* name;
  lua_CFunction function;
};

}  // namespace plovik::script_api

// A row from a script name and the operation it calls: the wrapper tests and
// converts by the operation's own parameter types.
#define SCRIPT_FUNCTION_NAME(name) script_function_name_##name
#define DECLARE_SCRIPT_FUNCTION_NAME(name) constexpr char SCRIPT_FUNCTION_NAME(name)[] = #name;
#define SCRIPT_FUNCTION_ROW(name, operation)                                                              \
  plovik::script_api::script_function_row_t {                                                             \
    SCRIPT_FUNCTION_NAME(name), plovik::script_api::wrap<SCRIPT_FUNCTION_NAME(name), operation>::function \
  }

namespace plovik::script_api {

template <class F>
struct signature_t;
template <class R, class... Args>
struct signature_t<R (*)(Args...)> {
  template <const char* Name>
  using frame = script_function_t<Name, R, Args...>;
};

template <const char* Name, auto Operation>
struct wrap {
  static constexpr lua_CFunction function =
      &signature_t<decltype(Operation)>::template frame<Name>::template call<Operation>;
};

}  // namespace plovik::script_api
