// A trap or zone on a floor cell, which the rules trigger.
#pragma once

#include "battle/unit/lower.h"

namespace plovik::battle::unit {

class ltrap_t : public lower_t {
 public:
  explicit ltrap_t(const lower_init_t& init);

  // Slot 1: the floor object's keys, then "no" (when not 0), "ext" (when
  // set) and "rem" (when limited).
  void save(pdlWriter& out) override;
  // Slot 5: the name, followed by "(uses left)" when the uses are limited.
  string_t label() override;

  bool limited() const { return rem != kUnlimitedUses; }

  bool ext = false;              // whether the trap shows (record byte +71 bit 0x01 when new)
  int32_t rem = kUnlimitedUses;  // uses left
  int32_t no = 0;                // the code its maker gave it
};

}  // namespace plovik::battle::unit
