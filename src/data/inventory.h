// An item list with a count limit: the bag ("items"), the storage ("strage")
// and the delivery list ("delivery"). The list order is the display order;
// new entries go to the end. The limit counts entries, not units, and is
// compared unsigned, so -1 never limits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "data/item.h"

namespace plovik::data {

template <class T>
class lazy_t;

class inventory_t {
 public:
  using items_t = std::vector<item_t>;
  using iterator = items_t::iterator;
  using const_iterator = items_t::const_iterator;

  explicit inventory_t(int32_t limit = -1) : limit(limit) {}

  items_t items;
  int32_t limit = -1;

  iterator begin() { return items.begin(); }
  iterator end() { return items.end(); }
  const_iterator begin() const { return items.begin(); }
  const_iterator end() const { return items.end(); }
  size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  item_t& operator[](size_t i) { return items[i]; }
  const item_t& operator[](size_t i) const { return items[i]; }

  // Whether `item` points at an entry of this list.
  bool contains(const item_t* item) const;
  // Its position, or size() when it is no entry.
  size_t index_of(const item_t* item) const;
  // The entry a shortcut slot {id, detail} stands for, or size(): equipment
  // by id and level, other items by id; id 0 stands for none. `owner` is
  // accepted for the callers' sake; the first match wins whoever wears it.
  size_t find_for_shortcut(int32_t id, int32_t detail, int32_t owner) const;
  bool full() const { return items.size() >= static_cast<uint32_t>(limit); }

  // 0, 1 or 5.
  int can_add(const item_t& item) const;
  // The position of the entry that now holds the item; never refuses.
  size_t insert(item_t item);
  // 0, 4 or 9.
  int can_remove(const item_t* item) const;
  // 0, 4, 7 or 9.
  int unequip_check(const item_t* item) const;
  // True when the entry remains (a stack lost one unit).
  bool remove_one(item_t* item, bool all);
  // Erases an entry; a worn, unsealed one is unequipped first.
  void erase(size_t index);
  int can_equip(const item_t* item, int32_t owner) const;
  // 1 when already worn by owner, else set_owner's 1 or 2.
  int equip(item_t* item, int32_t owner, bool seal_test, const seal_avoidance_t& avoid = {});

  struct transfer_result_t {
    bool source_remains = false;
    size_t position = 0;  // of the last unit inserted into the destination
  };
  int can_transfer(const inventory_t& destination, const item_t* item) const;
  transfer_result_t transfer(inventory_t& destination, item_t* item, bool whole_stack);

  // id -> units (equipment counts 1 per entry).
  std::map<int32_t, int32_t> counts_by_id() const;
  int32_t room_for(int32_t id) const;
  // The entry a camp action picks; end() when none.
  iterator find_best(int32_t id, int32_t level, int32_t owner);
  iterator weapon_of(int32_t owner);
  iterator protector_of(int32_t owner);
  // {weapon, protector, accessory} ids worn by owner (0 when none).
  std::array<int32_t, 3> equipment_of(int32_t owner) const;
  // Consolidates stacks of identified items, taking from the back.
  void merge_stacks();

  // Empties the list, keeping its limit.
  void clear() { items.clear(); }
  // Empties the list and sets its limit.
  void reset(int32_t new_limit) {
    items.clear();
    limit = new_limit;
  }
};

// The equipment condition test: each non-zero entry c of `condition` requires
// the worn id to equal c (c > 0) or to differ from -c (c < 0).
bool equipment_matches(const std::array<int32_t, 3>& condition, const std::array<int32_t, 3>& worn);

// The three lists of the game state.
lazy_t<inventory_t>& bag_section();       // "items", limit config 0 (15)
lazy_t<inventory_t>& storage_section();   // "strage", limit config 1 (50)
lazy_t<inventory_t>& delivery_section();  // "delivery", no limit
const inventory_t& bag();
inventory_t& bag_for_write();
const inventory_t& storage();
inventory_t& storage_for_write();
const inventory_t& delivery();
inventory_t& delivery_for_write();
int32_t default_bag_limit();
int32_t default_storage_limit();

// Records the item kind as identified on this dungeon run and identifies
// every bag entry of it.
void appraise_item_kind(int32_t id);

}  // namespace plovik::data
