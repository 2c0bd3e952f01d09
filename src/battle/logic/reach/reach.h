// The reach of one use: the cells a user can aim at, the candidate targets
// with the cells and units each covers, and the reach filter that cuts a
// range's offsets down to what the floor lets the user reach.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/range/range_table.h"
#include "battle/rules_link.h"
#include "data/random.h"
#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// One candidate target: its area, the cells the use covers there and the
// units covered, in the order of the battle's unit list.
struct target_row_t {
  area_t area;
  point_list_t cells;
  unit_list_t units;
};

struct reach_t {
  std::vector<target_row_t> rows;
  // Absolute grid positions.
  point_list_t cells;
  bool first_unit = false;
  bool beam = false;
  // The cells do not depend on the facing.
  bool fixed = false;
  bool target_chosen = false;
};

// The area range of a use and the 64-bit state its random draws copy.
struct random_source_t {
  random_source_t() = default;
  // The fixed seed for a range id other than 0; state 0 for 0.
  explicit random_source_t(int32_t range_id);
  // The random-cell ranges (0x220000f6, 0x220000f7) seed from a fresh 64-bit
  // draw of the unit's decision-log engine, plus one; other ids as above.
  random_source_t(int32_t range_id, unit::unit_t& unit);

  int32_t area_range = 0;
  Xorshift::xorshift_t<64> state;
};

// How resolve_range treats the targets.
struct resolve_flags_t {
  // The chosen or best target stands as a row when nothing else does.
  bool keep_target = false;
  // A target the caller picked: passive kind 26, no relation check of first-unit hits.
  bool own_choice = false;
  // The line-of-fire test on every reach cell of a whole-floor area.
  bool line_filter = false;
};

inline constexpr uint64_t kScreenSeed = 88172645463325252ULL;

reach_t resolve_range(data::skill_record_t row, const range_key_t* key, bool line, unit::unit_t& user,
                      int32_t facing, resolve_flags_t flags, random_source_t random);
// The screen's reach of a skill (keep_target, line_filter; the fixed seed).
reach_t targets_of_skill(data::skill_record_t row, unit::unit_t& user, int32_t facing);
// A decision's reach: the caller's random source and flags, no line filter.
reach_t resolve_range_for(data::skill_record_t row, const range_key_t* key, unit::unit_t& user,
                          int32_t facing, bool keep_target, bool own_choice, random_source_t random);

// What units_in_cells tests units with.
struct unit_search_t {
  unit::unit_t* user = nullptr;
  int32_t relation = 0;
  bool line = false;
  bool own_choice = false;
};
// The living units whose area reaches one of the cells and that pass the
// relation test (with the force flag or own_choice: type 3 for a non-zero
// type; with own_choice and type 2 the user itself is left out).
unit_list_t units_in_cells(const unit_search_t& search, const point_list_t& cells, bool force);

// The reach filter on the entry's offsets for the variant and facing,
// translated to the user's area.
point_list_t reach_cells(const rangeinf_t& entry, system_t& battle, const area_t& user_area, int32_t variant,
                         int32_t facing);
// The same on a list of offsets already made.
point_list_t reach_filter(point_list_t offsets, uint32_t flags, system_t& battle, const area_t& user_area);

range_key_t range_key_of_use(const range_key_t* given, data::skill_record_t row, unit::unit_t& user);
// The reach variant of a row for the user under a key.
int32_t reach_variant(const range_key_t& key, data::skill_record_t row, unit::unit_t& user);
// The user's own attack-range key.
range_key_t attack_key(unit::unit_t& user);

point_list_t key_reach_cells(const range_key_t& key, unit::unit_t& unit, int32_t facing);
point_list_t attack_reach(unit::unit_t& unit, int32_t facing);
point_list_t attack_reach_union(unit::unit_t& unit);

}  // namespace plovik::battle::logic
