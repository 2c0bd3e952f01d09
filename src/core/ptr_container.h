// The list of node pointers behind every node container: weak (or owning)
// entries in a linked list, sorted lazily when the kind's program-wide order
// stamp moved, walked in a way that tolerates nesting, nodes that vanish
// during the walk and nodes added during it. Dead entries are unlinked only by
// the outermost walk, so no walk ever holds an iterator to a freed entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>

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

  // Sorts when needed, then calls `f` on every live node in order.
  template <class F>
  void for_each(F&& f) {
    sort_if_needed();
    walk(f);
  }

  // Calls `f` on every live node in the current order, without sorting; `f`
  // takes the node by reference or its shared pointer. Each call holds a
  // strong reference, so a node that ends itself or is released by another
  // during the call stays valid until it returns.
  template <class F>
  void walk(F&& f) {
    walk_guard_t guard(walking_, *this);
    for (auto it = entries_.begin(); it != entries_.end();) {
      const auto next = std::next(it);
      if (auto node = traits::lock(*it)) {
        if constexpr (std::is_invocable_v<F&, node_type&>)
          f(*node);
        else
          f(node);
      } else if (walking_ == 1) {
        entries_.erase(it);
      }
      it = next;
    }
  }

  // During a walk every entry is emptied (the outermost walk unlinks them);
  // otherwise the list is erased.
  void clear() {
    if (walking_ > 0) {
      for (auto& entry : entries_) entry = Entry();
      cleared_ = true;
    } else {
      // Releasing an owning entry may run code that adds to this list.
      std::list<Entry> dying;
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
      while (!entries_.empty() && traits::dead(entries_.front())) entries_.pop_front();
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
    entries_.sort([](const Entry& a, const Entry& b) {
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
        owner_.entries_.remove_if([](const Entry& entry) { return traits::dead(entry); });
      }
    }
    walk_guard_t(const walk_guard_t&) = delete;
    walk_guard_t& operator=(const walk_guard_t&) = delete;
    int32_t& count_;
    container_t& owner_;
  };

  void trim_ends() {
    while (!entries_.empty() && traits::dead(entries_.back())) entries_.pop_back();
    while (!entries_.empty() && traits::dead(entries_.front())) entries_.pop_front();
  }

  std::list<Entry> entries_;
  int32_t walking_ = 0;
  int32_t stamp_;
  bool cleared_ = false;
};

}  // namespace plovik::ptr_container
