// The "bit32" and "flag32" script libraries: 32-bit word operations on Lua
// numbers, with this program's own argument rules and result signedness.
#pragma once

#include <cstdint>

struct lua_State;

// A number as a 32-bit word: truncated toward zero to 64 bits (2^63 and up as
// unsigned), low 32 bits kept.
uint32_t ToBit32(double number);

void RegisterBit32Library(lua_State* lua);
