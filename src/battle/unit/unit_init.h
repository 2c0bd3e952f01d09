// The construction record of every unit: one argument for every unit
// constructor, filled from arguments (a unit put on the floor) or from a
// unit's saved object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/object.h"

class pdlValue;

namespace plovik::battle::logic {
class log_t;
class ai_t;
class pc_t;
}  // namespace plovik::battle::logic

namespace plovik::battle::unit {

struct unit_init_t {
  battle_t* owner = nullptr;
  unit_id_t id = 0;
  data::unit_record_t race;
  std::shared_ptr<void> attachment;
  int32_t x = 0;
  int32_t z = 0;
  int32_t dir = -1;
  seed_words_t seeds;
  uint32_t type = 0;
  std::shared_ptr<logic::log_t> plain_log;
  std::shared_ptr<logic::ai_t> ai_log;
  std::shared_ptr<logic::pc_t> pc_log;
  int32_t general = 0;
  std::shared_ptr<hug_t> hug;
  // Valets: the number in the battle's valet_order (0xFFFFFFFF: none saved).
  uint32_t valet_order = 0xFFFFFFFFu;
  // Enemies: made new, the level to start at (0x80000000 from a saved
  // object) and the saved enemy bytes.
  bool made_new = true;
  int32_t start_level = INT32_MIN;
  std::vector<uint8_t> enemy_bytes;

  // A new unit: the id from the battle's counter, seeds from the four words
  // and the id. With `previous` the record takes over its attachment, its
  // three decision logs, its general value and its hug.
  static unit_init_t from_args(battle_t* battle, int32_t* counter, data::unit_record_t race, int32_t x,
                               int32_t z, int32_t dir, uint32_t type, const std::array<uint32_t, 4>& words,
                               const unit_t* previous = nullptr);
  // A unit from its saved object: the id from the counter, "x", "z", "dir"
  // (4), "seeds" (fresh when missing or unreadable), the decision logs read
  // by the rules, "general" and "hug". `type` is the value the factory read.
  static unit_init_t from_saved(battle_t* battle, int32_t* counter, data::unit_record_t race,
                                const pdlValue& saved, uint32_t type);
};

}  // namespace plovik::battle::unit
