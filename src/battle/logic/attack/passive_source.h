// Where the passives of the user side of an amount come from: an explicit
// passive set (an item's), or a unit's own and shared passives.
#pragma once

#include <cstdint>
#include <utility>

#include "battle/logic/attack/attack_fields.h"
#include "data/passive_set.h"

namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

class passive_source_t {
 public:
  passive_source_t() = default;
  explicit passive_source_t(unit::unit_t* unit) : unit_(unit) {}

  bool has(int32_t kind) const;
  // Calls `fn` once per count of every entry of the kind until it answers true.
  bool any(int32_t kind, data::passive_predicate_t fn) const;
  // Switches to the passive set of an item (null keeps the unit's).
  void use_item_passives(data::passive_set_ptr set) {
    if (!set) return;
    owned_ = std::move(set);
    set_ = owned_.get();
  }
  unit::unit_t* unit() const { return unit_; }

 private:
  unit::unit_t* unit_ = nullptr;
  const data::passive_set_t* set_ = nullptr;
  data::passive_set_ptr owned_;
};

// Σ count × rate n over the entries of a kind that pass `fn` (every entry
// without one); rate 1 reads `rate_b`.
template <class Source, class Filter>
double sum_rates(const Source& source, int32_t kind, int32_t n, Filter fn) {
  double sum = 0.0;
  source.any(kind, [&](data::passive_record_t e) {
    if (fn(e)) sum += static_cast<double>(field_at<float>(e, 32 + 4 * size_t(n)));
    return false;
  });
  return sum;
}

}  // namespace plovik::battle::logic
