// The questions the rules, the camp and the game state ask the master tables:
// drop tables by dungeon mode and their rates, difficulty records, skills a
// master grants, level and experience rules, skill classes, weighted picks
// from the configuration, devil information, "btParam" and names for logs.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/random.h"
#include "data/tables.h"
#include "plib/basic_string.h"
#include "plib/pdl.h"

namespace plovik::data {

// The floor context of the game state: the dungeon mode (0 normal, 1
// "Kaerazu", 2 "_rouge", 3 "Kodoku") and its rank select the drop table.
struct floor_context_t {
  int32_t dungeon_mode = 0;
  int32_t maze_rank = 0;
  int32_t floor_option = 0;
  bool floor_flag = false;
};
floor_context_t& floor_context();

// ---- Drop tables ----

// The drop table of the current dungeon mode.
table_id drop_table_id();
record_range_t<dropped_record_t> drop_records();
const uint8_t* drop_table();
const uint8_t* drop_table_end();
size_t drop_table_count();
dropped_record_t find_drop_record(int32_t id);
// The rate at a level from the first rate segment that covers it (0 when none).
double drop_rate(dropped_record_t record, int32_t level);

enum class drop_kind_t : uint8_t {
  traps,     // ids 0x01xxxxxx
  stoppers,  // 0x29xxxxxx (negative selector), 0x26xxxxxx (zero), 0x2Axxxxxx (positive)
  items,     // non-negative ids of kind 2 and up, stoppers excepted
  units,     // non-negative ids below 0x01000000
};
bool drop_kind_matches(drop_kind_t kind, int32_t selector, int32_t id);
// Ids of a kind available at a level: first <= level <= last, on the record's
// step from its first level (a step of 0 or less: the first level only).
std::vector<int32_t> drop_ids(drop_kind_t kind, int32_t level, int32_t selector = 0);

struct weighted_entry_t {
  double weight;
  int32_t id;
};
struct weighted_list_t {
  std::vector<weighted_entry_t> entries;
  double total = 0.0;
};
// {rate, id} of every record of the kind whose rate at the level is positive.
weighted_list_t weighted_drops(drop_kind_t kind, int32_t level, int32_t selector = 0);

// The floor population's queries of the current drop table, by floor level.
// Fixed lists hold every id whose level range and step take the level;
// weighted lists every id whose rate at the level is above 0. Stopper rows
// (table chosen by the selector's sign) name their unit by their low 24 bits,
// sign-extended; the lists hold those unit ids.
std::vector<int32_t> fixed_traps(int32_t level);
std::vector<int32_t> fixed_items(int32_t level);
std::vector<int32_t> fixed_stoppers(int32_t level, int32_t selector);
weighted_list_t weighted_traps(int32_t level);
weighted_list_t weighted_stoppers(int32_t level, int32_t selector);
// The weighted items, handed to the caller.
weighted_list_t take_weighted_list(int32_t level);

// ---- Difficulty and floors ----

// Never null: id < 0 the first record at or above it (else the first record);
// id 0 that record or a built-in default; id > 0 the last record at or below
// it (else the last record); the default when the table is empty.
difficulty_record_t find_difficulty_record(int32_t id);
difficulty_record_t default_difficulty_record();
// The value of the first pair whose threshold reaches the level; a threshold
// of 0 ends the list (result 0).
int32_t threshold_value(difficulty_record_t record, int32_t level, bool second_list);
// 1 for second keys 0x25000004 to 0x25000006, 3 for 0x25000007, else 0.
int32_t floor_kind(floor_record_t floor);
int32_t difficulty_floor_value(difficulty_record_t record, int32_t kind);
// The floor variant offsets of a difficulty by the floor's dungeon kind: the
// pair at +76 for 0x25100004 to 0x25100006, +80 for 0x25100007, else (and
// without a floor record) +72. {0, 0} for a null difficulty.
variant_offsets_t variant_offsets(floor_record_t floor, difficulty_record_t difficulty);
double floor_factor(int32_t kind);

// ---- Masters and levels ----

// A skill grant: one master entry (in btMaster or a rewritten btDeviltry record).
struct master_grant_t {
  master_entry_t entry;
  uint8_t flag = 1;
};
using master_list_t = std::vector<master_grant_t>;

int32_t master_skill_at(int32_t master_id, int32_t level);
master_list_t master_levels(int32_t master_id, int32_t level, int32_t second_level);

// A unit's level record.
struct level_state_t {
  int32_t level = 1;
  int32_t best_level = 1;
  int32_t experience = 0;
};
struct level_change_t {
  int32_t code = 0;  // 2 new best, 1 rose, -1 fell, 0 unchanged
  int32_t previous_best = 0;
  int32_t best = 0;
};
// Total experience of a level: 0 below 1, INT_MAX from the table's end.
int32_t level_exp(int32_t level);
level_change_t apply_exp(level_state_t& state, int32_t experience, int32_t cap);
level_change_t apply_level(level_state_t& state, int32_t new_level, int32_t cap, int32_t mode);
// Level cap by unit kind: 2 no cap (0x7FFF), 0 the player's, others the valets'.
int32_t max_level(int32_t unit_kind);
// A valet's minimum level (0 for other types and absent units).
int32_t get_valet_min_level(int32_t unit_id);

// ---- Skills ----

bool is_harmful_skill(skill_record_t skill);
// File order of the grants' skills; skills without a record go last.
bool skill_order_less(const master_grant_t& a, const master_grant_t& b);
bool condition_filter(uint8_t rule, uint8_t s0, uint8_t s1);
passive_record_t find_passive_record(int32_t id, int32_t key);

// Items of a shop list: entries above 0xFFFFFF are item ids; others name
// every btShop (mode 0) or btExchange (modes 1, 2) record of that shop.
// Sorted by id, without duplicates and absent units.
std::vector<unit_record_t> shop_items(const std::vector<int32_t>& list, int32_t mode);

// ---- Configuration picks ----

// A unit id drawn by weight from the configuration's pairs at 104-119 or, with
// `second_list`, 122-129; 0 (and no step) when no pair has a unit.
int32_t random_config_pick(bool second_list, Xorshift::xorshift_t<64>& engine);

// ---- Devil information ----

}  // namespace plovik::data

namespace plovik::info {
struct devilinf_t {
  int32_t a = 0;
  int32_t b = 0;
  data::master_list_t grants;
  std::vector<std::pair<int32_t, int32_t>> levels;  // (skill level value, record level), ascending
};
}  // namespace plovik::info

namespace plovik::data {

std::shared_ptr<const info::devilinf_t> devil_info(int32_t a, int32_t b);
void reset_devil_info();

// ---- "btParam" ----

// The parameters of a skill (row bit ignored); an empty object when absent.
const pdlValue& param_entry(int32_t skill_id);
double param_number(const pdlValue& entry, const char* key, double fallback);
size_t deliverable_count(const pdlValue& entry);
weighted_list_t deliverable_list(const pdlValue& entry, size_t index);
void reset_param_document();

// ---- Names ----

// "0x%08x" in the next of 8 rotating buffers (any thread).
const char* id_to_hex(int32_t id);
string_t game_id_name(int32_t id);
string_t item_property_name(int32_t property);
string_t dungeon_mode_name(int32_t mode);
int32_t side_index(uint8_t flags);
// An item's category, 1 to 13: kind 6 is 6, 8 is 7, 9 is 8, a weapon (7) by
// its lowest weapon flag (1 to 5); others, and a weapon without flags, by the
// record's category id (13 when it names none of the twelve).
int32_t item_category(unit_record_t unit);

}  // namespace plovik::data
