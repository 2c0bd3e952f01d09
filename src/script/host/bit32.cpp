#include "script/host/bit32.h"

#include <lua.hpp>

namespace {

// Every function checks its arguments, empties the stack, then raises its
// error or pushes its one result.
int fail(lua_State* lua, const char* message) {
  lua_settop(lua, 0);
  return luaL_error(lua, "%s", message);
}

int fail_named(lua_State* lua, const char* library, const char* name) {
  lua_settop(lua, 0);
  return luaL_error(lua, "%s.%s: invalid arguments.", library, name);
}

int push_unsigned(lua_State* lua, uint32_t word) {
  lua_settop(lua, 0);
  lua_pushnumber(lua, word);
  return 1;
}

int push_signed(lua_State* lua, uint32_t word) {
  lua_settop(lua, 0);
  lua_pushinteger(lua, int32_t(word));
  return 1;
}

int push_boolean(lua_State* lua, bool value) {
  lua_settop(lua, 0);
  lua_pushboolean(lua, value);
  return 1;
}

bool all_numbers(lua_State* lua, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (lua_type(lua, i) != LUA_TNUMBER) return false;
  return true;
}

uint32_t word_at(lua_State* lua, int index) { return ToBit32(lua_tonumber(lua, index)); }

// A shift or rotation count: the number truncated toward zero to 32 bits.
int32_t count_at(lua_State* lua, int index) {
  const double n = lua_tonumber(lua, index);
  if (!(n >= -2147483648.0 && n < 2147483648.0)) return n < 0 ? INT32_MIN : INT32_MAX;
  return int32_t(n);
}

template <class Op>
int fold(lua_State* lua, const char* name, uint32_t start, Op op) {
  const int count = lua_gettop(lua);
  if (count < 1 || !all_numbers(lua, 1, count)) return fail_named(lua, "bit32", name);
  uint32_t word = start;
  for (int i = 1; i <= count; ++i) word = op(word, word_at(lua, i));
  return push_unsigned(lua, word);
}

int bnot(lua_State* lua) {
  if (lua_gettop(lua) != 1 || !all_numbers(lua, 1, 1)) return fail(lua, "bit32.bnot: invalid arguments.");
  return push_signed(lua, ~word_at(lua, 1));
}
int band(lua_State* lua) {
  return fold(lua, "band", ~0u, [](uint32_t a, uint32_t b) { return a & b; });
}
int bor(lua_State* lua) {
  return fold(lua, "bor", 0, [](uint32_t a, uint32_t b) { return a | b; });
}
int bxor(lua_State* lua) {
  return fold(lua, "bxor", 0, [](uint32_t a, uint32_t b) { return a ^ b; });
}

int btest(lua_State* lua) {
  const int count = lua_gettop(lua);
  if (count < 1 || !all_numbers(lua, 1, count)) return fail(lua, "bit32.btest: invalid arguments.");
  uint32_t word = ~0u;
  for (int i = 1; i <= count; ++i) word &= word_at(lua, i);
  return push_boolean(lua, word != 0);
}

uint32_t rotate_left(uint32_t w, int32_t n) {
  const unsigned s = unsigned(n) & 31u;
  return s == 0 ? w : (w << s) | (w >> (32 - s));
}

// Shifts left by n, or logically right by -n; 0 beyond 31 either way.
uint32_t shift_left(uint32_t w, int32_t n) {
  if (n > 31 || n < -31) return 0;
  return n >= 0 ? w << n : w >> -n;
}

template <class Op>
int two_words(lua_State* lua, const char* name, Op op) {
  if (lua_gettop(lua) != 2 || !all_numbers(lua, 1, 2)) return fail_named(lua, "bit32", name);
  return push_unsigned(lua, op(word_at(lua, 1), count_at(lua, 2)));
}

int lrotate(lua_State* lua) { return two_words(lua, "lrotate", rotate_left); }
int rrotate(lua_State* lua) {
  return two_words(lua, "rrotate",
                   [](uint32_t w, int32_t n) { return rotate_left(w, int32_t(0u - uint32_t(n))); });
}
int lshift(lua_State* lua) { return two_words(lua, "lshift", shift_left); }
int rshift(lua_State* lua) {
  return two_words(lua, "rshift",
                   [](uint32_t w, int32_t n) { return n == INT32_MIN ? 0u : shift_left(w, -n); });
}
int arshift(lua_State* lua) {
  return two_words(lua, "arshift", [](uint32_t w, int32_t n) -> uint32_t {
    const bool negative_word = (w & 0x80000000u) != 0;
    if (n > 31 || n < -31) return (n >= 0 && negative_word) ? 0xFFFFFFFFu : 0u;
    if (n < 0) return w << -n;
    return uint32_t(int32_t(w) >> n);
  });
}

// The field checks shared by extract and replace; the mask when they pass.
bool field_mask(lua_State* lua, const char* name, int field_index, int width_index, uint32_t& field,
                uint32_t& mask) {
  field = uint32_t(count_at(lua, field_index));
  const uint32_t width = lua_gettop(lua) >= width_index ? uint32_t(count_at(lua, width_index)) : 1u;
  if (field > 31) {
    lua_settop(lua, 0);
    luaL_error(lua, "bit32.%s: out of range. field >= 32", name);
  }
  if (field + width - 1 > 31) {
    lua_settop(lua, 0);
    luaL_error(lua, "bit32.%s: out of range. (field + width) >= 32", name);
  }
  mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
  return true;
}

int extract(lua_State* lua) {
  const int count = lua_gettop(lua);
  if (count < 2 || count > 3 || !all_numbers(lua, 1, count))
    return fail(lua, "bit32.extract: invalid arguments.");
  uint32_t field, mask;
  field_mask(lua, "extract", 2, 3, field, mask);
  return push_signed(lua, (word_at(lua, 1) >> field) & mask);
}

int replace(lua_State* lua) {
  const int count = lua_gettop(lua);
  if (count < 3 || count > 4 || !all_numbers(lua, 1, count))
    return fail(lua, "bit32.replace: invalid arguments.");
  uint32_t field, mask;
  field_mask(lua, "replace", 3, 4, field, mask);
  const uint32_t w = word_at(lua, 1), v = word_at(lua, 2);
  return push_signed(lua, ((v << field) & (mask << field)) | (w & ~(mask << field)));
}

// flag32: the word, then bits from `first_bits` on, or-ed together. The
// first bits argument is read without a type test.
bool flag_bits(lua_State* lua, int minimum, int first_bits, uint32_t& word, uint32_t& bits) {
  const int count = lua_gettop(lua);
  if (count < minimum || lua_type(lua, 1) != LUA_TNUMBER) return false;
  if (!all_numbers(lua, first_bits + 1, count)) return false;
  word = word_at(lua, 1);
  bits = word_at(lua, first_bits);
  for (int i = first_bits + 1; i <= count; ++i) bits |= word_at(lua, i);
  return true;
}

int flag_up(lua_State* lua) {
  uint32_t word, bits;
  if (!flag_bits(lua, 2, 2, word, bits)) return fail_named(lua, "flag32", "up");
  return push_signed(lua, word | bits);
}
int flag_down(lua_State* lua) {
  uint32_t word, bits;
  if (!flag_bits(lua, 2, 2, word, bits)) return fail_named(lua, "flag32", "down");
  return push_signed(lua, word & ~bits);
}
int flag_set(lua_State* lua) {
  uint32_t word, bits;
  if (!flag_bits(lua, 3, 3, word, bits)) return fail_named(lua, "flag32", "set");
  const bool on = lua_toboolean(lua, 2) != 0;
  return push_signed(lua, on ? word | bits : word & ~bits);
}
int flag_test(lua_State* lua) {
  uint32_t word, bits;
  if (!flag_bits(lua, 2, 2, word, bits)) return fail_named(lua, "flag32", "test");
  return push_boolean(lua, (word & bits) != 0);
}

void register_table(lua_State* lua, const char* name, const luaL_Reg* functions) {
  lua_newtable(lua);
  for (const luaL_Reg* f = functions; f->name; ++f) {
    lua_pushcfunction(lua, f->func);
    lua_setfield(lua, -2, f->name);
  }
  lua_setglobal(lua, name);
}

}  // namespace

uint32_t ToBit32(double number) {
  if (number != number) return 0;
  if (number >= 9223372036854775808.0) {
    if (number >= 18446744073709551616.0) return 0;
    return uint32_t(uint64_t(number));
  }
  if (number < -9223372036854775808.0) return 0;
  return uint32_t(uint64_t(int64_t(number)));
}

void RegisterBit32Library(lua_State* lua) {
  static const luaL_Reg bit32[] = {{"bnot", bnot},       {"band", band},       {"bor", bor},
                                   {"bxor", bxor},       {"lrotate", lrotate}, {"rrotate", rrotate},
                                   {"lshift", lshift},   {"rshift", rshift},   {"arshift", arshift},
                                   {"extract", extract}, {"replace", replace}, {"btest", btest},
                                   {nullptr, nullptr}};
  static const luaL_Reg flag32[] = {
      {"up", flag_up}, {"down", flag_down}, {"set", flag_set}, {"test", flag_test}, {nullptr, nullptr}};
  register_table(lua, "bit32", bit32);
  register_table(lua, "flag32", flag32);
}
