// A use of a skill or an item as the player's command hands it to the rules,
// and the action record the rules' use callbacks receive.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/rules_link.h"
#include "data/records.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::battle::logic {

class use_t {
 public:
  use_t() = default;
  explicit use_t(data::skill_record_t used) : skill(used) {}

  // The record the use resolves by: the second record when set, else the skill.
  data::skill_record_t deciding() const { return second ? second : skill; }

  // The skill used (null for a use without one).
  data::skill_record_t skill;
  // A record that decides in the skill's place (an item's effect), null when none.
  data::skill_record_t second;
  // The flick-weapon mode handed to the use callbacks.
  int32_t flick = 0;

  // ---- items: what an item use or a throw carries ----
  // The bag entry used (-1 none), or the floor object used or thrown.
  int32_t bag_index = -1;
  std::shared_ptr<unit::object_t> object;
  // The use's parameter (an item skill's chosen value).
  int32_t parameter = 0;
  // Held by whoever shows the throw: the thrown figure stays hidden while it lives.
  std::shared_ptr<driver::node_t> start;
};

// What a use callback resolves: who uses what.
class action_t {
 public:
  unit::unit_t* user = nullptr;
  use_t use;
};

}  // namespace plovik::battle::logic
