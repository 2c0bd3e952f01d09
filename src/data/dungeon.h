// The objects of the current dungeon run: the status (the player's and the
// valets' condition), the dungeon object (identifiers, the appraisal map and
// the values the battle rules keep) and the dung2 counters. Each lives from
// its first use, or a load, to the next reset_dungeon_state. The status and
// dungeon contents are decoded from their saved bytes on first access.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "data/passive_set.h"
#include "plib/pdl.h"

namespace plovik::data {

// Full hit points: the largest finite double.
constexpr double kFullHp = std::numeric_limits<double>::max();

// The saved bytes and decode state of a lazily decoded object.
struct lazy_bytes_t {
  bool parsed = true;
  bool present = false;
  std::vector<uint8_t> saved;
  void load_bytes(std::span<const uint8_t> bytes) {
    saved.assign(bytes.begin(), bytes.end());
    present = true;
    parsed = false;
  }
};

// ---- Status ----

struct status_entry_t {
  double hp = kFullHp;
  condition_set_t passives;
  lazy_bytes_t bytes;
};

struct status_values_t {
  double hp = kFullHp;   // alive while >= 1
  int32_t mp = INT_MAX;  // readers clamp to [0, ivalue 14]
  int32_t second_amount = INT_MAX;
  int32_t third_amount = 0;
  condition_set_t passives;  // the player's conditions
};

class status_t {
 public:
  // Installed by the document code: the decoder fills the values and the
  // entries (each entry with its own saved bytes, decoded on its first lookup).
  using decoder_fn = void (*)(const pdlValue&, status_t&);
  using entry_decoder_fn = void (*)(const pdlValue&, status_entry_t&);
  static decoder_fn decoder;
  static entry_decoder_fn entry_decoder;

  const status_values_t& get();
  status_values_t& for_write();
  // The entry of a valet (made on first lookup, decoded when it was loaded).
  status_entry_t& entry(int32_t id);
  status_entry_t* find_entry(int32_t id);
  bool erase_entry(int32_t id);
  std::map<int32_t, status_entry_t>& entries() { return entries_; }
  // The values as they are, without decoding (the document code's view).
  status_values_t& raw() { return values_; }
  // Marks the section changed.
  void touch() {
    get();
    bytes.present = false;
  }
  // The player's current MP clamped to [0, ivalue 14].
  int32_t clamped_mp();

  // Derived values that invalidate_passives resets; never saved.
  std::array<int32_t, 3> passive_totals = {0, -1, 0};
  lazy_bytes_t bytes;

 private:
  status_values_t values_;
  std::map<int32_t, status_entry_t> entries_;
};

// ---- Dungeon ----

// Four words seeded from script integers 8 to 11.
struct dungeon_id_generator_t {
  std::array<uint32_t, 4> w = {0, 0, 0, 0};
  static dungeon_id_generator_t from_variables();
  uint32_t next();
};

// Item kind -> 1 unidentified, 2 identified.
struct lazy_state_map_t {
  static constexpr uint8_t kUnidentified = 1;
  static constexpr uint8_t kIdentified = 2;
  std::map<int32_t, uint8_t> states;
  // A count the battle rules cache over the map; -1 when not cached.
  int32_t cached_count = -1;
  // 0 when the map holds no decision.
  uint8_t state_of(int32_t id) const {
    auto it = states.find(id);
    return it == states.end() ? 0 : it->second;
  }
};

struct dungeon_values_t {
  uint32_t first_id = 0;
  uint32_t second_id = 0;
  lazy_state_map_t appraisal;
  std::array<uint32_t, 11> values_a{};
  bool flag_a = true;
  std::array<uint32_t, 5> values_b{};
  std::array<int32_t, 4> ints_a{};
  std::array<uint32_t, 2> values_c{};
  std::array<int32_t, 2> ints_b = {INT_MIN, INT_MIN};
  bool flag_b = true;
  std::array<uint32_t, 2> values_d{};
  std::map<int32_t, std::pair<uint32_t, int32_t>> pairs;
  std::array<uint32_t, 3> values_e{};
  int32_t last = 0;
  // The valets the rules have checked for repositioning in this run; not
  // saved. A repositioning skill aimed at every valet is offered only while
  // every active valet is in it.
  std::set<int32_t> valet_check_set;

  // Defaults, the unsigned values drawn from the generator in field order.
  static dungeon_values_t fresh(dungeon_id_generator_t& generator);

  // The roles the floors give some of the values (draw through a touched record).
  // The valets' saved formation: race id -> {cell index y x width + x, facing}.
  std::map<int32_t, std::pair<uint32_t, int32_t>>& saved_formation() { return pairs; }
  const std::map<int32_t, std::pair<uint32_t, int32_t>>& saved_formation() const { return pairs; }
  // The state of the run's 32-bit chance engine.
  uint32_t& chance_state() { return values_a[0]; }
  uint32_t chance_state() const { return values_a[0]; }
  // The engines the battle rules' kinds draw on beyond the resolution's own
  // streams. The record has fewer spare words than kinds, so some share one:
  // captures and summon shuffles the chance engine, thefts the counter
  // requests' state, warps and the bag pieces' picks the last spare word.
  uint32_t& theft_state() { return values_a[3]; }
  uint32_t& warp_state() { return values_b[4]; }
  uint32_t& pick_state() { return values_b[4]; }
  // Cremations burn a bag item as the bag pieces' picks choose one: they share that word.
  uint32_t& cremation_state() { return values_b[4]; }
  // The bag shuffles of item forgetting: the same word as the bag pieces' picks.
  uint32_t& bag_shuffle_state() { return values_b[4]; }
  // The serial of the last floor turned into a monster floor (unset: 0x80000000).
  int32_t& monster_floor_serial() { return ints_b[1]; }
  int32_t monster_floor_serial() const { return ints_b[1]; }
  // The mutants the run has brought in so far (the first of the four int32
  // values, saved as they are).
  int32_t& mutant_count() { return ints_a[0]; }
  int32_t mutant_count() const { return ints_a[0]; }
  // The states of the 32-bit engines of the kotodama, youkon and youriki
  // drops (the three values saved last).
  uint32_t& kotodama_state() { return values_e[0]; }
  uint32_t& youkon_state() { return values_e[1]; }
  uint32_t& youriki_state() { return values_e[2]; }
};

class dungeon_t {
 public:
  using decoder_fn = void (*)(const pdlValue&, dungeon_values_t&);
  static decoder_fn decoder;

  // Fresh values drawn from the generator of script integers 8 to 11.
  dungeon_t();
  const dungeon_values_t& get();
  // Decodes and marks the object changed.
  dungeon_values_t& touch();
  // Whether a mutant joins a floor of `floor_level`: the floor chance of the
  // run (configuration 98 to 101 interpolate the divisor over the floor
  // levels) with the mutants brought in so far as its count of earlier
  // successes, drawn on the run's chance engine; each mutant divides the next
  // chance again. Marks the object changed; the caller counts a mutant that
  // actually joins.
  bool mutant_roll(int32_t floor_level);
  dungeon_values_t& raw() { return values_; }
  lazy_bytes_t bytes;

 private:
  dungeon_values_t values_;
};

// ---- dung2 ----

// A unit of the run: id 0 or 0xFFFFFF means none; the packed word holds three
// signed 10-bit values (bits 0-9, 10-19 a level, 20-29).
struct unit_ref_t {
  static constexpr int32_t kNone = 0xFFFFFF;
  int32_t id = 0;
  int32_t packed = 0x3FF00000;
  int32_t previous = 0;
};
bool set_packed_level(unit_ref_t& ref, int32_t level);
// A 10-bit field of the packed word (shift 10: the level, 0: the other),
// read signed.
int32_t packed_field(int32_t packed, int shift);
// For the id 0xFFFFFF only: the id becomes 0, bits 0-9 are cleared and bits
// 20-29 take the level (bits 10-19) minus 1, modulo 1024.
void packed_level_reset(unit_ref_t& ref);
// The signed level of bits 10-19 plus `amount`, stored through
// set_packed_level (clamped, nothing for 0xFFFFFF); true when it changed.
bool packed_level_add(unit_ref_t& ref, int32_t amount);
void clear_unit_ref(unit_ref_t& ref);
bool has_unit_ref(const unit_ref_t& ref);

struct weighted_id_t {
  int32_t id = 0;
  uint32_t weight = 0;
};

class dung2_t {
 public:
  int32_t first_value = INT_MAX;
  int32_t second_value = -1;  // saved unsigned
  int32_t third_value = -1;
  bool flag = false;
  int32_t fourth_value = 0;
  int32_t fifth_value = 0;
  std::map<int32_t, std::pair<uint32_t, int32_t>> pairs;
  unit_ref_t unit;
  std::vector<weighted_id_t> weighted;
  std::deque<uint32_t> queue;

  // The battle's resolution of a use.
  void record_use(int32_t a, int32_t b);
  void assign_pair(int32_t id, uint32_t first, int32_t second) { pairs[id] = {first, second}; }
  const std::pair<uint32_t, int32_t>* find_pair(int32_t id) const;
};

// The objects, made empty on first use.
status_t& status();
dungeon_t& dungeon();
dung2_t& dung2();
// The objects or null when none exists.
status_t* status_object();
dungeon_t* dungeon_object();
dung2_t* dung2_object();
// Replace the objects (the old one is destroyed; null removes it).
void set_status(std::unique_ptr<status_t> object);
void set_dungeon(std::unique_ptr<dungeon_t> object);
void set_dung2(std::unique_ptr<dung2_t> object);
unit_ref_t& dung2_unit_ref();

}  // namespace plovik::data
