// The screen's object makers: every object a screen operation makes goes
// through make_object (its class decides the allocation form) or
// make_command (a command, given the screen body first).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "core/driver/driver.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

class implement_t;

// Whether T is made pre-shared: its constructor receives its own shared
// pointer first, so it may hand out references to itself while it is built.
template <class T>
inline constexpr bool is_pre_shared_v = std::is_base_of_v<pre_shared::detail::_has_weak_this_t<T>, T>;

// Pre-shared classes through make_pre_shared (a throwing constructor leaves
// nothing and runs no destructor), the others object and count in one block.
template <class T, class... Args>
std::shared_ptr<T> make_object(Args&&... args) {
  if constexpr (is_pre_shared_v<T>)
    return pre_shared::make_pre_shared<T>(std::forward<Args>(args)...);
  else
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// An unstarted command of the screen `body`, typed as the node callers chain.
template <class T, class... Args>
std::shared_ptr<driver::node_t> make_command(implement_t* body, Args&&... args) {
  static_assert(std::is_base_of_v<driver::node_t, T>, "a command is a driver node");
  return make_object<T>(body, std::forward<Args>(args)...);
}

}  // namespace plovik::Interface
