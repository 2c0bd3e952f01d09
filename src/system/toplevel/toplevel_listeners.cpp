#include "system/toplevel/toplevel_listeners.h"

#include <cstdint>
#include <vector>

namespace {

struct listener_t {
  toplevel_listener_t callback;
  plovik::core::core_t* core;
  uint32_t generation;
};

struct listener_list_t {
  std::vector<listener_t> entries;
  uint32_t generation = 0;
  // Set by every add and remove: a walk that sees it starts again, since the
  // entry it stood on may have moved.
  bool changed = false;
};

listener_list_t& listeners() {
  static listener_list_t list;
  return list;
}

}  // namespace

bool add_toplevel_listener(toplevel_listener_t callback, plovik::core::core_t* core) {
  listener_list_t& list = listeners();
  list.entries.push_back({callback, core, list.generation});
  list.changed = true;
  return true;
}

bool remove_toplevel_listener(toplevel_listener_t callback, plovik::core::core_t* core) {
  listener_list_t& list = listeners();
  for (auto it = list.entries.begin(); it != list.entries.end(); ++it) {
    if (it->callback == callback && it->core == core) {
      list.entries.erase(it);
      list.changed = true;
      return true;
    }
  }
  return false;
}

void notify_toplevel_listeners(bool opened, bool interrupted) {
  listener_list_t& list = listeners();
  if (list.entries.empty()) return;
  const uint32_t generation = ++list.generation;
  // A call that adds or removes a listener makes the walk start over; the
  // generation stamps keep the ones already told from being told again.
  for (bool again = true; again;) {
    list.changed = false;
    again = false;
    const size_t count = list.entries.size();
    for (size_t n = 0; n < count && !again; ++n) {
      listener_t& entry = list.entries[opened ? n : count - 1 - n];
      if (entry.generation == generation) continue;
      entry.generation = generation;
      // Copied: the call may remove the entry.
      const listener_t told = entry;
      if (told.callback) told.callback(opened, opened ? false : interrupted, told.core, 0);
      again = list.changed;
    }
  }
}

size_t toplevel_listener_count() { return listeners().entries.size(); }

void clear_toplevel_listeners() {
  listener_list_t& list = listeners();
  list.entries.clear();
  list.changed = true;
}
