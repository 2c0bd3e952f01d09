// One installable service interface: the object installed, or the
// interface's own default object when none is (a null install puts the
// default back). The installer keeps its object alive while installed.
#pragma once

namespace plovik {

template <class T>
class service_slot_t {
 public:
  // Never null.
  T& get() { return installed_ ? *installed_ : default_; }
  void set(T* services) { installed_ = services; }

 private:
  T default_{};
  T* installed_ = nullptr;
};

}  // namespace plovik
