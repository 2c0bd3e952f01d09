// A keep-alive for a node during its own call, bought with plain arithmetic
// on the node's use count instead of a locked read-modify-write.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

namespace plovik::ptr_container {

// A core's nodes are made, listed, called and released on the main thread
// only, so nothing races the walk for their counts: raising the use count
// with a plain load and store keeps the node alive as a weak_ptr::lock()
// would, at the cost of an ordinary increment. libstdc++'s own shared_ptr
// does the same when the process has a single thread. Elsewhere the pin
// falls back to lock().
#if defined(__GLIBCXX__)

template <class T>
class pin_t {
 public:
  // Pins the node `entry` refers to; empty when it has expired.
  template <class Entry>
  explicit pin_t(const Entry& entry) noexcept {
    static_assert(std::is_same_v<Entry, std::weak_ptr<T>> || std::is_same_v<Entry, std::shared_ptr<T>>);
    struct layout_t {
      T* node;
      std::_Sp_counted_base<>* count;
    };
    static_assert(sizeof(layout_t) == sizeof(Entry));
    static_assert(sizeof(std::_Sp_counted_base<>) == sizeof(void*) + 2 * sizeof(_Atomic_word));
    layout_t layout;
    std::memcpy(static_cast<void*>(&layout), static_cast<const void*>(&entry), sizeof layout);
    if (!layout.count) {
      node_ = layout.node;  // an unowned pointer has nothing to keep alive
      return;
    }
    _Atomic_word* use = use_count_of(layout.count);
    const _Atomic_word uses = __atomic_load_n(use, __ATOMIC_RELAXED);
    if (uses == 0) return;
    __atomic_store_n(use, uses + 1, __ATOMIC_RELAXED);
    node_ = layout.node;
    count_ = layout.count;
  }

  // The last reference goes through the library's own release, which
  // destroys the node.
  ~pin_t() {
    if (!count_) return;
    _Atomic_word* use = use_count_of(count_);
    const _Atomic_word uses = __atomic_load_n(use, __ATOMIC_RELAXED);
    if (uses > 1)
      __atomic_store_n(use, uses - 1, __ATOMIC_RELAXED);
    else
      count_->_M_release();
  }

  pin_t(const pin_t&) = delete;
  pin_t& operator=(const pin_t&) = delete;

  // Starts loading the counts (and, when made together, the node) of an
  // entry a walk reaches soon, so its check does not wait on memory.
  template <class Entry>
  static void prefetch(const Entry& entry) noexcept {
    const void* count;
    std::memcpy(static_cast<void*>(&count), reinterpret_cast<const char*>(&entry) + sizeof(T*), sizeof count);
    __builtin_prefetch(count);
  }

  T* get() const noexcept { return node_; }
  explicit operator bool() const noexcept { return node_ != nullptr; }

 private:
  // The use count follows the control block's vtable pointer.
  static _Atomic_word* use_count_of(std::_Sp_counted_base<>* count) noexcept {
    return reinterpret_cast<_Atomic_word*>(reinterpret_cast<char*>(count) + sizeof(void*));
  }

  T* node_ = nullptr;
  std::_Sp_counted_base<>* count_ = nullptr;
};

#else

template <class T>
class pin_t {
 public:
  explicit pin_t(const std::weak_ptr<T>& entry) noexcept : node_(entry.lock()) {}
  explicit pin_t(const std::shared_ptr<T>& entry) noexcept : node_(entry) {}
  template <class Entry>
  static void prefetch(const Entry&) noexcept {}
  T* get() const noexcept { return node_.get(); }
  explicit operator bool() const noexcept { return node_ != nullptr; }

 private:
  std::shared_ptr<T> node_;
};

#endif

}  // namespace plovik::ptr_container
