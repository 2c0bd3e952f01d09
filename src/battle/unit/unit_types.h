// The small value types of the battle units: the type word and its colours,
// reaction entries, reach and speed records, level results, stat records and
// the change records of the own passive set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "battle/unit/unit_fwd.h"
#include "data/passive_set.h"
#include "data/queries.h"

namespace plovik::battle::unit {

// The unit type word ("type"). Byte 0 is the class, byte 1 an enemy's origin.
namespace type_word {
constexpr uint32_t kPlayer = 0x00000001;
constexpr uint32_t kValet = 0x00000002;      // also: the rules' first leave mark
constexpr uint32_t kKeepsRace = 0x00000004;  // the valet keeps its initial race
constexpr uint32_t kClassMask = 0x000000FF;  // byte 0: any bit but 0x01 makes a valet
constexpr uint32_t kOrigin = 0x0000FF00;     // byte 1: an enemy's origin
constexpr uint32_t kOrdinary = 0x00000100;
constexpr uint32_t kBoss = 0x00000200;
constexpr uint32_t kMutant = 0x00000400;
constexpr uint32_t kMutant2 = 0x00000800;
}  // namespace type_word

// Name colours in battle log texts: the party's (byte 0 set) and an enemy's
// (byte 1 set, byte 0 clear).
inline constexpr wchar_t kPartyColour[] = L"[80ffff]";
inline constexpr wchar_t kEnemyColour[] = L"[ff8000]";
// The colour of a type word, null for the default colour.
inline const wchar_t* type_colour(uint32_t type) {
  if (type & type_word::kClassMask) return kPartyColour;
  if (type & type_word::kOrigin) return kEnemyColour;
  return nullptr;
}

// Occasions of reactions with a rule of their own.
namespace occasion {
constexpr int32_t kDeadFirst = 16;  // accepted by a dead unit
constexpr int32_t kDeadSecond = 17;
constexpr int32_t kAlways = 22;  // accepted whatever the passives say
}  // namespace occasion

// An entry that the presentation turns into speech.
struct reaction_t {
  int32_t race_id = 0;
  const void* extra = nullptr;  // always null here
  int32_t occasion = 0;
  friend bool operator==(const reaction_t&, const reaction_t&) = default;
};

// A level change: code 2 new best, 1 up, -1 down, 0 unchanged.
using level_result_t = data::level_change_t;

// The four stats; stat 0 is the maximum HP.
using stats_t = data::unit_stats_t;

// The player's equipment bonus for some base stats, valid while the passive
// generation and the base stats are the ones it was computed for.
struct bonus_cache_t {
  int32_t generation = 0;
  stats_t base{};
  stats_t bonus{};
};

// How far a unit moves in a turn.
struct speed_t {
  int32_t moves = 0;
  bool unlimited = false;
  friend bool operator==(const speed_t&, const speed_t&) = default;
};

// A unit's reach. The reach id is a range id of kind 0x22.
struct reach_t {
  bool open = false;
  int32_t reach_id = 0;
  data::passive_counts_t kind86;  // the unit's kind-86 rows with their counts
  bool fourth = false;            // always false here
  bool natural = false;
};

// What reach_summary hands out of the reach record.
struct reach_summary_t {
  int32_t reach_id = 0;
  data::passive_counts_t kind86;
  bool fourth = false;
};

// The change of an own passive set: whether it changed, its passive ids
// before the change, and for copies the ids added (sorted, no repeats).
struct passive_change_t {
  bool changed = false;
  std::vector<int32_t> ids_before;
  std::vector<int32_t> added;
};

// The seeds of a unit's own 64-bit engine, low word first.
struct seed_words_t {
  uint32_t low = 0;
  uint32_t high = 0;
  friend bool operator==(const seed_words_t&, const seed_words_t&) = default;
};

// A unit's seeds from its id and the battle's four seed words.
seed_words_t derive_seeds(unit_id_t id, const std::array<uint32_t, 4>& words);

// The passive ids and kinds the units read.
namespace passive_kind {
constexpr int32_t kStat = 1;
constexpr int32_t kReveal = 16;
constexpr int32_t kExtraAction = 27;
constexpr int32_t kExtraActionBlock = 28;
constexpr int32_t kUnlimited = 29;
constexpr int32_t kGrants = 32;
constexpr int32_t kEquipmentReach = 58;
constexpr int32_t kSpeed = 65;
constexpr int32_t kReachShape = 86;
constexpr int32_t kFollows = 91;
constexpr int32_t kAttackSkill = 94;
constexpr int32_t kSkillList = 95;
constexpr int32_t kScale = 119;
}  // namespace passive_kind
namespace passive_id {
constexpr int32_t kSilent = 0x24000005;  // refuses every occasion but 22
constexpr int32_t kWearing = 0x24000015;
}  // namespace passive_id

// Flag bytes of the records the units read, as indexes of their flag fields.
namespace record_byte {
constexpr int kUnit69 = 1;   // unit record +69
constexpr int kUnit70 = 2;   // unit record +70
constexpr int kUnit71 = 3;   // unit record +71
constexpr int kUnit72 = 4;   // unit record +72
constexpr int kUnit73 = 5;   // unit record +73
constexpr int kSkill80 = 4;  // skill record +80
}  // namespace record_byte

// Bits of a unit record's flag word (+68).
namespace record_word {
// An object rather than a creature: immovable, takes no turn of its own, not
// counted on its side, and falls with its own line.
constexpr uint32_t kObject = 0x00020000;
// A timid unit: it keeps out of blows rather than seeking them.
constexpr uint32_t kTimid = 0x00100000;
}  // namespace record_word

}  // namespace plovik::battle::unit
