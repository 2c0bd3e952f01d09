// Self-ending nodes: an owned list holds the one strong reference to each of
// its nodes; a node ends itself by taking that reference out of the list.
#pragma once

#include <memory>
#include <vector>

#include "plib/noncopyable.h"

namespace plovik::suicider {

class owned_list_t;

class node_t : private noncopyable {
 public:
  virtual ~node_t() = default;

  // Takes this node out of its owner's list and drops that reference (the
  // node is destroyed when it was the last). False when no list owns it.
  bool suicide();

  owned_list_t* owner = nullptr;
};

// Told when the node leaves its list: by_owner is true when the list itself
// is being cleared, false when the node ended itself.
class has_on_suicide {
 public:
  virtual ~has_on_suicide() = default;
  virtual void on_suicide(bool by_owner) = 0;
};

bool suicide(node_t* node);

class owned_list_t : private noncopyable {
 public:
  owned_list_t() = default;
  ~owned_list_t() { clear(); }

  // Takes the node over; a node owned by another list moves here without
  // being destroyed in between. Nothing for null or a node already here.
  void adopt(const std::shared_ptr<node_t>& node);
  // Releases every node, newest first, telling each by_owner = true; nodes
  // added meanwhile are released too.
  void clear();

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  friend class node_t;
  // The entry holding `node`, searched from the back, taken out of the list
  // (keeping the others' order) with `owner` reset; null when absent.
  std::shared_ptr<node_t> take(node_t* node);

  std::vector<std::shared_ptr<node_t>> entries_;
};

}  // namespace plovik::suicider
