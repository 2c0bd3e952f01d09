// The one walk over the battle's valet registry, a template over its visitor.
//
// The visitor gets each registered unit that still exists, held for the call,
// in ascending turn-order number. A visitor answering void sees every unit; one
// answering a value (a bool, a unit pointer, an optional) ends the walk at the
// first value that tests true and the walk returns it, else a default value.
// Walks nest: only the outermost erases the entries of ended units, so the
// positions of the outer walks stay valid; each step finds its place again by
// number, as a visitor may have added or renumbered valets. The depth is back
// at its entry value on every way out, a throwing visitor included.
#pragma once

#include <iterator>
#include <type_traits>
#include <utility>

#include "battle/mode/battle_mode.h"
#include "battle/unit/valet_unit.h"

namespace plovik::battle {

template <class Visitor>
auto system_t::implement_t::for_each_unit(Visitor&& visit) {
  using result_t = std::invoke_result_t<Visitor&, const valet_ptr&>;
  struct depth_restore_t {
    int32_t& depth;
    const int32_t entry;
    ~depth_restore_t() { depth = entry; }
  } restore{registry_depth, registry_depth};
  ++registry_depth;
  const bool outermost = restore.entry == 0;
  auto it = valet_order.begin();
  while (it != valet_order.end()) {
    const uint32_t number = it->first;
    const valet_ptr unit = it->second.lock();
    if (!unit) {
      it = outermost ? valet_order.erase(it) : std::next(it);
      continue;
    }
    if constexpr (std::is_void_v<result_t>) {
      visit(unit);
    } else {
      result_t found = visit(unit);
      if (found) return found;
    }
    it = valet_order.upper_bound(number);
  }
  if constexpr (!std::is_void_v<result_t>) return result_t{};
}

}  // namespace plovik::battle
