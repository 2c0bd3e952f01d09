// The range table: a range id, the size of the unit using it and the unit's
// facing give a set of grid offsets from the unit's top-left cell. Read from
// the "btRange" document of the data folder on first use and kept until the
// game data is reset.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "data/records.h"

namespace plovik::battle::logic {

using point_t = grid_point_t;
using point_list_t = std::vector<point_t>;

// Bits of a range entry's flags word.
enum range_flag : uint32_t {
  kRangeAnySide = 0x2,       // first-unit search ignores sides, then tests relation and line
  kRangeFirstUnit = 0x100,   // projectile: the first unit in reach
  kRangeWalkable = 0x200,    // reach filter: walkable cells only
  kRangeRoom = 0x400,        // reach filter: the user's room
  kRangeContinuous = 0x800,  // reach filter: by distance, cut at the first gap
  kRangeBoosted = 0x1000,    // varies with the user's kind-86 passives
  kRangeFarthest = 0x2000,   // the farthest cell is the target
  kRangeBeam = 0x4000,       // a beam to the first blocked cell
  kRangeWalls = 0x8000,      // walls next to the user join the reach
  kRangeByValets = 0x10000,  // varies with the number of active valets
  kRangeMirrored = 0x20000,  // diagonal facings mirrored, not rotated
};

// The ids of the set-based ranges.
inline constexpr int32_t kRangeWholeFloor = 0x220000f0;
inline constexpr int32_t kRangeUnitArea = 0x220000f1;
inline constexpr int32_t kRangeBestCell = 0x220000f2;
inline constexpr int32_t kRangeFloorButUser = 0x220000f5;
inline constexpr int32_t kRangeRandomCell = 0x220000f6;
inline constexpr int32_t kRangeRandomUnitCell = 0x220000f7;
inline constexpr int32_t kRangeTracked = 0x220000f8;
inline constexpr int32_t kRangeTrackedBlocks = 0x220000f9;
inline constexpr int32_t kRangeTrackedAndPlayer = 0x220000fa;
inline constexpr int32_t kRangeCellList = 0x220000fb;
inline constexpr int32_t kRangeOwnAttack = 0x22ffffff;

class rangeinf_t {
 public:
  // The pattern set of one entry, shared between entries.
  struct offsets_t {
    offsets_t() = default;
    explicit offsets_t(bool with_directions);
    offsets_t(const offsets_t& other);
    offsets_t& operator=(const offsets_t&) = delete;
    // A copy for a reference; option bit 0 drops the target's own footprint:
    // (0, 0) for size 1, every offset in 0 .. size - 1 on both axes above.
    static std::shared_ptr<offsets_t> trimmed(const offsets_t& from, int32_t option, int32_t size);

    // One list per facing (0 and 1 stored, 2 to 7 derived on first use), or null.
    std::unique_ptr<std::vector<point_list_t>> dirs;
    // Without dirs both hold the single pattern; with dirs the union caches.
    point_list_t base[2];
    // A base list whose union was computed and came out empty.
    bool computed_empty[2] = {false, false};
  };

  int32_t id = 0;
  int32_t size = 1;
  uint32_t flags = 0;
  std::shared_ptr<offsets_t> offsets;
  // The straight-line copy, made on first use (a cache, hence mutable).
  mutable std::shared_ptr<offsets_t> straight;
};

// The range of a use: the id, the user's kind-86 passives with their counts,
// and whether the full pattern is used where straight lines would apply.
struct range_key_t {
  int32_t id = 0;
  // One entry per distinct record, with its count.
  std::vector<std::pair<data::passive_record_t, int32_t>> boosts;
  uint8_t open = 0;
};

using range_table_t = std::map<std::pair<int32_t, int32_t>, rangeinf_t>;

// Loads on the first call; later calls return the same table.
range_table_t& load_range_table();
// Drops the cached table (the game data's reset); the next lookup reads again.
void free_range_table();

// The entry for the key and a user of that size, or null.
const rangeinf_t* find_range(const range_key_t& key, int32_t size);
// Appends the entry's offsets for one facing; variant 0 full, 1 straight lines.
void range_offsets(point_list_t& out, const rangeinf_t& entry, int32_t variant, int32_t direction);
// range_offsets sorted (y, then x) and without duplicates.
point_list_t range_cells(const rangeinf_t& entry, int32_t variant, int32_t direction);
// The union over all eight facings, sorted, without duplicates.
point_list_t range_union(const rangeinf_t& entry, int32_t variant);
// range_cells / range_union of find_range(key, size); variant 0 for an open key.
point_list_t key_cells(const range_key_t& key, int32_t variant, int32_t direction);
point_list_t key_union(const range_key_t& key, int32_t size, int32_t variant);

}  // namespace plovik::battle::logic
