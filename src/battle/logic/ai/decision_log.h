// The decision logs the rules keep about a unit between turns: the plain log
// of every unit and the log of an enemy or valet.
#pragma once

#include <cstdint>

#include "plib/noncopyable.h"

namespace plovik::battle::logic {

// Owned only through shared pointers made together with the object, which
// destroy the exact type, so `reset` is the one virtual operation and the
// destructor is not virtual.
class log_t : private noncopyable {
 public:
  log_t() = default;
  ~log_t() = default;

  // Called at the start of the unit's turn.
  virtual void reset();

  // Set when the unit's trail is updated after a step in the turn.
  uint8_t moved = 0;
};

// An enemy's or valet's log.
class ai_t : public log_t {
 public:
  ai_t() = default;
  ~ai_t() = default;

  // Also clears the turn's decision bytes.
  void reset() override;

  // The unit's decision this turn ended in a use.
  uint8_t used_skill = 0;
  // The unit's decision this turn ended in a move.
  uint8_t moved_flag = 0;
};

}  // namespace plovik::battle::logic
