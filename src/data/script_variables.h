// The script variables of the game state: integers ("ivalue"), reals
// ("fvalue") and texts ("svalue"), each a vector indexed by the scripts.
// Reads past the end give 0, 0.0 or the empty text; writes grow the vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plib/basic_string.h"

namespace plovik::data {

template <class T>
class lazy_t;

// Indices the program itself uses.
enum ivalue_index_t : size_t {
  kActivePlayer = 0,
  kMoney = 3,
  kPartyYoukon = 4,
  kBattleSetting = 5,
  kFloorWord = 6,
  kFloorSerial = 7,
  kDungeonSeed0 = 8,  // 8 to 11: the dungeon identifier generator's seed
  kFloorSerialKind = 12,
  kResetMarker = 13,
  kMaxMp = 14,
  kPassiveOverrideUnit = 15,
  kPassiveOverrideWhen = 16,
  kSellFlags = 17,
  kFloorLevel = 18,
  kForceMonsterFloor = 22,
  kAppendEngine = 23,
  kSacrificeCounter = 25,
  kPlayerCounter = 32,
  kFloorJump = 33,  // the serial the next floor advance goes to (0: the next record)
};

// Indices above this are refused: a script index is never near it, and a
// stray huge one must not grow a vector by billions of entries.
constexpr size_t kMaxScriptIndex = 0xFFFF;

lazy_t<std::vector<int32_t>>& ivalue_section();
lazy_t<std::vector<double>>& fvalue_section();
lazy_t<std::vector<string_t>>& svalue_section();

const std::vector<int32_t>& ivalues();
const std::vector<double>& fvalues();
const std::vector<string_t>& svalues();

int32_t get_ivalue(size_t index);
double get_fvalue(size_t index);
string_t get_string(size_t index);

// Nothing happens when the value is already stored; otherwise the section is
// marked changed, the vector grows with zeros, and a change of index 0, 15 or
// 16 invalidates the party passive set. False (with a logged error) for an
// index above kMaxScriptIndex.
bool set_ivalue(size_t index, int32_t value);
bool set_fvalue(size_t index, double value);
// An empty text clears the variable when it is set; a different text replaces it.
bool set_string(size_t index, const string_t& text);

}  // namespace plovik::data
