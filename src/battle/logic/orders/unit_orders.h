// Toppable orders aimed at one unit, or at a unit and a second unit: the
// target form and flags each kind takes when made for units.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "battle/logic/orders/order_tree.h"
#include "battle/unit/object.h"

namespace plovik::battle::act {
namespace unit_orders_detail {

// The log form whose delay is given in whole seconds.
template <class K, class... Args>
struct whole_second_log : std::false_type {};
template <class Text, class Delay>
struct whole_second_log<log_t, Text, Delay>
    : std::bool_constant<std::is_integral_v<std::remove_cvref_t<Delay>> &&
                         !std::is_same_v<std::remove_cvref_t<Delay>, bool>> {};

// One unit: sync, except the kinds made with neither flag.
template <class K>
constexpr bool kSyncForOne = !std::is_same_v<K, singly_od>;

}  // namespace unit_orders_detail

// A new order of kind K for `unit`, or for `unit` then `second_unit` (may be
// null); the kind's own arguments follow. Chain is never set; one unit gets
// sync (none for `singly_od`), two units neither flag, except the
// whole-second log form, which syncs both forms and gives two units no delay.
template <class K, class... Args>
std::shared_ptr<order_t> make_unit_order(unit::object_t& unit, unit::object_t* second_unit, Args&&... args) {
  if constexpr (unit_orders_detail::whole_second_log<K, Args...>::value) {
    return [&](auto&& text, int32_t seconds) -> std::shared_ptr<order_t> {
      if (!second_unit)
        return std::make_shared<K>(synced(unit.id()), std::forward<decltype(text)>(text),
                                   static_cast<double>(seconds));
      return std::make_shared<K>(synced(unit_ids_t{unit.id(), second_unit->id()}, 0),
                                 std::forward<decltype(text)>(text), 0.0);
    }(std::forward<Args>(args)...);
  } else if (!second_unit) {
    return std::make_shared<K>(
        toppable_t::form_t{unit.id(), {}, false, unit_orders_detail::kSyncForOne<K>, 0},
        std::forward<Args>(args)...);
  } else {
    return std::make_shared<K>(plain(unit_ids_t{unit.id(), second_unit->id()}), std::forward<Args>(args)...);
  }
}

}  // namespace plovik::battle::act
