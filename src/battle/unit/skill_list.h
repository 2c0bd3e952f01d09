// The attack record and the skill list of a unit, and the program-wide
// remover table ("btRemover") that thins a computer-controlled unit's list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/queries.h"
#include "data/records.h"
#include "data/tables.h"

namespace plovik::battle::unit {

// The skill of a unit's normal attack.
struct attack_record_t {
  int32_t skill_id = 0;
  data::skill_record_t skill;  // null without a record of exactly that id
  int32_t reach_id = 0;        // the skill's +12, or 0x22000001 without a record
};
// The cached attack record, whether kind 94 was present when it was built
// and the party passives' generation then (the worn weapon may give it).
struct attack_cache_t {
  bool kind94 = false;
  int32_t generation = 0;
  std::unique_ptr<attack_record_t> record;
};

// A computer-controlled unit's skills with their reach value. An entry may
// point at `substitute`, so the record stays where it was made.
struct skill_list_t {
  skill_list_t() = default;
  skill_list_t(const skill_list_t&) = delete;
  skill_list_t& operator=(const skill_list_t&) = delete;

  data::master_list_t list;
  int32_t reach = 0;
  // One master entry with its skill replaced by the attack skill.
  std::array<uint8_t, data::master_entry_layout::size> substitute{};
};
// One of the two skill-list caches and the kind-94 presence it was built with.
struct skill_list_cache_t {
  bool kind94 = false;
  std::unique_ptr<skill_list_t> list;
};

// The remover records sorted stably by skill; loaded on first use, kept until
// the program ends (empty when the file is missing or empty, which is logged).
// The table is the game data's btRemover table (data/tables.h), which the
// game-data reset drops with the other tables.
data::record_range_t<data::remover_record_t> load_remover_table();

// The remover pass: an entry leaves the list when a remover record of its
// skill names a skill that the list holds (searched from the list's start).
void apply_removers(data::master_list_t& list, data::record_range_t<data::remover_record_t> removers);

}  // namespace plovik::battle::unit
