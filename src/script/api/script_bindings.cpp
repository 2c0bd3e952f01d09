/*
 * Fills a Lua state with the script API and turns Lua's doubles into native numbers with a defined
 * result for each input. OpenScriptBindings does the registration in one pass, taking the fixed
 * tables first and then those that AddLaterScriptFunctions has collected. That list is shared by
 * all states and read only while a state is being opened, so a table has to be added before the
 * state that needs it. USERICONINF objects reach Lua with accessors that check self before they
 * touch a field.
 */
#include "script/api/script_bindings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "script/api/effect_test_functions.h"

double QuietNaN = std::numeric_limits<double>::quiet_NaN();

namespace plovik::script_api {

// Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3. NaN and values outside the range
// give INT32_MIN, so 2147483648 becomes -2147483648.
int32_t to_int(double value) {
  const double truncated = std::trunc(value);
  // Written as a negated range test because NaN fails both comparisons and must be caught too;
  // casting such a value would be undefined.
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return INT32_MIN;
  return int32_t(truncated);
}

// Goes through 64 signed bits and keeps the low 32, so negatives wrap: -1 gives 4294967295 and
// 4294967296 gives 0.
uint32_t to_unsigned(double value) {
  const double truncated = std::trunc(value);
  if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) return 0;
  return uint32_t(uint64_t(int64_t(truncated)));
}

float to_float(double value) {
  if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max())) {
    // Beyond the largest float the rounding may still land on it.
    const float largest = std::numeric_limits<float>::max();
    // The largest float is 2^128 - 2^104, and half a step above it is 2^103. Below that midpoint a
    // value rounds back to the largest float; from it on, to infinity.
    const double halfway = double(largest) + std::ldexp(1.0, 103);
    const float magnitude = std::fabs(value) < halfway ? largest : std::numeric_limits<float>::infinity();
    return value < 0 ? -magnitude : magnitude;
  }
  return float(value);
}

// The "#f" prefix makes tolua add the argument's number and the expected and actual types from the
// error record.
void raise_argument_error(lua_State* lua, const char* name, tolua_Error* error) {
  char message[300];
  std::snprintf(message, sizeof message, "#ferror in function '%s'.", name);
  tolua_error(lua, message, error);
  // tolua_error raises a Lua error and does not come back.
  std::abort();
}

}  // namespace plovik::script_api

namespace {

using plovik::script_api::script_function_row_t;

void register_functions(lua_State* lua, std::span<const script_function_row_t> rows) {
  // tolua_function writes into the module that is open on the stack, so this must run between
  // tolua_beginmodule and tolua_endmodule. A repeated name replaces the earlier function.
  for (const script_function_row_t& row : rows) tolua_function(lua, row.name, row.function);
}

std::vector<std::span<const script_function_row_t>>& later_tables() {
  static std::vector<std::span<const script_function_row_t>> tables;
  return tables;
}

USERICONINF* self_of(lua_State* lua, const char* field) {
  tolua_Error error;
  USERICONINF* self = nullptr;
  if (tolua_isusertype(lua, 1, "USERICONINF", 0, &error))
    self = static_cast<USERICONINF*>(tolua_tousertype(lua, 1, nullptr));
  // A wrong type and a null object both end here, so callers may use the result without a check.
  if (!self) {
    char message[80];
    std::snprintf(message, sizeof message, "invalid 'self' in accessing variable '%s'", field);
    tolua_error(lua, message, nullptr);
  }
  return self;
}

template <int32_t USERICONINF::*Field>
int get_field(lua_State* lua, const char* name) {
  lua_pushnumber(lua, self_of(lua, name)->*Field);
  return 1;
}

template <int32_t USERICONINF::*Field>
int set_field(lua_State* lua, const char* name) {
  USERICONINF* self = self_of(lua, name);
  tolua_Error error;
  if (!tolua_isnumber(lua, 2, 0, &error)) tolua_error(lua, "#vinvalid type in variable assignment.", &error);
  // Fractions are cut by to_int: assigning 4.7 stores 4.
  self->*Field = plovik::script_api::to_int(lua_tonumber(lua, 2));
  return 0;
}

int get_div_x(lua_State* lua) { return get_field<&USERICONINF::div_x>(lua, "div_x"); }
int set_div_x(lua_State* lua) { return set_field<&USERICONINF::div_x>(lua, "div_x"); }
int get_div_y(lua_State* lua) { return get_field<&USERICONINF::div_y>(lua, "div_y"); }
int set_div_y(lua_State* lua) { return set_field<&USERICONINF::div_y>(lua, "div_y"); }
int get_size(lua_State* lua) { return get_field<&USERICONINF::size>(lua, "size"); }
int set_size(lua_State* lua) { return set_field<&USERICONINF::size>(lua, "size"); }

int get_quiet_nan(lua_State* lua) {
  lua_pushnumber(lua, QuietNaN);
  return 1;
}

}  // namespace

void plovik::script_api::AddLaterScriptFunctions(std::span<const script_function_row_t> rows) {
  // Tables are compared by the address of their first row, not by content.
  for (std::span<const script_function_row_t> table : later_tables())
    if (table.data() == rows.data()) return;
  later_tables().push_back(rows);
}

int CollectUSERICONINF(lua_State* lua) {
  delete static_cast<USERICONINF*>(tolua_tousertype(lua, 1, nullptr));
  return 0;
}

void RegisterUSERICONINFClass(lua_State* lua) {
  tolua_cclass(lua, "USERICONINF", "USERICONINF", "", CollectUSERICONINF);
}

int OpenScriptBindings(lua_State* lua) {
  using namespace plovik::script_api;
  tolua_open(lua);
  tolua_usertype(lua, "const");
  tolua_usertype(lua, "USERICONINF");
  tolua_usertype(lua, "BOOL");
  tolua_module(lua, nullptr, 1);
  tolua_beginmodule(lua, nullptr);
  // Functions whose operations later subsystems bring join these tables
  // in their places.
  register_functions(lua, VariableFunctions());
  register_functions(lua, MessageCommandFunctions());
  register_functions(lua, SceneCommandFunctions());
  register_functions(lua, ScenarioSystemFunctions());
  for (std::span<const script_function_row_t> rows : later_tables()) register_functions(lua, rows);
  RegisterUSERICONINFClass(lua);
  tolua_beginmodule(lua, "USERICONINF");
  tolua_variable(lua, "div_x", get_div_x, set_div_x);
  tolua_variable(lua, "div_y", get_div_y, set_div_y);
  tolua_variable(lua, "size", get_size, set_size);
  tolua_endmodule(lua);
  tolua_constant(lua, "EFFTEST_H", 1);
  tolua_constant(lua, "EFFRSL_NONE", 0);
  tolua_constant(lua, "EFFRSL_MENU", 1);
  tolua_constant(lua, "EFFRSL_EVENT", 2);
  tolua_constant(lua, "EFFRSL_DEBUG", 99);
  tolua_constant(lua, "TAG_Map", -1);
  tolua_constant(lua, "TAG_Player", -10);
  tolua_constant(lua, "TAG_Camera", -20);
  register_functions(lua, EffectTestFunctions());
  tolua_variable(lua, "QuietNaN", get_quiet_nan, nullptr);
  tolua_endmodule(lua);
  return 1;
}
