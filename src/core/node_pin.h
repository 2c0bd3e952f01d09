// A keep-alive for a node during its own call, bought with plain arithmetic
// on the node's use count instead of a locked read-modify-write.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

namespace plovik::ptr_container {

// A core's nodes are made, listed, called and released on the main thread
// only, so nothing races the walk for their counts: raising the use count
// with a plain increment keeps the node alive as a weak_ptr::lock() would,
// without a locked read-modify-write. libstdc++'s own shared_ptr
// does the same when the process has a single thread. Elsewhere the pin
// falls back to lock().
#if defined(__GLIBCXX__)

template <class T>
class pin_t {
 public:
  // Calls `f` on the node `entry` refers to, kept alive for the call; false
  // (and no call) when it has expired. The count stays in registers across
  // the call, which an object holding it would not.
  template <class Entry, class F>
  static bool call(const Entry& entry, F& f) {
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
      // An unowned pointer has nothing to keep alive.
      if (!layout.node) return false;
      f(*layout.node);
      return true;
    }
    _Atomic_word* use = use_count_of(layout.count);
    if (*use == 0) return false;
    ++*use;
    const unpin_t unpin{layout.count, use};
    f(*layout.node);
    return true;
  }

  // Starts loading the counts (and, when made together, the node) of an
  // entry a walk reaches soon, so its check does not wait on memory.
  template <class Entry>
  static void prefetch(const Entry& entry) noexcept {
    const void* count;
    std::memcpy(static_cast<void*>(&count), reinterpret_cast<const char*>(&entry) + sizeof(T*), sizeof count);
    __builtin_prefetch(count);
  }

 private:
  // Drops the pin, also when the call throws, with one decrement in memory;
  // when it was the last reference, the count goes back to 1 for the
  // library's own release, which destroys the node.
  struct unpin_t {
    std::_Sp_counted_base<>* count;
    _Atomic_word* use;
    ~unpin_t() {
      if (__builtin_expect(--*use == 0, 0)) {
        *use = 1;
        count->_M_release();
      }
    }
  };

  // The use count follows the control block's vtable pointer.
  static _Atomic_word* use_count_of(std::_Sp_counted_base<>* count) noexcept {
    return reinterpret_cast<_Atomic_word*>(reinterpret_cast<char*>(count) + sizeof(void*));
  }
};

#else

template <class T>
class pin_t {
 public:
  template <class Entry, class F>
  static bool call(const Entry& entry, F& f) {
    const std::shared_ptr<T> node = lock(entry);
    if (!node) return false;
    f(*node);
    return true;
  }
  template <class Entry>
  static void prefetch(const Entry&) noexcept {}

 private:
  static std::shared_ptr<T> lock(const std::weak_ptr<T>& entry) { return entry.lock(); }
  static const std::shared_ptr<T>& lock(const std::shared_ptr<T>& entry) { return entry; }
};

#endif

}  // namespace plovik::ptr_container
