// Records and lookups the rules keep about units by reference: locking weak
// unit references, the value-and-unit-set record, the kept value of an entry
// and the count left below the largest 32-bit value.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// A strong reference to the unit, or one that owns no unit when it has gone.
inline std::shared_ptr<unit::unit_t> lock_unit(const std::weak_ptr<unit::unit_t>& unit) {
  return unit.lock();
}
// The same through a weak reference to the holder of the unit's reference
// (a holder with a weak `unit` member); nothing when either has gone.
template <class Holder>
requires requires(const Holder& h) { h.unit.lock(); }
std::shared_ptr<unit::unit_t> lock_unit(const std::weak_ptr<Holder>& holder) {
  const std::shared_ptr<Holder> held = holder.lock();
  return held ? std::shared_ptr<unit::unit_t>(held->unit.lock()) : nullptr;
}

// A value, a set of units and a second value.
struct set_record {
  explicit set_record(int32_t first_value) : value(first_value) {}
  set_record(int32_t first_value, std::set<unit::unit_id_t>&& unit_set, int32_t last_value)
      : value(first_value), units(std::move(unit_set)), last(last_value) {}
  // From a record whose first word is the value.
  template <class Record>
  requires requires(const Record& r) { r.value; }
  explicit set_record(const Record& record) : value(record.value) {}

  int32_t value;
  std::set<unit::unit_id_t> units;
  int32_t last = 0;
};

// Bit 0 of an entry's flags: the entry keeps no value.
inline constexpr uint32_t kKeepsNothing = 0x1;

// The value kept for an entry: -1 with bit 0 of its flags, unset (INT32_MIN)
// for flags 0 without looking the unit up, else what `kept` holds for the
// entry's unit (unset when it holds nothing).
template <class Map>
int32_t kept_value(const Map& kept, uint32_t flags, unit::unit_id_t unit) {
  if (flags & kKeepsNothing) return -1;
  if (flags == 0) return INT32_MIN;
  const auto at = kept.find(unit);
  return at == kept.end() ? INT32_MIN : static_cast<int32_t>(at->second);
}

// What is left of the largest 32-bit value after a running counter; 0 when
// the counter is negative.
constexpr int32_t remaining_count(int32_t counter) { return counter < 0 ? 0 : INT32_MAX - counter; }

}  // namespace plovik::battle::logic
