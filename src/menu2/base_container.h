// The walk protocol of the toolkit's containers. A member may add, remove or
// reorder members of the very container being walked: every entry carries the
// number of the pass that last visited it, every change bumps a modification
// count, and a walk that sees the count change starts over from the front,
// passing over entries this pass already visited. Re-sorts are deferred to the
// next safe point (the next walk step or query).
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <type_traits>

#include "menu2/lock.h"

namespace menu2 {

// The order of a container that never reorders.
struct no_operate_t {};

namespace container_detail {
// The next value of a counter that skips 0 when it wraps.
inline uint32_t next_nonzero(uint32_t value) { return value == 0xFFFFFFFFu ? 1u : value + 1u; }
}  // namespace container_detail

template <class T, class Order>
class CBaseContainer {
 public:
  struct entry_t {
    T* pointer;
    uint32_t stamp;
  };

  CBaseContainer() = default;
  virtual ~CBaseContainer() = default;
  CBaseContainer(const CBaseContainer&) = delete;
  CBaseContainer& operator=(const CBaseContainer&) = delete;

  // At the front with stamp 0; false for null or a present pointer.
  bool Insert(T* p) {
    critical_section_t::scoped_t lock(GetLock());
    if (!p || Find(p) != entries_.end()) return false;
    entries_.push_front({p, 0});
    sort_pending_ = true;
    Touch();
    OnInserted(p);
    return true;
  }

  // Erased at once; false when absent.
  bool Remove(T* p) {
    critical_section_t::scoped_t lock(GetLock());
    auto it = Find(p);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    Touch();
    OnErased(p);
    return true;
  }

  bool Contains(const T* p) {
    critical_section_t::scoped_t lock(GetLock());
    return Find(p) != entries_.end();
  }

  // Visits every member once, front first; `action(T*)` answers true to stop.
  // True when an action stopped the walk.
  template <class F>
  bool ForEach(F&& action) {
    critical_section_t::scoped_t lock(GetLock());
    pass_ = container_detail::next_nonzero(pass_);
    const uint32_t pass = pass_;
    for (;;) {
      ApplyPendingSort();
      const uint32_t version = version_;
      bool restart = false;
      for (size_t i = 0; i < entries_.size(); ++i) {
        entry_t& entry = entries_[i];
        if (!entry.pointer || entry.stamp == pass) continue;
        entry.stamp = pass;
        const bool stop = action(entry.pointer);
        ApplyPendingSort();
        if (stop) return true;
        if (version_ != version) {
          restart = true;
          break;
        }
      }
      if (!restart) return false;
    }
  }

  // Runs a pending re-sort now.
  void ApplyPendingSort() {
    critical_section_t::scoped_t lock(GetLock());
    if (!sort_pending_) return;
    if constexpr (!std::is_same_v<Order, no_operate_t>) {
      std::stable_sort(entries_.begin(), entries_.end(),
                       [](const entry_t& a, const entry_t& b) { return Order()(a.pointer, b.pointer); });
    }
    sort_pending_ = false;
    Touch();
    OnRefreshed();
  }

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  uint32_t version() const { return version_; }
  uint32_t pass() const { return pass_; }
  bool sort_pending() const { return sort_pending_; }
  // The pass counter, for checks of its wrap.
  void set_pass(uint32_t pass) { pass_ = pass; }

 protected:
  virtual void OnInserted(T*) {}
  virtual void OnErased(T*) {}
  virtual void OnRefreshed() {}

  void Touch() { version_ = container_detail::next_nonzero(version_); }
  typename std::deque<entry_t>::iterator Find(const T* p) {
    return std::find_if(entries_.begin(), entries_.end(), [p](const entry_t& e) { return e.pointer == p; });
  }

  std::deque<entry_t> entries_;
  uint32_t pass_ = 0;
  uint32_t version_ = 1;
  bool sort_pending_ = false;
};

}  // namespace menu2
