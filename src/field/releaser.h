// A deleter for shared pointers to intrusively counted records: it releases
// one reference instead of deleting.
#pragma once

namespace smart_ptr {

template <class T>
struct t_releaser_t {
  void operator()(T* p) const noexcept {
    if (p) p->Release();
  }
};

}  // namespace smart_ptr
