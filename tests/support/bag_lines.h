// What the tests of the bag's rule kinds share: the bag filled from short
// entries, and a log text without its colour tags and icon codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/inventory.h"
#include "data/item.h"

namespace test_support {

// One bag entry: equipment worn by `wearer` (0: not worn), or a plain item
// whose count is the last field.
struct bag_entry_t {
  int32_t id;
  uint8_t flags;
  int32_t wearer_or_count;
};

// Empties the bag (room for 20) and fills it with the entries in order.
inline void fill_bag(const std::vector<bag_entry_t>& entries) {
  plovik::data::inventory_t& bag = plovik::data::bag_for_write();
  bag.reset(20);
  for (const bag_entry_t& e : entries) {
    plovik::data::item_t item(e.id);
    item.flags = e.flags;
    item.set_count(e.wearer_or_count);
    bag.items.push_back(item);
  }
}

// The text without "[...]" colour tags and "{...}" icon codes.
inline std::string without_tags(const std::string& text) {
  std::string plain;
  bool tag = false;
  for (char c : text) {
    if (c == '[' || c == '{') tag = true;
    if (!tag) plain += c;
    if (c == ']' || c == '}') tag = false;
  }
  return plain;
}

}  // namespace test_support
