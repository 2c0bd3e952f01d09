// Calling an entry of a table that a higher or later subsystem fills: an
// empty entry gives the answer of a program without that subsystem.
#pragma once

#include <functional>
#include <utility>

namespace plovik::battle {

// The entry's answer, or `absent` when nobody filled it.
template <class R, class... Params, class... Args>
R call_or(const std::function<R(Params...)>& entry, R absent, Args&&... args) {
  return entry ? entry(std::forward<Args>(args)...) : absent;
}

// Runs the entry when it is filled; nothing otherwise.
template <class... Params, class... Args>
void call_if(const std::function<void(Params...)>& entry, Args&&... args) {
  if (entry) entry(std::forward<Args>(args)...);
}

}  // namespace plovik::battle
