/*
 * Keeps the script variables in two name-ordered tables and moves the local one to and from a byte
 * block. The getters and setters share find, which leaves the table alone, and cell_for, which
 * creates a zeroed cell when the name is new. Reading and refreshing a block both go through
 * walk_block, which checks the bounds of an entry before handing it to the caller. A cell has no
 * type mark, so a variable has to be read in the form it was last written in.
 */
#include "script/host/script_vars.h"

#include <algorithm>

#include "plib/log.h"

namespace {

const char kModule[] = "script\\ScriptVar";

// Looks up by string_view through the table's transparent comparison, so no std::string is built
// for a read.
const ScriptVarCell* find(const ScriptVarTable& table, const char* name) {
  if (!name) return nullptr;
  const auto it = table.find(std::string_view(name));
  return it == table.end() ? nullptr : &it->second;
}

// The pointer stays good while other names are added, since std::map does not move its nodes.
ScriptVarCell* cell_for(ScriptVarTable& table, const char* name) {
  if (!name) return nullptr;
  return &table[name];
}

// Assembled byte by byte, so neither alignment nor the machine's byte order matters: 53 43 52 20
// gives 0x20524353.
uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void write_u32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

// One entry of a block: its name and where its 8 value bytes start.
struct block_entry_t {
  std::string_view name;
  size_t value;
};

// Walks the entries of a block, calling `visit` for each. False (after
// logging what was wrong) when the block is not a whole one; entries visited
// before the fault have been visited.
template <class Visit>
bool walk_block(const uint8_t* data, size_t size, const char* operation, Visit&& visit) {
  // The size test stands before read_u32 so that a short block is never read past its end.
  if (!data || size < kScriptVarBlockHeader || read_u32(data) != kScriptVarBlockMagic) {
    LogPrintf("%s : %s : not a variable block.", kModule, operation);
    return false;
  }
  const uint32_t declared = read_u32(data + 8);
  if (declared < kScriptVarBlockHeader) {
    LogPrintf("%s : %s : block size %u is below its header.", kModule, operation, declared);
    return false;
  }
  // The smaller bound wins: a declared size of 40 with 30 bytes held stops at 30, and bytes after
  // the declared size are ignored.
  const size_t end = std::min<size_t>(declared, size);
  size_t pos = kScriptVarBlockHeader;
  while (pos < end) {
    const uint8_t* terminator = static_cast<const uint8_t*>(std::memchr(data + pos, 0, end - pos));
    if (!terminator || size_t(terminator - data) + 1 + 8 > end) {
      LogPrintf("%s : %s : entry at offset %zu runs past the block's end (%zu).", kModule, operation, pos,
                end);
      return false;
    }
    // With the name "abc" at offset 12 the terminator is at 15, the value starts at 16 and the
    // next entry at 24, which may equal the end but not pass it.
    const size_t name_end = size_t(terminator - data);
    visit(block_entry_t{std::string_view(reinterpret_cast<const char*>(data + pos), name_end - pos),
                        name_end + 1});
    pos = name_end + 1 + 8;
  }
  return true;
}

}  // namespace

ScriptVarTable& LocalScriptVars() {
  static ScriptVarTable table;
  return table;
}

ScriptVarTable& GlobalScriptVars() {
  static ScriptVarTable table;
  return table;
}

int32_t GetScriptVar(const char* name) { return Script_GetVarB1st(name); }

// The cell's bits are taken as a double, not converted: a variable set to the integer 1 does not
// read as 1.0.
double Script_GetVarF(const char* name) {
  const ScriptVarCell* cell = find(LocalScriptVars(), name);
  return cell ? cell->real() : 0.0;
}

int32_t Script_GetVarB1st(const char* name) {
  const ScriptVarCell* cell = find(LocalScriptVars(), name);
  return cell ? cell->first() : 0;
}

int32_t Script_GetVarB2nd(const char* name) {
  const ScriptVarCell* cell = find(LocalScriptVars(), name);
  return cell ? cell->second() : 0;
}

std::pair<int32_t, int32_t> GetScriptVarPair(const char* name) {
  const ScriptVarCell* cell = find(LocalScriptVars(), name);
  return cell ? std::pair(cell->first(), cell->second()) : std::pair(0, 0);
}

// Also zeroes the second word, so an earlier pair or real does not survive in part.
void SetScriptVar(const char* name, int32_t value) { Script_SetVarB(name, value, 0); }

// Replaces both words. On a little-endian machine 1.0 leaves 0 in the first word and 0x3FF00000 in
// the second.
void Script_SetVarF(const char* name, double value) {
  if (ScriptVarCell* cell = cell_for(LocalScriptVars(), name)) cell->set_real(value);
}

void Script_SetVarB(const char* name, int32_t first, int32_t second) {
  if (ScriptVarCell* cell = cell_for(LocalScriptVars(), name)) cell->set_pair(first, second);
}

void SetScriptVarPair(const char* name, std::pair<int32_t, int32_t> pair) {
  Script_SetVarB(name, pair.first, pair.second);
}

bool Script_HasVar(const char* name) { return find(LocalScriptVars(), name) != nullptr; }

void Script_EraseVar(const char* name) {
  if (!name) return;
  // Found first and erased by iterator, which spares building a std::string key.
  const auto it = LocalScriptVars().find(std::string_view(name));
  if (it != LocalScriptVars().end()) LocalScriptVars().erase(it);
}

int32_t Script_GetGlobalVar(const char* name) {
  const ScriptVarCell* cell = find(GlobalScriptVars(), name);
  return cell ? cell->first() : 0;
}

void Script_SetGlobalVar(const char* name, int32_t value) {
  if (ScriptVarCell* cell = cell_for(GlobalScriptVars(), name)) cell->set_pair(value, 0);
}

bool Script_HasGlobalVar(const char* name) { return find(GlobalScriptVars(), name) != nullptr; }

namespace {
std::vector<std::string>& memory_names() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

const std::vector<std::string>& MemoryVarNames() { return memory_names(); }

bool IsMemoryVarName(const char* name) {
  if (!name) return false;
  const auto& names = memory_names();
  return std::find(names.begin(), names.end(), std::string_view(name)) != names.end();
}

void AddMemoryVarName(const char* name) {
  // The check keeps names unique, so adding the defaults at each start of the script system does
  // not lengthen the list.
  if (name && !IsMemoryVarName(name)) memory_names().emplace_back(name);
}

void AddDefaultMemoryVarNames() {
  for (const char* name : {"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}) AddMemoryVarName(name);
}

bool WriteScriptVarBlock(std::vector<uint8_t>& buffer) {
  const size_t start = buffer.size();
  // Room for the header is made first and filled in last, when the total is known. The block
  // begins at `start`, since the buffer may already hold other data.
  buffer.resize(start + kScriptVarBlockHeader);
  uint32_t total = 0;
  for (const auto& [name, cell] : LocalScriptVars()) {
    buffer.insert(buffer.end(), name.begin(), name.end());
    buffer.push_back(0);
    // The cell's bytes are the two words in the machine's order, which is
    // the block's little-endian order here.
    buffer.insert(buffer.end(), cell.bytes, cell.bytes + 8);
    total += uint32_t(name.size() + 1 + 8);
  }
  // The address is taken only now because the inserts may have moved the buffer. A single variable
  // "abc" gives a size of 12 + 3 + 1 + 8 = 24.
  write_u32(buffer.data() + start, kScriptVarBlockMagic);
  write_u32(buffer.data() + start + 4, 1);
  write_u32(buffer.data() + start + 8, uint32_t(kScriptVarBlockHeader) + total);
  return true;
}

bool ReadScriptVarBlock(ScriptVarTable& target, const uint8_t* data, size_t size) {
  target.clear();
  const bool whole = walk_block(data, size, "ReadScriptVarBlock", [&](const block_entry_t& entry) {
    ScriptVarCell cell;
    std::memcpy(cell.bytes, data + entry.value, 8);
    target.emplace(std::string(entry.name), cell);
  });
  // Entries read before the fault are dropped, so the caller gets a whole table or an empty one.
  if (!whole) target.clear();
  return whole;
}

bool RefreshScriptVarBlock(uint8_t* data, size_t size, const ScriptVarTable& source) {
  if (source.empty()) return false;
  // The block is checked whole before any byte of it changes.
  std::vector<std::pair<size_t, const ScriptVarCell*>> writes;
  const bool whole = walk_block(data, size, "RefreshScriptVarBlock", [&](const block_entry_t& entry) {
    // Names missing from `source` keep their old bytes, and names only in `source` are not added,
    // as the block cannot grow.
    const auto it = source.find(entry.name);
    if (it != source.end()) writes.emplace_back(entry.value, &it->second);
  });
  if (!whole) return false;
  for (const auto& [offset, cell] : writes) std::memcpy(data + offset, cell->bytes, 8);
  return true;
}
