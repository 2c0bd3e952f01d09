/*
 * Checks the conversion of Lua numbers to 32-bit words and the bit32 and flag32 functions that
 * RegisterBit32Library adds to a Lua state. The conversion is called straight from C++, while the
 * functions run as Lua source: each table row is an expression that eval compiles, runs and turns
 * into text. Errors come back as text too, so results and failures share one table. The rows run
 * in one state, and eval empties the stack after each.
 */
#include "script/host/bit32.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

namespace bit32_test {

class Bit32 : public ::testing::Test {
 protected:
  void SetUp() override {
    lua = luaL_newstate();
    // The standard libraries are needed because eval wraps each expression in tostring.
    luaL_openlibs(lua);
    RegisterBit32Library(lua);
  }
  void TearDown() override { lua_close(lua); }
  // The expression's value as tostring gives it, or "error: " and the message.
  std::string eval(const std::string& expression) {
    const std::string code = "return tostring(" + expression + ")";
    // A failed compile and a failed run both leave their message on top of the stack, so one
    // branch serves both.
    if (luaL_loadstring(lua, code.c_str()) != 0 || lua_pcall(lua, 0, 1, 0) != 0) {
      std::string message = std::string("error: ") + lua_tostring(lua, -1);
      lua_settop(lua, 0);
      // Drop the chunk's position prefix.
      const size_t at = message.find("]:1: ");
      // The chunk is named after its own source, so a message starts with [string "return
      // tostring(...)"]:1: and the wanted part begins five characters after the match. A message
      // without that prefix is kept whole.
      if (at != std::string::npos) message = "error: " + message.substr(at + 5);
      return message;
    }
    // The text is copied before the stack is cleared, because Lua's pointer holds only while the
    // value is on the stack.
    std::string text = lua_tostring(lua, -1);
    lua_settop(lua, 0);
    return text;
  }

  lua_State* lua = nullptr;
};

// The fraction is dropped towards zero and the low 32 bits are kept. -2.7 becomes -2, which is
// 0xFFFFFFFE, where rounding down would give 0xFFFFFFFD; 2^32 has only zeros in its low half.
TEST(Bit32Word, NumbersBecomeWordsByTruncation) {
  EXPECT_EQ(ToBit32(-1), 0xFFFFFFFFu);
  EXPECT_EQ(ToBit32(4294967296.0), 0u);
  EXPECT_EQ(ToBit32(2.7), 2u);
  EXPECT_EQ(ToBit32(-2.7), 0xFFFFFFFEu);
  EXPECT_EQ(ToBit32(9223372036854775808.0 + 4096.0 * 4096 * 4096), 0u);  // 2^63 and up as unsigned
  EXPECT_EQ(ToBit32(1e300), 0u);
}

TEST_F(Bit32, OperationsSignednessAndErrors) {
  // The texts pin down each function's sign: bnot(0) prints -1, while bxor(-1, 1) prints
  // 4294967294. A negative shift count goes the other way, so rshift(2, -1) is 4. Counts past 31
  // give 0, except that arshift fills with the top bit and gives all ones for 0x80000000.
  // replace(0, 3, 4, 2) puts 3 at bit 4, which is 48.
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"bit32.bnot(0)", "-1"},
      {"bit32.band(4294967295)", "4294967295"},
      {"bit32.band(0xF0, 0x3C, 0xFF)", "48"},
      {"bit32.bor(1, 2, 4)", "7"},
      {"bit32.bxor(-1, 1)", "4294967294"},
      {"bit32.btest(1, 2)", "false"},
      {"bit32.btest(3, 2)", "true"},
      {"bit32.lshift(1, 32)", "0"},
      {"bit32.lshift(1, -1)", "0"},
      {"bit32.lshift(1, 31)", "2147483648"},
      {"bit32.rshift(2, -1)", "4"},
      {"bit32.rshift(0x80000000, 31)", "1"},
      {"bit32.arshift(0x80000000, 40)", "4294967295"},
      {"bit32.arshift(0x80000000, -40)", "0"},
      {"bit32.arshift(0x80000000, 4)", "4160749568"},
      {"bit32.arshift(0x40000000, 40)", "0"},
      {"bit32.lrotate(0x80000001, 1)", "3"},
      {"bit32.rrotate(3, 1)", "2147483649"},
      {"bit32.lrotate(1, -1)", "2147483648"},
      {"bit32.extract(0xF0, 4, 4)", "15"},
      {"bit32.extract(0xF0, 4)", "1"},
      {"bit32.extract(0xFFFFFFFF, 0, 32)", "-1"},
      {"bit32.replace(0, 3, 4, 2)", "48"},
      {"bit32.replace(0xFF, 0, 0)", "254"},
      {"bit32.band('3', 1)", "error: bit32.band: invalid arguments."},
      {"bit32.band()", "error: bit32.band: invalid arguments."},
      {"bit32.bnot(1, 2)", "error: bit32.bnot: invalid arguments."},
      {"bit32.lshift(1)", "error: bit32.lshift: invalid arguments."},
      {"bit32.btest()", "error: bit32.btest: invalid arguments."},
      {"bit32.extract(1)", "error: bit32.extract: invalid arguments."},
      {"bit32.extract(1, 32)", "error: bit32.extract: out of range. field >= 32"},
      {"bit32.extract(1, -1)", "error: bit32.extract: out of range. field >= 32"},
      {"bit32.extract(1, 31, 2)", "error: bit32.extract: out of range. (field + width) >= 32"},
      {"bit32.extract(1, 0, 0)", "error: bit32.extract: out of range. (field + width) >= 32"},
      {"bit32.replace(1, 1, 40)", "error: bit32.replace: out of range. field >= 32"},
      {"bit32.replace(1, 1, 30, 3)", "error: bit32.replace: out of range. (field + width) >= 32"},
      {"flag32.up(1, 2, 4)", "7"},
      {"flag32.up(0, 0x80000000)", "-2147483648"},
      {"flag32.down(7, 2)", "5"},
      {"flag32.set(5, false, 1)", "4"},
      {"flag32.set(4, true, 1, 2)", "7"},
      {"flag32.test(4, 1, 2)", "false"},
      {"flag32.test(4, 4)", "true"},
      {"flag32.up(5, 'x')", "5"},
      {"flag32.up(5, 1, 'x')", "error: flag32.up: invalid arguments."},
      {"flag32.up('5', 1)", "error: flag32.up: invalid arguments."},
      {"flag32.test(5)", "error: flag32.test: invalid arguments."},
      {"flag32.set(5, true)", "error: flag32.set: invalid arguments."},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

}  // namespace
