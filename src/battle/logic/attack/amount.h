// The amount of one blow: the user's stats, the row's parameters, the
// critical and strong-hit draws, the defence term, the passive kinds of both
// sides, resistances and the difficulty, in their fixed order.
#pragma once

#include <cstdint>

#include "battle/logic/attack/passive_source.h"
#include "battle/logic/use/participant.h"
#include "data/records.h"

namespace plovik::data {
class item_t;
}
namespace plovik::battle::act {
struct subject_t;
}

namespace plovik::battle::logic {

class attack_t;

struct amount_args_t {
  participant_t* user = nullptr;
  passive_source_t source;
  participant_t* target = nullptr;
  data::skill_record_t row;
  // The rule's item record (an item's own record), or none.
  data::skill_record_t item;
  // The use's first item, or null.
  const data::item_t* first_item = nullptr;
  // The record of the floor object behind the use, or none.
  data::unit_record_t object;
  // The rule whose strong-hit test applies; null: no strong hit.
  attack_t* rule = nullptr;
  // Null: neither a critical nor a strong hit.
  act::subject_t* subject = nullptr;
  bool scaled = false;
  bool reflected = false;
  // The target's HP limited to its participant's maximum.
  double target_hp = 0.0;
};

struct amount_t {
  double amount = 0.0;
  bool normal_attack = false;
  bool critical = false;
};

amount_t compute_amount(const amount_args_t& args);

// The chance test a strong hit draws with: the engine steps once first
// unless `quiet` (a normal-attack row).
bool strong_hit_test(double p, bool own_class_row, bool quiet);

}  // namespace plovik::battle::logic
