// A deleter that deletes nothing: shared pointers to static records.
#pragma once

namespace smart_ptr {

struct no_deleter_t {
  template <class T>
  void operator()(T*) const noexcept {}
};

}  // namespace smart_ptr
