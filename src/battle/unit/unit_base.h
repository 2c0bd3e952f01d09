// What the battle mode object asks of the units on its floor; the unit
// classes derive from it.
#pragma once

#include <cstdint>

namespace plovik::battle::unit {

using unit_id_t = uint32_t;

class unit_t {
 public:
  virtual ~unit_t() = default;
  virtual unit_id_t id() const = 0;
  // The player unit: bit 0x01 of the unit type word.
  virtual bool is_player() const = 0;
};

class lower_t;       // a floor object (trap, item, zone)
class valet_unit_t;  // a valet of the party

}  // namespace plovik::battle::unit
