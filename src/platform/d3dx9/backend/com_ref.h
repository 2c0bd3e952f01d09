// Holds one reference of a component interface and releases it at the end of
// the scope.
#pragma once

#include <atomic>
#include <utility>

#include "platform/base/com_object.h"

namespace platform::d3dx9 {

// The reference count of the layer's own objects. Atomic: skinning workers
// hold and drop references of meshes and skin information.
template <typename Interface>
class com_object_t : public Interface {
 public:
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

template <typename T>
class com_ref_t {
 public:
  com_ref_t() = default;
  explicit com_ref_t(T* p) : p_(p) {}
  com_ref_t(const com_ref_t&) = delete;
  com_ref_t& operator=(const com_ref_t&) = delete;
  com_ref_t(com_ref_t&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  com_ref_t& operator=(com_ref_t&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~com_ref_t() { reset(); }

  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // For functions that hand out a new reference through a T** argument.
  T** out() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

}  // namespace platform::d3dx9
