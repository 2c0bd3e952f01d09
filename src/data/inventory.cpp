/*
 * Keeps ordered item lists and moves items between them: stacking, removal, equipping, transfer
 * and lookup, plus the game state's bag, storage and delivery lists. The can_ methods and
 * unequip_check return a code, with 0 meaning allowed, and change nothing; the methods that act do
 * not repeat those checks, so callers ask first. Entries are addressed by pointer or index into
 * the vector, and an insert or erase can make either stale. Changes to worn equipment also
 * invalidate the passives.
 */
#include "data/inventory.h"

#include <algorithm>
#include <climits>
#include <set>

#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/passive_set.h"
#include "data/tables.h"

namespace plovik::data {

// Membership goes by address, not by value: an equal copy of an entry held elsewhere is not
// contained.
bool inventory_t::contains(const item_t* item) const {
  return item && !items.empty() && item >= items.data() && item < items.data() + items.size();
}

size_t inventory_t::index_of(const item_t* item) const {
  return contains(item) ? static_cast<size_t>(item - items.data()) : items.size();
}

size_t inventory_t::find_for_shortcut(int32_t id, int32_t detail, int32_t) const {
  if (id == 0) return items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    const item_t& item = items[i];
    if (item.id == id && (!item.is_equipment() || item.level() == detail)) return i;
  }
  return items.size();
}

// When the list is full this rehearses insert without changing the entries. With a stack limit of
// 10, adding 5 units to stacks of 8 and 7 takes 2 and then 3, so the item still fits.
int inventory_t::can_add(const item_t& item) const {
  const int32_t type = item.type();
  if (item.id == 0 || (item.unit && item.unit.id() != item.id)) return kItemInvalid;
  if (item.is_equipment() ? !is_equipment_type(type) : !is_stacking_type(type)) return kItemInvalid;
  if (!item.is_equipment() && item.count() < 1) return kItemInvalid;
  if (!full()) return kItemAllowed;
  // is_identified can write the state into the item, so the question is put to a copy.
  item_t copy = item;
  if (!copy.is_equipment() && copy.is_identified()) {
    int32_t n = copy.count();
    const int32_t limit = copy.stack_limit();
    for (const item_t& entry : items) {
      if (!entry.stacks_with(copy)) continue;
      const int32_t take = std::min(n, limit - entry.count());
      if (take > 0) n -= take;
      if (n < 1) return kItemAllowed;
    }
  }
  return kItemListFull;
}

// Tops up matching stacks from the front and appends what is left. With a limit of 10, adding 5
// units to stacks of 8 and 9 makes both 10 and appends a stack of 2. The list limit is not
// consulted, and unidentified items are appended without stacking.
size_t inventory_t::insert(item_t item) {
  if (!item.is_equipment() && item.id != 0 && item.is_identified()) {
    int32_t n = item.count();
    const int32_t limit = item.stack_limit();
    size_t last = items.size();
    for (size_t i = 0; i < items.size() && n >= 1; ++i) {
      item_t& entry = items[i];
      if (!entry.stacks_with(item)) continue;
      // An entry already at or above the limit yields zero or less here and is skipped, so a stack
      // is never reduced.
      const int32_t take = std::min(n, limit - entry.count());
      if (take <= 0) continue;
      entry.set_count(entry.count() + take);
      n -= take;
      last = i;
    }
    if (n < 1) return last;
    item.set_count(n);
  }
  items.push_back(item);
  return items.size() - 1;
}

int inventory_t::can_remove(const item_t* item) const {
  if (!contains(item)) return kItemNotInList;
  return item->sealed_and_worn() ? kItemSealedInWay : kItemAllowed;
}

int inventory_t::unequip_check(const item_t* item) const {
  if (!contains(item)) return kItemNotInList;
  if (!item->is_equipment()) return kItemWrongType;
  return item->sealed_and_worn() ? kItemSealedInWay : kItemAllowed;
}

void inventory_t::erase(size_t index) {
  if (index >= items.size()) return;
  // The reference is dead once the vector erases the element, which is why the worn state is read
  // beforehand.
  item_t& entry = items[index];
  // A worn item that leaves the list takes its passives with it, sealed or not.
  const bool worn = entry.is_worn();
  if (worn && !entry.is_sealed()) entry.count_or_owner = 0;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  if (worn) invalidate_passives();
}

// After a false return for a contained item the entry has been erased, and the pointer no longer
// refers to it.
bool inventory_t::remove_one(item_t* item, bool all) {
  if (!contains(item)) return false;
  if (!all && !item->is_equipment() && item->count() > 1) {
    item->set_count(item->count() - 1);
    return true;
  }
  erase(index_of(item));
  return false;
}

int inventory_t::can_equip(const item_t* item, int32_t owner) const {
  if (!contains(item)) return kItemNotInList;
  if (const int code = item->equip_check(owner)) return code;
  if (item->sealed_and_worn()) return kItemSealedInWay;
  const int32_t type = item->type();
  // A sealed item of the same type on this owner holds its place, because equip takes off only
  // unsealed ones.
  for (const item_t& entry : items)
    if (&entry != item && entry.is_equipment() && entry.type() == type && entry.owner() == owner &&
        entry.is_sealed())
      return kItemSealedInWay;
  return kItemAllowed;
}

// Expects an entry that can_equip has accepted. An item this owner already wears returns early,
// without another seal test. Otherwise the owner's unsealed item of that type comes off first,
// which keeps one worn item per type.
int inventory_t::equip(item_t* item, int32_t owner, bool seal_test, const seal_avoidance_t& avoid) {
  if (item->is_equipment() && item->owner() == owner) return 1;
  const int32_t type = item->type();
  for (item_t& entry : items)
    if (&entry != item && entry.is_equipment() && entry.type() == type && entry.owner() == owner &&
        !entry.is_sealed())
      entry.unequip();
  return item->set_owner(owner, seal_test, avoid);
}

int inventory_t::can_transfer(const inventory_t& destination, const item_t* item) const {
  if (&destination == this) return kItemSameList;
  if (!contains(item)) return kItemNotInList;
  if (item->is_equipment()) {
    if (const int code = unequip_check(item)) return code;
  }
  if (item->sealed_and_worn()) return kItemSealedInWay;
  item_t copy = *item;
  // A stack is tested as one unit, the amount that transfer moves per step, so the answer speaks
  // for that unit and not for the whole stack.
  if (!copy.is_equipment()) copy.set_count(1);
  return destination.can_add(copy);
}

inventory_t::transfer_result_t inventory_t::transfer(inventory_t& destination, item_t* item,
                                                     bool whole_stack) {
  transfer_result_t result;
  // Inserting into this list could move the entry under the caller's pointer.
  if (&destination == this || !contains(item)) return {contains(item), index_of(item)};
  // Copied before removal, since remove_one may erase the source entry.
  item_t copy = *item;
  if (!copy.is_equipment()) {
    copy.set_count(1);
  } else if (copy.is_worn()) {
    // The copy must arrive unworn; otherwise the destination entry would still name its old
    // wearer.
    copy.count_or_owner = 0;
    invalidate_passives();
  }
  // Moves one unit per turn. A whole stack of 3 is removed and inserted three times; the third
  // removal erases the entry and ends the loop, so the stale pointer is not used again.
  do {
    result.source_remains = remove_one(item, false);
    result.position = destination.insert(copy);
  } while (result.source_remains && whole_stack);
  return result;
}

std::map<int32_t, int32_t> inventory_t::counts_by_id() const {
  std::map<int32_t, int32_t> counts;
  for (const item_t& entry : items) counts[entry.id] += entry.is_equipment() ? 1 : entry.count();
  return counts;
}

int32_t inventory_t::room_for(int32_t id) const {
  // A limit of -1 becomes 4294967295 here, so the sums are kept in 64 bits and clamped at the end.
  const uint64_t cap = static_cast<uint32_t>(limit);
  // A list already over its limit has 0 free entries; the plain unsigned subtraction would wrap
  // round.
  const int64_t free = items.size() < cap ? static_cast<int64_t>(cap - items.size()) : 0;
  int64_t room = free;
  const unit_record_t record = find_unit_record(id);
  if (record && is_stacking_type(record.type())) {
    const int64_t s = record.stack_limit_or_weapon_kind();
    // With 2 free entries, a stack limit of 10 and one stack of 7, the room is 2 * 10 + 3 = 23.
    room = free * s;
    for (const item_t& entry : items)
      if (entry.id == id && entry.count() < s) room += s - entry.count();
  }
  return static_cast<int32_t>(std::clamp<int64_t>(room, INT_MIN, INT_MAX));
}

// Equipment must match the level and is ranked by group, then by score. Other items, and ids
// without a record, yield the smallest identified stack. Ties keep the earliest entry in both
// cases.
inventory_t::iterator inventory_t::find_best(int32_t id, int32_t level, int32_t owner) {
  if (id == 0) return end();
  const unit_record_t record = find_unit_record(id);
  if (record && is_equipment_type(record.type())) {
    // Unworn first, then worn by another unit, then worn by the owner.
    iterator best[3] = {end(), end(), end()};
    int64_t best_score[3] = {};
    for (iterator it = begin(); it != end(); ++it) {
      if (it->id != id || !it->is_identified() || it->level() != level) continue;
      const int group = it->owner() == 0 ? 0 : it->owner() != owner ? 1 : 2;
      // The level is the same for every candidate, so specials and appends decide: at level 5, a
      // special with one append scores 7, the same as two appends without a special.
      const int64_t score =
          (it->has_special() ? 1 : 0) + it->append_count() + static_cast<int64_t>(it->level());
      if (best[group] == end() || score > best_score[group]) {
        best[group] = it;
        best_score[group] = score;
      }
    }
    for (iterator it : best)
      if (it != end()) return it;
    return end();
  }
  iterator best = end();
  for (iterator it = begin(); it != end(); ++it)
    if (it->id == id && it->is_identified() && (best == end() || it->count() < best->count())) best = it;
  return best;
}

namespace {
template <class It>
It worn_of_type(It first, It last, int32_t owner, int32_t type) {
  // Owner 0 means nobody, so it must find nothing.
  if (owner == 0) return last;
  return std::find_if(first, last,
                      [&](const item_t& e) { return e.is_worn() && e.owner() == owner && e.type() == type; });
}
}  // namespace

inventory_t::iterator inventory_t::weapon_of(int32_t owner) {
  return worn_of_type(begin(), end(), owner, kTypeWeapon);
}

inventory_t::iterator inventory_t::protector_of(int32_t owner) {
  return worn_of_type(begin(), end(), owner, kTypeProtector);
}

// Slots are indexed by distance from kTypeWeapon, which relies on the weapon, protector and
// accessory types being consecutive numbers.
std::array<int32_t, 3> inventory_t::equipment_of(int32_t owner) const {
  std::array<int32_t, 3> ids = {0, 0, 0};
  if (owner == 0) return ids;
  for (const item_t& entry : items)
    if (entry.is_worn() && entry.owner() == owner && is_equipment_type(entry.type()))
      ids[static_cast<size_t>(entry.type() - kTypeWeapon)] = entry.id;
  return ids;
}

// Moves one unit per pass from the rearmost matching stack into the first one with room, then
// starts over, because an erase shifts the entries. With a limit of 10, stacks of 4, 7 and 5
// become 9 and 7, then 10 and 6.
void inventory_t::merge_stacks() {
  std::set<int32_t> handled;
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t p = 0; p < items.size() && !merged; ++p) {
      item_t& entry = items[p];
      if (!entry.unit || entry.is_equipment() || entry.id == 0 || !entry.is_identified() ||
          entry.count() >= entry.stack_limit() || handled.count(entry.id))
        continue;
      for (size_t q = items.size() - 1; q > p; --q) {
        item_t& other = items[q];
        if (other.id != entry.id || !other.is_identified() || other.sealed_and_worn() ||
            can_remove(&other) != 0)
          continue;
        entry.set_count(entry.count() + 1);
        if (other.count() > 1)
          other.set_count(other.count() - 1);
        else
          erase(q);
        merged = true;
        break;
      }
      // No later entry can give a unit, so this id is left out of further passes; the loop ends
      // once a pass moves nothing.
      if (!merged) handled.insert(entry.id);
    }
  }
}

// A condition of {5, -7, 0} asks for weapon 5 and any protector but 7, or none at all, and ignores
// the accessory.
bool equipment_matches(const std::array<int32_t, 3>& condition, const std::array<int32_t, 3>& worn) {
  for (size_t i = 0; i < 3; ++i) {
    const int32_t c = condition[i];
    if (c > 0 && worn[i] != c) return false;
    // Widened before negation, since the lowest 32-bit value has no positive counterpart.
    if (c < 0 && worn[i] == -static_cast<int64_t>(c)) return false;
  }
  return true;
}

// ---- The game state's lists ----

int32_t default_bag_limit() { return battle::config_int(0, 15); }
int32_t default_storage_limit() { return battle::config_int(1, 50); }

namespace {
void empty_bag(inventory_t& list) { list.reset(default_bag_limit()); }
void empty_storage(inventory_t& list) { list.reset(default_storage_limit()); }
void empty_delivery(inventory_t& list) { list.reset(-1); }
}  // namespace

// The static is built on the first call, so use from another file's initializer does not depend on
// initialization order. The two sections below work the same way.
lazy_t<inventory_t>& bag_section() {
  static lazy_t<inventory_t> section("items", empty_bag);
  return section;
}
lazy_t<inventory_t>& storage_section() {
  static lazy_t<inventory_t> section("strage", empty_storage);
  return section;
}
lazy_t<inventory_t>& delivery_section() {
  static lazy_t<inventory_t> section("delivery", empty_delivery);
  return section;
}
const inventory_t& bag() { return bag_section().get(); }
inventory_t& bag_for_write() { return bag_section().for_write(); }
const inventory_t& storage() { return storage_section().get(); }
inventory_t& storage_for_write() { return storage_section().for_write(); }
const inventory_t& delivery() { return delivery_section().get(); }
inventory_t& delivery_for_write() { return delivery_section().for_write(); }

// Recording the state on the run also settles later finds: roll_identified reads it before drawing
// a chance. Only the bag's present entries are changed here, not those in storage or delivery.
void appraise_item_kind(int32_t id) {
  if (id == 0) return;
  dungeon_values_t& run = dungeon().touch();
  run.appraisal.states[id] = lazy_state_map_t::kIdentified;
  run.appraisal.cached_count = -1;
  inventory_t& list = bag_for_write();
  for (item_t& entry : list)
    if (entry.id == id) entry.set_identified(true);
}

}  // namespace plovik::data
