// The script API's registration on a Lua state: the usertypes, the globals
// table as the module, the function tables in their fixed order, the class
// USERICONINF, the constants and the read-only QuietNaN.
#pragma once

#include <cstdint>
#include <span>

#include "script/api/binding_frame.h"

// The inline-icon sheet's cell counts and icon size.
struct USERICONINF {
  int32_t div_x;
  int32_t div_y;
  int32_t size;
};

// A record result: a new instance the engine owns (CollectUSERICONINF frees it).
template <>
struct plovik::script_api::native_t<USERICONINF> {
  static void push(lua_State* lua, const USERICONINF& value) {
    tolua_pushusertype_and_takeownership(lua, new USERICONINF(value), "USERICONINF");
  }
};

// The standard quiet NaN (sign clear, exponent all ones, top fraction bit).
extern double QuietNaN;

int OpenScriptBindings(lua_State* lua);
void RegisterUSERICONINFClass(lua_State* lua);
int CollectUSERICONINF(lua_State* lua);

namespace plovik::script_api {

// The declaration tables, one per run of the registration order.
std::span<const script_function_row_t> VariableFunctions();        // GetVar ... _AddMemoryVerName
std::span<const script_function_row_t> ScenarioSystemFunctions();  // ... GetTimer
std::span<const script_function_row_t> MessageCommandFunctions();  // _text ... _GetMsgLength
std::span<const script_function_row_t> SceneCommandFunctions();    // _effect ... _priority

// A table of a higher library, registered after the scenario system's
// functions in the order added; adding the same table again does nothing.
void AddLaterScriptFunctions(std::span<const script_function_row_t> rows);

}  // namespace plovik::script_api
