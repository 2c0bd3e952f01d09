// Named script variables: the local (per game) and global (per run) tables,
// the memory-kept names, and the "SCR " block a save stores the local table in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The 8 bytes of one variable, read as two 32-bit words or as one double.
// Kept as raw bytes so both views share them without type punning.
struct ScriptVarCell {
  uint8_t bytes[8] = {};

  int32_t first() const { return word(0); }
  int32_t second() const { return word(4); }
  double real() const {
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  void set_pair(int32_t first, int32_t second) {
    std::memcpy(bytes, &first, 4);
    std::memcpy(bytes + 4, &second, 4);
  }
  void set_real(double value) { std::memcpy(bytes, &value, sizeof value); }

 private:
  int32_t word(size_t offset) const {
    int32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
  }
};

// Byte-wise order of names, comparing in place: scripts look names up on
// every variable call and most names are short.
struct ScriptVarNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
  }
};

// Name to cell, ordered byte-wise and case-sensitive.
using ScriptVarTable = std::map<std::string, ScriptVarCell, ScriptVarNameLess>;

ScriptVarTable& LocalScriptVars();
ScriptVarTable& GlobalScriptVars();

// The local table. A null name reads as absent and writes nothing.
int32_t GetScriptVar(const char* name);
double Script_GetVarF(const char* name);
int32_t Script_GetVarB1st(const char* name);
int32_t Script_GetVarB2nd(const char* name);
std::pair<int32_t, int32_t> GetScriptVarPair(const char* name);
void SetScriptVar(const char* name, int32_t value);
void Script_SetVarF(const char* name, double value);
void Script_SetVarB(const char* name, int32_t first, int32_t second);
void SetScriptVarPair(const char* name, std::pair<int32_t, int32_t> pair);
bool Script_HasVar(const char* name);
void Script_EraseVar(const char* name);

// The global table.
int32_t Script_GetGlobalVar(const char* name);
void Script_SetGlobalVar(const char* name, int32_t value);
bool Script_HasGlobalVar(const char* name);

// Memory-kept names, in the order they were added; never emptied.
const std::vector<std::string>& MemoryVarNames();
bool IsMemoryVarName(const char* name);
void AddMemoryVarName(const char* name);
void AddDefaultMemoryVarNames();

// The block: "SCR ", version 1, total size, then per variable in key order
// the name, a zero byte and the cell's 8 bytes. All little-endian.
constexpr uint32_t kScriptVarBlockMagic = 0x20524353;
constexpr size_t kScriptVarBlockHeader = 12;

// Appends the local table's block; always true.
bool WriteScriptVarBlock(std::vector<uint8_t>& buffer);
// Empties `target`, then fills it from the block (the first entry of a name
// wins). The walk is bounded by the bytes held as well as the size field; a
// wrong magic, a size field below 12 or an entry running past the end is
// logged and gives false with `target` left empty.
bool ReadScriptVarBlock(ScriptVarTable& target, const uint8_t* data, size_t size);
// Overwrites the value bytes of every entry whose name `source` holds. False,
// with the block unchanged, when `source` is empty or the block is not whole.
bool RefreshScriptVarBlock(uint8_t* data, size_t size, const ScriptVarTable& source);
