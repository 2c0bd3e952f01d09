// The puppet table "btPuppet": per kind letter and figure name, the figure's
// motions, attachment point names and which of them carry its shadow. One
// table is shared by every live figure and loaded again after the last one
// let it go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "plib/basic_string.h"
#include "puppet/motion/anime.h"

namespace plovik::puppet {

using motion_map_t = std::unordered_map<name_t, std::shared_ptr<anime_inf_t>, plovik::string_hash_t>;

struct table_entry_t {
  motion_map_t motions;
  motion_map_t single_defaults;
  motion_map_t looping_defaults;
  int32_t digit_mode = 0;
  int32_t model_flag = 0;
  std::vector<name_t> locater_names;
  std::vector<int32_t> shadow_points;
};

class puppet_table_t {
 public:
  // The entry of a figure; made empty when absent. `name` is upper case.
  table_entry_t& entry(int32_t kind, const name_t& name);

  std::map<int32_t, std::map<name_t, table_entry_t>> kinds;
};

// The table of decoded document bytes; what is ill-formed is skipped member
// by member and logged.
std::shared_ptr<puppet_table_t> read_puppet_table(std::span<const uint8_t> bytes);
// The shared table, loaded from the data folder when no live one exists (a
// missing file gives an empty table).
std::shared_ptr<puppet_table_t> shared_puppet_table();

// A name in upper case, the pooled instance of its text.
name_t pooled_upper(const name_t& name);

}  // namespace plovik::puppet
