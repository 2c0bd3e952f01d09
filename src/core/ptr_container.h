// The list of node pointers behind every node container: weak (or owning)
// entries in one array, sorted lazily when the kind's program-wide order
// stamp moved, walked by index in a way that tolerates nesting, nodes that
// vanish during the walk and nodes added during it. Dead entries are dropped
// only by the outermost walk, which closes the gaps behind it as it goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/node_pin.h"

namespace plovik::ptr_container {

// How an entry is locked for a call and tested.
template <class Entry>
struct entry_traits;

template <class T>
struct entry_traits<std::weak_ptr<T>> {
  using node_type = T;
  static std::shared_ptr<T> lock(const std::weak_ptr<T>& entry) { return entry.lock(); }
  static bool dead(const std::weak_ptr<T>& entry) { return entry.expired(); }
  static bool holds(const std::weak_ptr<T>& entry, const void* node) {
    // Comparing the stored pointer needs a live node: an expired entry
    // refers to nothing any more.
    auto locked = entry.lock();
    return locked && static_cast<const void*>(locked.get()) == node;
  }
};

template <class T>
struct entry_traits<std::shared_ptr<T>> {
  using node_type = T;
  // A copy: the call keeps the node alive even when it empties its own entry.
  static std::shared_ptr<T> lock(const std::shared_ptr<T>& entry) { return entry; }
  static bool dead(const std::shared_ptr<T>& entry) { return !entry; }
  static bool holds(const std::shared_ptr<T>& entry, const void* node) {
    return static_cast<const void*>(entry.get()) == node;
  }
};

// The order of a list kind: a program-wide stamp and a key comparison. A
// kind whose stamp() is null never sorts.
struct unsorted_t {
  static int32_t* stamp() { return nullptr; }
  template <class T>
  static bool less(const T&, const T&) {
    return false;
  }
};

template <class Entry, class Order = unsorted_t>
class container_t {
 public:
  using traits = entry_traits<Entry>;
  using node_type = typename traits::node_type;

  container_t() : stamp_(Order::stamp() ? *Order::stamp() : 0) {}
  virtual ~container_t() = default;
  container_t(const container_t&) = delete;
  container_t& operator=(const container_t&) = delete;

  // Appends the node (a null node adds nothing) and moves the kind's stamp,
  // so every container of the kind sorts before its next walk.
  std::shared_ptr<node_type> add(const std::shared_ptr<node_type>& node) {
    if (walking_ == 0) trim_ends();
    if (node) {
      entries_.emplace_back(node);
      if (int32_t* stamp = Order::stamp()) ++*stamp;
    }
    return node;
  }

  // Empties every entry holding `node` (null does nothing); the emptied
  // entries stay in the list until the next add or walk drops them, so a
  // node may take itself out while it is being walked.
  void remove(const node_type* node) {
    if (!node) return;
    for (Entry& entry : entries_)
      if (traits::holds(entry, node)) entry = Entry();
  }

  // Sorts when needed, then calls `f` on every live node in order.
  template <class F>
  void for_each(F&& f) {
    sort_if_needed();
    walk(f);
  }

  // Calls `f` on every live node in the current order, without sorting; `f`
  // takes the node by reference or its shared pointer. Each call holds a
  // strong reference (a pin when `f` takes a reference), so a node that ends
  // itself or is released by another during the call stays valid until it
  // returns.
  template <class F>
  void walk(F&& f) {
    walk_guard_t guard(walking_, *this);
    if (walking_ == 1)
      walk_entries<true>(f);
    else
      walk_entries<false>(f);
  }

  // During a walk every entry is emptied (the outermost walk unlinks them);
  // otherwise the list is erased.
  void clear() {
    if (walking_ > 0) {
      for (auto& entry : entries_) entry = Entry();
      cleared_ = true;
    } else {
      // Releasing an owning entry may run code that adds to this list.
      std::vector<Entry> dying;
      dying.swap(entries_);
      dying.clear();
    }
  }

  // Empties every entry holding `node`.
  void empty_entries_of(const void* node) {
    for (auto& entry : entries_)
      if (traits::holds(entry, node)) entry = Entry();
  }

  // Whether a live node is listed; outside walks the dead front is dropped
  // on the way.
  bool has_live() {
    if (walking_ == 0) {
      drop_dead_front();
      return !entries_.empty();
    }
    for (const auto& entry : entries_)
      if (!traits::dead(entry)) return true;
    return false;
  }

  // Sorts with a stable merge sort when the kind's stamp moved since the last
  // sort and no walk is in progress; dead entries go after every live one.
  bool sort_if_needed() {
    int32_t* stamp = Order::stamp();
    if (!stamp || stamp_ == *stamp || walking_ > 0) return false;
    stamp_ = *stamp;
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      const auto x = traits::lock(a);
      const auto y = traits::lock(b);
      if (!x) return false;
      if (!y) return true;
      return Order::less(*x, *y);
    });
    return true;
  }

  size_t entry_count() const { return entries_.size(); }
  int32_t walking() const { return walking_; }
  bool empty() const { return entries_.empty(); }

 private:
  struct walk_guard_t {
    walk_guard_t(int32_t& count, container_t& owner) : count_(count), owner_(owner) { ++count_; }
    ~walk_guard_t() {
      // A clear during the walk: its emptied entries go with the outermost walk.
      if (--count_ == 0 && owner_.cleared_) {
        owner_.cleared_ = false;
        auto& entries = owner_.entries_;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& entry) { return traits::dead(entry); }),
                      entries.end());
      }
    }
    walk_guard_t(const walk_guard_t&) = delete;
    walk_guard_t& operator=(const walk_guard_t&) = delete;
    int32_t& count_;
    container_t& owner_;
  };

  // The walk itself; only the outermost closes the gaps of dead entries.
  template <bool Outermost, class F>
  void walk_entries(F& f) {
    // Until the first dead entry nothing moves: every entry passed is live
    // and stays where it is. A walk only ever sees entries appended, so the
    // count is read again only on reaching the last entry it knows of:
    // entries added before then are walked too.
    size_t i = 0;
    size_t count = entries_.size();
    for (;;) {
      if (i + 1 >= count) {
        count = entries_.size();
        if (i >= count) return;
      }
      const bool live = call_entry(i, count, f);
      ++i;
      if (Outermost && !live) break;
      // An entry added during the last entry's call waits for the next walk.
      if (i == count) return;
    }
    // Entries before `kept` are the live ones already passed; each live entry
    // moves down to it, so the array stays in order.
    size_t kept = i - 1;
    while (i < entries_.size()) {
      const bool last = i + 1 == entries_.size();
      if (call_entry(i, entries_.size(), f)) {
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
      }
      ++i;
      if (last) break;
    }
    std::move(entries_.begin() + static_cast<std::ptrdiff_t>(i), entries_.end(),
              entries_.begin() + static_cast<std::ptrdiff_t>(kept));
    entries_.resize(entries_.size() - (i - kept));
  }

  // Calls `f` on entry `i` of at least `count` when its node lives; false
  // when dead.
  template <class F>
  bool call_entry(size_t i, size_t count, F& f) {
    if constexpr (std::is_invocable_v<F&, node_type&>) {
      if (i + kPrefetchAhead < count) pin_t<node_type>::prefetch(entries_[i + kPrefetchAhead]);
      return pin_t<node_type>::call(entries_[i], f);
    } else {
      const auto node = traits::lock(entries_[i]);
      if (!node) return false;
      f(node);
      return true;
    }
  }

  void trim_ends() {
    while (!entries_.empty() && traits::dead(entries_.back())) entries_.pop_back();
    drop_dead_front();
  }

  void drop_dead_front() {
    const auto live = std::find_if(entries_.begin(), entries_.end(),
                                   [](const Entry& entry) { return !traits::dead(entry); });
    entries_.erase(entries_.begin(), live);
  }

  // How far ahead a walk starts loading entries' counts: far enough that a
  // node's count is there when a walk over small calls reaches it.
  static constexpr size_t kPrefetchAhead = 8;

  std::vector<Entry> entries_;
  int32_t walking_ = 0;
  int32_t stamp_;
  bool cleared_ = false;
};

}  // namespace plovik::ptr_container
