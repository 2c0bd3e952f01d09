// An enemy's own state (levels, HP, own passives, carried items and amount,
// changed race) and its saved form, the "npc" block: kept as bytes and
// decoded only when first needed.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/dungeon.h"
#include "data/item.h"
#include "data/passive_set.h"
#include "data/queries.h"

namespace plovik::battle::unit {

// The enemy's level cap (a unit of kind 2 has none).
constexpr int32_t kEnemyLevelCap = 0x7FFF;

struct enemy_state_t {
  data::level_state_t levels;  // level, best level, experience in the level's band
  int32_t base_level = 1;      // moved along with every level change
  double hp = data::kFullHp;
  data::condition_set_t own;
  std::deque<data::item_t> items;  // front first
  std::optional<int32_t> carried;
  int32_t changed_race = 0;  // the current race when it is not the initial one

  // Level 1 as apply_level makes it with the enemy's cap.
  static enemy_state_t initial();
};

// The saved form: one array of eleven elements (own set as three arrays,
// level, best level, HP, 0, changed race, items, base level, amount or null).
std::vector<uint8_t> encode_enemy_state(const enemy_state_t& state);
// Reads a saved form over `state` (a short array leaves the later fields as
// they are). Empty when the bytes read; else what is damaged, and `state` is
// left half-read: callers start again from the initial state.
std::string decode_enemy_state(std::span<const uint8_t> bytes, enemy_state_t& state);

// The state with its saved bytes: every reader materialises the state first
// (decoding the bytes once), every change makes the bytes stale.
class enemy_record_t {
 public:
  // `owner` names the unit in log lines.
  explicit enemy_record_t(uint32_t owner = 0) : owner_(owner) {}

  // Saved bytes to decode at the first access (valid, not decoded).
  void load_bytes(std::vector<uint8_t> bytes);
  // True when this call decoded the state (first access).
  bool materialise();
  const enemy_state_t& get() {
    materialise();
    return state_;
  }
  enemy_state_t& for_write() {
    materialise();
    valid_ = false;
    return state_;
  }
  // The saved form; encoded again first when stale. Bytes never decoded are
  // handed back as they came.
  const std::vector<uint8_t>& saved_bytes();
  void invalidate_bytes() { valid_ = false; }

  bool decoded() const { return decoded_; }
  bool bytes_valid() const { return valid_; }

 private:
  uint32_t owner_;
  enemy_state_t state_ = enemy_state_t::initial();
  bool decoded_ = false;
  std::vector<uint8_t> saved_;
  bool valid_ = false;
};

}  // namespace plovik::battle::unit
