/*
 * Answers passive queries from one place at a time: a chosen item set hides the unit's passives
 * entirely, and with neither the answer is false.
 */
#include "battle/logic/attack/passive_source.h"

#include "battle/unit/unit.h"

namespace plovik::battle::logic {

bool passive_source_t::has(int32_t kind) const {
  if (set_) return data::has_passive(info::passive{kind}, *set_);
  return unit_ && unit_->has_passive(kind);
}

bool passive_source_t::any(int32_t kind, data::passive_predicate_t fn) const {
  if (set_) return data::passives_any(info::passive{kind}, *set_, fn);
  return unit_ && unit_->for_each_passive(kind, fn);
}

}  // namespace plovik::battle::logic
