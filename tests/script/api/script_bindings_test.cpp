/*
 * Exercises the Lua bindings from both sides: the number conversions are called directly, and the
 * bound functions are called from one-line Lua chunks. A fixture opens a fresh Lua state for each
 * test and its run helper turns a chunk's outcome, value or error, into one string to compare. The
 * script variables live outside the Lua state, so they are cleared separately before and after a
 * test. Some checks go past the text and read the Lua stack or the native object directly.
 */
#include "script/api/script_bindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "script/host/script_vars.h"

namespace script_bindings_test {

using plovik::script_api::to_float;
using plovik::script_api::to_int;
using plovik::script_api::to_unsigned;

TEST(ScriptConversions, NumbersToNativeTypes) {
  // Out-of-range and NaN inputs give INT32_MIN as a signed result, while the unsigned result wraps
  // modulo 2^32. So -2.9 is cut to -2 and becomes 4294967296 - 2 = 4294967294, and -2147483649
  // becomes 2147483647.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    int32_t as_int;
    uint32_t as_unsigned;
  } cases[] = {
      {2.9, 2, 2},
      {-2.9, -2, 4294967294u},
      {-1, -1, 4294967295u},
      {2147483647.0, 2147483647, 2147483647u},
      {2147483648.0, INT32_MIN, 2147483648u},
      {-2147483649.0, INT32_MIN, 2147483647u},
      {4294967296.0 + 5, INT32_MIN, 5},
      {nan, INT32_MIN, 0},
      {1e300, INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_int(c.value), c.as_int) << c.value;
    EXPECT_EQ(to_unsigned(c.value), c.as_unsigned) << c.value;
  }
  EXPECT_EQ(to_float(0.1), 0.1f);
  // A double too large for float turns into an infinity of the same sign instead of stopping at
  // the largest float.
  EXPECT_EQ(to_float(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(to_float(-1e300), -std::numeric_limits<float>::infinity());
}

class ScriptBindings : public ::testing::Test {
 protected:
  void SetUp() override {
    lua = luaL_newstate();
    luaL_openlibs(lua);
    EXPECT_EQ(OpenScriptBindings(lua), 1);
    LocalScriptVars().clear();
    GlobalScriptVars().clear();
  }
  void TearDown() override {
    lua_close(lua);
    LocalScriptVars().clear();
    GlobalScriptVars().clear();
  }
  // The chunk's first result as tostring gives it, or "error: " and the message.
  std::string run(const std::string& code) {
    if (luaL_loadstring(lua, code.c_str()) != 0) return std::string("syntax: ") + lua_tostring(lua, -1);
    // One result is requested, so a chunk that returns nothing yields nil and one that returns
    // several is cut to the first.
    if (lua_pcall(lua, 0, 1, 0) != 0) {
      // The text is copied before the stack is cleared, because Lua may free the string once it is
      // off the stack.
      std::string message = lua_tostring(lua, -1);
      lua_settop(lua, 0);
      // Lua puts the calling chunk's name and line first.
      const size_t at = message.find("]:1: ");
      if (at != std::string::npos) message = message.substr(at + 5);
      return "error: " + message;
    }
    lua_getglobal(lua, "tostring");
    // lua_call expects the function below its argument, so tostring is moved under the result that
    // was already on the stack.
    lua_insert(lua, -2);
    lua_call(lua, 1, 1);
    std::string text = lua_tostring(lua, -1);
    lua_settop(lua, 0);
    return text;
  }

  lua_State* lua = nullptr;
};

TEST_F(ScriptBindings, ArgumentsAreTestedAndConverted) {
  // 1.5 is stored as a double whose upper 32 bits are 0x3FF80000, which is the 1073217536 expected
  // from _GetVarB2nd. The error rows fix the full message, including its line breaks.
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"SetVar('a', 2.9) return GetVar('a')", "2"},
      {"SetVar('a', -2.9) return GetVar('a')", "-2"},
      {"SetVar('a', '12') return GetVar('a')", "12"},
      {"SetVar('a', 0/0) return GetVar('a')", "-2147483648"},
      {"SetVar('a', 3e9) return GetVar('a')", "-2147483648"},
      {"SetVarF('f', 1.5) return _GetVarB2nd('f')", "1073217536"},
      {"_SetVarB('b', 5, 7) return GetVarF('b') ~= 0", "true"},
      {"SetVar(5, 1) return GetVar('5')", "1"},
      {"return HasVar('never')", "false"},
      {"SetGlobalVar('g', 4) InitGlobalVar() return HasGlobalVar('g')", "false"},
      {"return GetVar('a', 1)",
       "error: error in function 'GetVar'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"return GetVar()",
       "error: error in function 'GetVar'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"return GetVar({})",
       "error: error in function 'GetVar'.\n     argument #1 is 'table'; 'string' expected.\n"},
      {"SetVar('a', nil)",
       "error: error in function 'SetVar'.\n     argument #2 is 'nil'; 'number' expected.\n"},
      {"SetVar('a', 'x')",
       "error: error in function 'SetVar'.\n     argument #2 is 'string'; 'number' expected.\n"},
      {"return InitGlobalVar(nil)",
       "error: error in function 'InitGlobalVar'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
      {"return _GetCancelLabel()", "nil"},
      {"return _IsCancelInput()", "false"},
      {"return _is_exist_label('top', nil)", "false"},
      {"return _is_exist_label('top', false)",
       "error: error in function '_is_exist_label'.\n     argument #2 is 'boolean'; 'string' expected.\n"},
      {"return type(GetTimer())", "number"},
  };
  // The rows share one Lua state and one set of variables, so a value set by an earlier row is
  // still there for later ones. HasVar('never') depends on no row setting that name.
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(ScriptBindings, ANilNameReachesTheOperationAsNoName) {
  // Nil passes the check for a string argument, although the same nil is refused where a number is
  // expected. The call therefore runs without raising an error but stores nothing.
  EXPECT_EQ(run("SetVar(nil, 1) return HasVar(nil)"), "false");
  EXPECT_TRUE(LocalScriptVars().empty());
}

TEST_F(ScriptBindings, ConstantsQuietNaNAndTheGlobalsModule) {
  EXPECT_EQ(run("return EFFTEST_H + EFFRSL_NONE + EFFRSL_MENU + EFFRSL_EVENT + EFFRSL_DEBUG"), "103");
  EXPECT_EQ(run("return TAG_Map .. TAG_Player .. TAG_Camera"), "-1-10-20");
  // NaN compares unequal to itself, so true here proves the value is a NaN.
  EXPECT_EQ(run("return QuietNaN ~= QuietNaN"), "true");
  EXPECT_EQ(run("plain = 3 return plain"), "3") << "ordinary globals still work";
  lua_getglobal(lua, "QuietNaN");
  const double value = lua_tonumber(lua, -1);
  uint64_t bits;
  // The bits are copied out because no comparison of values can tell one NaN from another.
  std::memcpy(&bits, &value, 8);
  EXPECT_EQ(bits, 0x7FF8000000000000u);
  lua_settop(lua, 0);
}

TEST_F(ScriptBindings, USERICONINFHasFieldsAndNoConstructor) {
  EXPECT_EQ(run("return type(USERICONINF)"), "table");
  EXPECT_EQ(run("return USERICONINF.new"), "nil");
  // Lua takes ownership at the push, so the test must not delete info. The pointer stays readable
  // as long as the global icon keeps the object alive.
  auto* info = new USERICONINF{16, 8, 24};
  tolua_pushusertype_and_takeownership(lua, info, "USERICONINF");
  lua_setglobal(lua, "icon");
  // 16 * 100 + 8 + 24 = 1632, so each field has a visible share in the result.
  EXPECT_EQ(run("return icon.div_x * 100 + icon.div_y + icon.size"), "1632");
  EXPECT_EQ(run("icon.div_x = 3.7 return icon.div_x"), "3");
  // Reading through the native pointer shows that the assignment changed the object itself, with
  // 3.7 cut to 3.
  EXPECT_EQ(info->div_x, 3);
  EXPECT_EQ(run("icon.size = 'x'"),
            "error: invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n");
  // The class table is not an instance, so the getter finds no object to read from.
  EXPECT_NE(run("return USERICONINF.div_x").find("invalid 'self' in accessing variable 'div_x'"),
            std::string::npos);
  // Collected by Lua (the sanitizer build reports a leak otherwise).
  run("icon = nil collectgarbage()");
}

}  // namespace
